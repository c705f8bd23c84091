// The hub's game-type variants: the bingo, slots and video-poker hubs add
// trackers in their game's vocabulary and nothing else (no fields, no
// virtual operations). Almost all build one seven-field event for the hub's
// TrackKontagentEvent.
//
// Each variant's GetInstance returns the one hub (ZephrinAnalyticsManager):
// when none exists it is created as that variant. This game's hub is the
// bingo one (the plain GetInstance creates it too), so the slots and poker
// GetInstance find a hub of another class: they log it and return null
// rather than treat that hub as what it is not. Their trackers have no caller
// here.
//
// Threads: main thread only.
#pragma once

#include <string>

#include "publisher/analytics/ZephrinAnalyticsManager.h"

namespace zephrin {

class ZPBingoAnalyticsManager : public ZephrinAnalyticsManager {
 public:
  // The one hub; never null (it is always a bingo hub).
  static ZPBingoAnalyticsManager* GetInstance();

  // R = "room_" + room, C = "cards_" + card count.
  void TrackRoomSelection(const std::string& room, const std::string& unused);
  void TrackCardSelection(const std::string& room, const std::string& cardCount, const std::string& price);
  void TrackBingoWon(const std::string& room, const std::string& cardCount, const std::string& extra);
  void TrackBadBingo(const std::string& room, const std::string& cardCount);
  void TrackNoBingo(const std::string& room, const std::string& cardCount);
  void TrackUnclaimedBingo(const std::string& room, const std::string& cardCount);
  void TrackPowerUpUsage(const std::string& room, const std::string& cardCount, const std::string& powerUp);
  void TrackBingoGameSessionStart(const std::string& room, const std::string& cardCount);
  void TrackBingoGameSessionCompleted(const std::string& room, const std::string& cardCount);
  void TrackBingoGameSessionQuit(const std::string& room, const std::string& cardCount);

 private:
  void game(const std::string& room, const std::string& st3, const std::string& name,
            const std::string& level = "");
};

class ZPSlotsAnalyticsManager : public ZephrinAnalyticsManager {
 public:
  // The one hub when it is a slots hub (created as one when none exists);
  // null, logged, when the hub is of another class.
  static ZPSlotsAnalyticsManager* GetInstance();

  // M = "machine_" + machine; st1 "slots_game_action", st2 M, data "".
  void TrackFreeSpinStarted(const std::string& machine, const std::string& a, const std::string& b);
  void TrackFreeSpinCompleted(const std::string& machine, const std::string& a, const std::string& b);
  void TrackAutoSpinStarted(const std::string& machine, const std::string& a);
  void TrackAutoSpinStopped(const std::string& machine, const std::string& a, const std::string& b);
  void TrackWinAwarded(const std::string& machine, const std::string& a, const std::string& b);
  void TrackSuperWinAwarded(const std::string& machine, const std::string& a, const std::string& b);
  // Through the slots GetInstance; nothing when it gives null.
  static void TrackBigWinAwarded(const std::string& machine, const std::string& a, const std::string& b);
  void TrackBetButtonTap(const std::string& machine, const std::string& a);
  void TrackLinesButtonTap(const std::string& machine, const std::string& a);
  void TrackSpinButtonTap(const std::string& machine, const std::string& a);
  void TrackBetMaxButtonTap(const std::string& machine, const std::string& a);
  void TrackHomeButtonTap(const std::string& machine, const std::string& a);
  void TrackPayTableButtonTap(const std::string& machine, const std::string& a);
  void TrackSymbolWin(const std::string& machine, const std::string& symbol, const std::string& a,
                      const std::string& b);
  void TrackMinigameStart(const std::string& machine, const std::string& a);
  void TrackMinigameComplete(const std::string& machine, const std::string& a, const std::string& b);
  // The in-house event ("game_action", "machine_unlock", machine, ...); the
  // number is not used.
  void TrackMachineUnlock(const std::string& machine, const std::string& number, const std::string& coins,
                          const std::string& xp, const std::string& other);

 private:
  void slots(const std::string& machine, const std::string& st3, const std::string& name,
             const std::string& value, const std::string& level);
};

class ZPPokerAnalyticsManager : public ZephrinAnalyticsManager {
 public:
  // As the slots GetInstance, for a poker hub.
  static ZPPokerAnalyticsManager* GetInstance();

  // st1 "poker_game_action", st2 "room_" + room, st3 "ante_" + ante.
  void TrackHandWin(const std::string& room, const std::string& ante, const std::string& hand,
                    const std::string& amount);
  void TrackBetOneWin(const std::string& room, const std::string& ante, const std::string& amount);
  void TrackBetTwoWin(const std::string& room, const std::string& ante, const std::string& amount);
  void TrackBetThreeWin(const std::string& room, const std::string& ante, const std::string& amount);
  void TrackBetFourWin(const std::string& room, const std::string& ante, const std::string& amount);
  void TrackBetMaxWin(const std::string& room, const std::string& ante, const std::string& amount);

 private:
  void poker(const std::string& room, const std::string& ante, const std::string& name,
             const std::string& amount);
};

}  // namespace zephrin
