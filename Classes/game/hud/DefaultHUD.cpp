/*
 * Shows the player's coins, energy, power-ups, level and picture in a top bar, and opens other
 * screens from its buttons. LoadContent lays the bar out once, through CreateCustomObject, and
 * sets the counters straight to the player's record. Later changes arrive through HudUpdate, which
 * sets new targets; HUDDraw then rolls the shown numbers toward them a step at a time.
 * SetCurrentScreen must be told of each screen change, since the back button decides from that
 * value where to go. Touches come in through HUDTouchAtX, whose answer tells the caller whether
 * the bar was hit.
 */
#include "game/hud/DefaultHUD.h"
#include "game/ads/TapjoyAward.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/ZPGenericUtils.h"
#include "game/hud/HudNotifications.h"
#include "game/hud/HudParts.h"
#include "game/hud/InGameHUD.h"
#include "game/hud/QuitPopup.h"
#include "game/inventory/InventoryOverviewScreen.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/lobby/VacationLobby.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/LevelManager.h"
#include "game/session/TournamentVO.h"
#include "game/session/UserSegmentation.h"
#include "game/store/StoreEntrances.h"
#include "game/widgets/SettingsButton.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

constexpr float kTouchExtra = 10;
constexpr float kStatsTouchExtra = 5;
constexpr int kStepFrames = 6;   // one roll step every 6th draw
constexpr double kSteps = 30;    // a change rolls over 30 steps
// Since the difference is divided by 30 before the test, a counter jumps the last 3 units: 3 / 30
// is 0.1 and ends the roll, 4 / 30 does not.
constexpr double kMargin = 0.1;  // |target − shown| / 30 within this ends the roll
constexpr float kCreditAnimSpeed = 0.3f;
constexpr const char* kCounterFont = "tahomaBD_56";
constexpr const char* kLevelFont = "tahomaBDoutlined_56";

quandor::QNDScreenManager* screens() { return quandor::EngineUtils::GetInstance()->screenManager; }

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// Gives 0 when there is no record or it has no level manager, so the level label then reads 0.
int currentLevel(GVBUserData* record) {
  LevelManager* levels = record ? record->GetLevelmanager() : nullptr;
  return levels ? levels->GetCurrentLevel() : 0;
}

// Holds an animation on its first frame, or plays it once at the credit
// speed: forward from the first frame, or backward from the last.
void holdAnimation(quandor::QNDBasicObject* anim) {
  anim->SetAnimated(false);
  anim->SetAnimReverse(false);
  anim->SetCurrentFrame(0);
}

void playCreditAnimation(quandor::QNDBasicObject* anim, bool forward) {
  // The object name is the frame name that CreateCustomObject stored, so the same animation is
  // started again. Frames count from 0: a backward run over 12 frames begins at frame 11.
  anim->PlayAnimationWithName(anim->GetObjectName(), kCreditAnimSpeed, 0);
  anim->SetAnimReverse(!forward);
  if (!forward) anim->SetCurrentFrame(anim->GetMaxFrames() - 1);
}

}  // namespace

// The button is its own callback target, which does not exist until it has been constructed; hence
// the null arguments first and SetCallback afterwards.
DefaultHUD::DefaultHUD() : settings_(new SettingsButton(nullptr, nullptr)) {
  settings_->SetCallback(settings_, ENGINE_VOID_HANDLER(SettingsButton::onSettingsClick));
}

DefaultHUD::~DefaultHUD() {
  // The observers go first, so that no notification can reach the HUD while its parts are being
  // released.
  for (const char* name :
       {kHudRoomDataUpdate, kHudPlayerDataUpdate, kHudCardSelectionFail, kHudTapPointsReceived})
    centre()->removeObserver(this, name);
  for (Button* b : {stats_, coinBuy_, chipBuy_, powerUpBuy_, back_, invite_, support_})
    engine::safeRelease(b);
  for (quandor::QNDBMFontLabel* l : {coinLabel_, energyLabel_, powerUpLabel_, levelLabel_})
    engine::safeRelease(l);
  for (quandor::QNDBasicObject* o : {pictureFrame_, coinAnim_, energyAnim_, powerUpAnim_})
    engine::safeRelease(o);
  engine::safeRelease(picture_);
  settings_->release();
}

