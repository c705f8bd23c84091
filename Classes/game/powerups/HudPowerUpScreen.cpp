/*
 * Runs the power-up meter of a round and the widgets around it. Daub notifications feed rules_,
 * which fills the meter and may select a power-up; that enables one button, and a click passes
 * through use() to the owner's HandlePowerUp. A tween then drains the meter for the cool-down, and
 * its completion re-arms the rules and stops the extra animations. displayMode_ tells Draw which
 * of those animations to show. LoadContent has to run before any of this, as it creates the
 * widgets, loads the weights and registers the observers.
 */
#include "game/powerups/HudPowerUpScreen.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/hud/HudParts.h"
#include "game/hud/QuitPopup.h"
#include "game/powerups/InRoundHuds.h"
#include "game/round/BingoGameData.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/Card.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/PowerUpsVO.h"
#include "game/widgets/Button.h"
#include "game/widgets/MeterObject.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

constexpr const char* kFont = "tahomaBD_56";
constexpr int kMeterCut = 1;  // the meter shows its left part
// Offsets of the five XP icons from a card's centre.
constexpr float kXpOffsets[HudPowerUpScreen::kIconsPerCard][2] = {
    {0, -15}, {-50, 30}, {50, 30}, {-50, -60}, {50, -60}};

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// Null when there is no user object or it is of another type. Callers treat that as a player
// owning nothing.
GVBUserData* record() {
  return dynamic_cast<GVBUserData*>(zephrin::ZPUserDataManager::GetInstance()->getZPUserObject());
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

void withTexture(quandor::QNDBasicObject* o) {
  o->SetTexture(quandor::QNDTextureCache::GetTextureWithName(o->GetTextureName()));
}

// The button names in the order they are tested (a name holding two keys
// takes the first), with the index each makes.
struct ButtonKey {
  const char* key;
  int index;
  engine::VoidHandler handler;
};
// index is both the slot in buttons_ and the number the rules use for a selection, so the two must
// stay in step.
const ButtonKey kButtons[] = {
    {"2XIcon", PowerUpMeter::kDoubleCoins, ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUp2xClicked)},
    {"SingleDaud", PowerUpMeter::kSingleDaub,
     ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpSingleDaubClicked)},
    {"DoubleDaub", PowerUpMeter::kDoubleDaub,
     ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpDoubleDaubClicked)},
    {"XpIcon", PowerUpMeter::kXp, ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpXpClicked)},
    {"InstantBingo", PowerUpMeter::kInstantBingo,
     ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpInstantBingoClicked)},
    {"SuperCharge", PowerUpMeter::kSuperCharge,
     ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpSuperChargeClicked)},
    {"ExtremeCharge", PowerUpMeter::kExtremeCharge,
     ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpExtremeChargeClicked)},
    {"TreasureDaub", PowerUpMeter::kTreasure,
     ENGINE_VOID_HANDLER(HudPowerUpScreen::PowerUpTreasureBingoClicked)},
};

struct Observed {
  const char* name;
  engine::ObjectHandler handler;
};
// Used for adding and for removing observers, which keeps the two sets identical.
const Observed kObserved[] = {
    {RoundScreenNotifications::kDaubNumberSucess,
     ENGINE_OBJECT_HANDLER(HudPowerUpScreen::UpdatePowerUpMeter)},
    {RoundNotifications::kRoomDataUpdate, ENGINE_OBJECT_HANDLER(HudPowerUpScreen::PowerPlayHudUpdate)},
    {RoundNotifications::kRoundCompleted, ENGINE_OBJECT_HANDLER(HudPowerUpScreen::SetRoundCompleted)},
    {InRoundHuds::kTreasurePowerUpActivated,
     ENGINE_OBJECT_HANDLER(HudPowerUpScreen::UpdateTreasurePowerUpsCount)},
};

}  // namespace

// The room prefix is read once here, so the layout path and animation names of this HUD stay with
// the room it was built for.
HudPowerUpScreen::HudPowerUpScreen(GamePlayScreen* owner, QNDGVBGameManager* session)
    : owner_(owner),
      session_(session),
      prefix_(GameUtil::GetInstance()->getRoomPrefix()),
      chargeGlow_(new quandor::QNDBasicObject()),
      xpIcons_(new engine::Array()) {
  chargeGlow_->SetVisible(false);
  // Allocates icons for the maximum number of cards up front, so GetXpIcon finds an entry for any
  // valid card and icon. The array keeps its own reference, and the release drops the one from
  // new.
  for (int i = 0; i < kMaxCards * kIconsPerCard; ++i) {
    auto* a = new GamePlayAnimations();
    xpIcons_->addObject(a);
    a->release();
  }
}

