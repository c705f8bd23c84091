/*
 * Turns the session's skipped level count into one credited total and shows it. LoadContent pays
 * before it builds the layouts, because CreateCustomObject writes the labels from the totals that
 * pay leaves in coinsPaid_ and energyPaid_. The buttons only share or leave, so the reward does
 * not depend on which one is tapped. Parts that are not handed to the display list are drawn by
 * Draw in a fixed order. The session's active flag is set at the end of LoadContent and cleared by
 * the destructor.
 */
#include "game/popups/LevelUp.h"

#include <algorithm>
#include <random>

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/rewards/RewardCredit.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/LevelManager.h"
#include "game/session/LevelVO.h"
#include "game/session/UserSegmentation.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/SettingsButton.h"

namespace gvb {

namespace {

// Returning a reference to the static lets the test setter and pickVoice share one value.
int& voiceChoice() {
  static int choice = 0;  // 0: random
  return choice;
}

// A nonzero choice is used unchanged as the number in the audio file's name; 0 draws 1 or 2 with
// equal chance. The generator is seeded once, at the first random pick.
int pickVoice() {
  if (voiceChoice()) return voiceChoice();
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 2)(generator);
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

void LevelUp::SetVoiceChoiceForTesting(int choice) { voiceChoice() = choice; }

// The share setting starts as the login state at construction; after that only OnShareClicked
// changes it.
LevelUp::LevelUp() : shareOn_(GameUtil::GetInstance()->getFacebookLoggingIn()) {}

// Releases the references held by the fields. icons_, fbIcon_ and round_ are left out because they
// are plain lookups into the layout, for which no reference was taken.
LevelUp::~LevelUp() {
  GameUtil::GetInstance()->setLevelUpPopupActive(false);
  engine::safeRelease(collect_);
  engine::safeRelease(close_);
  engine::safeRelease(share_);
  engine::safeRelease(energyLabel_);
  engine::safeRelease(coinLabel_);
  engine::safeRelease(levelTextLabel_);
  engine::safeRelease(levelNumberLabel_);
  engine::safeRelease(picture_);
}

void LevelUp::pay() {
  GameUtil* session = GameUtil::GetInstance();
  GVBUserData* record = GVBUserData::GetInstance();
  LevelManager* levels = record ? record->GetLevelmanager() : nullptr;
  const int current = levels ? levels->GetCurrentLevel() : 0;
  const int skipped = session->getSkipedLevelCount();
  // Never more levels than lie below the current one.
  const int paid = std::min(skipped, current);
  for (int i = paid - 1; i >= 0 && levels; --i) {
    // Counts up to the level just below the current one in table indexes. With current level 7 and
    // 3 skipped, i runs 2, 1, 0 and the indexes paid are 4, 5 and 6. With current level 2 and 5
    // skipped, paid is 2 and the indexes are 0 and 1.
    const int index = current - 1 - i;
    LevelVO* level = index >= 0 ? levels->GetLevelData(index) : nullptr;
    if (!level) continue;  // below the first level or past the table: nothing to pay
    coinsPaid_ += level->getCoinReward();
    energyPaid_ += level->getEnergyReward();
  }
  // Cleared so that a later popup does not pay the same levels again.
  session->setSkipedLevelCount(0);
  engine::log("LevelUp: %d levels, %d coins, %d energy", paid, coinsPaid_, energyPaid_);
  CreditCoinsAndEnergy(record, coinsPaid_, energyPaid_);
  // Saved after the credit, so that the record goes out with the new amounts.
  if (record) record->SaveUserDataToServer();
}

void LevelUp::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  // Must come before LayoutScreen: the coin and energy labels are created during layout and would
  // otherwise show 0.
  pay();
  LayoutScreen("Popup", 1);
  LayoutScreen("LevelUpScreen", 1);
  GameUtil* session = GameUtil::GetInstance();
  // These lookups need both layouts to be built. A name that is not found leaves the part out, as
  // Draw checks each pointer.
  icons_ = GetLayoutObjectByName("Icons");
  fbIcon_ = GetLayoutObjectByName("FbIcon");
  round_ = GetLayoutObjectByName("round");
  // Goes with the share switch, which CreateCustomObject hides for the same login state.
  if (!session->getFacebookLoggingIn())
    if (quandor::QNDBasicObject* title = GetLayoutObjectByName("ShareWithFriendsTittle"))
      title->SetVisible(false);
  RevealScreen();
  // Posted once the reward is in the record, so that listeners read the new balance.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      GVBUserData::kPlayerDataUpdate);
  AnalyticManager::LogCoinSource("level_up_bonus", coinsPaid_, 0, "");
  AnalyticManager::LogEnergySource("level_up_bonus", energyPaid_, 0, "");
  const std::string icon = session->IconPath();
  // Without a stored icon file the picture keeps the frame it got from the layout.
  if (picture_ && !icon.empty() && quandor::QNDFileSaverAdapter::FileExistAtPath(icon))
    picture_->SetImage(icon);
  session->setQueueLevelUpPopup(false);
  session->PlayAudioVoice("levelup_" + std::to_string(pickVoice()) + ".mp3", false);
  session->setLevelUpPopupActive(true);
}

quandor::QNDBasicObject* LevelUp::CreateCustomObject(const std::string& frameName, const std::string& type,
                                                     int x, int y, int w, int h) {
  GameUtil* session = GameUtil::GetInstance();
  if (type == "Button") {
    Button** slot = nullptr;
    engine::VoidHandler handler = nullptr;
    if (contains(frameName, "Collect")) {
      slot = &collect_;
      handler = ENGINE_VOID_HANDLER(LevelUp::OnCollectClick);
    } else if (contains(frameName, "Close")) {
      slot = &close_;
      handler = ENGINE_VOID_HANDLER(LevelUp::OnCloseClick);
    } else {
      return nullptr;
    }
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    // Drops the slot's earlier button if the layouts hold a second one of the same role, so the
    // field refers to the last one made.
    engine::safeRelease(*slot);
    *slot = button;
    // The display list takes the creation reference, so the field needs one of its own for the
    // destructor to release.
    button->retain();
    addDisplayChild(button);
    return button;
  }
  // The switch does not join the display list: share_ keeps the creation reference and Draw paints
  // it. It takes touches only when the player is logged in.
  if (type == "Switch" && contains(frameName, "ShareWithFriends")) {
    auto* share = new Switch(this, ENGINE_VOID_HANDLER(LevelUp::OnShareClicked));
    share->PlayAnimationWithName(frameName, 0.5f);
    share->SetTexture(quandor::QNDTextureCache::GetTextureWithName(share->GetTextureName()));
    share->SetCenter(static_cast<float>(x), static_cast<float>(y));
    share->SetFrame(1);
    share->SetTouchExtraOffsetX(20);
    share->SetTouchExtraOffsetY(20);
    share->SetAnimated(false);
    if (session->getFacebookLoggingIn())
      AddToInteractiveList(share);
    else
      share->SetVisible(false);
    engine::safeRelease(share_);
    share_ = share;
    return share;
  }
  if (type == "ProfilePic") {
    auto* picture = ShowLayoutFrame(new ProfilePicLoader(static_cast<float>(w), static_cast<float>(h), false),
                                    frameName, x, y);
    picture->SetObjectName(LayoutObjectName(frameName));
    engine::safeRelease(picture_);
    picture_ = picture;
    return picture;
  }
  if (type != "Text") return nullptr;
  // Shown as 0 when there is no user record or level manager.
  const int level = GVBUserData::GetInstance() && GVBUserData::GetInstance()->GetLevelmanager()
                        ? GVBUserData::GetInstance()->GetLevelmanager()->GetCurrentLevel()
                        : 0;
  // Builds a label placed by its origin and returns it with its creation reference. Labels that go
  // to the display list are retained once more for their field.
  auto label = [&](const char* font, const std::string& text, float width, int align, float scale, float ox,
                   float oy, bool gold) {
    auto* l = new quandor::QNDBMFontLabel(font, text, width, align);
    l->SetScalingFactor(scale);
    l->SetOrigin(engine::Point(ox, oy));
    if (gold) l->SetColor(1, 0.8f, 0, 1);
    return l;
  };
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (contains(frameName, "LevelNo")) {
    engine::safeRelease(levelNumberLabel_);
    // Moved left by a quarter of the layout width in whole units: w 100 shifts it by 25, w 50 by
    // 12.
    levelNumberLabel_ = label("tahomaBD_56", std::to_string(level), 256, quandor::QNDBMFontLabel::kAlignLeft,
                              0.7f, static_cast<float>(x - w / 4), fy + 3, true);
    levelNumberLabel_->retain();
    addDisplayChild(levelNumberLabel_);
  } else if (contains(frameName, "CoinCount")) {
    engine::safeRelease(coinLabel_);
    coinLabel_ = label("tahomaBD_56", quandor::QNDUtils::FormatNumberWithComma(coinsPaid_), 100,
                       quandor::QNDBMFontLabel::kAlignCenter, 0.7f, fx, fy, true);
    coinLabel_->retain();
    addDisplayChild(coinLabel_);
  } else if (contains(frameName, "EnergyNo")) {
    engine::safeRelease(energyLabel_);
    energyLabel_ = label("tahomaBD_56", quandor::QNDUtils::FormatNumberWithComma(energyPaid_), 100,
                         quandor::QNDBMFontLabel::kAlignCenter, 0.7f, fx, fy, true);
    energyLabel_->retain();
    addDisplayChild(energyLabel_);
  } else if (contains(frameName, "LevelText")) {
    engine::safeRelease(levelTextLabel_);
    // Not given to the display list and so not retained again; Draw paints it after the round
    // part.
    levelTextLabel_ = label("tahomaBDoutlined_56", std::to_string(level), 100,
                            quandor::QNDBMFontLabel::kAlignCenter, 1.3f, fx, fy, false);
  }
  // Reached by each text, made or not; the labels are reachable through their fields instead.
  return nullptr;
}

// The order sets the overlap: the round part covers the picture, and the level text lies on top of
// both. The switch is skipped while hidden for logged-out players.
void LevelUp::Draw() {
  InteractiveScreen::Draw();
  if (icons_) icons_->Draw();
  if (fbIcon_) fbIcon_->Draw();
  if (picture_) picture_->Draw();
  if (round_) round_->Draw();
  if (levelTextLabel_) levelTextLabel_->Draw();
  if (share_ && share_->IsVisible()) share_->Draw();
}

// Credits nothing, since LoadContent has already paid. The login state is read again here because
// shareOn_ only reflects the one at construction and later toggles.
void LevelUp::OnCollectClick() {
  if (shareOn_) {
    GameUtil* session = GameUtil::GetInstance();
    if (session->getFacebookLoggingIn()) {
      UserSegmentation::GetInstance()->UpdateUserSegmentation("publish_feed");
      // The feed story itself goes through the social-network bridge, which
      // this build does not have.
      engine::log("LevelUp: feed story f_1 not published");
    } else {
      session->DoFBLogin();
    }
  }
  ExitScreen();
}

}  // namespace gvb
