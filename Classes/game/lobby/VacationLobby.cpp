/*
 * Runs a horizontally scrolling strip of room tiles for the active lobby. Loading collects the
 * lobby's rooms, builds one tile per room while the layout is read, and spaces the tiles along the
 * strip. Update then drives a chain of one-at-a-time tweens: on a first visit each tile is stamped
 * in, and afterwards, or straight away on later visits, each tile plays its lock tween. Scrolling
 * lives in offset_, which is in screen pixels, while tile centres are in design units; hdFactor_
 * converts between them. appliedOffset_ is the part of the scroll already moved into the tile
 * centres, and Draw adds the rest as a matrix shift.
 */
#include "game/lobby/VacationLobby.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/hud/DefaultHUD.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/rooms/BingoMachines.h"
#include "game/session/GameUtil.h"
#include "game/widgets/BingoHUD.h"

namespace gvb {

VacationLobby::VacationLobby() : tiles_(new engine::Array()), rooms_(new engine::Array()) {
  EnableSwipeUpdate();
}

VacationLobby::~VacationLobby() {
  // The stamp tween calls back into this object, so it has to be gone before the members are
  // released.
  quandor::Tweener::RemoveTweensInAScreen(this);
  tiles_->release();
  rooms_->release();
}

VacationRoom* VacationLobby::GetTile(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= tiles_->count()) return nullptr;
  return static_cast<VacationRoom*>(tiles_->objectAtIndex(index));
}

// Records where the layout places the tile parts, for ArrangeLockandTicket to use later. Type and
// name part must both match: "UnLockLevel" also contains "Lock", so the type is what keeps those
// two apart.
quandor::QNDBasicObject* VacationLobby::CreateCustomObject(const std::string& frameName,
                                                           const std::string& type, int x, int y, int width,
                                                           int height) {
  auto has = [&](const char* part) { return frameName.find(part) != std::string::npos; };
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (type == "Text" && has("TextboxOffset")) {
    textBox_ = engine::Rect(at.x, at.y, static_cast<float>(width), static_cast<float>(height));
  } else if (type == "ticket" && has("Ticket")) {
    ticketFrame_ = frameName;
    ticketPoint_ = at;
  } else if (type == "unlock" && has("UnLockLevel")) {
    unlockFrame_ = frameName;
    unlockPoint_ = at;
  } else if (type == "lock" && has("Lock")) {
    lockFrame_ = frameName;
    lockPoint_ = at;
  } else if (type == "Anim") {
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(animationName_, false);
    quandor::QNDTexture2D* preloader = quandor::QNDTextureCache::LoadTexture(animationName_, false, "png");
    anchor_ = at;
    // One tile per entry of rooms_, so the room list must be complete before the layout is read.
    // Tiles start hidden, and the stamp pass or showAllTiles reveals them.
    for (size_t i = 0; i < rooms_->count(); ++i) {
      auto* tile = new VacationRoom(this, static_cast<int>(i));
      tile->PlayAnimationWithName(animationName_, 0.8f);
      tile->SetTexture(preloader);
      tile->SetCenter(anchor_.x, anchor_.y);
      tile->SetVisible(false);
      tiles_->addObject(tile);
      tile->release();
    }
  }
  return nullptr;
}

void VacationLobby::LoadContent() {
  InteractiveScreen::LoadContent();
  GameUtil* session = GameUtil::GetInstance();
  for (engine::Object* o : *BingoMachineManager::GetInstance()->GetMachinesInOrder()) {
    auto* room = static_cast<BingoMachines*>(o);
    if (room->GetType() == session->getActiveLobbyName()) rooms_->addObject(room);
  }
  roomCount_ = static_cast<int>(rooms_->count());
  // Only a selected lobby room replaces the current lobby; with an ordinary room selected, the
  // earlier one stays.
  if (BingoMachines* selected = session->getSelectedBingoMachine())
    if (selected->GetIfIsLobby()) session->setCurrentLobbyBingoMachine(selected);
  prefix_ = session->getActiveLobbyPrefix();
  LayoutScreen(
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/BingoMachines/" + prefix_ + "LobbyScreen"),
      1);
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  // Must be set before ArrangeLockandTicket, which scales the scroll limit by it.
  hdFactor_ = (e->getIsHDDisplay() ? (e->getIsIPad() ? 4.0f : 2.0f) : 1.0f) * e->getResolutionHandler();
  if (BingoMachines* lobbyRoom = session->getCurrentLobbyBingoMachine()) lobbyRoom->PlayBGM("LobbyScreen");
  for (int i = 0; i < roomCount_; ++i)
    if (VacationRoom* tile = GetTile(i))
      tile->setWorldTourRoom(static_cast<BingoMachines*>(rooms_->objectAtIndex(i)));
  ArrangeLockandTicket();
  firstVisit_ = !session->getHasAlreadyUsedVacationRoom();
  if (firstVisit_) {
    initialAnimation_ = true;
  } else {
    showAllTiles();
    startLockSequence();
  }
  if (auto* top = dynamic_cast<DefaultHUD*>(session->getDefaultHUD())) top->SetCurrentScreen(kVacationLobby);
  if (auto* hud = dynamic_cast<BingoHUD*>(session->getDefaultHUD())) SetHUD(hud);
  RevealScreen();
}

