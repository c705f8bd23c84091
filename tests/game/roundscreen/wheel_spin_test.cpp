// The ball wheel's spins over frames (landing, the strip of the last four
// balls, numbers arriving mid-spin), the chart's marks, and the round
// screen's handling of a number that arrives while the wheel still spins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NotificationRecorder.h"
#include "ScreenHarness.h"
#include "framework/QNDString.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/Card.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/roundscreen/Wheel.h"
#include "game/session/GameUtil.h"

namespace {

using gvb::Wheel;
namespace RSN = gvb::RoundScreenNotifications;

class WheelSpin : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    wheel_ = new Wheel();
  }
  void TearDown() override {
    wheel_->release();
    ScreenTest::TearDown();
  }
  // Runs the tweens until the spin has landed (at most a spin and a frame).
  void land() {
    // The limit ends the loop after kSpinFrames + 1 frames, so a wheel that never lands fails the
    // caller's check and does not hang the test.
    for (int i = 0; i <= Wheel::kSpinFrames && wheel_->IsSpinning(); ++i) screentest::frame();
  }
  // The numbers come out in the strip's own order, oldest ball first.
  std::vector<int> strip() const {
    std::vector<int> out;
    for (engine::Object* o : *wheel_->GetHistoryBalls())
      out.push_back(static_cast<gvb::HistoryBall*>(o)->GetNumber());
    return out;
  }

  Wheel* wheel_ = nullptr;
};

TEST_F(WheelSpin, EachNumberLandsOnItsColumnAndTheStripKeepsTheLastFour) {
  testsupport::NotificationRecorder charted(RSN::kHistoryChartUpdate);
  // Together the numbers cover the columns 4, 0, 2, 2, 1 and 4, since (75 - 1) / 15 is 4 and (31 -
  // 1) / 15 is 2. Calling 31 and then 44 makes the wheel spin to the column it already stands on.
  const int numbers[] = {75, 1, 31, 44, 16, 62};
  std::vector<std::string> expectCharted;
  for (int n : numbers) {
    SCOPED_TRACE(n);
    // The segment is read before the spin starts, because the target is worked out from where the
    // wheel stands at that moment.
    const int before = wheel_->GetCurrentSegment();
    wheel_->StartSpin(n);
    ASSERT_TRUE(wheel_->IsSpinning());
    EXPECT_EQ(wheel_->GetTargetSegment(), Wheel::FindTargetSegment(before, (n - 1) / 15));
    EXPECT_EQ(Wheel::SegmentTypeAt(wheel_->GetTargetSegment()), (n - 1) / 15);
    if (n >= 31 && n <= 45) {
      const int t = wheel_->GetTargetSegment();
      EXPECT_TRUE(t == 4 || t == 10 || t == 15) << t;
    }
    EXPECT_TRUE(charted.texts().size() == expectCharted.size()) << "charted only on landing";
    land();
    EXPECT_FALSE(wheel_->IsSpinning()) << "a spin lasts " << Wheel::kSpinFrames << " frames";
    expectCharted.push_back(std::to_string(n));
    // Landing only posts the chart update, and it is delivered on the next frame, so the recorder
    // is checked after one more.
    screentest::frame();
    EXPECT_EQ(charted.texts(), expectCharted);
  }
  // Six numbers were spun, so the first two, 75 and 1, have dropped off the strip.
  EXPECT_EQ(strip(), (std::vector<int>{31, 44, 16, 62})) << "the fifth ball drops the oldest";
}

TEST_F(WheelSpin, ANumberDuringASpinIsChartedAndMissedAtOnceWithoutTurningTheWheel) {
  testsupport::NotificationRecorder posted(
      std::vector<std::string>{RSN::kHistoryChartUpdate, RSN::kMissedNumbers});
  // The 5 owns this spin. The 50 and the 70 arrive while it runs, and each has to be charted first
  // and reported as missed after that, without touching the target or the current number.
  wheel_->StartSpin(5);
  const int target = wheel_->GetTargetSegment();
  wheel_->StartSpin(50);
  wheel_->StartSpin(70);
  testsupport::deliver();
  EXPECT_EQ(posted.names(), (std::vector<std::string>{RSN::kHistoryChartUpdate, RSN::kMissedNumbers,
                                                      RSN::kHistoryChartUpdate, RSN::kMissedNumbers}));
  EXPECT_EQ(posted.texts(RSN::kMissedNumbers), (std::vector<std::string>{"50", "70"}));
  EXPECT_EQ(wheel_->GetTargetSegment(), target);
  EXPECT_EQ(wheel_->GetCurrentNumber(), 5);
  // The record is emptied here so that what follows shows the landing's own posts: one chart
  // update for 5 and no missed number.
  posted.clear();
  land();
  screentest::frame();
  EXPECT_EQ(posted.names(), std::vector<std::string>{RSN::kHistoryChartUpdate});
  EXPECT_EQ(posted.texts(), std::vector<std::string>{"5"}) << "the spun number still lands";
  EXPECT_EQ(strip(), std::vector<int>{5}) << "missed numbers never join the strip";
}

