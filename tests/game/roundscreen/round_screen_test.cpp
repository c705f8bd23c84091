// The round screen's wheel, chart, cell and card views and the screen's
// round-end and replay handling, with a session that is not connected (its
// commands are dropped; claims still count in the round state).
#include <gtest/gtest.h>

#include <set>

#include "NotificationRecorder.h"
#include "ScreenHarness.h"
#include "framework/QNDString.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/Card.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/roundscreen/Wheel.h"
#include "game/session/GameUtil.h"
#include "game/session/SessionNotifications.h"

namespace {

using gvb::Box;
using gvb::Wheel;

// The search begins three segments ahead. From 1, segment 4 is exactly three away and is taken;
// from 2 it is only two away, so the search goes on to 10. From 13, segment 15 is too near and the
// search wraps round to 4.
TEST(WheelTable, TargetSearchLandsOnTheColumnFromThreeOn) {
  struct Row {
    int current, column, target;
  } rows[] = {{0, 2, 4},   {0, 0, 3},  {1, 2, 4},  {2, 2, 10}, {7, 2, 10}, {8, 2, 15},
              {12, 2, 15}, {13, 2, 4}, {13, 1, 0}, {14, 4, 2}, {15, 3, 1}, {5, 4, 9}};
  for (const Row& r : rows)
    EXPECT_EQ(Wheel::FindTargetSegment(r.current, r.column), r.target) << r.current << " col " << r.column;
  // The table above samples the rule, while this goes through every start and column, so a column
  // without a reachable segment would show up. The middle column has to land on 4, 10 or 15.
  for (int current = 0; current < Wheel::kSegments; ++current)
    for (int column = 0; column < 5; ++column) {
      const int t = Wheel::FindTargetSegment(current, column);
      ASSERT_GE(t, 0);
      EXPECT_EQ(Wheel::SegmentTypeAt(t), column);
      if (column == 2) {
        EXPECT_TRUE(t == 4 || t == 10 || t == 15) << t;
      }
      // The last two arguments are tried at both ends of their range of -10 to 10. Even when they
      // work against the turn, the wheel has to go round more than once, or a near target would
      // look like a twitch and not a spin.
      for (int j : {-10, 0, 10}) {
        for (int last : {-10, 10}) EXPECT_GT(Wheel::TurnFor(current, t, last, j), 360.0f);
      }
    }
}

// Fifteen slots make a column. Slot 44 is column 44 / 15 = 2 and row 44 % 15 = 14, so x is 100 + 2
// * 12 = 124 and y is 200 - 14 * 10 = 60.
TEST(ChartTable, SlotsRunDownEachColumn) {
  struct Row {
    int slot;
    float x, y;
  } rows[] = {{0, 100, 200}, {14, 100, 200 - 14 * 10}, {15, 112, 200}, {44, 124, 60}, {74, 148, 60}};
  for (const Row& r : rows) {
    const engine::Point p = gvb::History::SlotPoint(r.slot, 100, 200, 12, 10);
    EXPECT_EQ(p.x, r.x) << r.slot;
    EXPECT_EQ(p.y, r.y) << r.slot;
  }
  EXPECT_EQ(gvb::History::SlotPoint(1, 100.7f, 200.9f, 12.5f, 10.5f).y, 190.0f);  // truncated
}

// The same mark serves as the player's own reminder and as the daub, so the answer state decides
// what a tap means. On a called cell a visible mark is still a reminder and is hidden first; the
// daub itself takes another tap.
TEST(DaubTable, TapEffectByAnswerAndMark) {
  struct Row {
    int answer;
    bool mark;
    Box::TapEffect effect;
  } rows[] = {{Box::kNotCalled, false, Box::TapEffect::ToggleMark},
              {Box::kNotCalled, true, Box::TapEffect::ToggleMark},
              {Box::kCalled, false, Box::TapEffect::Daub},
              {Box::kCalled, true, Box::TapEffect::HideMark},
              {Box::kDaubed, false, Box::TapEffect::None},
              {Box::kDaubed, true, Box::TapEffect::None}};
  for (const Row& r : rows) EXPECT_EQ(Box::EffectOf(r.answer, r.mark), r.effect) << r.answer << r.mark;
  const char* voices[] = {"bingo.mp3", "anotherbingo.mp3", "all the threes.mp3", "all the fours.mp3",
                          "bingo.mp3"};
  for (int n = 1; n <= 5; ++n) EXPECT_STREQ(gvb::Card::ClaimVoiceFor(n), voices[n - 1]) << n;
}

class CardViews : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The session helper is one shared object, so it is thrown away before and after the test to
    // keep state from leaking between tests.
    gvb::GameUtil::discardForTesting();
    model_ = new gvb::BingoCard(0, session_.GetBingoGameData());
    std::vector<int> numbers(25);
    // Cells run row by row, with c % 5 as the column and c / 5 as the row. Cell 0 holds 1, cell 1
    // holds 16, cell 5 holds 2 and cell 24 holds 65; the centre, cell 12, holds 0. The tests below
    // rely on these numbers.
    for (int c = 0; c < 25; ++c) numbers[c] = c == 12 ? 0 : 15 * (c % 5) + c / 5 + 1;
    model_->SetNumbers(numbers);
    session_.GetBingoGameData()->GetCards()->addObject(model_);
    card_ = new gvb::Card(model_);
    card_->SetSession(&session_);
    for (int c = 0; c < 25; ++c) {
      // Each cell gets a bare, hidden object as its mark, so IsMarkShown has something to report.
      // The cell keeps it, and the local reference is dropped.
      auto* mark = new quandor::QNDBasicObject();
      mark->SetVisible(false);
      card_->GetBox(c)->SetDaubMark(mark);
      mark->release();
    }
  }
  void TearDown() override {
    card_->release();
    model_->release();
    gvb::GameUtil::discardForTesting();
    ScreenTest::TearDown();
  }
  // The number goes straight into the round state, which makes a cell count as called without a
  // wheel or a spin.
  void call(int n) { session_.GetBingoGameData()->SetNumberCalled(n); }

  gvb::QNDGVBGameManager session_;
  gvb::BingoCard* model_ = nullptr;
  gvb::Card* card_ = nullptr;
};