// Lays the tiles out left to right with 20 units between edges. With the anchor at 100 and two
// tiles 100 wide, the centres are 100 and 100 + 50 + 20 + 50 = 220. Must run again whenever a
// tile's width changes.
void VacationLobby::ArrangeLockandTicket() {
  float previousCentre = anchor_.x, previousHalf = 0, right = anchor_.x;
  for (int i = 0; i < roomCount_; ++i) {
    VacationRoom* tile = GetTile(i);
    if (!tile) continue;
    const float half = tile->GetWidth() * tile->GetXScale() / 2;
    const float x = i == 0 ? anchor_.x : previousCentre + previousHalf + 20 + half;
    tile->SetCenter(x, anchor_.y);
    tile->SetRoomLockandTicket(ticketFrame_, lockFrame_, unlockFrame_);
    tile->PositionRooms(x, ticketPoint_, lockPoint_, unlockPoint_, textBox_);
    tile->PlaceBars();
    previousCentre = x;
    previousHalf = half;
    right = x + half;
  }
  // The centres were just set to their unscrolled places, so no scroll is contained in them now.
  appliedOffset_ = 0;
  const float extent = right - (anchor_.x - (roomCount_ ? GetTile(0)->GetWidth() / 2 : 0));
  // The furthest left the strip may rest. With a design width of 480, an anchor at 100, an extent
  // of 800 and a factor of 2, this is (-900 + 480) * 2 = -840.
  minOffset_ = static_cast<int>((-(extent + anchor_.x) + quandor::EngineUtils::GetInstance()->designWidth) *
                                hdFactor_);
  // A strip that fits the screen gives a positive value; zero keeps it from scrolling.
  if (minOffset_ > 0) minOffset_ = 0;
}

// Swaps the preloader for the downloaded icon. Each early return leaves the tile as it was, so
// Draw can try again on a later frame.
void VacationLobby::SetImageFromAssets(BingoMachines* room, int index) {
  VacationRoom* tile = GetTile(index);
  if (!tile || !room || room->GetDownloadedIconPath().empty()) return;
  const std::string path =
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments(room->GetDownloadedIconPath());
  if (!quandor::QNDFileSaverAdapter::FileExistAtPath(path)) return;
  quandor::QNDTexture2D* texture = quandor::QNDTextureCache::LoadTexture(path, false, "png");
  if (!texture->getTexture()) return;
  float w = static_cast<float>(texture->getTexture()->pixelsWide());
  float h = static_cast<float>(texture->getTexture()->pixelsHigh());
  // On HD displays two pixels make one unit, so a 256-pixel icon becomes 128 wide.
  if (quandor::EngineUtils::GetInstance()->getIsHDDisplay()) {
    w /= 2;
    h /= 2;
  }
  const float cx = tile->GetCenterX(), cy = tile->GetCenterY();
  tile->SetAnimated(false);
  tile->InitializeSimple(0, 0, w, h, texture);
  tile->SetCenter(cx, cy);
  tile->SetIconShown(true);
  // The new width shifts the following tiles, so the strip is laid out again. That resets
  // appliedOffset_, hence the saved value is put back into both the centres and the field;
  // otherwise the strip would jump.
  const int offset = appliedOffset_;
  ArrangeLockandTicket();
  for (int i = 0; i < roomCount_; ++i) GetTile(i)->Translate(offset / hdFactor_);
  appliedOffset_ = offset;
  if (GameUtil::GetInstance()->getHasAlreadyUsedVacationRoom()) {
    showAllTiles();
    startLockSequence();
  }
}

void VacationLobby::showAllTiles() {
  for (int i = 0; i < roomCount_; ++i) GetTile(i)->SetVisible(true);
  stampedCount_ = roomCount_;
}

void VacationLobby::startLockSequence() {
  lockSequence_ = true;
  lockIndex_ = 0;
}

// Reapplies the automatic scroll speed on each update until Draw clears the flag at the strip's
// end. If both flags are set, the leftward one wins.
void VacationLobby::Update(long long) {
  ShowObjectsUsingAnimation();
  if (bounceRight_) velocity_ = 10;
  if (bounceLeft_) velocity_ = -16;
}

