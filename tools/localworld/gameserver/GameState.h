// The game server's state, owned by its network thread: the rooms and their
// players, the scripted faults, the claims, and the server's three parts
// (commands, round rules, transport). Only the server and its control routes
// use it, and only on that thread (GameServer::run).
#pragma once

#include <json/value.h>

#include <boost/asio.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gameserver/Cards.h"
#include "gameserver/GameLog.h"
#include "gameserver/GameServer.h"
#include "gameserver/Transport.h"
#include "multiplayer/Data.h"

namespace localworld {

namespace game {

enum RoomStateCode {
  kMaintenance = 100,
  kIdle = 101,
  kStarted = 102,
  kWaiting = 103,
  kCompleted = 104,
  kCountdown = 105,
};

struct Card {
  std::vector<int32_t> cells;  // 25, row by row, cell 12 is 0
  bool claimed = false;
  std::size_t readyAt = 0;  // bots: numbers called when a line became complete (0: none yet)
};

struct Player {
  std::string id;  // the login name; bots "_botN"
  int userId = 0;
  bool bot = false;
  int avatar = 0;
  std::weak_ptr<Session> session;  // empty for bots
  std::vector<Card> cards;
  int64_t coins = 0, energy = 0;  // as last read from the ledger, for the room's player variables
};

struct Room {
  int id = 0;
  std::string name;
  int category = 0;
  Json::Value config;  // the category's record
  int state = kIdle;   // kIdle until the first deal, then kWaiting, kCountdown, kStarted, kCompleted
  int timer = 0;       // countdown seconds left
  std::vector<Player> players;
  std::vector<int> pool;    // numbers not yet called, drawn from the back
  std::vector<int> called;  // in calling order
  std::vector<std::string> ranks;
  int remainingBingo = 0;
  int round = 0;  // bumps with every round; stale timer callbacks check it
  std::unique_ptr<boost::asio::steady_timer> timerHandle;
  bool powerup() const;
  Player* find(const std::string& playerId);
  std::size_t realPlayers() const;
  bool full() const;  // real players at the category's "numberOfPlayers" (default 20)
};

// Scripted misbehaviour, set by the control interface.
struct Faults {
  int refuseCards = 0;  // the next N card purchases are refused
  std::string refuseDetails = "Not enough energy";
  bool maintenance = false;
  bool answerPing = true;
  bool holdLogin = false;
  bool echoChat = false;
  bool earlyStart = false;  // 102 right after the first deal, no countdown
};

// One verification decision, kept for tests.
struct Claim {
  std::string room, player;
  int card = -1;
  bool isBingo = false, accepted = false, strictOk = false;
  std::string reason;
};

class Commands;
class Rounds;

}  // namespace game

struct GameServer::State {
  State(World& w, const GameServerOptions& o);
  ~State();
  World& world;
  GameServerOptions options;
  game::GameLog log;
  boost::asio::io_context io;
  int port = -1;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
  std::thread thread;
  std::map<int, Json::Value> categories;
  std::map<int, std::unique_ptr<game::Room>> rooms;  // by id
  std::map<std::string, int> totalBingos;            // by player id
  int nextRoomId = 1, nextUserId = 1, nextBot = 1;
  game::Dealer dealer;
  game::Faults faults;
  std::vector<game::Claim> claims;
  long roundsCompleted = 0;
  // The three parts, made by the constructor.
  std::unique_ptr<game::Commands> commands;
  std::unique_ptr<game::Rounds> rounds;
  std::unique_ptr<game::Transport> transport;

  // Control actions (network thread only). Each returns false with why when
  // its target does not exist.
  game::Room* roomNamed(const std::string& name);
  bool drop(const std::string& playerId, std::string& why);
  bool kick(const std::string& playerId, std::string& why);
  bool sendRaw(const std::string& playerId, const std::string& bytes, std::string& why);
  bool callNow(const std::string& roomName, std::string& why);
  bool pushState(const std::string& roomName, int gameState, std::string& why);
  bool newRound(const std::string& roomName, std::string& why);
  void setMaintenance(bool on);
  // Off: no new connections, and every open one is closed (a stopped server);
  // on: listening again on the same port. False with why when the port
  // cannot be bound again.
  bool setListening(bool on, std::string& why);
  Json::Value describe();
};

}  // namespace localworld
