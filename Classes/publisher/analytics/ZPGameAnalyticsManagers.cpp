/*
 * Turns game moments into analytics events with fixed naming schemes for bingo, slots and poker.
 * Public trackers choose the words, then the private helpers game(), slots() and poker() add the
 * shared category and the prefixed room or machine, and pass seven strings to TrackKontagentEvent.
 * Machine unlocks bypass that path and go to TrackInHouseEvent. The trackers keep no state of
 * their own; what the variants share is the single hub that SharedAs finds or creates.
 */
#include "publisher/analytics/ZPGameAnalyticsManagers.h"

#include "engine/Log.h"

namespace zephrin {

// Because the template body lives in this source file, only code here can instantiate it. A new
// variant needs its GetInstance defined here too, or the body moved to a header.
template <class T>
T* ZephrinAnalyticsManager::SharedAs(const char* name) {
  // Creation happens only when there is no hub at all, so a hub of another class is never
  // replaced. Whichever variant asks first therefore fixes the class for those that ask later.
  if (!Shared()) SetShared(new T());
  // The checked cast yields null on a class mismatch, where a static_cast would hand back a
  // pointer to an object that is not a T. Callers must be ready for that null.
  auto* hub = dynamic_cast<T*>(Shared());
  if (!hub) engine::log("[Analytics] the analytics hub is not a %s hub", name);
  return hub;
}

// ---- bingo

ZPBingoAnalyticsManager* ZPBingoAnalyticsManager::GetInstance() {
  return SharedAs<ZPBingoAnalyticsManager>("bingo");
}

// Builds the common bingo event; value and data stay empty, and level is empty unless the tracker
// supplies one. Room "5" with st3 "cards_2" and name "no_bingo" gives ("bingo_game_action",
// "room_5", "cards_2", "no_bingo", "", "", "").
void ZPBingoAnalyticsManager::game(const std::string& room, const std::string& st3, const std::string& name,
                                   const std::string& level) {
  TrackKontagentEvent("bingo_game_action", "room_" + room, st3, name, "", level, "");
}

// The room appears twice: prefixed in the second field by game(), and as passed in the name field.
// Room "5" gives "room_5", "room_selected", "5".
void ZPBingoAnalyticsManager::TrackRoomSelection(const std::string& room, const std::string&) {
  game(room, "room_selected", room);
}
// Here the action sits in st3 and the card count in the name, the reverse of the trackers below,
// which group by card count first. The price travels as the level.
void ZPBingoAnalyticsManager::TrackCardSelection(const std::string& room, const std::string& cardCount,
                                                 const std::string& price) {
  game(room, "card_selected", "cards_" + cardCount, price);
}
void ZPBingoAnalyticsManager::TrackBingoWon(const std::string& room, const std::string& cardCount,
                                            const std::string& extra) {
  game(room, "cards_" + cardCount, "bingo_won", extra);
}
void ZPBingoAnalyticsManager::TrackBadBingo(const std::string& room, const std::string& cardCount) {
  game(room, "cards_" + cardCount, "bad_bingo");
}
void ZPBingoAnalyticsManager::TrackNoBingo(const std::string& room, const std::string& cardCount) {
  game(room, "cards_" + cardCount, "no_bingo");
}
void ZPBingoAnalyticsManager::TrackUnclaimedBingo(const std::string& room, const std::string& cardCount) {
  game(room, "cards_" + cardCount, "unclaimed_bingo");
}
// The event name is built from the caller's text, so powerUp "daub" is reported as "daub_used"; a
// changed identifier starts a new event name.
void ZPBingoAnalyticsManager::TrackPowerUpUsage(const std::string& room, const std::string& cardCount,
                                                const std::string& powerUp) {
  game(room, "cards_" + cardCount, powerUp + "_used");
}
void ZPBingoAnalyticsManager::TrackBingoGameSessionStart(const std::string& room,
                                                         const std::string& cardCount) {
  game(room, "cards_" + cardCount, "game_session_started");
}
void ZPBingoAnalyticsManager::TrackBingoGameSessionCompleted(const std::string& room,
                                                             const std::string& cardCount) {
  game(room, "cards_" + cardCount, "game_session_completed");
}
void ZPBingoAnalyticsManager::TrackBingoGameSessionQuit(const std::string& room,
                                                        const std::string& cardCount) {
  game(room, "cards_" + cardCount, "game_session_quit");
}

// ---- slots

ZPSlotsAnalyticsManager* ZPSlotsAnalyticsManager::GetInstance() {
  return SharedAs<ZPSlotsAnalyticsManager>("slots");
}

// Unlike the bingo helper, this one also fills the value field, and level has no default, so each
// tracker must state both. Mind the order: value comes before level.
void ZPSlotsAnalyticsManager::slots(const std::string& machine, const std::string& st3,
                                    const std::string& name, const std::string& value,
                                    const std::string& level) {
  TrackKontagentEvent("slots_game_action", "machine_" + machine, st3, name, value, level, "");
}

// The last two arguments swap on the way: b becomes the value and a the level. The other slots
// trackers that take both a and b do the same, so a call with a "10" and b "250" reports value
// "250", level "10".
void ZPSlotsAnalyticsManager::TrackFreeSpinStarted(const std::string& m, const std::string& a,
                                                   const std::string& b) {
  slots(m, "free_spins", "fs_triggered", b, a);
}
void ZPSlotsAnalyticsManager::TrackFreeSpinCompleted(const std::string& m, const std::string& a,
                                                     const std::string& b) {
  slots(m, "free_spins", "fs_completed", b, a);
}
// With a single figure to report, it goes in the value and the level is left empty.
void ZPSlotsAnalyticsManager::TrackAutoSpinStarted(const std::string& m, const std::string& a) {
  slots(m, "autospin", "autospins_started", a, "");
}
void ZPSlotsAnalyticsManager::TrackAutoSpinStopped(const std::string& m, const std::string& a,
                                                   const std::string& b) {
  slots(m, "autospin", "autospins_stopped", b, a);
}
void ZPSlotsAnalyticsManager::TrackWinAwarded(const std::string& m, const std::string& a,
                                              const std::string& b) {
  slots(m, "win", "win_awarded", b, a);
}
void ZPSlotsAnalyticsManager::TrackSuperWinAwarded(const std::string& m, const std::string& a,
                                                   const std::string& b) {
  slots(m, "super_win", "super_win_awarded", b, a);
}
// Being static, it has no hub of its own and must fetch one, which also means that a call made
// before any hub exists creates a slots hub.
void ZPSlotsAnalyticsManager::TrackBigWinAwarded(const std::string& m, const std::string& a,
                                                 const std::string& b) {
  if (ZPSlotsAnalyticsManager* hub = GetInstance()) hub->slots(m, "big_win", "big_win_awarded", b, a);
}
// Button taps share the st3 "button_press" and differ by name; this one and the next four send the
// fixed level "1", with a as the value.
void ZPSlotsAnalyticsManager::TrackBetButtonTap(const std::string& m, const std::string& a) {
  slots(m, "button_press", "bet_button", a, "1");
}
void ZPSlotsAnalyticsManager::TrackLinesButtonTap(const std::string& m, const std::string& a) {
  slots(m, "button_press", "lines_button", a, "1");
}
void ZPSlotsAnalyticsManager::TrackSpinButtonTap(const std::string& m, const std::string& a) {
  slots(m, "button_press", "spin_button", a, "1");
}
void ZPSlotsAnalyticsManager::TrackBetMaxButtonTap(const std::string& m, const std::string& a) {
  slots(m, "button_press", "betmax_button", a, "1");
}
void ZPSlotsAnalyticsManager::TrackHomeButtonTap(const std::string& m, const std::string& a) {
  slots(m, "button_press", "home_button", a, "1");
}
void ZPSlotsAnalyticsManager::TrackPayTableButtonTap(const std::string& m, const std::string& a) {
  slots(m, "button_press", "paytable_button", a, "");
}
// The symbol is appended directly to the name, so symbol "7" is reported as "symbol_win7" under
// the st3 "symbol_win".
void ZPSlotsAnalyticsManager::TrackSymbolWin(const std::string& m, const std::string& symbol,
                                             const std::string& a, const std::string& b) {
  slots(m, "symbol_win", "symbol_win" + symbol, b, a);
}
void ZPSlotsAnalyticsManager::TrackMinigameStart(const std::string& m, const std::string& a) {
  slots(m, "bonus_minigame", "bonus_minigame_triggered", a, "");
}
void ZPSlotsAnalyticsManager::TrackMinigameComplete(const std::string& m, const std::string& a,
                                                    const std::string& b) {
  slots(m, "bonus_minigame", "bonus_minigame_completed", b, a);
}
// Sends the machine as passed, without the "machine_" prefix that slots() adds. The three empty
// strings hold unused positions so that coins, xp and other land in the last three; keep them when
// editing the call.
void ZPSlotsAnalyticsManager::TrackMachineUnlock(const std::string& machine, const std::string&,
                                                 const std::string& coins, const std::string& xp,
                                                 const std::string& other) {
  TrackInHouseEvent("game_action", "machine_unlock", machine, "", "", "", coins, xp, other);
}

// ---- poker

ZPPokerAnalyticsManager* ZPPokerAnalyticsManager::GetInstance() {
  return SharedAs<ZPPokerAnalyticsManager>("poker");
}

// The ante takes the st3 field and the amount goes in the level, with value left empty. Room "3",
// ante "50", name "bet_one" and amount "200" give ("poker_game_action", "room_3", "ante_50",
// "bet_one", "", "200", "").
void ZPPokerAnalyticsManager::poker(const std::string& room, const std::string& ante, const std::string& name,
                                    const std::string& amount) {
  TrackKontagentEvent("poker_game_action", "room_" + room, "ante_" + ante, name, "", amount, "");
}

// The caller's hand text becomes the event name unchanged, whereas the bet trackers below use
// fixed names.
void ZPPokerAnalyticsManager::TrackHandWin(const std::string& room, const std::string& ante,
                                           const std::string& hand, const std::string& amount) {
  poker(room, ante, hand, amount);
}
void ZPPokerAnalyticsManager::TrackBetOneWin(const std::string& r, const std::string& a,
                                             const std::string& n) {
  poker(r, a, "bet_one", n);
}
void ZPPokerAnalyticsManager::TrackBetTwoWin(const std::string& r, const std::string& a,
                                             const std::string& n) {
  poker(r, a, "bet_two", n);
}
void ZPPokerAnalyticsManager::TrackBetThreeWin(const std::string& r, const std::string& a,
                                               const std::string& n) {
  poker(r, a, "bet_three", n);
}
void ZPPokerAnalyticsManager::TrackBetFourWin(const std::string& r, const std::string& a,
                                              const std::string& n) {
  poker(r, a, "bet_four", n);
}
void ZPPokerAnalyticsManager::TrackBetMaxWin(const std::string& r, const std::string& a,
                                             const std::string& n) {
  poker(r, a, "bet_max", n);
}

}  // namespace zephrin