void DefaultHUD::LoadContent() {
  if (!loaded_) {
    // Made once: the HUD outlives every loading, and a second layout would
    // add its buttons to the touch list again.
    loaded_ = true;
    LayoutScreen("NormalTopHUD", 1);
    RevealScreen();
    settings_->Init();
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(DefaultHUD::HudUpdate), kHudRoomDataUpdate);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(DefaultHUD::PlayerDataUpdate), kHudPlayerDataUpdate);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(DefaultHUD::CardSelectionFailed),
                          kHudCardSelectionFail);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(DefaultHUD::getTapPointsResponse),
                          kHudTapPointsReceived);
  }
  // A reload may bring another player's record: the counters start afresh.
  readRecord();
  // With start, shown and target equal and no roll running, the labels jump to the record's
  // values. Otherwise the first draws after a reload would roll from the former numbers and play
  // the credit animations for a change that did not happen.
  for (Counter* c : {&coins_, &energy_, &powerUps_}) {
    c->start = c->shown = c->target;
    c->delta = 0;
    c->rolling = c->animationStarted = false;
  }
  showCounter(coins_, coinLabel_, true);
  showCounter(energy_, energyLabel_, false);
  showCounter(powerUps_, powerUpLabel_, false);
  if (levelLabel_) levelLabel_->SetText(std::to_string(currentLevel(GVBUserData::GetInstance())));
}

Button* DefaultHUD::makeButton(const std::string& frameName, engine::VoidHandler handler, int x, int y,
                               float extra) {
  // The HUD is the target of the handler. The new button goes back with its creation reference,
  // which keep() stores in a member and the destructor releases.
  auto* button = new Button(this, handler, false);
  DressHudButton(this, button, frameName, x, y, extra);
  return button;
}

quandor::QNDBMFontLabel* DefaultHUD::makeLabel(const std::string& font, int x, int y, float scale) {
  auto* label = new quandor::QNDBMFontLabel(font, "0", 90, quandor::QNDBMFontLabel::kAlignCenter);
  label->SetScalingFactor(scale);
  label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
  return label;
}

// Layout objects:
//   "Button": "MyStats", "CoinBuyBtn", "ChipBuyBtn", "EnergyBuyBtn", "Settings",
//             "backNavigation", "Envelope", "User" (touch area +10, +5 for stats)
//   "Switch": the settings panel's "Sound", "Voice", "Music"
//   "ProfilePic": the picture's frame image
//   "Text": "CoinAmount", "ChipAmount", "EnergyTextBox", "StarplayerLevelTextbox"
//   "Anim": "CoinCreditAnim", "ChipCreditAnim", "PowerUpCreditAnim", held on frame 0
quandor::QNDBasicObject* DefaultHUD::CreateCustomObject(const std::string& frameName, const std::string& type,
                                                        int x, int y, int width, int height) {
  const std::string name = quandor::QNDString::getLastPathComponent(frameName);
  // Puts a new object in its member and releases the one it replaces, so a name met twice in the
  // layout leaves one object held. The member takes over the creation reference without a further
  // retain.
  auto keep = [](auto*& slot, auto* made) {
    engine::safeRelease(slot);
    slot = made;
  };
  if (type == "Button") {
    if (name == "MyStats")
      keep(stats_, makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::onAchievementClicked), x, y,
                              kStatsTouchExtra));
    else if (name == "CoinBuyBtn")
      keep(coinBuy_,
           makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::OnCoinClicked), x, y, kTouchExtra));
    else if (name == "ChipBuyBtn")
      keep(chipBuy_,
           makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::OnChipClicked), x, y, kTouchExtra));
    else if (name == "EnergyBuyBtn")
      keep(powerUpBuy_,
           makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::OnPowerupClicked), x, y, kTouchExtra));
    else if (name == "Settings") {
      // The settings button was made in the constructor and exists before any layout, so it is
      // dressed in place here instead of being replaced through keep().
      settings_->LoadObject(settings_, frameName, static_cast<float>(x), static_cast<float>(y));
      settings_->SetObjectName(frameName);
      settings_->SetTouchExtraOffsetX(kTouchExtra);
      settings_->SetTouchExtraOffsetY(kTouchExtra);
      AddToInteractiveList(settings_);
    } else if (name == "backNavigation")
      keep(back_, makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::OnBackNavigationClicked), x, y,
                             kTouchExtra));
    else if (name == "Envelope")
      keep(support_,
           makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::OnEnvelopeClicked), x, y, kTouchExtra));
    else if (name == "User")
      keep(invite_,
           makeButton(frameName, ENGINE_VOID_HANDLER(DefaultHUD::OnInviteClicked), x, y, kTouchExtra));
  } else if (type == "Switch") {
    DressHudSwitch(this, settings_, frameName, x, y);
  } else if (type == "ProfilePic") {
    auto* frame = new quandor::QNDBasicObject();
    frame->LoadFrameWithName(frameName);
    frame->SetTexture(quandor::QNDTextureCache::GetTextureWithName(frame->GetTextureName()));
    frame->SetCenter(static_cast<float>(x), static_cast<float>(y));
    frame->SetObjectName(frameName);
    keep(pictureFrame_, frame);
    auto* picture = new ProfilePicLoader(static_cast<float>(width), static_cast<float>(height), true);
    picture->SetCenter(static_cast<float>(x), static_cast<float>(y));
    keep(picture_, picture);
    // The new picture has no image yet; HUDDraw leaves it out until HudUpdate has set one.
    pictureLoaded_ = false;
  } else if (type == "Text") {
    // The layout names and the members do not match: "ChipAmount" shows the record's energy, and
    // "EnergyTextBox" shows its power-ups. The "Anim" names below follow the same pairing for
    // chips, so go by the member when changing one.
    if (name == "CoinAmount")
      keep(coinLabel_, makeLabel(kCounterFont, x, y, 0.4f));
    else if (name == "ChipAmount")
      keep(energyLabel_, makeLabel(kCounterFont, x, y, 0.4f));
    else if (name == "EnergyTextBox")
      keep(powerUpLabel_, makeLabel(kCounterFont, x, y, 0.4f));
    else if (name == "StarplayerLevelTextbox") {
      quandor::QNDBMFontLabel* label = makeLabel(kLevelFont, x, y, 0.5f);
      label->SetColorWith(1, 1, 1);
      keep(levelLabel_, label);
    }
  } else if (type == "Anim") {
    quandor::QNDBasicObject** slot = name == "CoinCreditAnim"      ? &coinAnim_
                                     : name == "ChipCreditAnim"    ? &energyAnim_
                                     : name == "PowerUpCreditAnim" ? &powerUpAnim_
                                                                   : nullptr;
    // An animation with another name is skipped before anything is created.
    if (slot) {
      auto* anim = new quandor::QNDBasicObject();
      anim->PlayAnimationWithName(frameName, kCreditAnimSpeed, 0);
      anim->SetTexture(quandor::QNDTextureCache::GetTextureWithName(anim->GetTextureName()));
      anim->SetCenter(static_cast<float>(x), static_cast<float>(y));
      // playCreditAnimation reads this name back to start the animation; without it there would be
      // no frame name to play.
      anim->SetObjectName(frameName);
      holdAnimation(anim);
      keep(*slot, anim);
    }
  }
  // Nothing is handed back to the layout code: the HUD keeps these objects in its own members and
  // draws them in HUDDraw.
  return nullptr;
}

