// The round results and the reward popups on the screen harness: what they
// credit (once), their count-up and buttons, and screenshots with probes.
#include <gtest/gtest.h>

#include "../hud/HudTestSupport.h"
#include "HostRunner.h"
#include "engine/Director.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDString.h"
#include "game/results/RoundCompleteView.h"
#include "game/rewards/AchievementRewarded.h"
#include "game/rewards/FirstTimeReward.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/AchievementsVO.h"
#include "game/session/RewardVO.h"
#include "game/session/TournamentVO.h"

namespace {

using namespace screentest;

// Value objects are born autoreleased.
gvb::RewardVO* reward(const std::string& json) {
  // The cast below is unchecked, so the text must be a JSON object.
  auto* r = new gvb::RewardVO();
  r->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json)));
  return r;
}

// The totals expected in these tests rest on a record that starts with 1000 coins and 50 energy.
class Results : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    // r_1 and r_3 are the room's place rewards, r_50 and r_53 belong to the first-time gifts, and
    // r_11 to the achievement.
    auto* rewards = engine::Dictionary::create();
    rewards->setObject(reward(R"({"id":"r_1","coins":500,"energy":5})"), "r_1");
    rewards->setObject(reward(R"({"id":"r_3","coins":200,"energy":2})"), "r_3");
    rewards->setObject(reward(R"({"id":"r_50","coins":0,"energy":10})"), "r_50");
    rewards->setObject(reward(R"({"id":"r_53","coins":1500,"energy":0})"), "r_53");
    rewards->setObject(reward(R"({"id":"r_11","coins":500,"energy":5})"), "r_11");
    session()->setRewards(rewards);
    auto* room = new gvb::TournamentVO();
    room->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        R"({"winner1":"r_1","winner2":"r_1","winner3":"r_3","winnerRest":"r_3"})")));
    session()->SetTournamentVO(room);
    // The round data hangs on a shared manager, so ranks and daub gains are cleared both before
    // and after each test.
    round()->Reset();
  }
  void TearDown() override {
    round()->Reset();
    HudStage::TearDown();
  }
  static gvb::BingoGameData* round() { return gvb::QNDGVBGameManager::GetInstance()->GetBingoGameData(); }
  // The player holds places 1 and 3 with 40 daub coins and 12 XP.
  static void placedRound() {
    // The order of the ranks decides the places: "me" at index 0 and 2 means places 1 and 3. The
    // list has to be complete before CalculateRankFor walks it.
    gvb::QNDGVBGameManager::GetInstance()->SetUserId("me");
    for (const char* id : {"me", "bot1", "me"})
      round()->GetRanks()->addObject(quandor::QNDString::createWithString(id));
    round()->CalculateRankFor("me");
    round()->DaubedCoins(40);
    round()->DaubedXp(12);
    round()->SetBingosCalled(2);
  }
  gvb::GVBUserData* record() { return record_; }
  static void shot(const std::string& name) {
    clearFrame();
    frame();
    engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/" + name);
  }
};