// UnloadContent comes first because tweens and notifications hold handlers bound to this object
// and could otherwise run on released widgets.
HudPowerUpScreen::~HudPowerUpScreen() {
  UnloadContent();
  for (Button*& b : buttons_) engine::safeRelease(b);
  for (quandor::QNDBasicObject*& c : coinAnims_) engine::safeRelease(c);
  engine::safeRelease(chatButton_);
  engine::safeRelease(chargeGlow_);
  engine::safeRelease(ring_);
  engine::safeRelease(press_);
  engine::safeRelease(bingosLeftBox_);
  engine::safeRelease(bingosLeftAnim_);
  engine::safeRelease(dummy_);
  engine::safeRelease(mask_);
  engine::safeRelease(meter_);
  engine::safeRelease(bingosLeft_);
  engine::safeRelease(totalCards_);
  engine::safeRelease(players_);
  engine::safeRelease(yourCards_);
  engine::safeRelease(powerUps_);
  xpIcons_->release();
}

QNDGVBGameManager* HudPowerUpScreen::session() const {
  return session_ ? session_ : QNDGVBGameManager::GetInstance();
}

// Retains the new array and lets go of the previous one, so the caller keeps its own reference.
// Null is accepted and makes weights() return zeros.
void HudPowerUpScreen::setPowerUpsArray(engine::Array* records) {
  engine::assignRetained(powerUps_, records);
}

Button* HudPowerUpScreen::GetPowerUpButton(int index) const {
  return index >= 0 && index < PowerUpMeter::kCount ? buttons_[static_cast<size_t>(index)] : nullptr;
}

// Icons lie in one flat array, card by card: with five per card, card 2 icon 3 is entry 13. The
// upper check on i matters because card 0 icon 5 would otherwise return the first icon of card 1.
GamePlayAnimations* HudPowerUpScreen::GetXpIcon(int card, int i) const {
  const int k = card * kIconsPerCard + i;
  if (card < 0 || i < 0 || i >= kIconsPerCard || k >= static_cast<int>(xpIcons_->count())) return nullptr;
  return static_cast<GamePlayAnimations*>(xpIcons_->objectAtIndex(static_cast<size_t>(k)));
}

quandor::QNDBasicObject* HudPowerUpScreen::GetCoinAnimation(int card) const {
  return card >= 0 && card < kMaxCards ? coinAnims_[static_cast<size_t>(card)] : nullptr;
}

bool HudPowerUpScreen::IsChargeGlowShown() const { return chargeGlow_->IsVisible(); }

// The mask covers the HUD when the player has no power-ups left or no record can be found.
bool HudPowerUpScreen::IsMaskShown() const {
  const GVBUserData* r = record();
  return !r || r->GetPowerUps() < 1;
}

// ---- Loading.

void HudPowerUpScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  loaded_ = true;
  const std::string path = quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/BingoMachines/" +
                                                                                prefix_ + "HudPowerUpScreen");
  engine::log("_commonfilepath %s", path.c_str());
  LayoutScreen(path, true);
  // Hidden here because Draw turns the mask on just for its own call, depending on the player's
  // stock.
  if (quandor::QNDBasicObject* o = GetLayoutObjectByName("Mask")) o->SetVisible(false);
  if (quandor::QNDBasicObject* o = GetLayoutObjectByName("PowerupHudLoadingBarBase")) o->SetVisible(false);
  if (quandor::QNDBasicObject* o = GetLayoutObjectByName("PowerupHudLoadingFrame")) o->SetVisible(true);
  engine::assignRetained(mask_, GetLayoutObjectByName("Mask"));
  // Needs the layout to have run, since that is where meter_ is created; without a meter it does
  // nothing.
  showMeter();
  setPowerUpsArray(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<PowerUpsVO>("powerUps"));
  // Registers once even if loading is repeated; a double registration would count a daub twice.
  // UnloadContent clears the flag, so a later load can observe again.
  if (!observing_) {
    for (const Observed& o : kObserved) centre()->addObserver(this, o.handler, o.name);
    observing_ = true;
  }
  RevealScreen();
}

