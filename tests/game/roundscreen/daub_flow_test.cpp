// The daub flow as a table: each kind of cell (plain, golden, treasure,
// instant bingo) in each state (number not called or called, with or without
// a reminder mark, already daubed) under each input (a tap, the number
// arriving during a spin, a power-up daub) gives the cell's new state, the XP,
// coins and chests it earns, the sound it plays and the notifications it posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NotificationRecorder.h"
#include "ScreenHarness.h"
#include "framework/QNDJSONParser.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/roundscreen/Card.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/session/GameUtil.h"
#include "game/session/TournamentVO.h"

namespace {

using gvb::Box;
namespace RSN = gvb::RoundScreenNotifications;

// The file names of the sounds asked for while it lives.
class Sounds : public engine::Object {
 public:
  // The registration lasts exactly as long as the object, so a sound asked for before it was
  // built, such as one from preparing the card, is not recorded.
  Sounds() { centre()->addObserver(this, ENGINE_OBJECT_HANDLER(Sounds::heard), gvb::GameUtil::kPlayEffect); }
  ~Sounds() override { centre()->removeObserver(this, gvb::GameUtil::kPlayEffect); }
  // An object of another type, or a null one, fails the cast and is skipped. The rest are kept in
  // order of delivery.
  void heard(engine::Object* o) {
    if (auto* s = dynamic_cast<gvb::SoundToPlay*>(o)) files.push_back(s->getFileName());
  }
  // No sound gives an empty string, which is what the rows with "" expect. Two sounds would give
  // "a.mp3,b.mp3", so a repeated or extra one fails the comparison.
  std::string joined() const {
    std::string t;
    for (const std::string& f : files) t += (t.empty() ? "" : ",") + f;
    return t;
  }
  std::vector<std::string> files;

