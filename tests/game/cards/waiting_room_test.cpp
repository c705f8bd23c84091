// test-labels: gl
// The waiting room on the screen harness with the sample room's art and a
// session that is not connected: the countdown label following the room's
// countdown pushes and the start voice, the counters climbing to the room's
// totals, the round start taken up once (also when it came during the change
// to this screen), and not after an interruption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CardsTestSupport.h"
#include "engine/Audio.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDString.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/cards/WaitingRoomView.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"

namespace {

namespace RN = gvb::RoundNotifications;

// The round state belongs to the manager singleton and so carries over from test to test; the
// fixture resets it in both SetUp and TearDown.
gvb::BingoGameData* round() { return gvb::QNDGVBGameManager::GetInstance()->GetBingoGameData(); }

// The file names of the sounds asked for while it lives.
class Sounds : public engine::Object {
 public:
  // Listening lasts exactly as long as the object, so one declared inside a loop body hears the
  // sounds of that pass alone.
  Sounds() { centre()->addObserver(this, ENGINE_OBJECT_HANDLER(Sounds::heard), gvb::GameUtil::kPlayEffect); }
  ~Sounds() override { centre()->removeObserver(this, gvb::GameUtil::kPlayEffect); }
  void heard(engine::Object* o) {
    // A null payload or one of another type fails the cast and is skipped.
    if (auto* s = dynamic_cast<gvb::SoundToPlay*>(o)) files.push_back(s->getFileName());
  }
  std::vector<std::string> files;

 private:
  static quandor::QNDNotificationCenter* centre() {
    return quandor::QNDNotificationCenter::sharedNotificationCenter();
  }
};

class WaitingRoom : public cardstest::CardsStage {
 protected:
  void SetUp() override {
    CardsStage::SetUp();
    round()->Reset();
    topHud()->LoadContent();
    // Replaces the maker of the round screen, so a round start is counted, the cards handed over
    // are kept, and a plain recording screen is shown instead of a real round. The lambda captures
    // the fixture, so it must not outlive the test.
    gvb::WaitingRoomView::RoundScreen() = [this](engine::Array* cards) -> quandor::QNDGameScreen* {
      ++roundScreens_;
      cardsGiven_ = cards;
      return new screentest::RecordingScreen("Round");
    };
  }
  void TearDown() override {
    // Cleared first, because the lambda points into this fixture and would dangle once the test
    // object is gone.
    gvb::WaitingRoomView::RoundScreen() = nullptr;
    round()->Reset();
    CardsStage::TearDown();
  }
  gvb::WaitingRoomView* open() {
    auto* view = new gvb::WaitingRoomView();
    screentest::push(view);
    screentest::frame();
    return view;
  }
  // An empty text posts a null object, as for the round start and exit pushes; otherwise the text
  // travels as a QNDString.
  static void post(const char* name, const std::string& text = "") {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        name, text.empty() ? nullptr : quandor::QNDString::createWithString(text));
  }
  static int number(quandor::QNDBMFontLabel* l) { return std::atoi(l->GetText().c_str()); }

  int roundScreens_ = 0;
  // Not owned; it is only compared with the round state's array.
  engine::Array* cardsGiven_ = nullptr;
};

TEST_F(WaitingRoom, TheCountdownLabelFollowsThePushesAndTheVoiceComesAtThreeOnly) {
  // The label shows the seconds modulo 60 behind a fixed "00:", so 75 reads 00:15 and 60 reads
  // 00:00, while GetLastCountdown keeps the full 75. The two rows for 3 differ only in the music
  // setting: the voice needs both.
  struct Row {
    const char* seconds;
    bool music;
    const char* label;
    bool voice;
  } const rows[] = {
      {"30", true, "00:30", false}, {"75", true, "00:15", false}, {"60", true, "00:00", false},
      {"4", true, "00:04", false},  {"3", false, "00:03", false}, {"3", true, "00:03", true},
      {"2", true, "00:02", false},  {"0", true, "00:00", false},
  };
  gvb::WaitingRoomView* view = open();
  ASSERT_NE(view->GetCountdownLabel(), nullptr);
  EXPECT_EQ(view->GetCountdownLabel()->GetText(), "Waiting...");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seconds);
    session()->setPlayAudioBg(r.music);
    Sounds sounds;
    post(RN::kNotifyRoundStart, r.seconds);
    screentest::frame();
    screentest::frame();
    EXPECT_EQ(view->GetCountdownLabel()->GetText(), r.label);
    EXPECT_FLOAT_EQ(view->GetCountdownLabel()->GetXScale(), 1.4f);
    EXPECT_EQ(view->GetLastCountdown(), std::atoi(r.seconds));
    if (r.voice) {
      // An assert, because the next line reads the first entry. Which of the three voices plays is
      // left open.
      ASSERT_EQ(sounds.files.size(), 1u);
      const std::string& f = sounds.files[0];
      EXPECT_TRUE(f == "gameStarter_0.mp3" || f == "gameStarter_1.mp3" || f == "gameStarter_2.mp3") << f;
    } else {
      // The streamed entry is evaluated only when the check fails, that is, when the list has a
      // first entry.
      EXPECT_TRUE(sounds.files.empty()) << sounds.files[0];
    }
  }
  EXPECT_EQ(roundScreens_, 0) << "a countdown never starts the round";
}

