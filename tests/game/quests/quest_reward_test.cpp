// test-labels: gl
// From a round's results to the paid achievement on the screen harness: the
// results view broadcasts the placed round's tags into the record's counts, a
// quest they complete queues its achievement, and the reward popup pays it
// and writes the mark into the record's local copy at once, so that a start
// after a lost record save finds the achievement earned and pays nothing.
#include <gtest/gtest.h>

#include "../hud/HudTestSupport.h"
#include "framework/QNDString.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestsVO.h"
#include "game/results/RoundCompleteView.h"
#include "game/rewards/AchievementRewarded.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/AchievementsVO.h"
#include "game/session/RewardVO.h"
#include "game/session/TournamentVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using namespace screentest;

template <class VO>
VO* valueObject(const std::string& json) {
  auto* vo = new VO();  // born autoreleased
  vo->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json)));
  return vo;
}

std::string text(engine::Dictionary* d, const std::string& key) {
  auto* s = d ? dynamic_cast<engine::String*>(d->objectForKey(key)) : nullptr;
  return s ? s->text() : "<none>";
}

class QuestReward : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    auto* rewards = engine::Dictionary::create();
    rewards->setObject(valueObject<gvb::RewardVO>(R"({"id":"r_1","coins":500,"energy":5})"), "r_1");
    rewards->setObject(valueObject<gvb::RewardVO>(R"({"id":"r_12","coins":1000,"energy":10})"), "r_12");
    session()->setRewards(rewards);
    session()->getAchievementVOs()->setObject(
        valueObject<gvb::AchievementsVO>(
            R"({"id":"a_3","title":"Top","description":"Finish first","rewardId":"r_12","imageURL":"/a/a_3.png"})"),
        "a_3");
    session()->SetTournamentVO(valueObject<gvb::TournamentVO>(
        R"({"winner1":"r_1","winner2":"r_1","winner3":"r_1","winnerRest":"r_1"})"));
    round()->Reset();
  }
  void TearDown() override {
    round()->Reset();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
    HudStage::TearDown();
  }
  static gvb::BingoGameData* round() { return gvb::QNDGVBGameManager::GetInstance()->GetBingoGameData(); }
};

TEST_F(QuestReward, APlacedRoundCompletesTheQuestAndItsPaidAchievementIsKeptLocally) {
  zephrin::ZPGameDataManager::GetInstance()->setGameData(
      static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(R"({"quests":[
          {"id":"q_3","achievementId":"a_3","objectives":{"o_10":"3","o_6":"1"}},
          {"id":"q_9","achievementId":"a_9","objectives":{"o_7":"1"}}]})")));
  engine::assignRetained(record_->quests, engine::Dictionary::create());
  engine::assignRetained(record_->achievements, engine::Dictionary::create());
  gvb::QuestManager::GetInstance()->InitializeQuests(
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<gvb::QuestsVO>("quests"), {}, record_->quests);

  // First place, no bingo of the player's own.
  gvb::QNDGVBGameManager::GetInstance()->SetUserId("me");
  round()->GetRanks()->addObject(quandor::QNDString::createWithString("me"));
  round()->CalculateRankFor("me");
  auto* view = new gvb::RoundCompleteView();
  EXPECT_EQ(text(record_->quests, "o_6"), "1");
  EXPECT_EQ(text(record_->quests, "o_10"), "1");
  EXPECT_EQ(text(record_->quests, "o_7"), "0");
  EXPECT_EQ(text(record_->quests, "o_2"), "<none>");
  view->release();
  frame();  // the notifications are delivered
  engine::Array* queued = session()->getAchievementRewards();
  ASSERT_EQ(queued->count(), 1u);
  auto* achievement = static_cast<gvb::AchievementsVO*>(queued->objectAtIndex(0));
  EXPECT_EQ(achievement->getId(), "a_3");

  const double coins = record_->coins;
  auto* popup = new gvb::AchievementRewarded(achievement);
  manager()->AddScreen(popup);
  frame();
  EXPECT_EQ(record_->coins, coins + 1000);
  EXPECT_EQ(text(record_->achievements, "a_3"), "1");
  // The local copy holds the mark as a change the backend has not confirmed.
  auto* local = dynamic_cast<engine::Dictionary*>(
      quandor::QNDUserDefaults::standardUserDefaults()->getObject(zephrin::ZPUserDataManager::kLocalDataKey));
  ASSERT_NE(local, nullptr);
  auto* pending =
      dynamic_cast<engine::Dictionary*>(local->objectForKey(zephrin::ZPUserDataManager::kPendingFieldsKey));
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(text(dynamic_cast<engine::Dictionary*>(pending->objectForKey("achievements")), "a_3"), "1");
}

}  // namespace
