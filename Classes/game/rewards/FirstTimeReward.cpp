/*
 * Shows a one-time gift popup, pays its reward at most once and leaves the screen. The base class
 * looks the reward up while it is constructed, makes the buttons and the amount label as
 * LoadContent lays out the frames, and routes both buttons into pay(). From there the subclass
 * hooks run in a fixed order: credit(), logClosed() for the close button only, then finish(). Each
 * subclass raises its out-of-energy or out-of-coins state in GameUtil when constructed and lowers
 * it in finish(), so that state lasts until the player answers.
 */
#include "game/rewards/FirstTimeReward.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/rewards/RewardCredit.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"

namespace gvb {

namespace {

// Gives null, after logging, when the reward table is absent, has no such id or holds another type
// there. The pointer is borrowed, so a caller that keeps it must retain it.
RewardVO* rewardById(const char* id) {
  engine::Dictionary* rewards = GameUtil::GetInstance()->getRewards();
  RewardVO* r = rewards ? dynamic_cast<RewardVO*>(rewards->objectForKey(id)) : nullptr;
  if (!r) engine::log("ERROR: reward %s missing", id);
  return r;
}

std::string lastComponent(const std::string& s) {
  const std::size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

void postPlayerData() {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      RoundNotifications::kPlayerDataUpdate, nullptr);
}

}  // namespace

// Both strings are kept as bare pointers and must outlive the popup; the subclasses pass literals.
FirstTimeRewardPopup::FirstTimeRewardPopup(const char* rewardId, const char* layout, const char* amountBox)
    : layout_(layout), amountBox_(amountBox) {
  // A virtual call in a constructor runs this class's own version, not an override. A missing
  // record leaves reward_ null, and both amount() overrides then give 0.
  setReward(rewardById(rewardId));
}

FirstTimeRewardPopup::~FirstTimeRewardPopup() {
  engine::safeRelease(closeButton_);
  engine::safeRelease(collectButton_);
  engine::safeRelease(amountLabel_);
  engine::safeRelease(reward_);
}

void FirstTimeRewardPopup::setReward(RewardVO* reward) {
  // Retaining before releasing keeps the record alive when the same one is set again.
  if (reward) reward->retain();
  engine::safeRelease(reward_);
  reward_ = reward;
}

void FirstTimeRewardPopup::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("PopupBgRed", 1);
  LayoutScreen(layout_, 1);
  RevealScreen();
}

quandor::QNDBasicObject* FirstTimeRewardPopup::CreateCustomObject(const std::string& frameName,
                                                                  const std::string& type, int x, int y, int,
                                                                  int) {
  if (type == "Button") {
    const std::string name = lastComponent(frameName);
    // A button with any other name gets no slot and is not created.
    Button** slot = name == "CloseBtn" ? &closeButton_ : name == "Collect" ? &collectButton_ : nullptr;
    if (!slot) return nullptr;
    engine::VoidHandler handler = slot == &closeButton_
                                      ? ENGINE_VOID_HANDLER(FirstTimeRewardPopup::OnCloseClicked)
                                      : ENGINE_VOID_HANDLER(FirstTimeRewardPopup::OnCollectButtonClicked);
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    // If a layout repeats a name, the slot lets go of the earlier button and keeps the last.
    engine::safeRelease(*slot);
    *slot = button;
    return button;
  }
  // This is a substring match, so the box name may stand anywhere in the frame's path.
  if (type == "Text" && frameName.find(amountBox_) != std::string::npos) {
    auto* label =
        new quandor::QNDBMFontLabel("tahomaBDoutlined_56", quandor::QNDUtils::FormatNumberWithComma(amount()),
                                    256, quandor::QNDBMFontLabel::kAlignCenter);
    label->SetScalingFactor(1.3f);
    label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
    engine::safeRelease(amountLabel_);
    amountLabel_ = label;
    return label;
  }
  return nullptr;
}

void FirstTimeRewardPopup::Draw() {
  InteractiveScreen::Draw();
  if (closeButton_) closeButton_->Draw();
  if (collectButton_) collectButton_->Draw();
  if (amountLabel_) amountLabel_->Draw();
}

void FirstTimeRewardPopup::pay(bool closed) {
  if (paid_) return;
  // Set before the credit, so a second press, or Collect after Close, returns above without
  // paying.
  paid_ = true;
  // Without a reward or a user record nothing is credited, but the state is still lowered and the
  // screen still closes.
  if (reward_ && GVBUserData::GetInstance()) credit();
  if (closed) logClosed();
  finish();
  ExitScreen();
}

FirstTimeRewardOutOfEnergy::FirstTimeRewardOutOfEnergy()
    : FirstTimeRewardPopup("r_50", "FirstTimeRewardOutOfEnergy", "EnergyTextBox") {
  GameUtil::GetInstance()->setOutOfEnergyActive(true);
}
int FirstTimeRewardOutOfEnergy::amount() const { return getReward() ? getReward()->getEnergy() : 0; }
void FirstTimeRewardOutOfEnergy::credit() {
  GVBUserData* record = GVBUserData::GetInstance();
  const int energy = getReward()->getEnergy();
  // Set ahead of SaveUserDataToServer so that the same save carries both the flag and the new
  // energy.
  record->requestedFriendsForEnergy = true;
  CreditCoinsAndEnergy(record, 0, energy);
  record->SaveUserDataToServer();
  postPlayerData();
  AnalyticManager::LogEnergySource("outofenergy_reward", energy, 2, "");
}
void FirstTimeRewardOutOfEnergy::finish() { GameUtil::GetInstance()->setOutOfEnergyActive(false); }
void FirstTimeRewardOutOfEnergy::logClosed() { AnalyticManager::LogOutOfEnergyGUIEvent("close_button"); }

FirstTimeRewardOutOfCoin::FirstTimeRewardOutOfCoin()
    : FirstTimeRewardPopup("r_53", "FirstTimeRewardOutOfCoins", "CoinTextBox") {
  GameUtil::GetInstance()->setOutOfCoinsActive(true);
}
int FirstTimeRewardOutOfCoin::amount() const { return getReward() ? getReward()->getCoins() : 0; }
void FirstTimeRewardOutOfCoin::credit() {
  GVBUserData* record = GVBUserData::GetInstance();
  const int coins = getReward()->getCoins();
  record->requestedCoinsFromFriends = true;
  AnalyticManager::LogCoinSource("outofcoins_reward", coins, 2, "");
  // With energy 0, only DoAddCoins is sent to the game server.
  CreditCoinsAndEnergy(record, coins, 0);
  record->SaveUserDataToServer();
  postPlayerData();
}
void FirstTimeRewardOutOfCoin::finish() { GameUtil::GetInstance()->setOutOfCoinsActive(false); }
void FirstTimeRewardOutOfCoin::logClosed() { AnalyticManager::LogOutOfCoinsGUIEvent("close_button"); }

}  // namespace gvb