void DefaultHUD::SetCurrentScreen(int screen) {
  currentScreen_ = screen;
  if (back_) {
    if (screen == kRoomSelection)
      back_->DisableButton();
    else
      back_->EnableButton();
  }
  // The first arrival at the room selection runs one update directly. Later arrivals do not; from
  // then on HudUpdate is driven by kHudRoomDataUpdate.
  if (screen == kRoomSelection && !firstUpdateDone_) {
    firstUpdateDone_ = true;
    HudUpdate();
  }
  if (screen == kGamePlay) {
    if (InteractiveScreen* inRoom = GameUtil::GetInstance()->getInGameHUD()) inRoom->LoadContent();
  }
}

void DefaultHUD::readRecord() {
  GVBUserData* record = GVBUserData::GetInstance();
  if (!record) return;
  coins_.target = record->coins;
  energy_.target = record->energy;
  powerUps_.target = record->GetPowerUps();
}

void DefaultHUD::showCounter(const Counter& counter, quandor::QNDBMFontLabel* label, bool coins) {
  if (!label) return;
  // Rolling values have fractions. Coins are cut to a whole number before formatting, the others
  // are rounded up: at 20.33 the formatter gets 20, while an energy label reads 21.
  if (coins)
    label->SetText(GameUtil::GetInstance()->CoinFormatter(static_cast<long>(counter.shown)));
  else
    label->SetText(std::to_string(static_cast<long long>(std::ceil(counter.shown))));
}

