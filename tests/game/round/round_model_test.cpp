/*
 * Exercises the bingo card and the round's data as plain objects, with no session or network.
 * Cards come from makeCard, whose regular numbering lets a test work out a number from its cell,
 * and a card that is given a round also takes the numbers called there into account. The card
 * tests mark cells first and then ask for a bingo, a random cell or an automatic daub. The round
 * tests fill in called numbers and ranks and read back the state, the placements and their texts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "framework/QNDString.h"
#include "game/round/BingoCard.h"
#include "game/round/BingoGameData.h"

namespace gvb {
namespace {

// A card numbered by column rule: cell c holds 15 * (c % 5) + c / 5 + 1, the
// centre 0.
BingoCard* makeCard(const BingoGameData* round = nullptr) {
  auto* card = new BingoCard(0, round);
  // Cells run row by row: cell 7 is row 1, column 2 and gets 15 * 2 + 1 + 1 = 32, and the last
  // cell, 24, gets 15 * 4 + 4 + 1 = 65.
  for (int cell = 0; cell < BingoCard::kCells; ++cell)
    card->SetNumber(cell, cell == BingoCard::kCentre ? 0 : 15 * (cell % 5) + cell / 5 + 1);
  return card;
}

// The centre, cell 12, is missing from daubs because a new card already has it marked. lineCells
// is read only when a bingo is expected, so it stays empty otherwise.
struct LineCase {
  const char* name;
  std::vector<int> daubs;  // the last one is the daub tested
  bool bingo;
  std::vector<int> lineCells;  // cells whose numbers become the bingo numbers, in order
};

TEST(BingoCard, LinesFoundByTheBingoTest) {
  const std::vector<LineCase> cases = {
      {"falling diagonal", {0, 6, 18, 24}, true, {0, 6, 12, 18, 24}},
      {"rising diagonal", {4, 8, 16, 20}, true, {4, 8, 12, 16, 20}},
      {"corners with the free centre", {0, 4, 20, 24}, true, {0, 4, 12, 20, 24}},
      {"top row by its last cell", {0, 1, 2, 3, 4}, true, {0, 1, 2, 3, 4}},
      {"middle row through the centre", {10, 11, 13, 14}, true, {10, 11, 12, 13, 14}},
      {"middle column", {2, 7, 17, 22}, true, {2, 7, 12, 17, 22}},
      {"last column by its top cell", {9, 14, 19, 24, 4}, true, {4, 9, 14, 19, 24}},
      {"top row complete, bottom cell daubed", {0, 1, 2, 3, 4, 21}, false, {}},
      {"four in a row", {0, 1, 2, 3}, false, {}},
      {"column complete, other column daubed", {0, 5, 10, 15, 20, 1}, false, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    BingoCard* card = makeCard();
    // The earlier daubs are only marked; the last one is tested.
    for (int cell : c.daubs) card->SetDaubed(cell);
    // Only lines through the given cell count, so the order of daubs matters: with the whole top
    // row marked, testing cell 21 (row 4, column 1) still finds nothing.
    const bool result = card->CheckForBingo(c.daubs.back());
    EXPECT_EQ(result, c.bingo);
    if (c.bingo) {
      std::array<int, 5> expected{};
      // The centre contributes its 0: the falling diagonal, cells 0, 6, 12, 18 and 24, expects 1,
      // 17, 0, 49 and 65.
      for (int k = 0; k < 5; ++k) expected[k] = card->GetNumber(c.lineCells[k]);
      EXPECT_EQ(card->GetBingoNumbers(), expected);
      EXPECT_TRUE(card->GetHasBingo());
    }
    card->release();
  }
}

TEST(BingoCard, FreshCardAndCellBounds) {
  BingoCard* card = makeCard();
  for (int cell = 0; cell < BingoCard::kCells; ++cell) EXPECT_EQ(card->IsDaubed(cell), cell == 12) << cell;
  EXPECT_FALSE(card->GetHasBingo());
  EXPECT_EQ(card->GetInstantBingoIndex(), -1);
  // One below the first cell, one past the last, and far outside. Setters must leave the card
  // unchanged and getters fall back to false or 0.
  for (int bad : {-1, 25, 1000}) {
    card->SetDaubed(bad);
    card->SetNumber(bad, 9);
    card->SetGoldenDaub(bad);
    EXPECT_FALSE(card->IsDaubed(bad));
    EXPECT_EQ(card->GetNumber(bad), 0);
    EXPECT_FALSE(card->CheckForBingo(bad));
    EXPECT_FALSE(card->CheckRow(bad));
    EXPECT_FALSE(card->CheckColumn(bad));
  }
  EXPECT_EQ(card->GetGoldenCount(), 0);
  EXPECT_EQ(card->GetIndexOfNumber(1), 0);
  EXPECT_EQ(card->GetIndexOfNumber(65), 24);
  EXPECT_EQ(card->GetIndexOfNumber(76), -1);
  card->release();
}

TEST(BingoCard, SpecialCellsHaveFixedRoom) {
  BingoCard* card = makeCard();
  card->SetGoldenDaub(3);
  card->SetGoldenDaub(7);
  card->SetGoldenDaub(9);  // a third golden cell has no room
  EXPECT_EQ(card->GetGoldenCount(), 2);
  EXPECT_EQ(card->GetGoldenCell(1), 7);
  EXPECT_EQ(card->GetGoldenCell(2), -1);
  // i % 25 covers cells 0 to 24 and then repeats 0 to 4, so the last five calls must not raise the
  // count above 25.
  for (int i = 0; i < 30; ++i) card->SetTreasureBingoIndex(i % 25);
  EXPECT_EQ(card->GetTreasureCount(), 25);
  card->release();
}

TEST(BingoCard, InstantBingoKeepsTheLastLineNumbers) {
  BingoCard* card = makeCard();
  card->SetInstantBingoIndex(6);
  card->SetDaubed(6);
  EXPECT_FALSE(card->CheckForBingo(6));  // the cell view has not marked it yet
  card->SetInstantBingoDaubed(true);
  // Once the instant bingo is marked, any cell passes the test, even cell 1, which is not daubed.
  // No line is searched for, so the numbers keep the zeros of a card that has had no line.
  EXPECT_TRUE(card->CheckForBingo(1));
  EXPECT_TRUE(card->GetHasBingo());
  EXPECT_EQ(card->GetBingoNumbers(), (std::array<int, 5>{0, 0, 0, 0, 0}));
  card->release();
}

TEST(BingoCard, RandomCellSkipsCentreDaubedCalledAndSpecialCells) {
  BingoGameData round;
  BingoCard* card = makeCard(&round);
  // Only cells 3 and 21 stay candidates.
  const std::set<int> free = {3, 21};
  card->SetGoldenDaub(0);
  card->SetGoldenDaub(1);
  card->SetTreasureBingoIndex(2);
  card->SetTreasureBingoIndex(4);
  card->SetInstantBingoIndex(5);
  // Cells 6 to 11 are ruled out by their numbers being called in the round, not by a daub, which
  // is why the card was given the round.
  for (int cell = 6; cell <= 11; ++cell) round.SetNumberCalled(card->GetNumber(cell));
  for (int cell = 13; cell < 25; ++cell)
    if (!free.count(cell)) card->SetDaubed(cell);
  // A fixed seed makes the draws repeatable. Drawing does not mark a cell, so 50 draws can go on
  // returning both candidates.
  srand48(7);
  std::set<int> seen;
  for (int i = 0; i < 50; ++i) seen.insert(card->SelectRandomIndex());
  EXPECT_EQ(seen, free);

  testsupport::LogCapture log;
  card->SetDaubed(3);
  // With 3 daubed, 21 is the only candidate left, so the random choice has a certain result.
  EXPECT_EQ(card->AutoDaub(), 21);
  EXPECT_TRUE(card->IsDaubed(21));
  EXPECT_EQ(card->SelectRandomIndex(), -1);
  EXPECT_EQ(card->AutoDaub(), -1);
  EXPECT_TRUE(log.contains("NO MORE BOX TO DAUB"));
  card->release();
}

TEST(BingoGameData, CalledNumbersOutsideTheTableAreRefused) {
  BingoGameData round;
  // 0 and 76 lie just outside the valid range of 1 to 75, whose two ends are accepted below.
  for (int n : {0, -1, 76, 1 << 30}) {
    EXPECT_FALSE(round.SetNumberCalled(n)) << n;
    EXPECT_FALSE(round.IsNumberCalled(n)) << n;
  }
  EXPECT_TRUE(round.SetNumberCalled(1));
  EXPECT_TRUE(round.SetNumberCalled(75));
  EXPECT_TRUE(round.IsNumberCalled(75));
  EXPECT_FALSE(round.IsNumberCalled(74));
}

TEST(BingoGameData, ResetClearsTheRound) {
  auto& pool = engine::AutoreleasePool::instance();
  BingoGameData round;
  round.SetGameState(102);
  round.SetTotalCards(9);
  round.SetRemainingBingos(3);
  round.SetBingosCalled(2);
  round.SetCoinsDoubled(true);
  round.DaubedXp(5);
  round.DaubedCoins(7);
  round.SetNumberCalled(40);
  round.GetRanks()->addObject(quandor::QNDString::createWithInt(1));
  round.GetCards()->addObject(quandor::QNDString::createWithInt(1));
  // "x" is not among the ranks, which sets the place result to 2; Reset must bring it back to 0.
  round.CalculateRankFor("x");
  round.Reset();
  EXPECT_EQ(round.GetGameState(), 106);
  EXPECT_EQ(round.GetPlaceResult(), 0);
  EXPECT_EQ(round.GetTotalCards() + round.GetRemainingBingos() + round.GetBingosCalled(), 0);
  EXPECT_EQ(round.GetDaubedXp() + round.GetDaubedCoins(), 0);
  EXPECT_FALSE(round.GetCoinsDoubled());
  EXPECT_FALSE(round.IsNumberCalled(40));
  EXPECT_EQ(round.GetRanks()->count() + round.GetCards()->count() + round.GetMyPlaces()->count(), 0u);
  pool.drain();
}

// result is 1 when the player is among the ranks and 2 when not. Places count from 1, and
// otherText leaves out a 1st place but keeps the others.
struct PlacesCase {
  std::vector<std::string> ranks;
  int result;
  std::vector<int> places;
  const char* placesText;
  const char* otherText;
};

TEST(BingoGameData, PlacementsAndTheirTexts) {
  // The eleventh place checks that the ending is "th" and not "st", and the last case that ids are
  // compared exactly, with case and spaces.
  const std::vector<PlacesCase> cases = {
      {{"a", "b"}, 2, {}, "", ""},
      {{}, 2, {}, "", ""},
      {{"me", "b", "me"}, 1, {1, 3}, "1st and 3rd", "3rd"},
      {{"me", "me"}, 1, {1, 2}, "1st and 2nd", "2nd"},
      {{"a", "me", "b", "me", "c", "me"}, 1, {2, 4, 6}, "2nd, 4th and 6th", "2nd, 4th and 6th"},
      {{"me", "me", "me"}, 1, {1, 2, 3}, "1st, 2nd and 3rd", "2nd and 3rd"},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "me"}, 1, {11}, "11th", "11th"},
      {{"ME", "me "}, 2, {}, "", ""},
  };
  for (const PlacesCase& c : cases) {
    auto& pool = engine::AutoreleasePool::instance();
    BingoGameData round;
    for (const std::string& id : c.ranks) round.GetRanks()->addObject(new quandor::QNDString(id));
    // Gives up the reference from new; the array's own reference keeps the strings alive for the
    // calls below.
    for (engine::Object* o : *round.GetRanks()) o->release();
    // A second call (another 104 in the same room) gives the same places.
    for (int call = 0; call < 2; ++call) {
      // The places must be rebuilt on each call: appending would turn 1, 3 into 1, 3, 1, 3.
      round.CalculateRankFor("me");
      SCOPED_TRACE(c.placesText);
      EXPECT_EQ(round.GetPlaceResult(), c.result);
      EXPECT_EQ(round.GetPlacesText(), c.placesText);
      EXPECT_EQ(round.GetOtherPlacesText(), c.otherText);
      std::vector<int> places;
      for (engine::Object* o : *round.GetMyPlaces())
        places.push_back(std::stoi(static_cast<engine::String*>(o)->text()));
      EXPECT_EQ(places, c.places);
    }
    pool.drain();
  }
}

}  // namespace
}  // namespace gvb