TEST_F(CardViews, TapsFollowTheDaubTableOverTwoTaps) {
  Box* b = card_->GetBox(0);  // number 1
  b->Daub();
  EXPECT_TRUE(b->IsMarkShown());
  b->Daub();
  EXPECT_FALSE(b->IsMarkShown());
  // Tapping a cell whose number has not been called moves the mark only; the model must not learn
  // of it, or a later claim could count a cell that was never called.
  EXPECT_FALSE(model_->IsDaubed(0));

  b->Daub();  // a reminder, then the call
  call(1);
  b->Daub();
  EXPECT_FALSE(b->IsMarkShown());
  EXPECT_FALSE(model_->IsDaubed(0)) << "the first tap after the call only hides the reminder";
  b->Daub();
  EXPECT_TRUE(model_->IsDaubed(0));
  EXPECT_TRUE(b->IsMarkShown());
  b->Daub();
  EXPECT_TRUE(b->IsMarkShown()) << "a daubed cell ignores taps";
}

TEST_F(CardViews, CardKeepsItsModelAlive) {
  // The fixture, the round's card list and the first card may all hold the model already, so the
  // test compares with a measured count and not with a fixed one. Releasing the second card has to
  // give back all 26 references.
  const unsigned before = model_->retainCount();
  auto* other = new gvb::Card(model_);
  EXPECT_EQ(model_->retainCount(), before + 26);  // the card and its 25 cells
  other->release();
  EXPECT_EQ(model_->retainCount(), before);
}

TEST_F(CardViews, InstantBingoAndTheButtonInOneFrameClaimOnce) {
  const int cell = card_->ActivateInstantBingo();
  ASSERT_GE(cell, 0);
  ASSERT_EQ(model_->GetInstantBingoIndex(), cell);
  // The chosen cell's number must be called before the tap, because an uncalled cell would toggle
  // its mark and claim nothing.
  call(model_->GetNumber(cell));
  testsupport::NotificationRecorder voices(gvb::SessionNotifications::kPlayEffect);
  card_->GetBox(cell)->Daub();  // posts the instant-bingo claim for the next delivery
  card_->HitBingo();            // the BINGO tap in the same frame
  // This frame delivers the queued claim after HitBingo has already run. The card's hit status is
  // what both ways of claiming share, so the round has to count one bingo and the player hear one
  // voice.
  screentest::frame();
  EXPECT_TRUE(card_->GetBingoHitStatus());
  EXPECT_EQ(session_.GetBingoGameData()->GetBingosCalled(), 1);
  EXPECT_EQ(voices.count(gvb::SessionNotifications::kPlayEffect), 1u);
}

