// The state of one bingo round as the player sees it: the room's game state
// and counts pushed by the game server, the called numbers, the player's
// power-up and reward counters, the room's players, the player's cards, the
// ranking and the player's placements with their texts.
//
// Game states: 100 maintenance, 102 round started, 104 round completed,
// 105 countdown, 106 after a reset.
//
// Ownership: the four containers are made with the round state, owned by it
// and emptied by Reset(); callers may retain what they take from them.
// Numbers outside 1 to 75 are never called. Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"

namespace gvb {

class BingoGameData {
 public:
  static constexpr int kMaxNumber = 75;
  static constexpr int kStateMaintenance = 100;
  static constexpr int kStateRoundStarted = 102;
  static constexpr int kStateRoundCompleted = 104;
  static constexpr int kStateCountdown = 105;
  static constexpr int kStateReset = 106;

  BingoGameData();
  ~BingoGameData();
  BingoGameData(const BingoGameData&) = delete;
  BingoGameData& operator=(const BingoGameData&) = delete;

  // Counters to 0, flags cleared, game state 106, texts and containers
  // emptied, no number called.
  void Reset();

  int GetGameState() const { return gameState_; }
  void SetGameState(int v) { gameState_ = v; }
  // 0 after a reset, 1 when the player holds a place at round end, 2 when not.
  int GetPlaceResult() const { return placeResult_; }
  int GetTotalCards() const { return totalCards_; }
  void SetTotalCards(int v) { totalCards_ = v; }
  int GetTotalBingos() const { return totalBingos_; }
  void SetTotalBingos(int v) { totalBingos_ = v; }
  int GetPlayerCount() const { return playerCount_; }
  void SetPlayerCount(int v) { playerCount_ = v; }
  int GetRemainingBalls() const { return remainingBalls_; }
  void SetRemainingBalls(int v) { remainingBalls_ = v; }
  int GetRemainingBingos() const { return remainingBingos_; }
  void SetRemainingBingos(int v) { remainingBingos_ = v; }
  int GetBingosCalled() const { return bingosCalled_; }
  void SetBingosCalled(int v) { bingosCalled_ = v; }

  // False for a number outside 1 to 75.
  bool IsNumberCalled(int number) const;
  // Flags the number; false (nothing changes) outside 1 to 75.
  bool SetNumberCalled(int number);
  // The number flagged last; 0 when none since the reset.
  int GetLastCalledNumber() const { return lastCalled_; }

  bool GetCoinsDoubled() const { return coinsDoubled_; }
  void SetCoinsDoubled(bool v) { coinsDoubled_ = v; }
  bool GetXpDoubled() const { return xpDoubled_; }
  void SetXpDoubled(bool v) { xpDoubled_ = v; }
  int GetTreasureBoxes() const { return treasureBoxes_; }
  void SetTreasureBoxes(int v) { treasureBoxes_ = v; }
  int GetDaubedXp() const { return daubedXp_; }
  int GetDaubedCoins() const { return daubedCoins_; }
  // Add n to the round's daub rewards (logged with the new total).
  void DaubedXp(int n);
  void DaubedCoins(int n);

  const std::string& GetOtherPlacesText() const { return otherPlacesText_; }
  const std::string& GetPlacesText() const { return placesText_; }

  engine::Dictionary* GetPlayers() const { return players_; }  // id -> PlayingUserInfo
  engine::Array* GetCards() const { return cards_; }           // BingoCard, by card index
  engine::Array* GetRanks() const { return ranks_; }           // QNDString ids, in bingo order
  engine::Array* GetMyPlaces() const { return myPlaces_; }     // QNDString 1-based places

  // The round-end placements of playerId from the ranks: my places, the
  // place result and both texts ("1st, 3rd and 4th"; the other places text
  // leaves out "1st"). Computed afresh from the ranks on every call, so a
  // repeated call gives the same places.
  void CalculateRankFor(const std::string& playerId);
  // The round's rewards are paid once: true on the first call after a reset
  // (the deal of the player's cards), false on every later call, so a second
  // round end in the same room pays nothing again.
  bool ClaimRoundPayout();

 private:
  int gameState_ = kStateReset;
  int placeResult_ = 0;
  int totalCards_ = 0;
  int totalBingos_ = 0;
  int playerCount_ = 0;
  int remainingBalls_ = 0;
  int remainingBingos_ = 0;
  int bingosCalled_ = 0;
  std::array<bool, kMaxNumber> calledNumbers_{};
  int lastCalled_ = 0;
  bool coinsDoubled_ = false;
  bool xpDoubled_ = false;
  int treasureBoxes_ = 0;
  int daubedXp_ = 0;
  int daubedCoins_ = 0;
  bool payoutClaimed_ = false;
  std::string otherPlacesText_;
  std::string placesText_;
  engine::Dictionary* players_;
  engine::Array* cards_;
  engine::Array* ranks_;
  engine::Array* myPlaces_;
};

}  // namespace gvb