// May run more than once, for example explicitly and then from the destructor: observing_ makes
// the second pass skip the removal.
void HudPowerUpScreen::UnloadContent() {
  quandor::Tweener::RemoveTweensInAScreen(this);
  if (observing_)
    for (const Observed& o : kObserved) centre()->removeObserver(this, o.name);
  observing_ = false;
}

// The caller owns the returned label. CreateCustomObject stores it in a member, which the
// destructor releases.
quandor::QNDBMFontLabel* HudPowerUpScreen::makeLabel(int x, int y, float scaling, const std::string& text) {
  auto* label = new quandor::QNDBMFontLabel(kFont, 100, quandor::QNDBMFontLabel::kAlignCenter);
  label->SetScalingFactor(scaling);
  label->SetColor(0, 0, 0, 1);
  label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
  label->SetText(text);
  return label;
}

// The caller owns the result. The centre is set last, after the animation and its texture are in
// place.
quandor::QNDBasicObject* HudPowerUpScreen::animAt(const std::string& name, float x, float y) {
  auto* o = new quandor::QNDBasicObject();
  o->PlayAnimationWithName(name, 0.5f);
  withTexture(o);
  o->SetCenter(x, y);
  return o;
}

// Layout order matters: several animations are centred on objects made from earlier entries, and
// use their own coordinates if those do not exist yet. Apart from the meter, which is returned,
// the entries give null and their objects live in members.
quandor::QNDBasicObject* HudPowerUpScreen::CreateCustomObject(const std::string& name,
                                                              const std::string& type, int x, int y, int,
                                                              int) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const std::string last = quandor::QNDString::getLastPathComponent(name);
  if (type == "Button") {
    for (const ButtonKey& k : kButtons) {
      if (!contains(name, k.key)) continue;
      // A reference to the slot, so releasing and refilling it updates the array itself when a
      // layout is loaded again.
      Button*& slot = buttons_[static_cast<size_t>(k.index)];
      engine::safeRelease(slot);
      slot = new Button(this, k.handler, false);
      DressHudButton(owner_, slot, name, x, y, 20);
      // Buttons start disabled; UpdatePowerUpMeter enables the one that the rules select.
      slot->DisableButton();
      // The glow sits on the extreme-charge button but is also shown for a super charge. It is
      // prepared here and stays hidden until one of the two is selected.
      if (k.index == PowerUpMeter::kExtremeCharge) {
        chargeGlow_->PlayAnimationWithName(prefix_ + "HudPowerUpScreen_00/XtremeCharger", 0.5f);
        withTexture(chargeGlow_);
        chargeGlow_->SetCenter(fx, fy);
        chargeGlow_->SetAlpha(1);
        chargeGlow_->SetVisible(false);
      }
      return nullptr;
    }
    if (contains(name, "WRSmilyAnimation0001")) {
      engine::safeRelease(chatButton_);
      chatButton_ = new Button(this, ENGINE_VOID_HANDLER(HudPowerUpScreen::OnChatButtonClicked), false);
      chatButton_->PlayAnimationWithName(name, 0.5f);
      withTexture(chatButton_);
      chatButton_->SetCenter(fx, fy - 5);
      chatButton_->SetObjectName(name);
      owner_->AddToInteractiveList(chatButton_);
    }
  } else if (type == "Text") {
    BingoGameData* round = session()->GetBingoGameData();
    auto place = [&](quandor::QNDBMFontLabel*& slot, quandor::QNDBMFontLabel* label) {
      engine::safeRelease(slot);
      slot = label;
    };
    if (contains(name, "BingoLeftStatus"))
      place(bingosLeft_, makeLabel(x, y, 1.3f, std::to_string(round->GetRemainingBingos())));
    else if (contains(name, "TotalCards"))
      place(totalCards_, makeLabel(x, y, 0.6f, std::to_string(round->GetTotalCards())));
    else if (contains(name, "Players"))
      place(players_, makeLabel(x, y, 0.6f, std::to_string(round->GetPlayerCount())));
    else if (contains(name, "YourCards"))
      place(yourCards_, makeLabel(x, y + 1, 0.6f, std::to_string(owner_->GetNumberOfCards())));
  } else if (type == "Anim") {
    if (contains(name, "PowerUpActivationEffects") || contains(name, "GamePlayHudChatBtn")) {
      auto* o = new quandor::QNDBasicObject();  // loaded, never drawn
      o->LoadFrameWithName(name);
      withTexture(o);
      o->release();
    } else if (contains(name, "ActivatedPowerUpNotificationRing")) {
      Button* xp = buttons_[PowerUpMeter::kXp];
      engine::safeRelease(ring_);
      // Centred on the XP button whichever power-up is selected later, provided that button came
      // before the ring in the layout.
      ring_ = animAt(name, xp ? xp->GetCenterX() : fx, xp ? xp->GetCenterY() : fy);
    } else if (contains(name, "BingoLeftStatusBox")) {
      engine::safeRelease(bingosLeftBox_);
      bingosLeftBox_ = new quandor::QNDBasicObject();
      bingosLeftBox_->LoadFrameWithName(name);
      withTexture(bingosLeftBox_);
      bingosLeftBox_->SetCenter(fx, fy);
    } else if (contains(name, "BingosLeftAnimation")) {
      engine::safeRelease(bingosLeftAnim_);
      bingosLeftAnim_ = animAt(name, bingosLeftBox_ ? bingosLeftBox_->GetCenterX() : fx,
                               bingosLeftBox_ ? bingosLeftBox_->GetCenterY() : fy);
    } else if (contains(name, "CoinAnim")) {
      // One coin animation per card the player holds, capped by the array size. The remaining
      // slots stay null, and later loops skip them.
      const int cards = std::min(owner_->GetNumberOfCards(), kMaxCards);
      for (int i = 0; i < cards; ++i) {
        quandor::QNDBasicObject*& slot = coinAnims_[static_cast<size_t>(i)];
        engine::safeRelease(slot);
        slot = new quandor::QNDBasicObject();
        slot->PlayAnimationWithName(name, 0.4f, 1);
        withTexture(slot);
        slot->SetAnimated(false);  // stopped until double coins are used
        const engine::Point c = owner_->GetCardCentre(i);
        slot->SetCenter(c.x, c.y);
      }
    } else if (contains(name, "PressAnimation")) {
      engine::safeRelease(press_);
      // The invisible "dummy" entry serves as the anchor for this animation and has to precede it
      // in the layout.
      press_ = animAt(name, dummy_ ? dummy_->GetCenterX() : fx, dummy_ ? dummy_->GetCenterY() : fy);
    }
  } else if (type == "dummy") {
    engine::safeRelease(dummy_);
    dummy_ = new quandor::QNDBasicObject();
    dummy_->SetCenter(fx, fy);
    dummy_->SetVisible(false);
  } else if (type == "meter") {
    engine::safeRelease(meter_);
    meter_ = new MeterObject();
    meter_->LoadFrameWithName(name);
    withTexture(meter_);
    meter_->SetCenter(fx, fy);
    meter_->SetObjectName(last);
    // Leaves the member with a reference of its own after the meter goes to addDisplayChild; the
    // destructor gives it up.
    meter_->retain();
    addDisplayChild(meter_);
    return meter_;
  }
  return nullptr;
}