// Nothing is daubed, so the claim has no line behind it. It still uses up the card: the first tap
// gives one voice, the second gives none, and the round's bingo count stays at 0.
TEST_F(CardViews, BadClaimDisablesTheCardAndNeverRepeats) {
  testsupport::NotificationRecorder voices(gvb::SessionNotifications::kPlayEffect);
  card_->HitBingo();
  card_->HitBingo();
  screentest::frame();
  EXPECT_EQ(voices.count(gvb::SessionNotifications::kPlayEffect), 1u);
  EXPECT_EQ(session_.GetBingoGameData()->GetBingosCalled(), 0);
  call(1);
  card_->GetBox(0)->Daub();
  EXPECT_FALSE(model_->IsDaubed(0) && card_->GetBox(0)->GetButton()) << "cell buttons are off after a claim";
}

TEST_F(CardViews, SilentDaubCountsAndAutoDaubSkipsSpecialCells) {
  card_->SetAsGoldenBox(1);
  call(16);
  card_->DaubNumber(16);  // cell 1
  EXPECT_TRUE(model_->IsDaubed(1));
  EXPECT_FALSE(card_->GetBox(1)->GetXpAnimation()->IsImageShown());
  std::set<int> used;
  // Thirty tries are more than the 25 cells. As long as a draw takes a fresh cell, the loop has to
  // run into -1 and stop early, and asking once more afterwards must give -1 again.
  for (int i = 0; i < 30; ++i) {
    const int c = card_->GenerateAutoDaub();
    if (c < 0) break;
    EXPECT_FALSE(model_->IsSpecialCell(c));
    EXPECT_TRUE(card_->GetBox(c)->IsAutoDaubed());
    used.insert(c);
  }
  EXPECT_EQ(card_->GenerateAutoDaub(), -1);
}

// The round screen without layouts: round end and replay of missed pushes.
class RoundScreen : public CardViews {};

TEST_F(RoundScreen, RoundEndBeforeLoadOpensTheResultsOnceAndStopsTheWheel) {
  int results = 0;
  // The results view is swapped for a counter, so the test can see how often it would open. The
  // lambda refers to a local variable, which is why the seam is cleared before the test ends.
  gvb::RoundScreenSeams::Get().showResults = [&](gvb::GamePlayScreen*, bool) { ++results; };
  // The round is already over when the screen is created, so no notification will tell it; it has
  // to find this out from the round state when it loads.
  session_.GetBingoGameData()->SetGameState(gvb::BingoGameData::kStateRoundCompleted);
  call(9);  // called before the end: the wheel stays still
  auto* cards = new engine::Array();
  cards->addObject(model_);
  auto* screen = new gvb::GamePlayScreen(cards, &session_);
  cards->release();
  screentest::push(screen);
  screentest::frame();
  EXPECT_EQ(results, 1) << "a round end delivered during the change is not lost";
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      gvb::RoundNotifications::kRoundCompleted);
  // A number that arrives after the end must leave the wheel still, just like the 9 that was
  // called before the screen existed.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      gvb::RoundNotifications::kBingoNumber, quandor::QNDString::createWithInt(7));
  screentest::frames(3);
  EXPECT_EQ(results, 1) << "a second round end pays nothing again";
  EXPECT_FALSE(screen->GetWheel()->IsSpinning());
  gvb::RoundScreenSeams::Get().showResults = nullptr;
}

