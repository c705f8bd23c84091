// The local world's game server: zone "HarlowTideBingo" over the multiplayer
// wire form (platform/multiplayer/Codec.h), on a loopback TCP port.
//
// It plays whole rounds honestly: rooms per category opened fresh for each
// round, cards dealt by the column rule, a countdown, numbers called without
// repetition, bingo claims verified and ranked, round end; bots (ids
// beginning "_") hold cards and claim so a round has other players. Balances
// are the world's ledger, shared with the JSON-RPC backend: read at login and
// on every balance command, changed by offsets.
//
// In three parts on one network thread: the transport (Transport.h:
// sessions, frames, accepting with back-off, the login time-out), the
// commands (Commands.h: login and routing) and the round rules (Rounds.h),
// with the bots (Bots.h) and the dealer (Cards.h).
//
// Construct, start() (binds and runs the network thread), stop() or destroy.
// Everything runs on that one thread; the public calls below may be made from
// any thread and wait for it (run(fn) runs fn there). A frame that breaks the
// wire form closes its connection with a log line; an unknown command is
// answered "CLIENT_REQUEST_FAILED".
#pragma once

#include <json/value.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace localworld {

class World;

// Round timing, in milliseconds unless named otherwise.
struct GameTiming {
  int dealDelayMs = 3000;      // first card deal in a room -> first countdown push
  int countdownSeconds = 10;   // the countdown's "timer" runs from this down to 1
  int tickMs = 1000;           // between countdown pushes
  int startDelayMs = 3000;     // round start (102) -> first number
  int callIntervalMs = 4000;   // between numbers
  int bingosPerRound = 3;      // accepted claims that end a round
  int bots = -1;               // bots per room; -1: the category's "minBots"
  int loginTimeoutMs = 10000;  // a connection not logged in by then is closed; 0: never
  int buyWindowMs = 3000;      // a room selection names a counting-down room only with this much left
};

// Sets one timing by name (the member names above); false for an unknown name
// or a negative value.
bool setTiming(GameTiming& timing, const std::string& name, int value);
// Applies "name=value,name=value"; false (and why) on the first bad entry.
bool parseTiming(GameTiming& timing, const std::string& list, std::string& why);
Json::Value timingJson(const GameTiming& timing);

struct GameServerOptions {
  std::string host = "127.0.0.1";
  int port = 9933;  // 0 picks a free port
  GameTiming timing;
  // The dealer's seed (cards, numbers, bots); none: a random one. Logged at
  // start, so a run can be dealt again.
  std::optional<uint32_t> seed;
  FILE* log = stderr;  // one line per connection, login, command outcome; nullptr: none. Not owned.
};

class GameServer {
 public:
  // The world must outlive the server; its fixtures' "tournamentCategoriesMobile"
  // sheet gives the categories (id, card prices, "powerup", "minBots").
  GameServer(World& world, const GameServerOptions& options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds and starts the network thread; returns the port. Throws
  // std::runtime_error when the address cannot be bound.
  int start();
  // Closes every connection and ends the thread. Idempotent.
  void stop();
  int port() const;

  // Runs fn on the network thread with the server's state and waits for it
  // (at most 5 s; false when it did not run). For the control interface.
  struct State;
  bool run(const std::function<void(State&)>& fn);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace localworld
