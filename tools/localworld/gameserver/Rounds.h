// The game server's round rules: rooms per category opened fresh for each
// round, joining and leaving, card purchases paid from the ledger and dealt
// by the column rule, the countdown, calling numbers without repetition,
// claims verified by the room's policy (strict in classic rooms, trusted in
// power-up rooms) and ranked, round end, and the balance commands.
//
// Network thread only. Replies go to the session that asked; pushes go to
// every real player in the room.
#pragma once

#include <string>
#include <vector>

#include "gameserver/GameState.h"

namespace localworld::game {

class Rounds {
 public:
  explicit Rounds(GameServer::State& state) : s_(state) {}

  // Zone-level commands.
  void roomSelect(const SessionPtr& session, const std::string& ext, const mp::DataObject& p);
  void balanceCommand(const SessionPtr& session, const std::string& ext, const std::string& cmd,
                      const mp::DataObject& p);
  // Joining answers ROOM_JOIN or ROOM_JOIN_ERROR; leaving closes a room left
  // without real players.
  void join(const SessionPtr& session, const std::string& roomName);
  void leaveRoom(const SessionPtr& session);
  // Room-level commands, for the session's joined room.
  void cardSelect(const SessionPtr& session, Room& room, const std::string& ext, const mp::DataObject& p);
  void verify(const SessionPtr& session, Room& room, const mp::DataObject& p);
  void userExit(const SessionPtr& session, Room& room, const std::string& ext);

  // Pushes an extension response of the room extension to every real player
  // in the room but except, encoded once.
  void pushRoom(Room& room, const std::string& cmd, mp::DataObjectPtr params,
                const Session* except = nullptr);
  // The "update" push with that state, the players' variables and the room's info.
  void pushUpdate(Room& room, int gameState);
  // Calls the next number now (bots' due claims first); ends the round when
  // the numbers are out. Nothing unless the round runs.
  void callNumber(Room& room);
  // A fresh round in the room: nothing called, no ranks, no cards, new bots.
  void resetRound(Room& room);
  // Deals one card to every real player in the room and starts its countdown
  // after the deal delay.
  void dealAgain(Room& room);

 private:
  using Step = void (Rounds::*)(Room&);
  Room& openRoom(int category);
  bool canBuyInto(const Room& room) const;
  mp::DataObjectPtr playerInfo(const std::string& player);
  void refreshPlayer(Player& p);
  void schedule(Room& room, int ms, Step step);
  void startCountdown(Room& room);
  void countdownTick(Room& room);
  void startRound(Room& room);
  void callNext(Room& room);
  void pushNumbers(Room& room);
  void accept(Room& room, Player& player);
  void endRound(Room& room);
  void removePlayer(Room& room, const std::string& playerId);
  void maybeRemoveRoom(int roomId);
  bool strictCheck(const Room& room, const Card& card, const std::vector<int32_t>& numbers) const;

  GameServer::State& s_;
};

}  // namespace localworld::game