TEST_F(WheelSpin, ChartMarksOnlyBallNumbersInTheirSlot) {
  auto* chart = new gvb::History();
  chart->SetObject("HistoryChartSlot", 100, 200);
  chart->SetObject("HistoryRedDot", 100, 200);
  // Ball numbers run from 1 to 75, and these lie just outside or below zero. Number n belongs to
  // slot n - 1, so an unchecked 0 or 76 would reach past an end of the slots.
  for (int n : {0, 76, -3}) chart->SetBingoNumber(n);
  for (int i = 0; i < gvb::History::kSlots; ++i) ASSERT_FALSE(chart->GetSlot(i)->IsCalled()) << i;
  chart->SetBingoNumber(75);
  chart->SetBingoNumber(1);
  // Marking the same number twice must leave it marked; a slot is set, not toggled.
  chart->SetBingoNumber(1);
  for (int i = 0; i < gvb::History::kSlots; ++i)
    EXPECT_EQ(chart->GetSlot(i)->IsCalled(), i == 0 || i == 74) << i;
  EXPECT_EQ(chart->GetSlot(75), nullptr);
  chart->release();
}

// The round screen without layouts, one card holding 1..24 by column.
class SpinOnTheScreen : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    gvb::GameUtil::discardForTesting();
    model_ = new gvb::BingoCard(0, session_.GetBingoGameData());
    std::vector<int> numbers(25);
    // The layout is the row by row one, with 15 * column + row + 1 in each cell. That puts 16 in
    // cell 1 and 2 in cell 5, the two numbers called below, and 0 in the centre.
    for (int c = 0; c < 25; ++c) numbers[c] = c == 12 ? 0 : 15 * (c % 5) + c / 5 + 1;
    model_->SetNumbers(numbers);
    session_.GetBingoGameData()->GetCards()->addObject(model_);
  }
  void TearDown() override {
    // Screens pushed by the test are given time to settle before the model they show is released.
    screentest::settle();
    model_->release();
    gvb::GameUtil::discardForTesting();
    ScreenTest::TearDown();
  }
  static void post(const char* name, int n) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        name, quandor::QNDString::createWithInt(n));
  }

  gvb::QNDGVBGameManager session_;
  gvb::BingoCard* model_ = nullptr;
};

TEST_F(SpinOnTheScreen, ANumberCalledMidSpinIsVoicedAndDaubedSilentlyWithoutAClaim) {
  auto* cards = new engine::Array();
  cards->addObject(model_);
  auto* screen = new gvb::GamePlayScreen(cards, &session_);
  cards->release();
  screentest::push(screen);
  screentest::frame();
  const int cellOf16 = model_->GetIndexOfNumber(16), cellOf2 = model_->GetIndexOfNumber(2);
  for (int n : {16, 2}) {
    // The number enters the round state before it is posted, so by the time the screen handles the
    // post the cell already counts as called and can be daubed.
    session_.GetBingoGameData()->SetNumberCalled(n);
    post(gvb::RoundNotifications::kBingoNumber, n);
  }
  screentest::frame();  // 16 spins; 2 is charted and missed
  screentest::frame();  // the chart update and the missed-number daub
  EXPECT_TRUE(screen->GetWheel()->IsSpinning());
  EXPECT_EQ(screen->GetWheel()->GetCurrentNumber(), 16);
  EXPECT_TRUE(model_->IsDaubed(cellOf2)) << "daubed for the player";
  EXPECT_FALSE(model_->IsDaubed(cellOf16)) << "a spun number waits for the player's tap";
  // The daub made for the player is silent: no XP picture appears on the cell, and it does not
  // lead to a claim on the card.
  EXPECT_FALSE(screen->GetCard(0)->GetBox(cellOf2)->GetXpAnimation()->IsImageShown());
  EXPECT_FALSE(screen->GetCard(0)->GetBingoHitStatus());
  EXPECT_EQ(session_.GetBingoGameData()->GetDaubedXp(), 0) << "no room selected: no XP increment";
  // The count leaves a little more than one whole spin, so 16 is sure to have landed before the
  // final checks.
  for (int i = 0; i < Wheel::kSpinFrames + 2; ++i) screentest::frame();
  EXPECT_FALSE(screen->GetWheel()->IsSpinning());
  EXPECT_FALSE(model_->IsDaubed(cellOf16)) << "landing never daubs";
  // Only 16 was spun, so the strip has one ball; the missed 2 does not join it.
  ASSERT_EQ(screen->GetWheel()->GetHistoryBalls()->count(), 1u);
}

}  // namespace
