/*
 * Holds the state of a round: counters, called numbers, the one-time payout claim and the player's
 * places in the ranking. Reset() returns all of this to the start of a round and is also how the
 * constructor sets the first values. The places are derived from the rank list on request, so
 * CalculateRankFor() has to run again after that list changes.
 */
#include "game/round/BingoGameData.h"

#include "engine/Log.h"
#include "framework/QNDString.h"
#include "game/session/GameUtil.h"

namespace gvb {

BingoGameData::BingoGameData()
    : players_(engine::Dictionary::createRetained()),
      cards_(engine::Array::createRetained()),
      ranks_(engine::Array::createRetained()),
      myPlaces_(engine::Array::createRetained()) {
  Reset();
}

BingoGameData::~BingoGameData() {
  players_->release();
  cards_->release();
  ranks_->release();
  myPlaces_->release();
}

// The containers are emptied, not replaced, so they stay the same objects from construction to
// destruction.
void BingoGameData::Reset() {
  bingosCalled_ = totalCards_ = totalBingos_ = playerCount_ = 0;
  remainingBalls_ = remainingBingos_ = 0;
  daubedXp_ = daubedCoins_ = treasureBoxes_ = placeResult_ = 0;
  coinsDoubled_ = xpDoubled_ = false;
  payoutClaimed_ = false;
  gameState_ = kStateReset;
  otherPlacesText_.clear();
  placesText_.clear();
  players_->removeAllObjects();
  cards_->removeAllObjects();
  ranks_->removeAllObjects();
  myPlaces_->removeAllObjects();
  calledNumbers_.fill(false);
  lastCalled_ = 0;
}

// Only the first call after a Reset() gets true, so a payout tied to this result is made once per
// round.
bool BingoGameData::ClaimRoundPayout() {
  if (payoutClaimed_) return false;
  payoutClaimed_ = true;
  return true;
}

bool BingoGameData::IsNumberCalled(int number) const {
  // Number n is stored at index n - 1, and the range is tested before the array is read. A cell
  // number of 0 therefore counts as not called.
  return number >= 1 && number <= kMaxNumber && calledNumbers_[number - 1];
}

bool BingoGameData::SetNumberCalled(int number) {
  if (number < 1 || number > kMaxNumber) return false;
  calledNumbers_[number - 1] = true;
  lastCalled_ = number;
  return true;
}

void BingoGameData::DaubedXp(int n) {
  daubedXp_ += n;
  engine::log("daubedXp %d", daubedXp_);
}

void BingoGameData::DaubedCoins(int n) {
  daubedCoins_ += n;
  engine::log("daubedCoins %d", daubedCoins_);
}

namespace {
// Appends an ordinal to a list text: "a", "a and b", "a, b and c".
void appendPlace(std::string& text, const std::string& ordinal, bool last) {
  // The first entry goes in without a separator even when it is also the last, so a single place
  // reads as the bare ordinal.
  if (text.empty())
    text = ordinal;
  else
    text += (last ? " and " : ", ") + ordinal;
}
}  // namespace

void BingoGameData::CalculateRankFor(const std::string& playerId) {
  // Ranks only grow within a round, so the places are rebuilt from them
  // rather than appended to what an earlier call found.
  myPlaces_->removeAllObjects();
  placesText_.clear();
  otherPlacesText_.clear();
  // 2 stands unless the player is found in the ranks, which turns it into 1.
  placeResult_ = 2;
  std::vector<int> places;
  int position = 0;
  for (engine::Object* o : *ranks_) {
    // Counted for every entry, matching or not, so a place is the entry's position in the list
    // starting at 1. A player listed several times gets several places.
    ++position;
    auto* id = dynamic_cast<engine::String*>(o);
    if (id && id->text() == playerId) {
      places.push_back(position);
      myPlaces_->addObject(quandor::QNDString::createWithInt(position));
      placeResult_ = 1;
    }
  }
  for (std::size_t k = 0; k < places.size(); ++k) {
    const std::string ordinal = GameUtil::ToOrdinal(places[k]);
    const bool last = k + 1 == places.size();
    // Places are in ascending order, so 1 can only come first, while the text is still empty. With
    // places 1, 3 and 5 the full text joins all three ordinals, and the other text joins just
    // those of 3 and 5.
    if (places[k] == 1) {
      placesText_ += ordinal;
    } else {
      appendPlace(placesText_, ordinal, last);
      appendPlace(otherPlacesText_, ordinal, last);
    }
  }
  engine::log("playerRanks %s", otherPlacesText_.c_str());
}

}  // namespace gvb
