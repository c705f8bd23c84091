// Segmentation: the factors each action's rule adds to the player record,
// with prices and invite counts, and the no-op cases (no rules yet, no rule
// for the action, no sheet, no record).
#include "game/session/UserSegmentation.h"

#include <gtest/gtest.h>

#include <string>

#include "SessionTestSupport.h"

namespace {

using gvb::UserSegmentation;

// Checks how the rules of a game-data sheet add to three factors on the player record. Setup
// empties the rule array and gives the record 1, 2 and 3; the updates then add to running totals,
// so each expectation builds on the one before. Rules take effect once Initialize has read a sheet
// that was set earlier. The play_session action is listed twice with very different factors, so a
// lookup that took the later row would show.
const char* const kRules = R"({"userSegmentation":[
  {"userAction":"play_session","activity_factor":0.5,"monetization_factor":0,"virality_factor":0},
  {"userAction":"monitization_on_coins","activity_factor":1,"monetization_factor":2,"virality_factor":0.25},
  {"userAction":"friend_invites","activity_factor":0.1,"monetization_factor":0.2,"virality_factor":3},
  {"userAction":"publish_feed","activity_factor":0,"monetization_factor":0,"virality_factor":1},
  {"userAction":"play_session","activity_factor":100,"monetization_factor":100,"virality_factor":100}]})";

class Segmentation : public sessiontest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    UserSegmentation::GetInstance()->setUserSegmentationArray(nullptr);
    record = installRecord();
    record->monetizationFactor = 1;
    record->viralityFactor = 2;
    record->activityFactor = 3;
  }
  void TearDown() override {
    UserSegmentation::GetInstance()->setUserSegmentationArray(nullptr);
    SessionTest::TearDown();
  }
  // Takes monetization, virality, activity; the sheet's rows list activity first, so mind the
  // order when copying numbers.
  void expectFactors(float m, float v, float a, const std::string& what) const {
    EXPECT_FLOAT_EQ(record->monetizationFactor, m) << what;
    EXPECT_FLOAT_EQ(record->viralityFactor, v) << what;
    EXPECT_FLOAT_EQ(record->activityFactor, a) << what;
  }
  gvb::GVBUserData* record = nullptr;
};

TEST_F(Segmentation, EachUpdateAddsTheRuleOfItsAction) {
  setGameData(kRules);
  UserSegmentation* s = UserSegmentation::GetInstance();
  s->Initialize();
  ASSERT_EQ(s->getUserSegmentationArray()->count(), 5u);
  ASSERT_NE(s->GetUserSegmentationVO("play_session"), nullptr);
  EXPECT_FLOAT_EQ(s->GetUserSegmentationVO("play_session")->getActivityFactor(), 0.5f);  // the first rule
  EXPECT_EQ(s->GetUserSegmentationVO("monetization_on_coins"), nullptr);  // the sheet's spelling only

  s->UpdateUserSegmentation("play_session");
  expectFactors(1, 2, 3.5f, "play_session");
  // The price multiplies monetization alone: 1 + 4.5 x 2 = 10, while virality gains 0.25 and
  // activity 1.
  s->UpdateUserSegmentationMonetization("monitization_on_coins", 4.5f);  // price x 2, the others once
  expectFactors(10, 2.25f, 4.5f, "monitization_on_coins");
  // Three invites give virality 2.25 + 3 x 3 = 11.25; monetization gains 0.2 and activity 0.1,
  // both once.
  s->UpdateUserSegmentationVirality(3);  // invites x 3
  expectFactors(10.2f, 11.25f, 4.6f, "friend_invites");
  s->UpdateUserSegmentation("publish_feed");
  expectFactors(10.2f, 12.25f, 4.6f, "publish_feed");
  // None of these match a row, so even a price of 99 leaves the totals of the last step.
  for (const char* none : {"unknown", "", "monitization_on_chips"}) {
    s->UpdateUserSegmentation(none);
    s->UpdateUserSegmentationMonetization(none, 99);
    expectFactors(10.2f, 12.25f, 4.6f, none);
  }
}

TEST_F(Segmentation, WithoutRulesOrARecordNothingChanges) {
  UserSegmentation* s = UserSegmentation::GetInstance();
  s->UpdateUserSegmentation("play_session");  // before Initialize
  s->UpdateUserSegmentationVirality(2);
  expectFactors(1, 2, 3, "not initialised");
  s->Initialize();  // no sheet
  ASSERT_NE(s->getUserSegmentationArray(), nullptr);
  EXPECT_TRUE(s->getUserSegmentationArray()->empty());
  s->UpdateUserSegmentation("publish_feed");
  expectFactors(1, 2, 3, "no sheet");

  setGameData(kRules);
  s->Initialize();
  // The rules are loaded by now, so the absent record alone is what leaves these updates without
  // effect.
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
  s->UpdateUserSegmentation("play_session");  // no record: no crash, nothing to change
  s->UpdateUserSegmentationMonetization("monitization_on_coins", 1);
  s->UpdateUserSegmentationVirality(1);
}

}  // namespace
