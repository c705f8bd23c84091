/*
 * Takes one destination tile from its hidden start to a tappable button. The room has to be set
 * before SetRoomLockandTicket, which derives unlocked_ from it and builds the decorations, and
 * PositionRooms places those only once they exist. The unlocked_ flag then decides which art fades
 * in, whether the tile joins a touch list and whether a tap does anything. Draw reads the download
 * state from the room and also advances the busy message, so that message is timed in drawn
 * frames.
 */
#include "game/lobby/VacationRoom.h"

#include <algorithm>
#include <string>

#include "framework/QNDBMFontLabel.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/analytics/AnalyticManager.h"
#include "game/lobby/FlightTransitionScreen.h"
#include "game/lobby/RoomButton.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/rooms/BingoMachines.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/LevelManager.h"
#include "game/widgets/InteractiveScreen.h"
#include "game/widgets/MeterObject.h"

namespace gvb {

namespace {

constexpr const char* kBarSheet = "MagicLoadingBar_00";

// The frame is loaded first because the texture is looked up by the name the object reports
// afterwards. The object comes back hidden, with its creation reference, which the calling field
// keeps until the destructor.
template <class T>
T* frameObject(T* object, const std::string& frame) {
  object->LoadFrameWithName(frame);
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetVisible(false);
  return object;
}

}  // namespace

// The bars and the busy label are made here, so PlaceBars and Draw use them without null checks.
// The decorations stay null until SetRoomLockandTicket and are checked through ticket_.
VacationRoom::VacationRoom(VacationRoomInterface* lobby, int index)
    : Button(nullptr, nullptr, false), lobby_(lobby), index_(index) {
  SetCallback(this, ENGINE_VOID_HANDLER(VacationRoom::VacationTap));
  GameUtil::GetInstance()->setBgAudioFileName("");
  quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(kBarSheet, false);
  quandor::QNDTextureCache::LoadTexture(kBarSheet, false, "png");
  meter_ = frameObject(new MeterObject(), std::string(kBarSheet) + "/loadingbar");
  barBack_ = frameObject(new quandor::QNDBasicObject(), std::string(kBarSheet) + "/loadingbarback");
  barGlass_ = frameObject(new quandor::QNDBasicObject(), std::string(kBarSheet) + "/loadingbarglass");
  busyLabel_ = new quandor::QNDBMFontLabel("tahomaBDoutlined_56", RoomButton::kBusyText, 150,
                                           quandor::QNDBMFontLabel::kAlignCenter);
  busyLabel_->SetScaleFromCenter(0.5f);
  busyLabel_->SetColorRGB(255, 255, 255);
  busyLabel_->SetVisible(false);
}

VacationRoom::~VacationRoom() {
  // Tweens go first, as a running fade would otherwise call back into a destroyed tile. The unload
  // below balances the constructor's LoadTexture.
  quandor::Tweener::RemoveTweensInAScreen(this);
  quandor::QNDTextureCache::UnloadTexture(kBarSheet);
  for (engine::Object* o : std::initializer_list<engine::Object*>{
           meter_, barBack_, barGlass_, busyLabel_, ticket_, lock_, unlockArt_, levelLabel_, room_})
    engine::safeRelease(o);
}

void VacationRoom::setWorldTourRoom(BingoMachines* room) { engine::assignRetained(room_, room); }

void VacationRoom::SetRoomLockandTicket(const std::string& ticketFrame, const std::string& lockFrame,
                                        const std::string& unlockFrame) {
  GVBUserData* record = GVBUserData::GetInstance();
  const int level = record && record->GetLevelmanager() ? record->GetLevelmanager()->GetCurrentLevel() : 0;
  // A null room counts as locked. Level 12 opens a room that requires 12 but not one that requires
  // 13. The flag is worked out again on each call, while the art below is built only on the first,
  // so later frame names have no effect.
  unlocked_ = room_ && (room_->GetEnableUnlock() || level >= room_->GetLevelRequired());
  if (!ticket_) {
    ticket_ =
        frameObject(new Button(this, ENGINE_VOID_HANDLER(VacationRoom::VacationTap), false), ticketFrame);
    lock_ = frameObject(new quandor::QNDBasicObject(), lockFrame);
    unlockArt_ = frameObject(new quandor::QNDBasicObject(), unlockFrame);
    levelLabel_ =
        new quandor::QNDBMFontLabel("tahomaBDoutlined_56", "", 200, quandor::QNDBMFontLabel::kAlignCenter);
    levelLabel_->SetScalingFactor(0.65f);
    levelLabel_->SetVisible(false);
  }
}

void VacationRoom::PositionRooms(float x, const engine::Point& ticket, const engine::Point& lock,
                                 const engine::Point& unlock, const engine::Rect& textBox) {
  x_ = x;
  ticketY_ = ticket.y;
  lockY_ = lock.y;
  unlockY_ = unlock.y;
  textY_ = textBox.origin.y;
  if (!ticket_) return;
  ticket_->SetCenter(x, ticket.y);
  lock_->SetCenter(x, lock.y);
  unlockArt_->SetCenter(x, unlock.y);
  // The label is placed by its origin, half a text box to the right of x: x 300 with a box 80 wide
  // gives 340. Translate therefore shifts it through GetOrigin and not through its centre.
  levelLabel_->SetOrigin(engine::Point(x + textBox.size.width / 2, textBox.origin.y));
  levelLabel_->SetText(std::to_string(room_ ? room_->GetLevelRequired() : 0));
}

void VacationRoom::Translate(float dx) {
  if (dx == 0) return;
  SetCenter(GetCenterX() + dx, GetCenterY());
  if (ticket_) {
    ticket_->SetCenter(ticket_->GetCenterX() + dx, ticket_->GetCenterY());
    lock_->SetCenter(lock_->GetCenterX() + dx, lock_->GetCenterY());
    unlockArt_->SetCenter(unlockArt_->GetCenterX() + dx, unlockArt_->GetCenterY());
    const engine::Point origin = levelLabel_->GetOrigin();
    levelLabel_->SetOrigin(engine::Point(origin.x + dx, origin.y));
  }
  x_ += dx;
  // Has to follow SetCenter, since the bars are placed from the tile's new centre.
  PlaceBars();
}

void VacationRoom::PlaceBars() {
  const float x = GetCenterX(), y = GetCenterY() - 50;
  meter_->SetCenter(x, y);
  barBack_->SetCenter(x, y);
  barGlass_->SetCenter(x, y);
  busyLabel_->SetOrigin(engine::Point(GetCenterX(), GetCenterY()));
}

// The sprites take an alpha from 0 to 1 and the label one from 0 to 255, so 0.5 becomes 127 for
// the label. The art of the other state is not touched.
void VacationRoom::setDecorationAlpha(float alpha) {
  if (!ticket_) return;
  if (unlocked_) {
    ticket_->SetVisible(true);
    ticket_->SetAlpha(alpha);
  } else {
    for (quandor::QNDBasicObject* o : {lock_, unlockArt_}) {
      o->SetVisible(true);
      o->SetAlpha(alpha);
    }
    levelLabel_->SetVisible(true);
    levelLabel_->SetAlpha(static_cast<int>(alpha * 255));
  }
}

void VacationRoom::DoLockUnlockTween() {
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, 0, 1, 15, this,
                             ENGINE_VOID_HANDLER(VacationRoom::EndLockTween),
                             ENGINE_OBJECT_HANDLER(VacationRoom::UpdateLockTween));
}