TEST_F(WaitingRoom, CountersWaitForTheCountdownThenClimbToTheRoomsTotals) {
  round()->SetTotalCards(23);
  round()->SetPlayerCount(7);
  gvb::WaitingRoomView* view = open();
  // More than three periods of 26 frames (78), so counters that did not wait for a countdown would
  // have moved by now.
  screentest::frames(80);
  EXPECT_EQ(view->GetCardsLabel()->GetText(), "0");
  EXPECT_EQ(view->GetPlayersLabel()->GetText(), "0");
  EXPECT_EQ(view->getCardsCount(), 0) << "no countdown yet";

  // Fixes the drand48 sequence, so random steps drawn from it are the same on each run.
  srand48(5);
  post(RN::kNotifyRoundStart, "40");
  int lastCards = 0, lastPlayers = 0, changes = 0;
  // 1040 frames hold 40 label periods of 26 frames, which is also the bound on changes checked at
  // the end.
  for (int frame = 0; frame < 26 * 40; ++frame) {
    const int cardsBefore = view->getCardsCount(), playersBefore = view->getPlayersCount();
    screentest::frame();
    const int cards = number(view->GetCardsLabel()), players = number(view->GetPlayersLabel());
    ASSERT_LE(cards, 23) << "frame " << frame;
    ASSERT_LE(players, 7) << "frame " << frame;
    // The view's own counts are compared across a single frame: cards may climb by at most 5 and
    // players by at most 2, whatever the labels show.
    ASSERT_LE(view->getCardsCount() - cardsBefore, 5);
    ASSERT_LE(view->getPlayersCount() - playersBefore, 2);
    // Both labels moving in the same frame count as one change.
    if (cards != lastCards || players != lastPlayers) ++changes;
    lastCards = cards;
    lastPlayers = players;
  }
  EXPECT_EQ(view->GetCardsLabel()->GetText(), "23");
  EXPECT_EQ(view->GetPlayersLabel()->GetText(), "7");
  EXPECT_LE(changes, 40) << "the labels change at most every 26th frame";
}

TEST_F(WaitingRoom, ARoundStartDuringTheChangeIsTakenUpOnce) {
  // The deal and the round start came in one delivery, while card selection
  // was changing to the waiting room: only the round state knows.
  round()->SetGameState(gvb::BingoGameData::kStateRoundStarted);
  screentest::push("Cards");
  // Goes through the loading screen rather than a direct push, since the case under test is a
  // round start that precedes the end of the change.
  screentest::loading()->LoadScreen(new gvb::WaitingRoomView());
  // Stops at the first round screen; the 200 frames only bound a run in which none comes.
  for (int i = 0; i < 200 && roundScreens_ == 0; ++i) screentest::frame();
  ASSERT_EQ(roundScreens_, 1);
  // Pointer equality: the round screen gets the round state's own array, not a copy.
  EXPECT_EQ(cardsGiven_, round()->GetCards());
  post(RN::kRoundStart);
  screentest::frames(3);
  EXPECT_EQ(roundScreens_, 1) << "the push that follows starts nothing more";
  screentest::settle();
}

TEST_F(WaitingRoom, TheRoundStartOpensTheRoundScreenOnceButNotAfterAnInterruption) {
  struct Row {
    const char* what;
    const char* before;  // posted before the round start, or null
    int roundScreens;
    bool toCardSelection;
  } const rows[] = {
      {"a plain round start", nullptr, 1, false},
      {"after an interruption", RN::kGameInterrupted, 0, true},
      {"after the exit", RN::kExitGame, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    roundScreens_ = 0;
    // The rows share one session, so an interruption left by the row before would otherwise block
    // this row's round start.
    session()->setGamePlayInterrupted(false);
    open();
    if (r.before) post(r.before);
    // Posted twice in a row, so the first row's count of 1 also shows that a repeat is ignored.
    post(RN::kRoundStart);
    post(RN::kRoundStart);
    screentest::frame();
    EXPECT_EQ(roundScreens_, r.roundScreens);
    // The cast gives null for any other next screen and for none, so the plain round start expects
    // false here.
    EXPECT_EQ(dynamic_cast<gvb::CardSelectionScreen*>(screentest::loading()->GetNextScreen()) != nullptr,
              r.toCardSelection);
    screentest::settle();
  }
}

}  // namespace