// Numbers called while the waiting room changes to the round screen: the
// wheel spins to the latest, which lands on the strip; a number the previous
// round called is not replayed after the deal's reset.
TEST_F(RoundScreen, TheLatestNumberCalledBeforeLoadSpinsTheWheel) {
  gvb::BingoGameData& round = *session_.GetBingoGameData();
  // The 70 stands for a previous round and Reset has to forget it. After that 20 and 7 are called,
  // and the screen must pick up 7, the later one.
  round.SetNumberCalled(70);
  round.Reset();
  round.GetCards()->addObject(model_);
  call(20);
  call(7);
  auto* cards = new engine::Array();
  cards->addObject(model_);
  auto* screen = new gvb::GamePlayScreen(cards, &session_);
  cards->release();
  screentest::push(screen);
  screentest::frame();
  EXPECT_TRUE(screen->GetWheel()->IsSpinning()) << "the latest number before load never reaches the wheel";
  EXPECT_EQ(screen->GetWheel()->GetCurrentNumber(), 7);
  screentest::frames(70);
  EXPECT_FALSE(screen->GetWheel()->IsSpinning());
  // One ball on the strip shows that 7 was the only number spun. Replaying 20 as well, or the old
  // 70, would have left more than one.
  ASSERT_EQ(screen->GetWheel()->GetHistoryBalls()->count(), 1u);
}

TEST_F(RoundScreen, EveryCardGetsTwoGoldenAndOneOrTwoTreasureCells) {
  for (int seed = 1; seed <= 20; ++seed) {
    // A fixed seed makes each random choice of cells repeatable. Twenty seeds with four cards give
    // 80 cards, enough to meet different treasure counts and near collisions.
    srand48(seed);
    gvb::BingoGameData& round = *session_.GetBingoGameData();
    auto* cards = new engine::Array();
    std::vector<gvb::BingoCard*> models;
    for (int i = 0; i < 4; ++i) {
      auto* m = new gvb::BingoCard(i, &round);
      cards->addObject(m);
      models.push_back(m);
      // The vector holds plain pointers and the array is the owner, so the array is released only
      // after the models have been checked.
      m->release();
    }
    auto* screen = new gvb::GamePlayScreen(cards, &session_);
    screentest::push(screen);
    screentest::frame();
    for (gvb::BingoCard* m : models) {
      ASSERT_EQ(m->GetGoldenCount(), 2);
      EXPECT_NE(m->GetGoldenCell(0), m->GetGoldenCell(1));
      // Cell 12 is the free centre, which has no number to call, so a golden cell there could not
      // be won by a daub.
      EXPECT_NE(m->GetGoldenCell(0), 12);
      EXPECT_NE(m->GetGoldenCell(1), 12);
      EXPECT_GE(m->GetTreasureCount(), 1);
      EXPECT_LE(m->GetTreasureCount(), 2);
    }
    cards->release();
    screentest::settle();
  }
}

}  // namespace

// The empty slot beside an odd card: with one card it fills the first row's
// second column, with three the second row's, which the camera scrolls to, so
// it sits in the cards' layer; two and four cards leave no slot.
TEST_F(RoundScreen, TheEmptySlotFillsTheOddRowInTheCardsLayer) {
  // The second row of cards lies 320 below the first. With three cards the slot asked for at y =
  // 146 therefore has to move to 146 - 320 = -174, while x stays at 390 in both cases.
  struct Row {
    int cards;
    bool slot;
    float y;
  } rows[] = {{1, true, 146}, {2, false, 0}, {3, true, 146 - 320}, {4, false, 0}};
  for (const Row& r : rows) {
    gvb::BingoGameData& round = *session_.GetBingoGameData();
    auto* cards = new engine::Array();
    for (int i = 0; i < r.cards; ++i) {
      auto* m = new gvb::BingoCard(i, &round);
      cards->addObject(m);
      m->release();
    }
    auto* screen = new gvb::GamePlayScreen(cards, &session_);
    cards->release();
    quandor::QNDBasicObject* slot =
        screen->CreateCustomObject("GamePlayScreen_00/EmptySlot", "dummy", 390, 146, 170, 240);
    ASSERT_EQ(slot != nullptr, r.slot) << r.cards << " cards";
    if (slot) {
      EXPECT_EQ(slot->GetCenterX(), 390.0f) << r.cards;
      EXPECT_EQ(slot->GetCenterY(), r.y) << r.cards;
      EXPECT_EQ(slot->GetObjectLayer(), 1.0f) << r.cards << " cards: the slot scrolls with the cards";
    }
    // This screen was never pushed, so nothing else takes it over and the test drops its own
    // reference.
    screen->release();
  }
}