// ---- The meter.

PowerUpMeter::Counts HudPowerUpScreen::ownedCounts() const {
  PowerUpMeter::Counts owned{};
  if (const GVBUserData* r = record())
    for (int i = 0; i < PowerUpMeter::kCount; ++i) owned[static_cast<size_t>(i)] = r->GetPowerUpCount(i + 1);
  return owned;
}

// Weights go by position in the game data, so the order of that list decides which power-up gets
// which weight. Missing rows, rows past kCount and rows of another type leave or add nothing: with
// 5 rows, entries from 5 on stay 0.
PowerUpMeter::Counts HudPowerUpScreen::weights() const {
  PowerUpMeter::Counts w{};
  if (!powerUps_) return w;
  const int n = std::min(static_cast<int>(powerUps_->count()), PowerUpMeter::kCount);
  for (int i = 0; i < n; ++i)
    if (auto* vo = dynamic_cast<PowerUpsVO*>(powerUps_->objectAtIndex(static_cast<size_t>(i))))
      w[static_cast<size_t>(i)] = vo->getProbability();
  return w;
}

void HudPowerUpScreen::showMeter() {
  // The running total can pass a full bar, so it is capped for display: 1.2 is shown as 1.0, while
  // rules_ keeps its own value.
  if (meter_) meter_->SetMeterTo(std::min(rules_.GetTotal(), 1.0f), kMeterCut);
}