// Advances the stamp pass, then the lock pass. The running flags hold each step until its tween's
// completion handler moves the index on. The checks fall through, so with no rooms both passes
// finish in a single call.
void VacationLobby::ShowObjectsUsingAnimation() {
  if (initialAnimation_) {
    initialAnimation_ = false;
    stampAnimation_ = true;
  }
  if (stampAnimation_ && !stampTweenRunning_) {
    if (stampedCount_ >= roomCount_) {
      stampAnimation_ = false;
      startLockSequence();
    } else {
      stampTweenRunning_ = true;
      if (BingoMachines* lobbyRoom = GameUtil::GetInstance()->getCurrentLobbyBingoMachine())
        lobbyRoom->PlayEffectsMusic("stamp");
      quandor::Tweener::AddTween(quandor::kTweenEaseOutBack, 5.0f, 1.0f, 30, this,
                                 ENGINE_VOID_HANDLER(VacationLobby::EndStampTween),
                                 ENGINE_OBJECT_HANDLER(VacationLobby::UpdateStampTween));
    }
  }
  if (lockSequence_ && !lockTweenRunning_) {
    if (lockIndex_ < roomCount_) {
      // Set before the tween starts, so a completion arriving during the call is not overwritten.
      lockTweenRunning_ = true;
      GetTile(lockIndex_)->DoLockUnlockTween();
    } else {
      lockSequence_ = false;
      if (firstVisit_) bounceRight_ = true;
      for (int i = 0; i < roomCount_; ++i) GetTile(i)->EnableStampsAndTicketsButton(this);
      // Marked only once the lock pass ends, so leaving earlier does not count as a visit here.
      GameUtil::GetInstance()->setHasAlreadyUsedVacationRoom(true);
    }
  }
}

void VacationLobby::UpdateStampTween(engine::Object* value) {
  VacationRoom* tile = GetTile(stampedCount_);
  if (!tile) return;
  tile->SetVisible(true);
  tile->SetScaleFromCenter(static_cast<float>(static_cast<quandor::TweenValue*>(value)->getValue()));
  // A tile reaching past the right edge starts the strip moving left, to bring it into view.
  if (tile->GetCenterX() + tile->GetWidth() / 2 > quandor::EngineUtils::GetInstance()->designWidth)
    bounceLeft_ = true;
}

void VacationLobby::EndStampTween() {
  // The easing overshoots its target, so the final scale is set exactly.
  if (VacationRoom* tile = GetTile(stampedCount_)) tile->SetScaleFromCenter(1);
  ++stampedCount_;
  stampTweenRunning_ = false;
}

void VacationLobby::LockUnlockTweenCompleted() {
  lockTweenRunning_ = false;
  ++lockIndex_;
}

void VacationLobby::UpdateSwipeSpeed(int dx, int) {
  velocity_ = static_cast<int>(dx * hdFactor_);
  dragging_ = true;
  // Without this, Update would put the speed back to 10 and fight the finger.
  bounceRight_ = false;
}

void VacationLobby::UpdateSwipeEndSpeed(int, int) { dragging_ = false; }

bool VacationLobby::CanEnableTouchAtPoint(int, int) {
  if (dragging_) return false;
  // Tiles are drawn translated by the offset; move them there for the hit test.
  const int dx = offset_ - appliedOffset_;
  for (int i = 0; i < roomCount_; ++i) GetTile(i)->Translate(dx / hdFactor_);
  // With both offsets equal, Draw has no shift left to add, so the picture stays put. For offsets
  // -200 and -80 at factor 2, the tiles move by -60 units.
  appliedOffset_ = offset_;
  return true;
}

void VacationLobby::Draw() {
  offset_ += velocity_;
  // Truncation brings the glide to a full stop: 10, 9, 8 and so on down to 0.
  velocity_ = static_cast<int>(velocity_ * 0.9);
  if (offset_ < minOffset_) {
    // Eases back 9 percent of the overshoot per frame: 100 pixels past the limit returns 9. Below
    // 12 pixels the step truncates to 0, so the strip may rest slightly beyond its limit.
    offset_ += static_cast<int>((minOffset_ - offset_) * 0.9 / 10);
    bounceLeft_ = false;
  } else if (offset_ > 0) {
    offset_ -= static_cast<int>(offset_ * 0.9 / 10);
    bounceRight_ = false;
  }
  InteractiveScreen::Draw();
  engine::matrix::push();
  engine::matrix::translate(static_cast<float>(offset_ - appliedOffset_) / hdFactor_, 0, 0);
  for (int i = 0; i < roomCount_; ++i) {
    VacationRoom* tile = GetTile(i);
    // Runs inside the shifted matrix, which stays valid because SetImageFromAssets restores
    // appliedOffset_.
    if (!tile->IsIconShown()) SetImageFromAssets(tile->getWorldTourRoom(), i);
    if (tile->IsVisible()) tile->Draw();
  }
  engine::matrix::pop();
  HUDDraw();
}

// Every way out of this lobby loads a newly built carousel.
void VacationLobby::backToCarousel() {
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new RoomSelectionScreen());
}
void VacationLobby::HandleBackButton() { backToCarousel(); }
void VacationLobby::onHomeClicked() { backToCarousel(); }
void VacationLobby::BackNavigationButtonAction() { backToCarousel(); }

}  // namespace gvb