void DefaultHUD::HudUpdate(engine::Object*) {
  GVBUserData* record = GVBUserData::GetInstance();
  if (levelLabel_) levelLabel_->SetText(std::to_string(currentLevel(record)));
  // A roll still running is finished at its old target before the record is read. Rolling from 100
  // to 160 and now at 130, a counter jumps to 160; if the record then says 200, the new change is
  // 40, measured from 160. This must come before readRecord, which overwrites the target.
  for (Counter* c : {&coins_, &energy_, &powerUps_}) {
    if (!c->rolling) continue;
    c->shown = c->start = c->target;
    c->rolling = false;
  }
  showCounter(coins_, coinLabel_, true);
  showCounter(energy_, energyLabel_, false);
  showCounter(powerUps_, powerUpLabel_, false);
  readRecord();
  for (Counter* c : {&coins_, &energy_, &powerUps_}) {
    // Without a record the targets stay as they were, so the difference is 0 and nothing rolls.
    c->delta = c->target - c->start;
    c->rolling = c->delta != 0;
    c->animationStarted = false;
  }
  // The server is written to when the coins pass the stored highest value, so an update that
  // brings fewer or equal coins costs no save.
  if (record && record->coins > record->highestCoins) {
    record->highestCoins = record->coins;
    record->SaveUserDataToServer();
  }
  GameUtil* session = GameUtil::GetInstance();
  // The image is set when the session's Facebook flag is on and the icon file is on disk. If the
  // file is not there yet, nothing changes and the next update tries again.
  if (picture_ && session->getFacebookLoggingIn()) {
    const std::string icon = session->IconPath();
    if (quandor::QNDFileSaverAdapter::FileExistAtPath(icon)) {
      picture_->SetImage(icon);
      pictureLoaded_ = picture_->GetPicture() != nullptr;
      engine::log("DefaultHUD: profile picture %s %s", icon.c_str(), pictureLoaded_ ? "shown" : "not loaded");
    }
  }
}

// Moves one counter by a thirtieth of its change, or ends the roll. From 100 to 160 each step adds
// 2; after 29 steps it shows 158, the remaining 2 are within the margin, and the 30th call sets
// 160. The animation starts with the first real step, forward for a gain and backward for a loss,
// so a change of 3 or less is shown at once without it.
void DefaultHUD::stepCounter(Counter& c, quandor::QNDBMFontLabel* label, quandor::QNDBasicObject* anim,
                             bool coins) {
  if (!c.rolling) return;
  if (std::fabs(c.target - c.shown) / kSteps > kMargin) {
    c.shown += c.delta / kSteps;
    showCounter(c, label, coins);
    if (!c.animationStarted) {
      c.animationStarted = true;
      if (anim) playCreditAnimation(anim, c.delta > 0);
    }
    return;
  }
  // Within the margin: the target is shown and becomes the start of the next
  // change, so the next roll is measured from what the label shows.
  c.shown = c.start = c.target;
  c.rolling = false;
  showCounter(c, label, coins);
}

void DefaultHUD::HUDTextUpdate() {
  // Five calls only count and the sixth steps all three counters together, so a full roll of 30
  // steps takes about 180 draws.
  if (textUpdateDelayCounter_ < kStepFrames - 1) {
    ++textUpdateDelayCounter_;
    return;
  }
  textUpdateDelayCounter_ = 0;
  stepCounter(coins_, coinLabel_, coinAnim_, true);
  stepCounter(energy_, energyLabel_, energyAnim_, false);
  stepCounter(powerUps_, powerUpLabel_, powerUpAnim_, false);
}

// The counters advance from here, so a roll stands still while the HUD is not drawn. The order
// sets what covers what: the frame goes over the picture's edges, and the numbers and credit
// animations go over the buttons.
void DefaultHUD::HUDDraw() {
  DisplayContainer::Draw();
  HUDTextUpdate();
  if (picture_ && pictureLoaded_) picture_->Draw();
  if (pictureFrame_) pictureFrame_->Draw();
  for (Button* b : {stats_, coinBuy_, chipBuy_, powerUpBuy_, back_, invite_, support_})
    if (b) b->Draw();
  settings_->Draw();
  for (quandor::QNDBMFontLabel* l : {coinLabel_, energyLabel_, powerUpLabel_, levelLabel_})
    if (l) l->Draw();
  for (quandor::QNDBasicObject* o : {coinAnim_, energyAnim_, powerUpAnim_})
    if (o) o->Draw();
}

// True means the touch landed on one of the bar's buttons or on a settings switch, and it has been
// passed to the touch list. A touch elsewhere is still given to the settings button, but the
// answer is false, so the caller can treat it as a touch beside the bar.
bool DefaultHUD::HUDTouchAtX(int x, int y) {
  for (Button* b : {stats_, coinBuy_, chipBuy_, powerUpBuy_, back_, invite_, support_}) {
    if (!HudHit(b, x, y)) continue;
    HandleTouchAtX(x, y);
    settings_->HandleTouchAtX(x, y);
    return true;
  }
  if (HudHit(settings_, x, y) || HudHit(settings_->GetSoundSwitch(), x, y) ||
      HudHit(settings_->GetVoiceSwitch(), x, y) || HudHit(settings_->GetMusicSwitch(), x, y)) {
    HandleTouchAtX(x, y);
    return true;
  }
  settings_->HandleTouchAtX(x, y);
  return false;
}