// Handles one successful daub: the rules advance, then the widgets are brought in line with the
// result and the sound they name is played.
void HudPowerUpScreen::UpdatePowerUpMeter(engine::Object*) {
  // Taken before OnDaub so that the moment of selection can be told from a selection that was
  // already waiting.
  const bool wasSelected = rules_.GetSelected() != PowerUpMeter::kNone;
  const std::string effect = rules_.OnDaub(ownedCounts(), weights(), [] { return lrand48(); });
  // During the cool-down the tween owns the bar, and drawing the total here would make it jump.
  if (!rules_.IsCooling()) showMeter();
  const int selected = rules_.GetSelected();
  // True just on the daub that makes the selection. On later daubs wasSelected is already true, so
  // the button and glow are not switched on again.
  if (!wasSelected && selected != PowerUpMeter::kNone) {
    if (Button* b = buttons_[static_cast<size_t>(selected)]) b->EnableButton();
    if (selected == PowerUpMeter::kSuperCharge || selected == PowerUpMeter::kExtremeCharge)
      chargeGlow_->SetVisible(true);
  }
  // A charge can still be active after its selection is gone, so the glow goes out when a charge
  // is neither waiting nor running.
  if (selected != PowerUpMeter::kSuperCharge && selected != PowerUpMeter::kExtremeCharge &&
      !rules_.IsSuperChargeActive() && !rules_.IsExtremeChargeActive())
    chargeGlow_->SetVisible(false);  // a charge that ran its three groups
  GameUtil::GetInstance()->PlayAudioEffects(effect, false);
}

// Shared by all eight buttons. What gets used is decided by the rules, not by which button was
// clicked, and a click with nothing to use changes nothing.
void HudPowerUpScreen::use() {
  const int used = rules_.Use();
  if (used == PowerUpMeter::kNone) return;
  showMeter();
  if (used == PowerUpMeter::kXp) displayMode_ = kShowXpIcons;
  if (used == PowerUpMeter::kDoubleCoins) displayMode_ = kShowCoinAnimations;
  owner_->HandlePowerUp(used);
  // Drains the bar from full to empty over the cool-down: halfway through, UpdateMeterBar receives
  // 0.5. ResetMeterBar runs at the end. Passing this as the target is what lets UnloadContent
  // cancel the tween.
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, 1, 0, rules_.GetCoolDown(), this,
                             ENGINE_VOID_HANDLER(HudPowerUpScreen::ResetMeterBar),
                             ENGINE_OBJECT_HANDLER(HudPowerUpScreen::UpdateMeterBar));
  // Disables the whole row, so nothing can be clicked until a later daub selects again.
  for (Button* b : buttons_)
    if (b) b->DisableButton();
  if (used == PowerUpMeter::kXp) startXpIcons();
  if (used == PowerUpMeter::kDoubleCoins) startCoinAnimations();
}

// Spreads the icons of a card around its centre. For a centre of (200, 300) the second offset,
// (-50, 30), puts an icon at (150, 330).
void HudPowerUpScreen::startXpIcons() {
  const int cards = std::min(owner_->GetNumberOfCards(), kMaxCards);
  for (int c = 0; c < cards; ++c) {
    const engine::Point centre = owner_->GetCardCentre(c);
    for (int i = 0; i < kIconsPerCard; ++i)
      GetXpIcon(c, i)->InitAnimation(prefix_ + "HudPowerUpScreen_00/XpIcon", centre.x + kXpOffsets[i][0],
                                     centre.y + kXpOffsets[i][1]);
  }
}

void HudPowerUpScreen::startCoinAnimations() {
  for (quandor::QNDBasicObject* coin : coinAnims_) {
    if (!coin) continue;
    // The centre is saved and set again after the animation is restarted, so the coin stays on its
    // card whatever loading does to its position.
    const float x = coin->GetCenterX(), y = coin->GetCenterY();
    coin->PlayAnimationWithName(prefix_ + "HudPowerUpScreen_00/CoinAnim", 0.4f, 1);
    withTexture(coin);
    coin->SetCenter(x, y);
  }
}

// Called by the tween with its current value; an object of another type is ignored.
void HudPowerUpScreen::UpdateMeterBar(engine::Object* value) {
  if (auto* v = dynamic_cast<quandor::TweenValue*>(value))
    if (meter_) meter_->SetMeterTo(static_cast<float>(v->getValue()), kMeterCut);
}