 private:
  static quandor::QNDNotificationCenter* centre() {
    return quandor::QNDNotificationCenter::sharedNotificationCenter();
  }
};

enum class Kind { Plain, Golden, Treasure, Instant };
// Marked means that the daub mark is visible while the model does not count the cell as daubed.
// Daubed has the number called, the model set and the mark visible.
enum class State { NotCalled, NotCalledMarked, Called, CalledMarked, Daubed };
enum class Input { Tap, Number, PowerUp };

// Both go into the room's JSON and come back as expected gains. They differ so that XP credited as
// coins, or the reverse, shows up.
constexpr int kXp = 5, kCoins = 10;
// The cell under test: 6 (number 17, column I), its neighbours plain.
constexpr int kCell = 6;

// SetUp selects a room, makeCard builds the session, model and card, and a test then drives the
// box or card. TearDown does not free those three, so each test ends with release().
class DaubFlow : public screentest::ScreenTest {
 protected:
  // The room is selected after the discard, so it is set on the GameUtil instance that the test
  // goes on to use.
  void SetUp() override {
    ScreenTest::SetUp();
    gvb::GameUtil::discardForTesting();
    useRoom(0);
  }
  void TearDown() override {
    gvb::GameUtil::discardForTesting();
    ScreenTest::TearDown();
  }
  // The numbers are written as quoted JSON strings, so useRoom(0) yields "xpIncrement":"5",
  // "coinIncrement":"10" and "powerup":"0". The cast relies on the top level being an object.
  static void useRoom(int powerup) {
    auto* vo = new gvb::TournamentVO();  // born autoreleased
    vo->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        R"({"id":"2","name":"Room","xpIncrement":")" + std::to_string(kXp) + R"(","coinIncrement":")" +
        std::to_string(kCoins) + R"(","powerup":")" + std::to_string(powerup) + "\"}")));
    gvb::GameUtil::GetInstance()->setSelectedTournamentVO(vo);
  }

  // A fresh card with the cell of that kind in that state.
  void makeCard(Kind kind, State state) {
    // Drops the previous row's objects, so the table loop can call this repeatedly and each row
    // starts with a new round.
    release();
    session_ = new gvb::QNDGVBGameManager();
    model_ = new gvb::BingoCard(0, session_->GetBingoGameData());
    std::vector<int> numbers(25);
    // Each column has its own block of 15, so no two cells share a number. Cell 6 is column 1, row
    // 1: 15 * 1 + 1 + 1 = 17; the last cell, 24, gets 60 + 4 + 1 = 65. The centre, 12, gets 0.
    for (int c = 0; c < 25; ++c) numbers[c] = c == 12 ? 0 : 15 * (c % 5) + c / 5 + 1;
    model_->SetNumbers(numbers);
    card_ = new gvb::Card(model_);
    card_->SetSession(session_);
    // Every box gets its three parts hidden, so a mark seen later comes from the chosen state or
    // from the input. The creating reference is given up once the box has been handed the part.
    for (int c = 0; c < 25; ++c) {
      for (int part = 0; part < 3; ++part) {
        auto* o = new quandor::QNDBasicObject();
        o->SetVisible(false);
        if (part == 0) card_->GetBox(c)->SetDaubMark(o);
        if (part == 1) card_->GetBox(c)->SetGoldenMarker(o);
        if (part == 2) card_->GetBox(c)->SetDaubIcon(o);
        o->release();
      }
    }
    if (kind == Kind::Golden) card_->SetAsGoldenBox(kCell);
    // Treasure and instant bingo are each set twice, as an index in the model and as a kind on the
    // box, and the two must name the same cell.
    if (kind == Kind::Treasure) {
      model_->SetTreasureBingoIndex(kCell);
      card_->GetBox(kCell)->SetTreasureBingo();
    }
    if (kind == Kind::Instant) {
      model_->SetInstantBingoIndex(kCell);
      card_->GetBox(kCell)->SetInstantBingo();
    }
    Box* b = card_->GetBox(kCell);
    if (state == State::NotCalledMarked || state == State::CalledMarked) b->GetDaubMark()->SetVisible(true);
    if (state == State::Called || state == State::CalledMarked || state == State::Daubed) call();
    // Set directly in the model instead of through a tap, so the state does not depend on the daub
    // code under test.
    if (state == State::Daubed) {
      model_->SetDaubed(kCell);
      b->GetDaubMark()->SetVisible(true);
    }
    // Flushes whatever the preparation posted before a test creates its recorders, so that only
    // the input's own notifications are counted.
    testsupport::deliver();
  }
  // Changes the round data only. The card is not told, so a caller that wants the number to arrive
  // must also call DaubNumber.
  void call() { session_->GetBingoGameData()->SetNumberCalled(model_->GetNumber(kCell)); }
  // Frees in reverse order of creation, since the card was given the model and the session.
  // Clearing the pointers lets makeCard call this first and a test call it again at the end.
  void release() {
    if (card_) card_->release();
    if (model_) model_->release();
    if (session_) session_->release();
    card_ = nullptr;
    model_ = nullptr;
    session_ = nullptr;
  }

  gvb::QNDGVBGameManager* session_ = nullptr;
  gvb::BingoCard* model_ = nullptr;
  gvb::Card* card_ = nullptr;
};