// There is no hit test here: a press that began on a button is ended even if the finger has left
// the bar.
void DefaultHUD::HUDTouchEndAtX(int x, int y) { HandleTouchEndAtX(x, y); }

// Uses the same layout names as CreateCustomObject, so a renamed button must be changed in both.
// An unknown name gives null.
Button* DefaultHUD::GetHudButton(const std::string& name) const {
  if (name == "MyStats") return stats_;
  if (name == "CoinBuyBtn") return coinBuy_;
  if (name == "ChipBuyBtn") return chipBuy_;
  if (name == "EnergyBuyBtn") return powerUpBuy_;
  if (name == "backNavigation") return back_;
  if (name == "Envelope") return support_;
  if (name == "User") return invite_;
  if (name == "Settings") return settings_;
  return nullptr;
}

void DefaultHUD::CardSelectionFailed(engine::Object*) {
  GVBUserData* record = GVBUserData::GetInstance();
  // Both flags are set before the cart opens, and just for a player who has not yet asked friends
  // for energy. The cart itself opens in either case, also without a record.
  if (record && !record->requestedFriendsForEnergy) {
    GameUtil::GetInstance()->setFirstTimeOutOfEnergy(true);
    GameUtil::GetInstance()->setEligibleForEnergyReward(true);
  }
  OpenOutOfEnergyCart();
}

void DefaultHUD::getTapPointsResponse(engine::Object* points) {
  auto* text = dynamic_cast<engine::String*>(points);
  // An argument that is null or not a string counts as 0 points.
  const int earned = text ? text->intValue() : 0;
  engine::log("DefaultHUD: offer-wall points %d", earned);
  // The award spends the points on the wall first and credits (and shows)
  // them only once the wall confirms the spend; 0 or fewer open nothing.
  TapjoyAward::GetInstance()->OnPointsReported(earned);
}

void DefaultHUD::onAchievementClicked() {
  if (screens()) screens()->AddScreen(new InventoryOverviewScreen());
}

void DefaultHUD::OnCoinClicked() {
  if (screens()) screens()->AddScreen(new GVBNewsUpdatePopup("GVBPurchaseBlock"));
}

// The chip and power-up buttons open the same purchase popup as the coin button; a change to
// OnCoinClicked affects all three.
void DefaultHUD::OnChipClicked() { OnCoinClicked(); }

void DefaultHUD::OnPowerupClicked() { OnCoinClicked(); }

void DefaultHUD::OnBackNavigationClicked() {
  switch (currentScreen_) {
    case kWaitingRoom:
      if (screens()) screens()->AddScreen(new QuitPopup());
      break;
    case kCardSelection:
      // The room is left before another screen is loaded. With no room selected the test below
      // fails, and the player goes to the room selection.
      QNDGVBGameManager::GetInstance()->DoLeaveCurrentRoom();
      // Back to where the room was chosen: the carousel for a "normal" room,
      // the vacation lobby for the others.
      if (TournamentVO* room = GameUtil::GetInstance()->getSelectedTournamentVO();
          room && room->getType() != "normal")
        quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new VacationLobby());
      else
        quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new RoomSelectionScreen());
      break;
    case kVacationLobby:
      quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new RoomSelectionScreen());
      break;
    default:  // the room selection (button disabled) and the round screen
      break;
  }
}

void DefaultHUD::OnInviteClicked() {
  GameUtil* session = GameUtil::GetInstance();
  // Without a Facebook login the tap starts the login and ends there; inviting takes another tap.
  if (!session->getFacebookLoggingIn()) {
    session->DoFBLogin();
    return;
  }
  // The invite is counted before the request is made, so the figures tell how often inviting was
  // started, not how many invitations went out.
  zephrin::ZephrinAnalyticsManager::GetInstance()->TrackKontagentEvent("virality", "invite", "invite_sent",
                                                                       "invite_sent", "", "1", "");
  UserSegmentation::GetInstance()->UpdateUserSegmentationVirality(1);
  zephrin::ZPFacebookAdapter::GetInstance()->InviteFriends("Play Harlow Tide Bingo with me!");
}

void DefaultHUD::OnEnvelopeClicked() {
  quandor::ZPGenericUtils::GetInstance()->ShowSupportTicket(
      zephrin::ZPUserDataManager::GetInstance()->GetUserIdWithPrefix());
}

}  // namespace gvb
