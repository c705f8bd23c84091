/*
 * Holds the game server's state and the one thread its work runs on. start() binds the port and
 * runs the io context on that thread, run() posts a function there and waits, which is how the
 * control routes reach the State methods, and stop() posts the shutdown there and joins. State
 * ties the commands, round rules and transport together; its control actions fail by returning
 * false with a reason in why. The timing functions share one table of names and members.
 */
#include "gameserver/GameServer.h"

#include <future>
#include <random>
#include <stdexcept>
#include <thread>

#include "core/World.h"
#include "gameserver/Commands.h"
#include "gameserver/GameState.h"
#include "gameserver/Rounds.h"
#include "gameserver/Transport.h"

namespace localworld {

using game::Room;

// The transport is made last because it takes the commands as its handler. Without a given seed
// the dealer gets a random one.
GameServer::State::State(World& w, const GameServerOptions& o)
    : world(w), options(o), log(o.log), dealer(o.seed ? *o.seed : std::random_device()()) {
  // Rows without an int id are skipped, and of two rows with the same id the later one wins.
  const Json::Value& sheet = world.fixtures().sheets()["tournamentCategoriesMobile"];
  if (sheet.isArray())
    for (const auto& c : sheet)
      if (c.isObject() && c["id"].isInt()) categories[c["id"].asInt()] = c;
  commands = std::make_unique<game::Commands>(*this);
  rounds = std::make_unique<game::Rounds>(*this);
  transport = std::make_unique<game::Transport>(io, log, *commands, options.timing.loginTimeoutMs);
}

// Defined here because the unique_ptr members need the full types of what they own to destroy it.
GameServer::State::~State() = default;

// ---- control actions ---------------------------------------------------------

Room* GameServer::State::roomNamed(const std::string& name) {
  for (auto& [id, room] : rooms) {
    (void)id;
    if (room->name == name) return room.get();
  }
  return nullptr;
}

bool GameServer::State::drop(const std::string& playerId, std::string& why) {
  auto session = transport->sessionOf(playerId);
  if (!session) return why = "no such player online", false;
  transport->close(session, "dropped by the control interface");
  return true;
}

bool GameServer::State::kick(const std::string& playerId, std::string& why) {
  auto session = transport->sessionOf(playerId);
  if (!session) return why = "no such player online", false;
  // The notice goes out before the player leaves the room, and the connection is not closed here,
  // unlike in drop().
  transport->reply(session, game::kRoomExtension, "PLAYER_KICKED_OUT");
  rounds->leaveRoom(session);
  return true;
}

bool GameServer::State::sendRaw(const std::string& playerId, const std::string& bytes, std::string& why) {
  auto session = transport->sessionOf(playerId);
  if (!session) return why = "no such player online", false;
  log("sending %zu scripted bytes to %s", bytes.size(), game::printable(playerId, 128).c_str());
  // Sent as given, unchecked: the point is to send what the codec would refuse.
  transport->write(session, bytes);
  return true;
}

bool GameServer::State::callNow(const std::string& roomName, std::string& why) {
  Room* room = roomNamed(roomName);
  if (!room || room->state != game::kStarted) return why = "no running round in that room", false;
  rounds->callNumber(*room);
  return true;
}

bool GameServer::State::pushState(const std::string& roomName, int gameState, std::string& why) {
  Room* room = roomNamed(roomName);
  if (!room) return why = "no such room", false;
  rounds->pushUpdate(*room, gameState);
  return true;
}

bool GameServer::State::newRound(const std::string& roomName, std::string& why) {
  Room* room = roomNamed(roomName);
  if (!room) return why = "no such room", false;
  rounds->resetRound(*room);
  // Everyone still in the room gets cards again and a countdown.
  rounds->dealAgain(*room);
  return true;
}

void GameServer::State::setMaintenance(bool on) {
  faults.maintenance = on;
  // Turning maintenance off only clears the flag; no update is pushed to the rooms.
  if (!on) return;
  for (auto& [id, room] : rooms) {
    (void)id;
    rounds->pushUpdate(*room, game::kMaintenance);
  }
}

bool GameServer::State::setListening(bool on, std::string& why) {
  if (!on) {
    if (!transport->listening()) return true;
    transport->closeAll("stopped by the control interface");
    log("stopped: no connections accepted until started again");
    return true;
  }
  if (transport->listening()) return true;
  if (!transport->listenAgain(why)) return false;
  log("started again on port %d", port);
  return true;
}

// Builds a full copy of the state as JSON. Call it on the network thread, since it walks rooms,
// sessions and claims without a lock.
Json::Value GameServer::State::describe() {
  Json::Value v(Json::objectValue);
  v["port"] = port;
  v["listening"] = transport->listening();
  v["maintenance"] = faults.maintenance;
  v["seed"] = static_cast<Json::UInt>(dealer.seed());
  v["roundsCompleted"] = static_cast<Json::Int64>(roundsCompleted);
  v["timing"] = timingJson(options.timing);
  v["players"] = Json::Value(Json::arrayValue);
  for (auto& s : transport->sessions())
    if (!s->player.empty()) v["players"].append(s->player);
  v["rooms"] = Json::Value(Json::arrayValue);
  for (auto& [id, room] : rooms) {
    Json::Value r(Json::objectValue);
    r["id"] = id;
    r["name"] = room->name;
    r["category"] = room->category;
    r["gameState"] = room->state;
    r["remainingBingo"] = room->remainingBingo;
    r["called"] = Json::Value(Json::arrayValue);
    for (int n : room->called) r["called"].append(n);
    r["ranks"] = Json::Value(Json::arrayValue);
    for (auto& id2 : room->ranks) r["ranks"].append(id2);
    r["players"] = Json::Value(Json::arrayValue);
    for (auto& p : room->players) {
      Json::Value pj(Json::objectValue);
      pj["id"] = p.id;
      pj["bot"] = p.bot;
      pj["cards"] = Json::Value(Json::arrayValue);
      for (auto& c : p.cards) {
        Json::Value cells(Json::arrayValue);
        for (int n : c.cells) cells.append(n);
        pj["cards"].append(cells);
      }
      r["players"].append(pj);
    }
    v["rooms"].append(r);
  }
  v["claims"] = Json::Value(Json::arrayValue);
  for (auto& c : claims) {
    Json::Value cj(Json::objectValue);
    cj["room"] = c.room;
    cj["player"] = c.player;
    cj["card"] = c.card;
    cj["isBingo"] = c.isBingo;
    cj["accepted"] = c.accepted;
    cj["strictOk"] = c.strictOk;
    cj["reason"] = c.reason;
    v["claims"].append(cj);
  }
  return v;
}

// ---- timing ------------------------------------------------------------------

namespace {
struct TimingField {
  const char* name;
  int GameTiming::*member;
};
// setTiming() and timingJson() both walk this table, so a new GameTiming field can be set by name
// and shown only once it has a row here.
const TimingField kTimingFields[] = {
    {"dealDelayMs", &GameTiming::dealDelayMs},
    {"countdownSeconds", &GameTiming::countdownSeconds},
    {"tickMs", &GameTiming::tickMs},
    {"startDelayMs", &GameTiming::startDelayMs},
    {"callIntervalMs", &GameTiming::callIntervalMs},
    {"bingosPerRound", &GameTiming::bingosPerRound},
    {"bots", &GameTiming::bots},
    {"loginTimeoutMs", &GameTiming::loginTimeoutMs},
    {"buyWindowMs", &GameTiming::buyWindowMs},
};
}  // namespace

bool setTiming(GameTiming& timing, const std::string& name, int value) {
  for (const auto& f : kTimingFields)
    if (name == f.name) {
      // Only bots may be -1, which leaves the count to the category; the other timings start at 0.
      if (value < (f.member == &GameTiming::bots ? -1 : 0)) return false;
      timing.*f.member = value;
      return true;
    }
  return false;
}

// Takes one entry per comma: in "tickMs=500,bots=2" the first ends at 10 and the next starts at
// 11. An empty list and a single trailing comma are accepted, but an empty entry between commas is
// not. Entries before a bad one stay applied.
bool parseTiming(GameTiming& timing, const std::string& list, std::string& why) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    std::size_t eq = entry.find('=');
    char* rest = nullptr;
    long value = eq == std::string::npos ? -2 : std::strtol(entry.c_str() + eq + 1, &rest, 10);
    // rest must have reached the end of the entry, so "bots=5x" is refused. "bots=" needs its own
    // test, because strtol leaves rest at the end there too. The upper limit is checked before the
    // value is narrowed to int.
    if (eq == std::string::npos || !rest || *rest || eq + 1 == entry.size() || value > 1000000 ||
        !setTiming(timing, entry.substr(0, eq), static_cast<int>(value))) {
      why = "bad timing entry \"" + entry + "\"";
      return false;
    }
    start = end + 1;
  }
  return true;
}