TEST_F(DaubFlow, EveryCellStateUnderEveryInput) {
  // The mark and the daub are separate results: a reminder has mark true and daubed false. The XP,
  // coins and chests are what this one input earns.
  struct Row {
    Kind kind;
    State state;
    Input input;
    bool daubed, mark;  // the cell afterwards
    int xp, coins, chests;
    const char* sounds;  // comma-separated, in order
    int daubEvents;
    bool instantPost;
    bool rewardTexts;  // the rising XP text shows
  };
  // A visible reminder changes the outcome. Tapping a called plain cell daubs it for 5 XP, but
  // with a reminder the tap only hides the mark and a further tap is needed. An arriving number
  // likewise just clears the reminder, whereas a power-up daubs over it.
  const Row rows[] = {
      // A tap.
      {Kind::Plain, State::NotCalled, Input::Tap, false, true, 0, 0, 0, "", 0, false, false},
      {Kind::Plain, State::NotCalledMarked, Input::Tap, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Plain, State::Called, Input::Tap, true, true, kXp, 0, 0, "", 1, false, true},
      {Kind::Plain, State::CalledMarked, Input::Tap, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Plain, State::Daubed, Input::Tap, true, true, 0, 0, 0, "", 0, false, false},
      {Kind::Golden, State::Called, Input::Tap, true, true, kXp, kCoins, 0, "", 1, false, true},
      {Kind::Golden, State::NotCalled, Input::Tap, false, true, 0, 0, 0, "", 0, false, false},
      {Kind::Treasure, State::Called, Input::Tap, true, true, kXp, 0, 1, "opening_treasure_chest.mp3", 1,
       false, true},
      {Kind::Treasure, State::CalledMarked, Input::Tap, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Treasure, State::Daubed, Input::Tap, true, true, 0, 0, 0, "", 0, false, false},
      {Kind::Instant, State::Called, Input::Tap, true, true, kXp, 0, 0, "bingo.mp3", 1, true, true},
      {Kind::Instant, State::CalledMarked, Input::Tap, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Instant, State::NotCalled, Input::Tap, false, true, 0, 0, 0, "", 0, false, false},
      // The number arrives while the wheel spins: a silent daub, rewards without the texts.
      {Kind::Plain, State::NotCalled, Input::Number, true, true, kXp, 0, 0, "", 1, false, false},
      {Kind::Plain, State::NotCalledMarked, Input::Number, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Plain, State::Daubed, Input::Number, true, true, 0, 0, 0, "", 0, false, false},
      {Kind::Golden, State::NotCalled, Input::Number, true, true, kXp, kCoins, 0, "", 1, false, false},
      {Kind::Treasure, State::NotCalled, Input::Number, true, true, kXp, 0, 1, "opening_treasure_chest.mp3",
       1, false, false},
      {Kind::Instant, State::NotCalled, Input::Number, true, true, kXp, 0, 0, "bingo.mp3", 1, true, false},
      {Kind::Instant, State::NotCalledMarked, Input::Number, false, false, 0, 0, 0, "", 0, false, false},
      // A power-up daub: only plain cells whose number is not called; never a reward or an event.
      {Kind::Plain, State::NotCalled, Input::PowerUp, true, true, 0, 0, 0, "", 0, false, false},
      {Kind::Plain, State::NotCalledMarked, Input::PowerUp, true, true, 0, 0, 0, "", 0, false, false},
      {Kind::Plain, State::Called, Input::PowerUp, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Golden, State::NotCalled, Input::PowerUp, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Treasure, State::NotCalled, Input::PowerUp, false, false, 0, 0, 0, "", 0, false, false},
      {Kind::Instant, State::NotCalled, Input::PowerUp, false, false, 0, 0, 0, "", 0, false, false},
  };
  for (const Row& r : rows) {
    // Prints the enum positions, counted from 0: "kind 2 state 3 input 0" is a treasure cell,
    // called and marked, that was tapped.
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(r.kind) << " state "
                                    << static_cast<int>(r.state) << " input " << static_cast<int>(r.input));
    makeCard(r.kind, r.state);
    gvb::BingoGameData* round = session_->GetBingoGameData();
    // Taken after makeCard, so the checks below compare only what the input added.
    const int xp = round->GetDaubedXp(), coins = round->GetDaubedCoins();
    Sounds sounds;
    testsupport::NotificationRecorder events(
        std::vector<std::string>{RSN::kDaubSuccessClassic, RSN::kDaubNumberSucess});
    Box* b = card_->GetBox(kCell);
    switch (r.input) {
      case Input::Tap:
        b->Daub();
        break;
      case Input::Number:
        // For a Daubed row makeCard has already called the number, so only its arrival at the card
        // is repeated.
        if (r.state == State::NotCalled || r.state == State::NotCalledMarked) call();
        card_->DaubNumber(model_->GetNumber(kCell));
        break;
      case Input::PowerUp:
        // Runs until a negative result says that no cell is left to daub, so the outcome for the
        // tested cell does not depend on the order in which cells are picked.
        while (card_->GenerateAutoDaub() >= 0) {
        }
        break;
    }
    screentest::frame();  // the instant-bingo claim arrives with the next delivery
    screentest::frame();
    EXPECT_EQ(model_->IsDaubed(kCell), r.daubed);
    EXPECT_EQ(b->IsMarkShown(), r.mark);
    EXPECT_EQ(round->GetDaubedXp() - xp, r.xp);
    EXPECT_EQ(round->GetDaubedCoins() - coins, r.coins);
    EXPECT_EQ(round->GetTreasureBoxes(), r.chests);
    // The chest's fade must have started exactly when the row earns a chest.
    EXPECT_EQ(b->GetChestFadeStep() > 0, r.chests > 0);
    EXPECT_EQ(sounds.joined(), r.sounds);
    EXPECT_EQ(events.count(RSN::kDaubSuccessClassic), static_cast<std::size_t>(r.daubEvents));
    EXPECT_EQ(events.count(RSN::kDaubNumberSucess), 0u) << "a classic room";
    EXPECT_EQ(card_->GetBingoHitStatus(), r.instantPost) << "the instant-bingo daub claims";
    EXPECT_EQ(b->GetXpAnimation()->IsImageShown(), r.rewardTexts);
    // A golden cell daubed by an arriving number earns its 10 coins but shows no text, so coins
    // alone are not enough here.
    EXPECT_EQ(b->GetCoinAnimation()->IsImageShown(), r.rewardTexts && r.coins > 0);
    // The flag tells a power-up daub from the others, so it stays false for a tap or an arriving
    // number even when the cell ends up daubed.
    EXPECT_EQ(b->IsAutoDaubed(), r.input == Input::PowerUp && r.daubed);
  }
  release();
}

