/*
 * Shows a popup for an earned achievement and pays its reward. The constructor looks up the
 * reward, and LoadContent builds the layout, credits the player, marks the achievement and reports
 * it. The popup then closes by itself after a number of updates or when Close is pressed. Payment
 * is tied to loading, so LoadContent must run once per popup.
 */
#include "game/rewards/AchievementRewarded.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/rewards/RewardCredit.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/AchievementsVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

std::string lastComponent(const std::string& s) {
  const std::size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace

AchievementRewarded::AchievementRewarded(AchievementsVO* achievement) {
  GameUtil* session = GameUtil::GetInstance();
  // The session flag stays set for the lifetime of this object; the destructor clears it.
  session->setDisplayingAchievementReward(true);
  setAchievement(achievement);
  engine::Dictionary* rewards = session->getRewards();
  if (achievement && rewards)
    setReward(dynamic_cast<RewardVO*>(rewards->objectForKey(achievement->getRewardId())));
  // A missing reward does not stop the popup: it shows and credits 0 coins and 0 energy, and the
  // achievement is still marked.
  if (!reward_) engine::log("ERROR: achievement reward missing");
}

AchievementRewarded::~AchievementRewarded() {
  GameUtil::GetInstance()->setDisplayingAchievementReward(false);
  engine::safeRelease(descriptionLabel_);
  engine::safeRelease(titleLabel_);
  engine::safeRelease(coinLabel_);
  engine::safeRelease(energyLabel_);
  engine::safeRelease(shareButton_);
  engine::safeRelease(closeButton_);
  engine::safeRelease(icon_);
  engine::safeRelease(achievement_);
  engine::safeRelease(reward_);
  engine::safeRelease(achievements_);
}

void AchievementRewarded::setAchievement(AchievementsVO* a) {
  // Retain before release, here and in the two setters below, keeps the object alive when the one
  // already held is passed in.
  if (a) a->retain();
  engine::safeRelease(achievement_);
  achievement_ = a;
}
void AchievementRewarded::setReward(RewardVO* r) {
  if (r) r->retain();
  engine::safeRelease(reward_);
  reward_ = r;
}
void AchievementRewarded::setAchievementsArray(engine::Array* a) {
  if (a) a->retain();
  engine::safeRelease(achievements_);
  achievements_ = a;
}

void AchievementRewarded::LoadContent() {
  InteractiveScreen::LoadContent();
  LayoutScreen("Popup", 1);
  // The layouts must come before the icon code, which needs the icon_ that CreateCustomObject
  // stores.
  LayoutScreen("AchievementRewarded", 1);
  if (achievement_) {
    // Reduces the image URL to a bare file name, so a URL ending in "icons/star.jpg" gives "star".
    // The icon is then looked up as a png in the local documents folder; nothing is downloaded
    // here.
    std::string name = lastComponent(achievement_->getImageURL());
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    const std::string path = quandor::QNDFileSaverAdapter::GetFilePathInDocuments(
        "Assets/achievementIcons/" + quandor::QNDUtils::AppendSuffix(name, "png"));
    engine::log("filepath %s", path.c_str());
    // An empty name, a layout without an icon or a missing file leaves the flag false, and Draw
    // then skips the icon.
    iconLoaded_ = !name.empty() && icon_ && quandor::QNDFileSaverAdapter::FileExistAtPath(path);
    if (iconLoaded_) icon_->SetImage(path);
    engine::log(iconLoaded_ ? "icon loaded" : "icon not loaded");
  }
  RevealScreen();
  const int coins = reward_ ? reward_->getCoins() : 0;
  const int energy = reward_ ? reward_->getEnergy() : 0;
  if (GVBUserData* record = GVBUserData::GetInstance()) {
    // Credit and mark are both made before the local save, so the stored copy holds them together.
    CreditCoinsAndEnergy(record, coins, energy);
    if (achievement_ && record->achievements)
      record->achievements->setObject(quandor::QNDString::createWithString("1"), achievement_->getId());
    // The reward is paid now; the mark must outlive a record save that never
    // arrives, or the next start's achievement correction would pay it again.
    // The local copy carries it into that start.
    zephrin::ZPUserDataManager::GetInstance()->SaveUserDataToLocal();
  }
  // Posted even without a player record, and after the credit, so listeners that read the record
  // see the new amounts.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      RoundNotifications::kPlayerDataUpdate, nullptr);
  const std::string analyticsId = achievement_ ? achievement_->getAnalyticsID() : "";
  AnalyticManager::LogAchievementEarned(analyticsId);
  // Both sources are logged even when the amount is 0.
  AnalyticManager::LogEnergySource("achievement_chips", energy, 0, analyticsId);
  AnalyticManager::LogCoinSource("achievement", coins, 0, analyticsId);
}

// Builds the labels, the close button and the icon, and returns null for other names. Each slot
// gives up its earlier object first, so building the layout again does not leak.
quandor::QNDBasicObject* AchievementRewarded::CreateCustomObject(const std::string& frameName,
                                                                 const std::string& type, int x, int y, int w,
                                                                 int h) {
  auto has = [&frameName](const char* part) { return frameName.find(part) != std::string::npos; };
  if (type == "Text") {
    quandor::QNDBMFontLabel** slot = nullptr;
    std::string text;
    float width = 100, scale = 0.6f;
    // Names are matched by substring in this order, so one that contains both "Congratulations"
    // and "Title" becomes the description.
    if (has("Congratulations")) {
      slot = &descriptionLabel_;
      text = achievement_ ? achievement_->getDescription() : "";
      width = 145;
      scale = 0.5f;
    } else if (has("Title")) {
      slot = &titleLabel_;
      text = achievement_ ? achievement_->getTitle() : "";
    } else if (has("ItemCoin")) {
      slot = &coinLabel_;
      text = quandor::QNDUtils::FormatNumberWithComma(reward_ ? reward_->getCoins() : 0);
    } else if (has("ItemEnergy")) {
      slot = &energyLabel_;
      text = quandor::QNDUtils::FormatNumberWithComma(reward_ ? reward_->getEnergy() : 0);
    } else {
      return nullptr;
    }
    auto* label =
        new quandor::QNDBMFontLabel("tahomaBD_56", text, width, quandor::QNDBMFontLabel::kAlignCenter);
    label->SetScalingFactor(scale);
    // The slot address tells which label is being built; only the title is tinted.
    if (slot == &titleLabel_) label->SetColor(0.98f, 0.9f, 0.57f, 1.0f);
    label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
    engine::safeRelease(*slot);
    *slot = label;
    // This reference belongs to the slot, and the destructor releases it.
    label->retain();
    addDisplayChild(label);
    return label;
  }
  if (type == "Button") {
    // The share button needs a social-network login, which this build has not.
    if (has("ShareBtn") || !has("Close")) return nullptr;
    auto* button = ShowLayoutFrame(
        new Button(this, ENGINE_VOID_HANDLER(AchievementRewarded::OnCloseClicked), false), frameName, x, y);
    AddToInteractiveList(button);
    engine::safeRelease(closeButton_);
    closeButton_ = button;
    button->retain();
    addDisplayChild(button);
    return button;
  }
  if (type == "icon") {
    auto* icon = ShowLayoutFrame(new ProfilePicLoader(static_cast<float>(w), static_cast<float>(h), false),
                                 frameName, x, y);
    icon->SetObjectName(lastComponent(frameName));
    engine::safeRelease(icon_);
    // The icon is not added as a display child, because Draw paints it only if its image was
    // found.
    icon_ = icon;
    return icon;
  }
  return nullptr;
}

void AchievementRewarded::Update(long long) {
  // Set by the close button as well, so the timed close does not call ExitScreen a second time.
  if (exitRequested_) return;
  // The counter climbs to kCloseAfterUpdates, and the update after that closes the popup. With a
  // limit of 3, a counter at 2 still rises to 3 and the next update exits.
  if (counter_ > kCloseAfterUpdates - 1) {
    exitRequested_ = true;
    ExitScreen();
  } else {
    ++counter_;
  }
}

void AchievementRewarded::Draw() {
  InteractiveScreen::Draw();
  if (iconLoaded_ && icon_) icon_->Draw();
}

void AchievementRewarded::OnCloseClicked() {
  // Set before exiting, so that updates still arriving while the screen leaves do nothing.
  exitRequested_ = true;
  ExitScreen();
}

}  // namespace gvb