TEST_F(Results, PlacedRoundCreditsOnceCountsUpAndReturnsToCardSelection) {
  placedRound();
  int opened = 0;
  // The opener captures a local variable by reference, so it has to be taken out again before the
  // test returns.
  gvb::RoundCompleteView::SetCardSelectionOpener([&opened] { ++opened; });
  // The constructor already pays: the record is checked before the view is added to the screen
  // manager.
  auto* view = new gvb::RoundCompleteView();
  EXPECT_TRUE(view->HasPaid());
  EXPECT_EQ(view->GetPlacedMode(), gvb::RoundCompleteView::kPlaced);
  // 500 for place 1, 200 for place 3 and 40 daub coins make 740; the energy is 5 + 2 = 7. The
  // record then holds 1000 + 740 and 50 + 7.
  EXPECT_EQ(view->GetGain(gvb::RoundCompleteView::kCoinsFigure), 740);
  EXPECT_EQ(view->GetGain(gvb::RoundCompleteView::kEnergyFigure), 7);
  EXPECT_EQ(view->GetGain(gvb::RoundCompleteView::kXpFigure), 12);
  EXPECT_EQ(record()->coins, 1740);
  EXPECT_EQ(record()->energy, 57);
  // With places 1 and 3 held, the better one is kept.
  EXPECT_EQ(record()->currentRank, 1);
  manager()->AddScreen(view);
  frame();
  ASSERT_NE(view->GetPlayAgainButton(), nullptr);
  // Enough frames for the count-up to finish, so that the label and the screenshot show final
  // figures.
  frames(400);
  EXPECT_EQ(view->GetShown(gvb::RoundCompleteView::kCoinsFigure), 740);
  EXPECT_EQ(view->GetLabel(gvb::RoundCompleteView::kCoinsFigure)->GetText(), "740");
  EXPECT_FALSE(view->getIncrementDelay()) << "the count-up ended";
  shot("round_results.png");
  // Each probe gives a position in the 960 by 640 picture and the red, green and blue expected
  // there. The picture is taken before the button is tapped, while the view is still on screen.
  testsupport::expectImageProbes(testsupport::testOutputDir() + "/round_results.png",
                                 {{"the blue results panel", 480, 140, 42, 110, 219},
                                  {"the green play-again button", 505, 582, 60, 160, 60},
                                  {"the pink pig box", 770, 330, 235, 150, 180}},
                                 960, 640);
  tapButton(view->GetPlayAgainButton());
  frame();
  EXPECT_EQ(opened, 1);

  // A second round end in the same room: a second results view pays nothing.
  auto* again = new gvb::RoundCompleteView();
  // The round was not reset, so its places and coins are still there; even so the second view
  // credits nothing and reports a gain of 0.
  EXPECT_FALSE(again->HasPaid());
  EXPECT_EQ(again->GetGain(gvb::RoundCompleteView::kCoinsFigure), 0);
  EXPECT_EQ(record()->coins, 1740);
  EXPECT_EQ(record()->energy, 57);
  // This view was not handed to the screen manager, so the test drops its own reference.
  again->release();
  gvb::RoundCompleteView::SetCardSelectionOpener(nullptr);
}

TEST_F(Results, ChestsPayByTheirRolls) {
  // No ranks are entered in this test, so the chests are the sole source of the coins and energy
  // checked below.
  round()->SetTreasureBoxes(2);
  session()->getRewards()->setObject(reward(R"({"id":"r_59","coins":300,"energy":0})"), "r_59");
  session()->getRewards()->setObject(reward(R"({"id":"r_60","coins":0,"energy":5})"), "r_60");
  long rolls[] = {10, 80};
  int i = 0;
  // The index wraps around, so further draws would repeat the two rolls instead of reading past
  // the array. The lambda refers to locals, which is why the source is cleared at the end.
  gvb::RoundCompleteView::SetRandomSource([&] { return rolls[i++ % 2]; });
  auto* view = new gvb::RoundCompleteView();
  // The room has no collectibles: the energy and collectible bands pay coins.
  EXPECT_EQ(view->GetTreasureCoins(), 600);
  // Both chests pay the 300 coins of r_59, 600 together, and the 5 energy of r_60 is not used. The
  // energy therefore stays at 50 and the coins reach 1000 + 600.
  EXPECT_EQ(view->GetTreasureEnergy(), 0);
  EXPECT_TRUE(view->GetChestOpened());
  EXPECT_EQ(record()->coins, 1600);
  EXPECT_EQ(record()->energy, 50);
  view->release();
  gvb::RoundCompleteView::SetRandomSource(nullptr);
}