void VacationRoom::UpdateLockTween(engine::Object* value) {
  setDecorationAlpha(static_cast<float>(static_cast<quandor::TweenValue*>(value)->getValue()));
}

// Sets the full alpha itself, so the end state does not rest on the last tween value, and does so
// before the lobby hears of it and moves on.
void VacationRoom::EndLockTween() {
  setDecorationAlpha(1);
  if (lobby_) lobby_->LockUnlockTweenCompleted();
}

void VacationRoom::ShowLockandTicketWithoutAnimation() { setDecorationAlpha(1); }

// The first call counts even for a locked tile or a null screen. SetRoomLockandTicket must have
// run before it, to settle unlocked_ and create the ticket.
void VacationRoom::EnableStampsAndTicketsButton(InteractiveScreen* screen) {
  if (tappable_) return;
  tappable_ = true;
  if (!unlocked_ || !screen) return;
  screen->AddToInteractiveList(ticket_);
  screen->AddToInteractiveList(this);
}

void VacationRoom::VacationTap() {
  if (!unlocked_ || !room_) return;
  GameUtil* session = GameUtil::GetInstance();
  session->setSelectedBingoMachine(room_);
  // Runs before the status is read, so that a change it makes already counts for this tap.
  room_->UpdateProgress();
  const int state = room_->getMachineStatus();
  if (state == BingoMachines::kDownloading) {
    PlaceBars();
    return;
  }
  if (state == BingoMachines::kReady) {
    AnalyticManager::LogRoomSelection(room_->GetName());
    // lobby_ is only known by its interface, so the cast crosses over to its screen side and
    // yields null if the lobby is not a screen.
    FlyToCardSelection(room_, dynamic_cast<quandor::QNDGameScreen*>(lobby_));
    return;
  }
  // busyShown_ stays true until the fade-out ends, so taps during the message do not restart it.
  if (BingoMachineManager::GetInstance()->getBusy() && !busyShown_) {
    busyShown_ = true;
    busyFadingOut_ = false;
    holdCounter_ = 0;
    fadeLevel_ = 0;
    busyLabel_->SetVisible(true);
  }
}