// Ending the cool-down lets the next daub draw the meter again. Clearing the mode also ends the XP
// icons or coins, so they are visible exactly as long as the cool-down lasts.
void HudPowerUpScreen::ResetMeterBar() {
  rules_.EndCoolDown();
  displayMode_ = kShowNothing;
}

void HudPowerUpScreen::PowerUpSingleDaubClicked() { use(); }
void HudPowerUpScreen::PowerUpDoubleDaubClicked() { use(); }
void HudPowerUpScreen::PowerUpXpClicked() { use(); }
void HudPowerUpScreen::PowerUp2xClicked() { use(); }
void HudPowerUpScreen::PowerUpInstantBingoClicked() { use(); }
void HudPowerUpScreen::PowerUpSuperChargeClicked() { use(); }
void HudPowerUpScreen::PowerUpExtremeChargeClicked() { use(); }
void HudPowerUpScreen::PowerUpTreasureBingoClicked() { use(); }

// ---- Room data, round end, chat.

void HudPowerUpScreen::PowerPlayHudUpdate(engine::Object*) {
  if (roundCompleted_) return;
  BingoGameData* round = session()->GetBingoGameData();
  const int left = round->GetRemainingBingos();
  if (bingosLeft_) bingosLeft_->SetText(std::to_string(left));
  if (left <= 5) GameUtil::GetInstance()->PlayAudioEffects("bump.mp3", false);
}

// The flag is set whether or not the label exists, since it also stops the sound in
// PowerPlayHudUpdate.
void HudPowerUpScreen::SetRoundCompleted(engine::Object*) {
  roundCompleted_ = true;
  if (bingosLeft_) bingosLeft_->SetText("0");
}

// Raises the count kept in the round data by one per notification, for example from 2 to 3, so the
// total is shared with other users of that data.
void HudPowerUpScreen::UpdateTreasurePowerUpsCount(engine::Object*) {
  BingoGameData* round = session()->GetBingoGameData();
  round->SetTreasureBoxes(round->GetTreasureBoxes() + 1);
}

void HudPowerUpScreen::OnChatButtonClicked() {
  GameUtil::GetInstance()->setShowChatNotification(false);
  // The opener is optional: if none is set, the click still clears the chat notification.
  if (const auto& open = InRoundHuds::Seams().openChat) open();
}

void HudPowerUpScreen::onHomeButtonClicked() {
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new QuitPopup());
}

// ---- Drawing.

void HudPowerUpScreen::Draw() {
  if (!loaded_) return;
  InteractiveScreen::Draw();
  if (bingosLeftBox_) bingosLeftBox_->Draw();
  for (quandor::QNDBMFontLabel* l : {bingosLeft_, totalCards_, players_, yourCards_})
    if (l) l->Draw();
  if (chatButton_) chatButton_->Draw();
  const int selected = rules_.GetSelected();
  // Of the power-up buttons, just the selected one is drawn here, with the ring and press
  // animation over it.
  if (selected != PowerUpMeter::kNone) {
    if (Button* b = buttons_[static_cast<size_t>(selected)]) b->Draw();
    if (ring_) ring_->Draw();
    if (press_) press_->Draw();
  }
  if (displayMode_ == kShowXpIcons)
    for (engine::Object* o : *xpIcons_) static_cast<GamePlayAnimations*>(o)->DrawAnimations();
  if (displayMode_ == kShowCoinAnimations)
    for (quandor::QNDBasicObject* coin : coinAnims_)
      if (coin) coin->Draw();
  if (chargeGlow_->IsVisible()) chargeGlow_->Draw();
  // Made visible for this one call and hidden again right away, so the mask's state stays as
  // LoadContent left it and the decision is taken afresh on each frame.
  if (mask_ && IsMaskShown()) {
    mask_->SetVisible(true);
    mask_->Draw();
    mask_->SetVisible(false);
  }
  const int left = session()->GetBingoGameData()->GetRemainingBingos();
  // Runs for 1 to 4 bingos left. At 5 the warning sound already plays but this animation does not,
  // and at 0 it stops.
  if (bingosLeftAnim_ && left >= 1 && left <= 4) bingosLeftAnim_->Draw();
}

}  // namespace gvb
