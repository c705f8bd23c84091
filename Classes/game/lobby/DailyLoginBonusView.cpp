/*
 * Credits the daily login bonus and shows it in a popup. The credit happens in LoadContent, before
 * anything is drawn: the streak gives the day, the day and the chosen reward column give the
 * amount, and the amount goes into the record's energy. The layout calls then come back through
 * CreateCustomObject, which reads day_ and bonusTable_ for its labels, so both must be set by
 * then. Collect, Close and the back button all finish in close(); the difference is that Collect
 * may also share to the social feed.
 */
#include "game/lobby/DailyLoginBonusView.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/LoginBonusVO.h"
#include "game/session/UserSegmentation.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "game/widgets/SettingsButton.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/social/ZPFacebookAdapter.h"

namespace gvb {

namespace {

constexpr const char* kFont = "tahomaBD_56";

bool contains(const std::string& text, const char* key) { return text.find(key) != std::string::npos; }

}  // namespace

// Sharing starts switched on only for a player who is logged in to the social network at this
// moment.
DailyLoginBonusView::DailyLoginBonusView() : share_(GameUtil::GetInstance()->getFacebookLoggingIn()) {}

DailyLoginBonusView::~DailyLoginBonusView() {
  // Iterating by reference hands safeRelease the array slot itself instead of a copy of the
  // pointer.
  for (quandor::QNDBMFontLabel*& label : labels_) engine::safeRelease(label);
  engine::safeRelease(collectButton_);
  engine::safeRelease(closeButton_);
  engine::safeRelease(shareSwitch_);
  engine::safeRelease(loginBonusVOs_);
}

void DailyLoginBonusView::setLoginBonusVOs(engine::Array* records) {
  engine::assignRetained(loginBonusVOs_, records);
}

// A streak of 0 or less counts as day 1, and one longer than kDays stays on the last day instead
// of starting over.
int DailyLoginBonusView::DayOfStreak(int streak) {
  if (streak > kDays) return kDays;
  return streak < 1 ? 1 : streak;
}

// Days count from 1 and the array from 0, so day 3 reads index 2. A missing array or a day without
// a record yields 0. The credit and the labels both use this method, which keeps the amount shown
// equal to the amount credited.
int DailyLoginBonusView::amountOfDay(int day) const {
  if (!loginBonusVOs_ || day < 1 || static_cast<std::size_t>(day) > loginBonusVOs_->count()) return 0;
  auto* record = static_cast<LoginBonusVO*>(loginBonusVOs_->objectAtIndex(day - 1));
  return bonusTable_ ? record->getBonusReward() : record->getReward();
}

void DailyLoginBonusView::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  setLoginBonusVOs(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<LoginBonusVO>("loginBonus"));

  GVBUserData* record = GVBUserData::GetInstance();
  // Without a record the popup shows day 1, and the block below credits nothing.
  day_ = DayOfStreak(record ? record->dailyBonusStreak : 1);
  engine::Object* plinda = record && record->collectibleSetComplete
                               ? record->collectibleSetComplete->objectForKey("plinda")
                               : nullptr;
  // A plinda entry of 1 switches the credit and all labels to getBonusReward; a missing record,
  // set or entry leaves the ordinary reward.
  bonusTable_ = plinda && zephrin::ZPBasicVO::IntValue(plinda) == 1;
  if (static_cast<std::size_t>(day_) > loginBonusVOs_->count())
    engine::log("DailyLoginBonusView: \"loginBonus\" has %zu records, none for day %d; nothing credited",
                loginBonusVOs_->count(), day_);
  credited_ = amountOfDay(day_);
  if (record) {
    // The energy is added here and not on Collect, so a player who just closes the popup has it
    // too. UpdateOffsetData has to follow the change to take it in.
    record->energy += credited_;
    AnalyticManager::LogEnergySource("dailybonus_chips", credited_, 0, "day" + std::to_string(day_));
    record->UpdateOffsetData();
  }

  LayoutScreen("Popup", 1);
  LayoutScreen("DailyLoginBonusView", 1);
  dayCard_ = GetLayoutObjectByName("DayCard");
  back_ = GetLayoutObjectByName("Back");
  if (back_ && GameUtil::GetInstance()->getIsFreshUser()) back_->SetVisible(false);
  if (!GameUtil::GetInstance()->getFacebookLoggingIn())
    if (quandor::QNDBasicObject* title = GetLayoutObjectByName("ShareWithFriendsTittle"))
      title->SetVisible(false);
  // Day 3 looks for "DayEnergy03". The zero is fixed text, so the name has two digits only for
  // days below 10.
  dayTarget_ = GetLayoutObjectByName("DayEnergy0" + std::to_string(day_));
  // Needs dayCard_ and dayTarget_, so it comes after both lookups.
  showDailyLoginBonusBg(day_);
  RevealScreen();
}

void DailyLoginBonusView::showDailyLoginBonusBg(int day) {
  if (!dayCard_) return;
  char frame[16];
  // Frames count from 0 with two digits: day 3 loads "DailyLoginBonusView_00/DayCard/02".
  std::snprintf(frame, sizeof frame, "/%02d", day - 1);
  dayCard_->LoadFrameWithName(std::string("DailyLoginBonusView_00/DayCard") + frame);
  dayCard_->SetAnimated(false);
  // Without a target for the day, the card stays where the layout put it.
  if (dayTarget_) dayCard_->SetCenter(dayTarget_->GetCenterX(), dayTarget_->GetCenterY());
}