Json::Value timingJson(const GameTiming& timing) {
  Json::Value v(Json::objectValue);
  for (const auto& f : kTimingFields) v[f.name] = timing.*f.member;
  return v;
}

// ---- the server object -------------------------------------------------------

GameServer::GameServer(World& world, const GameServerOptions& options)
    : state_(std::make_unique<State>(world, options)) {}

GameServer::~GameServer() { stop(); }

// The port is bound first, so a failed bind throws before the thread exists.
int GameServer::start() {
  State& s = *state_;
  s.port = s.transport->listen(s.options.host, s.options.port);
  s.log("dealing with seed %u", s.dealer.seed());
  // Without this guard io.run() would return as soon as it had no work left.
  s.work.emplace(boost::asio::make_work_guard(s.io));
  s.thread = std::thread([&s] { s.io.run(); });
  return s.port;
}

void GameServer::stop() {
  State& s = *state_;
  // No thread to join means not started or already stopped, so the destructor can call this after
  // an explicit stop().
  if (!s.thread.joinable()) return;
  // The cleanup is posted so that it runs on the thread that uses the state. Cancelling the timers
  // and releasing the guard lets io.run() run out of work and return, which the join waits for.
  // stop() must therefore not be called on the network thread itself.
  boost::asio::post(s.io, [&s] {
    s.transport->stop();
    for (auto& [id, room] : s.rooms) {
      (void)id;
      room->timerHandle->cancel();
    }
    s.rooms.clear();
    s.work.reset();
  });
  s.thread.join();
}

int GameServer::port() const { return state_->port; }

// Must not be called from the network thread, which would then wait for itself until the time is
// up. After stop() nothing runs the posted function, so the result is false after 5 s.
bool GameServer::run(const std::function<void(State&)>& fn) {
  State& s = *state_;
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  boost::asio::post(s.io, [&s, fn, done] {
    fn(s);
    done->set_value();
  });
  return future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

}  // namespace localworld