// Steps a cross-fade by one frame: the level rises to kFadeFrames, holds for kHoldFrames, then
// falls to 0. When the manager stops being busy, the fall starts at once from the level reached.
void VacationRoom::DownloadInProgressDisplay() {
  if (!busyShown_) return;
  if (!BingoMachineManager::GetInstance()->getBusy()) busyFadingOut_ = true;
  if (busyFadingOut_) {
    fadeLevel_ = std::max(0.0f, fadeLevel_ - 1);
  } else if (fadeLevel_ < RoomButton::kFadeFrames) {
    fadeLevel_ += 1;
  } else if (++holdCounter_ >= RoomButton::kHoldFrames) {
    busyFadingOut_ = true;
  }
  if (busyFadingOut_ && fadeLevel_ <= 0) {
    busyShown_ = false;
    busyFadingOut_ = false;
    busyLabel_->SetVisible(false);
    SetAlpha(1);
    return;
  }
  // Tile and message are complementary: halfway through the fade the tile has alpha 0.5 and the
  // label 127.
  SetAlpha(1 - fadeLevel_ / RoomButton::kFadeFrames);
  busyLabel_->SetAlpha(static_cast<int>(fadeLevel_ / RoomButton::kFadeFrames * 255));
  busyLabel_->Draw();
}

void VacationRoom::Draw() {
  Button::Draw();
  // A tile without a room gets a status that enters neither bar branch, so room_ is not null where
  // its progression is read.
  const int state = room_ ? room_->getMachineStatus() : BingoMachines::kNeedsBundle;
  if (state == BingoMachines::kVerified)
    for (quandor::QNDBasicObject* o : {static_cast<quandor::QNDBasicObject*>(meter_), barBack_, barGlass_})
      o->SetVisible(false);
  if (ticket_) {
    ticket_->Draw();
    lock_->Draw();
    unlockArt_->Draw();
    levelLabel_->Draw();
  }
  if (state == BingoMachines::kDownloading) {
    PlaceBars();
    // Progression is a percentage and the meter takes a fraction: 45 becomes 0.45.
    meter_->SetMeterTo(room_->GetProgression() / 100.0f, 1);
    for (quandor::QNDBasicObject* o : {static_cast<quandor::QNDBasicObject*>(meter_), barBack_, barGlass_})
      o->SetVisible(true);
  }
  barBack_->Draw();
  meter_->Draw();
  barGlass_->Draw();
  // Comes last so that the message lies over the tile. The alpha it gives the tile shows from the
  // next frame, as Button::Draw has already run.
  DownloadInProgressDisplay();
}

}  // namespace gvb