TEST_F(Results, FirstTimeGiftsPayOnceAndMarkTheRecord) {
  // Building the popup already marks it as active, before it is on screen.
  auto* energy = new gvb::FirstTimeRewardOutOfEnergy();
  EXPECT_TRUE(session()->getOutOfEnergyActive());
  manager()->AddScreen(energy);
  frame();
  ASSERT_NE(energy->GetCloseButton(), nullptr);
  ASSERT_NE(energy->GetAmountLabel(), nullptr);
  EXPECT_EQ(energy->GetAmountLabel()->GetText(), "10");
  shot("first_time_energy.png");
  testsupport::expectImageProbes(testsupport::testOutputDir() + "/first_time_energy.png",
                                 {{"the red popup", 300, 430, 200, 50, 60},
                                  {"the green collect button", 360, 452, 70, 180, 70},
                                  {"the green energy icon", 360, 310, 90, 210, 90}},
                                 960, 640);
  tapButton(energy->GetCloseButton());
  // The tap has already collected the gift, so this second call must not add another 10: the
  // energy is 50 + 10 = 60, not 70.
  energy->OnCollectButtonClicked();  // a second press in the same frame
  EXPECT_EQ(record()->energy, 60);
  EXPECT_TRUE(record()->requestedFriendsForEnergy);
  EXPECT_FALSE(session()->getOutOfEnergyActive());
  frame();

  auto* coins = new gvb::FirstTimeRewardOutOfCoin();
  manager()->AddScreen(coins);
  frame();
  ASSERT_NE(coins->GetAmountLabel(), nullptr);
  // The label groups thousands with a comma, while the record receives the plain 1500 on top of
  // 1000.
  EXPECT_EQ(coins->GetAmountLabel()->GetText(), "1,500");
  tapButton(coins->GetCollectButton());
  EXPECT_EQ(record()->coins, 2500);
  EXPECT_TRUE(record()->requestedCoinsFromFriends);

  // Without its reward record a gift pays and marks nothing.
  session()->getRewards()->removeObjectForKey("r_50");
  // The mark was set by the first gift, so it is cleared here; otherwise the check below could not
  // tell whether the popup set it again.
  record()->requestedFriendsForEnergy = false;
  auto* missing = new gvb::FirstTimeRewardOutOfEnergy();
  missing->OnCloseClicked();
  EXPECT_EQ(record()->energy, 60);
  EXPECT_FALSE(record()->requestedFriendsForEnergy);
  missing->release();
}

TEST_F(Results, AchievementPaysAtLoadMarksEarnedAndClosesAfter400Updates) {
  auto* a = new gvb::AchievementsVO();
  a->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
      R"({"id":"a_7","title":"Lucky","description":"Win three bingos","rewardId":"r_11","imageURL":"/x/a7.png"})")));
  // The record may have no dictionary yet. create() returns an autoreleased object, so it is
  // retained to outlive the frames that follow.
  if (!record()->achievements) {
    record()->achievements = engine::Dictionary::create();
    record()->achievements->retain();
  }
  auto* popup = new gvb::AchievementRewarded(a);
  EXPECT_TRUE(session()->getDisplayingAchievementReward());
  manager()->AddScreen(popup);
  frame();
  // One frame after loading, with no button pressed, the reward is in: 1000 + 500 coins and 50 + 5
  // energy.
  EXPECT_EQ(record()->coins, 1500);
  EXPECT_EQ(record()->energy, 55);
  auto* mark = dynamic_cast<quandor::QNDString*>(record()->achievements->objectForKey("a_7"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->stringValue(), "1");
  EXPECT_FALSE(popup->IsIconLoaded()) << "no icon file";
  EXPECT_EQ(popup->GetShareButton(), nullptr) << "no social login";
  ASSERT_NE(popup->GetCloseButton(), nullptr);
  shot("achievement_reward.png");
  testsupport::expectImageProbes(
      testsupport::testOutputDir() + "/achievement_reward.png",
      {{"the purple popup", 300, 430, 45, 32, 110}, {"the yellow coin", 500, 340, 250, 200, 40}}, 960, 640);
  // The load frame, the frame drawn for the screenshot and these 398 make 400, and the popup is
  // still on top; three more frames see it gone.
  frames(398);
  EXPECT_EQ(manager()->GetTopScreen(), popup);
  frames(3);
  // The popup may already be destroyed here, so its pointer is compared but not followed.
  EXPECT_NE(manager()->GetTopScreen(), popup);
  frame();
  EXPECT_FALSE(session()->getDisplayingAchievementReward());
}

}  // namespace
