// test-labels: gl threading
// Offer-wall points become coins once: against a stand-in of the shell's
// offer wall that keeps a balance and confirms each spend from its own
// thread, the coins are credited only on the confirmation, the award popup
// opens once with the amount, a second carousel load or a report while a
// spend waits credits nothing more, a restart before the confirmation finds
// the points still on the wall, and 0 or negative points open nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "../hud/HudTestSupport.h"
#include "JavaFake.h"
#include "engine/String.h"
#include "game/ads/AdAdapters.h"
#include "game/ads/AdNatives.h"
#include "game/ads/TapjoyAward.h"
#include "game/ads/TapjoyAwardPopup.h"

namespace {

using shell::JavaArgs;
using testsupport::JavaFake;
using testsupport::JavaOutcome;

class TapjoyAward : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    gvb::TapjoyAward::GetInstance()->ResetForTesting();
    startWall();
  }
  // The shell's wall: a spend takes what the balance holds, up to the points
  // asked, and confirms from the shell's thread.
  void startWall() {
    wall_.reset();
    wall_ = std::make_unique<JavaFake>(gvb::kTapjoyClass);
    wall_->answers({"SpendTapPoints", "(I)V"}, {[this](const JavaArgs& a) {
                     const int spent = std::min(a[0].intValue(), balance_.load());
                     balance_ -= spent;
                     gvb::TapjoyNativeSpentTapPoints(spent);
                   }});
  }
  void TearDown() override {
    wall_.reset();
    gvb::TapjoyAward::GetInstance()->ResetForTesting();
    HudStage::TearDown();
  }
  // What the carousel's points request brings back: the balance reported.
  void carouselLoad() {
    gvb::TapjoyAward::GetInstance()->OnPointsReported(balance_.load());
    wall_->waitIdle();
    screentest::frames(2);
  }
  gvb::TapjoyAwardPopup* popup() { return dynamic_cast<gvb::TapjoyAwardPopup*>(screentest::top()); }

  std::unique_ptr<JavaFake> wall_;
  std::atomic<int> balance_{1500};
};

TEST_F(TapjoyAward, EarnedPointsAreCreditedOnceOnTheSpendsConfirmation) {
  wall_->script("SpendTapPoints", {JavaOutcome::Pending});
  gvb::TapjoyAward::GetInstance()->OnPointsReported(1500);
  screentest::frames(2);
  EXPECT_EQ(record_->coins, 1000);  // nothing before the wall confirms
  EXPECT_EQ(popup(), nullptr);
  // The carousel loads again meanwhile: no second spend.
  gvb::TapjoyAward::GetInstance()->OnPointsReported(1500);
  EXPECT_EQ(wall_->count("SpendTapPoints"), 1u);

  ASSERT_TRUE(wall_->answerPending("SpendTapPoints", JavaOutcome::Success));
  wall_->waitIdle();
  screentest::frames(2);
  EXPECT_EQ(record_->coins, 2500);
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(popup()->GetAmountText(), "1,500");

  // Closed with the back key: the coins stay; the next load finds the wall empty.
  screentest::manager()->HandleBackButton();
  screentest::frames(3);
  EXPECT_EQ(popup(), nullptr);
  carouselLoad();
  EXPECT_EQ(record_->coins, 2500);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(wall_->count("SpendTapPoints"), 1u);
}

TEST_F(TapjoyAward, ARestartBeforeTheConfirmationFindsThePointsStillOnTheWall) {
  wall_->script("SpendTapPoints", {JavaOutcome::Pending});
  gvb::TapjoyAward::GetInstance()->OnPointsReported(1500);
  EXPECT_EQ(wall_->pendingCount("SpendTapPoints"), 1u);
  // The game stops here: the wall never spent, the award forgets its wait;
  // the next start loads the record as the backend kept it.
  gvb::TapjoyAward::GetInstance()->ResetForTesting();
  startWall();
  EXPECT_EQ(balance_.load(), 1500);
  EXPECT_EQ(record_->coins, 1000);
  carouselLoad();
  EXPECT_EQ(record_->coins, 1000 + 1500);
  carouselLoad();  // a second carousel load: the wall is empty
  EXPECT_EQ(record_->coins, 2500);
}

TEST_F(TapjoyAward, NoPointsOpenNothingAndSpendNothing) {
  for (int points : {0, -20}) {
    SCOPED_TRACE(points);
    gvb::TapjoyAward::GetInstance()->OnPointsReported(points);
    screentest::frames(2);
    EXPECT_EQ(wall_->count("SpendTapPoints"), 0u);
    EXPECT_EQ(popup(), nullptr);
  }
  // A confirmation of nothing credits nothing either.
  gvb::TapjoyNativeSpentTapPoints(0);
  screentest::frames(2);
  EXPECT_EQ(record_->coins, 1000);
  EXPECT_EQ(popup(), nullptr);
}

}  // namespace