quandor::QNDBasicObject* DailyLoginBonusView::CreateCustomObject(const std::string& frameName,
                                                                 const std::string& type, int x, int y, int,
                                                                 int) {
  if (type == "Text") {
    // The box number less one is the index, and the first match wins. Because this is a substring
    // test, numbers have to stay at one digit: "TextBox_12" would be taken for "TextBox_1".
    int index = -1;
    for (int i = 0; i < kDays + 2 && index < 0; ++i)
      if (contains(frameName, ("TextBox_" + std::to_string(i + 1)).c_str())) index = i;
    if (index < 0) return nullptr;
    // The first and the last box show today's amount, the ones between show their own day:
    // TextBox_4 has index 3 and shows day 3.
    const int amount = index == 0 || index == kDays + 1 ? amountOfDay(day_) : amountOfDay(index);
    auto* label = new quandor::QNDBMFontLabel(kFont, quandor::QNDUtils::FormatNumberWithComma(amount) + " ",
                                              100, quandor::QNDBMFontLabel::kAlignCenter);
    if (index == 0) {
      label->SetScaleFromCenter(1.2f);
      label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y + 20)));
    } else {
      label->SetScaleFromCenter(0.5f);
      const float dx = index == kDays + 1 ? 5.0f : 0.0f, dy = index == kDays + 1 ? 1.0f : 0.0f;
      label->SetOrigin(engine::Point(static_cast<float>(x) + dx, static_cast<float>(y) + dy));
      label->SetColor(1, 1, 1, 1);
    }
    // labels_ keeps the count from new, so a label left by an earlier layout is given back before
    // its slot is reused.
    engine::safeRelease(labels_[index]);
    labels_[index] = label;
    return label;
  }
  if (type == "Button") {
    Button* button = nullptr;
    if (contains(frameName, "Collect")) {
      button =
          ShowLayoutFrame(new Button(this, ENGINE_VOID_HANDLER(DailyLoginBonusView::onCollectClicked), false),
                          frameName, x, y);
      engine::safeRelease(collectButton_);
      collectButton_ = button;
    } else if (contains(frameName, "CloseBtn")) {
      button = ShowLayoutFrame(
          new Button(this, ENGINE_VOID_HANDLER(DailyLoginBonusView::onCloseClicked), false), frameName, x, y);
      button->SetTouchExtraOffsetX(15);
      button->SetTouchExtraOffsetY(15);
      engine::safeRelease(closeButton_);
      closeButton_ = button;
    }
    // A button with any other name stays null, is not registered for touches and is not created by
    // this view.
    if (button) AddToInteractiveList(button);
    return button;
  }
  if (type == "Switch" && contains(frameName, "ShareWithFriends")) {
    auto* share = new Switch(this, ENGINE_VOID_HANDLER(DailyLoginBonusView::onShareClicked));
    share->PlayAnimationWithName(frameName, 0);
    share->SetTexture(quandor::QNDTextureCache::GetTextureWithName(share->GetTextureName()));
    share->SetAnimated(false);
    share->SetCenter(static_cast<float>(x), static_cast<float>(y));
    share->SetTouchExtraOffsetX(15);
    share->SetTouchExtraOffsetY(15);
    share->SetFrame(1);
    // When logged out, the switch takes no touches and is hidden, so share_ cannot be changed
    // through it; Draw checks the visibility for this case.
    if (GameUtil::GetInstance()->getFacebookLoggingIn())
      AddToInteractiveList(share);
    else
      share->SetVisible(false);
    engine::safeRelease(shareSwitch_);
    shareSwitch_ = share;
    return share;
  }
  return nullptr;
}

void DailyLoginBonusView::Draw() {
  InteractiveScreen::Draw();
  // A slot is null when the layout had no text box with that number.
  for (quandor::QNDBMFontLabel* label : labels_)
    if (label) label->Draw();
  if (collectButton_) collectButton_->Draw();
  if (shareSwitch_ && shareSwitch_->IsVisible()) shareSwitch_->Draw();
  if (closeButton_) closeButton_->Draw();
}

void DailyLoginBonusView::onShareClicked() { share_ = !share_; }

void DailyLoginBonusView::onCollectClicked() {
  if (share_) {
    // The login is checked again because it may have ended since the constructor set share_; in
    // that case Collect starts a login and publishes nothing.
    if (GameUtil::GetInstance()->getFacebookLoggingIn()) {
      UserSegmentation::GetInstance()->UpdateUserSegmentation("publish_feed");
      zephrin::ZPFacebookAdapter::GetInstance()->PublishToFeedInBackground(
          GameUtil::GetInstance()->GetFacebookFeedDictionary("f_33", ""));
    } else
      GameUtil::GetInstance()->DoFBLogin();
  }
  close();
}

void DailyLoginBonusView::onCloseClicked() { close(); }

void DailyLoginBonusView::HandleBackButton() { onCloseClicked(); }

void DailyLoginBonusView::close() {
  // Further taps during the exit must not post the update again.
  if (IsExitRequested()) return;
  // The energy was credited at load, but this view tells the observers of the player data only
  // now, as it closes.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      GVBUserData::kPlayerDataUpdate);
  GameUtil::GetInstance()->setQueueReviewPopups(false);
  ExitScreen();
}

}  // namespace gvb