TEST_F(DaubFlow, APowerUpRoomsDaubFillsTheMeterNotTheClassicSound) {
  // Replaces the room that SetUp selected, before the card is built and tapped.
  useRoom(1);
  makeCard(Kind::Plain, State::Called);
  testsupport::NotificationRecorder events(
      std::vector<std::string>{RSN::kDaubSuccessClassic, RSN::kDaubNumberSucess});
  card_->GetBox(kCell)->Daub();
  card_->GetBox(kCell)->Daub();  // already daubed: nothing more
  testsupport::deliver();
  // Comparing the whole list checks two things at once: the classic event is absent, and the
  // second tap posted nothing.
  EXPECT_EQ(events.names(), std::vector<std::string>{RSN::kDaubNumberSucess});
  release();
}

TEST_F(DaubFlow, ATreasureChestOpensOnceOverAReminderAndTwoTaps) {
  makeCard(Kind::Treasure, State::NotCalled);
  Sounds sounds;
  Box* b = card_->GetBox(kCell);
  b->Daub();  // reminder
  call();
  b->Daub();  // hides it
  EXPECT_EQ(session_->GetBingoGameData()->GetTreasureBoxes(), 0);
  b->Daub();  // opens
  b->Daub();  // daubed: nothing
  // The number arriving once more after the daub must not open the chest again, so the count stays
  // at 1.
  card_->DaubNumber(model_->GetNumber(kCell));
  testsupport::deliver();
  EXPECT_EQ(session_->GetBingoGameData()->GetTreasureBoxes(), 1);
  EXPECT_EQ(sounds.files, std::vector<std::string>{"opening_treasure_chest.mp3"});
  release();
}

}  // namespace
