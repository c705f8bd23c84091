#include "gameserver/GameServer.h"

#include <algorithm>
#include <cstdarg>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/World.h"
#include "gameserver/GameState.h"
#include "multiplayer/Codec.h"

namespace localworld {

using boost::asio::ip::tcp;
using mp::DataArray;
using mp::DataObject;
using mp::DataObjectPtr;

namespace {

const char* const kZone = "HarlowTideBingo";
const char* const kRoomExtension = "gildvane";
const char* const kZoneExtension = "gildvanezone";
// A peer that does not read its pushes is cut off past this many queued bytes.
constexpr std::size_t kMaxQueuedBytes = 8u << 20;
constexpr std::size_t kMaxLoginName = 128;

// The 12 lines the client claims with: rows, columns, diagonals, four corners
// and the centre.
const std::vector<std::vector<int>>& bingoLines() {
  static const std::vector<std::vector<int>> lines = [] {
    std::vector<std::vector<int>> l;
    for (int r = 0; r < 5; ++r) l.push_back({r * 5, r * 5 + 1, r * 5 + 2, r * 5 + 3, r * 5 + 4});
    for (int c = 0; c < 5; ++c) l.push_back({c, c + 5, c + 10, c + 15, c + 20});
    l.push_back({0, 6, 12, 18, 24});
    l.push_back({4, 8, 12, 16, 20});
    l.push_back({0, 4, 12, 20, 24});
    return l;
  }();
  return lines;
}

}  // namespace

namespace game {

bool Room::powerup() const { return config.get("powerup", 0).asInt() != 0; }

Player* Room::find(const std::string& playerId) {
  for (auto& p : players)
    if (p.id == playerId) return &p;
  return nullptr;
}

std::size_t Room::realPlayers() const {
  return std::count_if(players.begin(), players.end(), [](const Player& p) { return !p.bot; });
}

// One client connection.
struct Session : std::enable_shared_from_this<Session> {
  Session(GameServer::State& s, tcp::socket sock) : server(s), socket(std::move(sock)) {}
  GameServer::State& server;
  tcp::socket socket;
  mp::codec::FrameReader reader;
  char buffer[64 * 1024];
  std::deque<std::string> outbox;
  std::string inflight;  // being written
  std::size_t queued = 0;
  bool writing = false, closed = false;
  std::string peer;
  std::string player;  // the login name; empty until logged in
  int userId = 0;
  int roomId = -1;
};

}  // namespace game

using game::Card;
using game::Player;
using game::Room;
using game::Session;
using SessionPtr = std::shared_ptr<Session>;

namespace {

std::string joinedNumbers(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t n : v) s += (s.empty() ? "" : " ") + std::to_string(n);
  return s;
}

}  // namespace

// ---- the protocol, on the network thread ------------------------------------

class Protocol {
 public:
  explicit Protocol(GameServer::State& s) : s_(s) {}

  void accept();
  void close(const SessionPtr& session, const char* why);

 private:
  void read(const SessionPtr& session);
  void handlePayload(const SessionPtr& session, const std::string& payload);
  void handleOp(const SessionPtr& session, const mp::codec::ClientOp& op);
  void handleExtension(const SessionPtr& session, const mp::codec::ClientOp& op);
  void flush(const SessionPtr& session);

 public:
  void write(const SessionPtr& session, std::string bytes);
  void sendEvent(const SessionPtr& session, const mp::codec::ServerEvent& event);
  void sendExt(const SessionPtr& session, const std::string& ext, const DataObjectPtr& params);
  void reply(const SessionPtr& session, const std::string& ext, const std::string& cmd,
             DataObjectPtr params = DataObjectPtr());
  void pushRoom(Room& room, const std::string& cmd, DataObjectPtr params, const Session* except = nullptr);
  void login(const SessionPtr& session, const mp::codec::ClientOp& op);
  void join(const SessionPtr& session, const std::string& name);
  void leaveRoom(const SessionPtr& session);
  void roomSelect(const SessionPtr& session, const std::string& ext, const DataObject& p);
  void cardSelect(const SessionPtr& session, Room& room, const std::string& ext, const DataObject& p);
  void verify(const SessionPtr& session, Room& room, const DataObject& p);
  void userExit(const SessionPtr& session, Room& room, const std::string& ext);
  void chat(const SessionPtr& session, Room& room, const DataObject& p);
  void balanceCommand(const SessionPtr& session, const std::string& ext, const std::string& cmd,
                      const DataObject& p);
  DataObjectPtr playerInfo(const std::string& player);
  void refreshPlayer(Player& p);

  // Rounds.
  Room& openRoom(int category);
  void addBots(Room& room);
  std::vector<int32_t> deal();
  void schedule(Room& room, int ms, void (Protocol::*step)(Room&));
  void startCountdown(Room& room);
  void countdownTick(Room& room);
  void startRound(Room& room);
  void callNext(Room& room);
  void callNumber(Room& room);
  void pushNumbers(Room& room);
  void pushUpdate(Room& room, int gameState);
  void accept(Room& room, Player& player);
  void endRound(Room& room);
  void removePlayer(Room& room, const std::string& playerId);
  void maybeRemoveRoom(int roomId);
  void resetRound(Room& room);
  bool strictCheck(const Room& room, const Card& card, const std::vector<int32_t>& numbers) const;
  bool lineComplete(const Room& room, const Card& card) const;

 private:
  GameServer::State& s_;
};

namespace {
Protocol& protocolOf(GameServer::State& s);
}

GameServer::State::~State() { delete protocol; }

GameServer::State::State(World& w, const GameServerOptions& o) : world(w), options(o) {
  const Json::Value& sheet = world.fixtures().sheets()["tournamentCategoriesMobile"];
  if (sheet.isArray())
    for (const auto& c : sheet)
      if (c.isObject() && c["id"].isInt()) categories[c["id"].asInt()] = c;
}

void GameServer::State::log(const char* format, ...) {
  if (!options.log) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(options.log, "[game] %s\n", line);
  std::fflush(options.log);
}

void Protocol::accept() {
  s_.acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
    if (ec) {
      if (ec != boost::asio::error::operation_aborted) s_.log("accept failed: %s", ec.message().c_str());
      if (s_.acceptor.is_open() && ec != boost::asio::error::operation_aborted) accept();
      return;
    }
    auto session = std::make_shared<Session>(s_, std::move(socket));
    boost::system::error_code ignored;
    auto remote = session->socket.remote_endpoint(ignored);
    session->peer = remote.address().to_string() + ":" + std::to_string(remote.port());
    session->socket.set_option(tcp::no_delay(true), ignored);
    s_.sessions.insert(session);
    s_.log("connection from %s", session->peer.c_str());
    read(session);
    accept();
  });
}

void Protocol::read(const SessionPtr& session) {
  session->socket.async_read_some(
      boost::asio::buffer(session->buffer),
      [this, session](const boost::system::error_code& ec, std::size_t n) {
        if (session->closed) return;
        if (ec) return close(session, ec == boost::asio::error::eof ? "closed by peer" : "read failed");
        if (!session->reader.feed(session->buffer, n)) {
          s_.log("refusing a frame from %s: %s", session->peer.c_str(), session->reader.error().c_str());
          return close(session, "bad frame");
        }
        std::string payload;
        while (!session->closed && session->reader.next(payload)) handlePayload(session, payload);
        if (!session->closed) read(session);
      });
}

void Protocol::close(const SessionPtr& session, const char* why) {
  if (session->closed) return;
  session->closed = true;
  s_.log("closing %s (%s): %s", session->peer.c_str(), session->player.c_str(), why);
  leaveRoom(session);
  boost::system::error_code ignored;
  session->socket.shutdown(tcp::socket::shutdown_both, ignored);
  session->socket.close(ignored);
  s_.sessions.erase(session);
}

void Protocol::write(const SessionPtr& session, std::string bytes) {
  if (session->closed || bytes.empty()) return;
  session->queued += bytes.size();
  if (session->queued > kMaxQueuedBytes) {
    // Closed from the loop, not here: the caller may be walking the room's players.
    session->outbox.clear();
    boost::asio::post(s_.io, [this, session] { close(session, "not reading its pushes"); });
    return;
  }
  session->outbox.push_back(std::move(bytes));
  flush(session);
}

void Protocol::flush(const SessionPtr& session) {
  if (session->writing || session->outbox.empty() || session->closed) return;
  session->writing = true;
  // Everything queued goes out in one write.
  session->inflight.clear();
  for (auto& bytes : session->outbox) session->inflight += bytes;
  session->outbox.clear();
  boost::asio::async_write(session->socket, boost::asio::buffer(session->inflight),
                           [this, session](const boost::system::error_code& ec, std::size_t) {
                             session->writing = false;
                             if (session->closed) return;
                             if (ec) return close(session, "write failed");
                             session->queued -= session->inflight.size();
                             flush(session);
                           });
}

void Protocol::sendEvent(const SessionPtr& session, const mp::codec::ServerEvent& event) {
  std::string json, error;
  if (!mp::codec::encodeServerEvent(event, json, error)) {
    s_.log("cannot encode an event for %s: %s", session->player.c_str(), error.c_str());
    return;
  }
  write(session, mp::codec::frame(json));
}

void Protocol::sendExt(const SessionPtr& session, const std::string& ext, const DataObjectPtr& params) {
  mp::codec::ServerEvent event;
  event.type = mp::EventType::EXTENSION_RESPONSE;
  event.cmd = ext;
  event.params = params;
  sendEvent(session, event);
}

void Protocol::reply(const SessionPtr& session, const std::string& ext, const std::string& cmd,
                     DataObjectPtr params) {
  if (!params) params = DataObject::Create();
  params->PutUtfString("cmd", cmd);
  sendExt(session, ext, params);
}

void Protocol::pushRoom(Room& room, const std::string& cmd, DataObjectPtr params, const Session* except) {
  if (!params) params = DataObject::Create();
  params->PutUtfString("cmd", cmd);
  // Encoded once for the whole room.
  mp::codec::ServerEvent event;
  event.type = mp::EventType::EXTENSION_RESPONSE;
  event.cmd = kRoomExtension;
  event.params = params;
  std::string json, error;
  if (!mp::codec::encodeServerEvent(event, json, error)) {
    s_.log("cannot encode %s for room %s: %s", cmd.c_str(), room.name.c_str(), error.c_str());
    return;
  }
  std::string frame = mp::codec::frame(json);
  std::vector<SessionPtr> targets;
  for (auto& p : room.players)
    if (auto session = p.session.lock())
      if (session.get() != except) targets.push_back(session);
  for (auto& t : targets) write(t, frame);
}

void Protocol::handlePayload(const SessionPtr& session, const std::string& payload) {
  mp::codec::ClientOp op;
  std::string error;
  if (!mp::codec::decodeClientOp(payload, op, error)) {
    s_.log("refusing a message from %s: %s", session->peer.c_str(), error.c_str());
    return close(session, "malformed message");
  }
  handleOp(session, op);
}

void Protocol::handleOp(const SessionPtr& session, const mp::codec::ClientOp& op) {
  using Kind = mp::codec::ClientOp::Kind;
  if (op.kind == Kind::Login) return login(session, op);
  if (session->player.empty()) {
    s_.log("%s sent a request before logging in", session->peer.c_str());
    if (op.kind == Kind::Join) {
      mp::codec::ServerEvent e;
      e.type = mp::EventType::ROOM_JOIN_ERROR;
      e.message = "Not logged in";
      return sendEvent(session, e);
    }
    if (op.kind == Kind::Extension) return reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
    return;
  }
  switch (op.kind) {
    case Kind::Logout: {
      leaveRoom(session);
      s_.log("logout %s", session->player.c_str());
      session->player.clear();
      mp::codec::ServerEvent e;
      e.type = mp::EventType::LOGOUT;
      return sendEvent(session, e);
    }
    case Kind::Join:
      return join(session, op.roomName);
    case Kind::Leave:
      if (op.roomId == session->roomId) leaveRoom(session);
      return;
    case Kind::Extension:
      return handleExtension(session, op);
    case Kind::Login:
      return;
  }
}

void Protocol::login(const SessionPtr& session, const mp::codec::ClientOp& op) {
  auto refuse = [&](const char* why) {
    s_.log("login refused for \"%.64s\": %s", op.user.c_str(), why);
    mp::codec::ServerEvent e;
    e.type = mp::EventType::LOGIN_ERROR;
    e.message = why;
    sendEvent(session, e);
  };
  if (op.zone != kZone) return refuse("Unknown zone");
  if (op.user.empty() || op.user.size() > kMaxLoginName) return refuse("Bad user name");
  if (op.user[0] == '_') return refuse("Reserved user name");
  if (!session->player.empty()) return refuse("Already logged in");
  if (s_.faults.holdLogin) {
    s_.log("holding back the login of %s", op.user.c_str());
    return;
  }
  // One connection per player: an older one is closed.
  if (auto old = s_.sessionOf(op.user)) close(old, "logged in again elsewhere");
  session->player = op.user;
  session->userId = s_.nextUserId++;
  auto balance = s_.world.withLock([&](World& w) { return w.ledger().balance(op.user); });
  s_.log("login %s (user %d): coins %.0f xp %.0f energy %lld", op.user.c_str(), session->userId,
         balance.coins, balance.xp, static_cast<long long>(balance.energy));
  mp::codec::ServerEvent e;
  e.type = mp::EventType::LOGIN;
  e.user = boost::shared_ptr<mp::User>(new mp::User(session->userId, op.user));
  e.zone = kZone;
  sendEvent(session, e);
}

void Protocol::handleExtension(const SessionPtr& session, const mp::codec::ClientOp& op) {
  const DataObject& p = *op.params;
  std::string cmd = p.GetUtfString("cmd").value_or("");
  bool zoneLevel = op.roomId < 0;
  if ((zoneLevel && op.cmd != kZoneExtension) || (!zoneLevel && op.cmd != kRoomExtension)) {
    s_.log("%s: unknown extension \"%.64s\"", session->player.c_str(), op.cmd.c_str());
    return reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
  }
  Room* room = nullptr;
  if (!zoneLevel) {
    auto it = s_.rooms.find(op.roomId);
    if (op.roomId != session->roomId || it == s_.rooms.end()) {
      s_.log("%s: %s for room %d, which it has not joined", session->player.c_str(), cmd.c_str(), op.roomId);
      return reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
    }
    room = it->second.get();
  }
  static const std::set<std::string> balanceCommands = {
      "UPDATE_PLAYERDATA", "SYNCOINS", "SYNCOINSG", "ACOINS", "ACOINSG",
      "AENERGY",           "AENERGYG", "DCOINS",    "DCOINSG"};
  if (cmd == "PING" || cmd == "PINGG") {
    if (s_.faults.answerPing) reply(session, op.cmd, "PONG");
    return;
  }
  if (balanceCommands.count(cmd)) return balanceCommand(session, op.cmd, cmd, p);
  if (cmd == "ROOMSELECT") return roomSelect(session, op.cmd, p);
  if (room) {
    if (cmd == "CARDSELECT") return cardSelect(session, *room, op.cmd, p);
    if (cmd == "VERIFY_BINGO") return verify(session, *room, p);
    if (cmd == "USER_EXIT") return userExit(session, *room, op.cmd);
    if (cmd == "CHAT") return chat(session, *room, p);
  }
  s_.log("%s: unknown command \"%.64s\" at %s level", session->player.c_str(), cmd.c_str(),
         zoneLevel ? "zone" : "room");
  reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
}

DataObjectPtr Protocol::playerInfo(const std::string& player) {
  auto balance = s_.world.withLock([&](World& w) { return w.ledger().balance(player); });
  auto info = DataObject::Create();
  info->PutInt("coins", static_cast<int32_t>(balance.coins));
  info->PutInt("xp", static_cast<int32_t>(balance.xp));
  info->PutInt("energy", static_cast<int32_t>(balance.energy));
  info->PutInt("totalBingos", s_.totalBingos[player]);
  auto params = DataObject::Create();
  params->PutDataObject("playerInfo", info);
  return params;
}

void Protocol::refreshPlayer(Player& p) {
  if (p.bot) return;
  auto balance = s_.world.withLock([&](World& w) { return w.ledger().balance(p.id); });
  p.coins = static_cast<int64_t>(balance.coins);
  p.energy = balance.energy;
}

void Protocol::balanceCommand(const SessionPtr& session, const std::string& ext, const std::string& cmd,
                              const DataObject& p) {
  Offsets offsets;
  std::string base = cmd.back() == 'G' && cmd != "UPDATE_PLAYERDATA" ? cmd.substr(0, cmd.size() - 1) : cmd;
  auto amount = [&](const char* key) -> std::optional<int32_t> {
    if (!p.ContainsKey(key)) return 0;
    return p.GetInt(key);
  };
  if (base == "UPDATE_PLAYERDATA") {
    auto coin = amount("coin"), xp = amount("xp"), energy = amount("energy");
    if (!coin || !xp || !energy) {
      s_.log("%s: %s with a non-int amount", session->player.c_str(), cmd.c_str());
      return reply(session, ext, "CLIENT_REQUEST_FAILED");
    }
    offsets.coins = *coin;
    offsets.xp = *xp;
    offsets.energy = *energy;
  } else if (base == "ACOINS" || base == "DCOINS") {
    auto coins = amount("coins");
    if (!coins) return reply(session, ext, "CLIENT_REQUEST_FAILED");
    offsets.coins = base == "DCOINS" ? -static_cast<double>(*coins) : *coins;
  } else if (base == "AENERGY") {
    auto energy = amount("energy");
    if (!energy) return reply(session, ext, "CLIENT_REQUEST_FAILED");
    offsets.energy = *energy;
  }
  // The amounts are the client's own: logged so tests can check them.
  if (offsets.coins != 0 || offsets.xp != 0 || offsets.energy != 0) {
    s_.log("%s: %s coins %+.0f xp %+.0f energy %+lld", session->player.c_str(), cmd.c_str(), offsets.coins,
           offsets.xp, static_cast<long long>(offsets.energy));
    s_.world.transact([&](World& w) { w.ledger().add(session->player, offsets, "game:" + base); });
  }
  if (auto it = s_.rooms.find(session->roomId); it != s_.rooms.end())
    if (Player* me = it->second->find(session->player)) refreshPlayer(*me);
  reply(session, ext, "setuserdata", playerInfo(session->player));
}

Room& Protocol::openRoom(int category) {
  auto room = std::make_unique<Room>();
  room->id = s_.nextRoomId++;
  room->category = category;
  room->config = s_.categories[category];
  room->name = "Room_" + std::to_string(category) + "_" + std::to_string(room->id);
  room->timerHandle = std::make_unique<boost::asio::steady_timer>(s_.io);
  Room& r = *room;
  s_.rooms[r.id] = std::move(room);
  resetRound(r);
  s_.log("opened room %s", r.name.c_str());
  return r;
}

void Protocol::resetRound(Room& room) {
  room.round++;
  room.timerHandle->cancel();
  room.state = game::kIdle;
  room.timer = 0;
  room.called.clear();
  room.ranks.clear();
  room.remainingBingo = std::max(1, s_.options.timing.bingosPerRound);
  room.pool.resize(75);
  for (int i = 0; i < 75; ++i) room.pool[i] = i + 1;
  std::shuffle(room.pool.begin(), room.pool.end(), s_.random);
  room.players.erase(
      std::remove_if(room.players.begin(), room.players.end(), [](const Player& p) { return p.bot; }),
      room.players.end());
  for (auto& p : room.players) p.cards.clear();
  addBots(room);
}

void Protocol::addBots(Room& room) {
  int bots = s_.options.timing.bots >= 0 ? s_.options.timing.bots : room.config.get("minBots", 0).asInt();
  bots = std::clamp(bots, 0, 50);
  for (int i = 0; i < bots; ++i) {
    Player bot;
    bot.id = "_bot" + std::to_string(s_.nextBot++);
    bot.userId = s_.nextUserId++;
    bot.bot = true;
    bot.avatar = 1 + static_cast<int>(s_.random() % 8);
    bot.coins = 1000;
    bot.energy = 50;
    int cards = 1 + static_cast<int>(s_.random() % 2);
    for (int c = 0; c < cards; ++c) bot.cards.push_back(Card{deal()});
    room.players.push_back(std::move(bot));
  }
}

// Column k holds five distinct numbers of 15k+1..15k+15; the centre is free.
std::vector<int32_t> Protocol::deal() {
  std::vector<int32_t> cells(25, 0);
  for (int col = 0; col < 5; ++col) {
    std::vector<int32_t> column(15);
    for (int i = 0; i < 15; ++i) column[i] = col * 15 + i + 1;
    std::shuffle(column.begin(), column.end(), s_.random);
    for (int row = 0; row < 5; ++row) cells[row * 5 + col] = column[row];
  }
  cells[12] = 0;
  return cells;
}

void Protocol::roomSelect(const SessionPtr& session, const std::string& ext, const DataObject& p) {
  if (s_.faults.maintenance) return reply(session, ext, "IN_MAINTENANCE");
  auto category = p.GetInt("category");
  if (!category || !s_.categories.count(*category)) {
    s_.log("%s: ROOMSELECT for an unknown category", session->player.c_str());
    return reply(session, ext, "CLIENT_REQUEST_FAILED");
  }
  Room* chosen = nullptr;
  for (auto& [id, room] : s_.rooms) {
    (void)id;
    if (room->category != *category) continue;
    if (room->state != game::kIdle && room->state != game::kWaiting && room->state != game::kCountdown)
      continue;
    if (static_cast<int>(room->realPlayers()) >= room->config.get("numberOfPlayers", 20).asInt()) continue;
    chosen = room.get();
    break;
  }
  if (!chosen) chosen = &openRoom(*category);
  auto params = DataObject::Create();
  params->PutUtfString("roomName", chosen->name);
  s_.log("%s: ROOMSELECT %d -> %s", session->player.c_str(), *category, chosen->name.c_str());
  reply(session, ext, "ROOMSELECTRESPONSE", params);
}

void Protocol::join(const SessionPtr& session, const std::string& name) {
  Room* room = s_.roomNamed(name);
  if (!room || room->state == game::kStarted || room->state == game::kCompleted) {
    s_.log("%s: cannot join \"%.64s\"", session->player.c_str(), name.c_str());
    mp::codec::ServerEvent e;
    e.type = mp::EventType::ROOM_JOIN_ERROR;
    e.message = room ? "The round has started" : "No such room";
    return sendEvent(session, e);
  }
  if (session->roomId != room->id) {
    leaveRoom(session);
    Player p;
    p.id = session->player;
    p.userId = session->userId;
    p.session = session;
    refreshPlayer(p);
    room->players.push_back(std::move(p));
    session->roomId = room->id;
  }
  s_.log("%s joined %s", session->player.c_str(), room->name.c_str());
  mp::codec::ServerEvent e;
  e.type = mp::EventType::ROOM_JOIN;
  e.room = boost::shared_ptr<mp::Room>(new mp::Room(room->id, room->name, std::to_string(room->category)));
  for (auto& p : room->players) e.room->AddUser(boost::shared_ptr<mp::User>(new mp::User(p.userId, p.id)));
  auto state = DataObject::Create();
  state->PutInt("gameState", room->state);
  state->PutInt("timer", room->timer);
  e.room->AddVariable(
      boost::shared_ptr<mp::RoomVariable>(new mp::RoomVariable("gameState", mp::DataValue::Object(state))));
  sendEvent(session, e);
}

void Protocol::leaveRoom(const SessionPtr& session) {
  int id = session->roomId;
  session->roomId = -1;
  auto it = s_.rooms.find(id);
  if (it == s_.rooms.end()) return;
  removePlayer(*it->second, session->player);
  s_.log("%s left %s", session->player.c_str(), it->second->name.c_str());
  maybeRemoveRoom(id);
}

void Protocol::removePlayer(Room& room, const std::string& playerId) {
  room.players.erase(std::remove_if(room.players.begin(), room.players.end(),
                                    [&](const Player& p) { return !p.bot && p.id == playerId; }),
                     room.players.end());
}

void Protocol::maybeRemoveRoom(int roomId) {
  auto it = s_.rooms.find(roomId);
  if (it == s_.rooms.end() || it->second->realPlayers() > 0) return;
  s_.log("closed room %s", it->second->name.c_str());
  it->second->timerHandle->cancel();
  s_.rooms.erase(it);
}

void Protocol::cardSelect(const SessionPtr& session, Room& room, const std::string& ext,
                          const DataObject& p) {
  Player* me = room.find(session->player);
  auto count = p.GetInt("count");
  if (!me || !count || *count < 1 || *count > 4 || !me->cards.empty() ||
      (room.state != game::kIdle && room.state != game::kWaiting && room.state != game::kCountdown)) {
    s_.log("%s: CARDSELECT refused (count, cards already held, or the round has started)",
           session->player.c_str());
    return reply(session, ext, "CLIENT_REQUEST_FAILED");
  }
  bool coins = p.GetUtfString("currencyType").value_or("energy") == "coin";
  int price = room.config.get("card" + std::to_string(*count), *count).asInt();
  auto refuse = [&](const std::string& details) {
    s_.log("%s: CARDSELECT %d refused: %s", session->player.c_str(), *count, details.c_str());
    auto params = DataObject::Create();
    params->PutUtfString("result", "FAILED");
    params->PutUtfString("details", details);
    reply(session, ext, "CARDSELECTRESPONSE", params);
  };
  if (s_.faults.refuseCards > 0) {
    s_.faults.refuseCards--;
    return refuse(s_.faults.refuseDetails);
  }
  // The balance check and the deduction are one transaction on the shared ledger.
  bool paid = s_.world.transact([&](World& w) {
    Balance b = w.ledger().balance(session->player);
    if (coins ? b.coins < price : b.energy < price) return false;
    Offsets o;
    if (coins)
      o.coins = -price;
    else
      o.energy = -price;
    w.ledger().add(session->player, o, "game:CARDSELECT");
    return true;
  });
  if (!paid) return refuse(coins ? "Not enough coins" : "Not enough energy");
  auto cards = DataObject::Create();
  for (int i = 0; i < *count; ++i) {
    me->cards.push_back(Card{deal()});
    cards->PutIntArray(std::to_string(i), me->cards.back().cells);
  }
  refreshPlayer(*me);
  auto params = DataObject::Create();
  params->PutUtfString("result", "OK");
  params->PutDataObject("playerCards", cards);
  s_.log("%s: CARDSELECT %d in %s for %d %s", session->player.c_str(), *count, room.name.c_str(), price,
         coins ? "coins" : "energy");
  reply(session, ext, "CARDSELECTRESPONSE", params);
  if (room.state == game::kIdle) {
    room.state = game::kWaiting;
    if (s_.faults.earlyStart)
      startRound(room);
    else
      schedule(room, s_.options.timing.dealDelayMs, &Protocol::startCountdown);
  }
}

void Protocol::schedule(Room& room, int ms, void (Protocol::*step)(Room&)) {
  int roomId = room.id, round = room.round;
  room.timerHandle->expires_after(std::chrono::milliseconds(ms));
  room.timerHandle->async_wait([this, roomId, round, step](const boost::system::error_code& ec) {
    if (ec) return;
    auto it = s_.rooms.find(roomId);
    if (it == s_.rooms.end() || it->second->round != round) return;
    (this->*step)(*it->second);
  });
}

void Protocol::startCountdown(Room& room) {
  room.state = game::kCountdown;
  room.timer = std::max(1, s_.options.timing.countdownSeconds);
  countdownTick(room);
}

void Protocol::countdownTick(Room& room) {
  if (room.timer <= 0) return startRound(room);
  pushUpdate(room, game::kCountdown);
  room.timer--;
  schedule(room, s_.options.timing.tickMs, &Protocol::countdownTick);
}

void Protocol::startRound(Room& room) {
  room.state = game::kStarted;
  room.timer = 0;
  s_.log("round started in %s", room.name.c_str());
  pushUpdate(room, game::kStarted);
  schedule(room, s_.options.timing.startDelayMs, &Protocol::callNext);
}

void Protocol::callNext(Room& room) {
  callNumber(room);
  if (room.state == game::kStarted) schedule(room, s_.options.timing.callIntervalMs, &Protocol::callNext);
}

void Protocol::callNumber(Room& room) {
  if (room.state != game::kStarted) return;
  // Bots whose line was complete at the previous number claim now, so a
  // player daubing the same number has the first chance.
  for (auto& p : room.players) {
    if (!p.bot) continue;
    for (auto& card : p.cards) {
      if (room.state != game::kStarted) return;
      if (!card.claimed && card.readyAt > 0 && card.readyAt < room.called.size()) {
        card.claimed = true;
        s_.claims.push_back(
            {room.name, p.id, static_cast<int>(&card - p.cards.data()), true, true, true, "bot"});
        accept(room, p);
      }
    }
  }
  if (room.state != game::kStarted) return;
  if (room.pool.empty()) return endRound(room);
  room.called.push_back(room.pool.back());
  room.pool.pop_back();
  for (auto& p : room.players)
    if (p.bot)
      for (auto& card : p.cards)
        if (!card.claimed && card.readyAt == 0 && lineComplete(room, card)) card.readyAt = room.called.size();
  pushNumbers(room);
  if (room.pool.empty() &&
      room.players.end() == std::find_if(room.players.begin(), room.players.end(), [](auto& p) {
        return p.bot &&
               std::any_of(p.cards.begin(), p.cards.end(), [](auto& c) { return !c.claimed && c.readyAt; });
      }))
    endRound(room);
}

void Protocol::pushNumbers(Room& room) {
  auto params = DataObject::Create();
  params->PutInt("remainingBingoBalls", static_cast<int32_t>(room.pool.size()));
  params->PutInt("remainingBingo", room.remainingBingo);
  params->PutInt("currentNumber", room.called.empty() ? 0 : room.called.back());
  auto list = DataObject::Create();
  for (std::size_t i = 0; i < room.called.size(); ++i) list->PutInt(std::to_string(i), room.called[i]);
  params->PutDataObject("bingoList", list);
  pushRoom(room, "bingoNumberUpdate", params);
}

void Protocol::pushUpdate(Room& room, int gameState) {
  auto vars = DataArray::Create();
  int cards = 0;
  for (auto& p : room.players) cards += static_cast<int>(p.cards.size());
  vars->AddDataArray(
      mp::RoomVariable("numPlayers", mp::DataValue::Int(static_cast<int32_t>(room.players.size())))
          .ToArray());
  auto state = DataObject::Create();
  state->PutInt("gameState", gameState);
  state->PutInt("timer", gameState == game::kCountdown ? room.timer : 0);
  vars->AddDataArray(mp::RoomVariable("gameState", mp::DataValue::Object(state)).ToArray());
  int index = 0;
  for (auto& p : room.players) {
    auto player = DataObject::Create();
    player->PutUtfString("_id", p.id);
    player->PutUtfString("firstName", p.bot ? "Bot " + p.id.substr(4) : p.id);
    player->PutInt("coins", static_cast<int32_t>(std::clamp<int64_t>(p.coins, INT32_MIN, INT32_MAX)));
    player->PutInt("energy", static_cast<int32_t>(std::clamp<int64_t>(p.energy, INT32_MIN, INT32_MAX)));
    player->PutInt("playerState", p.cards.empty() ? 0 : 1);
    player->PutInt("avatar", p.avatar);
    player->PutInt("leaderBoardIndex", index++);
    vars->AddDataArray(mp::RoomVariable(p.id, mp::DataValue::Object(player)).ToArray());
  }
  auto info = DataObject::Create();
  info->PutInt("totalCards", cards);
  info->PutInt("totalBingos", std::max(1, s_.options.timing.bingosPerRound));
  info->PutInt("gameState", gameState);
  auto params = DataObject::Create();
  params->PutDataArray("gameState", vars);
  params->PutDataObject("roomInfo", info);
  pushRoom(room, "update", params);
}

bool Protocol::lineComplete(const Room& room, const Card& card) const {
  std::set<int> called(room.called.begin(), room.called.end());
  for (const auto& line : bingoLines())
    if (std::all_of(line.begin(), line.end(),
                    [&](int cell) { return card.cells[cell] == 0 || called.count(card.cells[cell]); }))
      return true;
  return false;
}

// The five numbers are one line of the card (the free centre as 0) and every
// non-zero one was called.
bool Protocol::strictCheck(const Room& room, const Card& card, const std::vector<int32_t>& numbers) const {
  std::set<int> called(room.called.begin(), room.called.end());
  for (int32_t n : numbers)
    if (n != 0 && !called.count(n)) return false;
  std::multiset<int32_t> claimed(numbers.begin(), numbers.end());
  for (const auto& line : bingoLines()) {
    std::multiset<int32_t> cells;
    for (int cell : line) cells.insert(card.cells[cell]);
    if (cells == claimed) return true;
  }
  return false;
}

void Protocol::verify(const SessionPtr& session, Room& room, const DataObject& p) {
  game::Claim claim;
  claim.room = room.name;
  claim.player = session->player;
  claim.card = p.GetInt("card_type").value_or(-1);
  claim.isBingo = p.GetBool("isBingo").value_or(false);
  Player* me = room.find(session->player);
  auto record = [&](const std::string& reason) {
    claim.reason = reason;
    s_.log("%s: VERIFY_BINGO card %d in %s: %s%s", claim.player.c_str(), claim.card, room.name.c_str(),
           claim.accepted ? "accepted" : "refused", reason.empty() ? "" : (" (" + reason + ")").c_str());
    s_.claims.push_back(claim);
  };
  if (room.state != game::kStarted) return record("the round is not running");
  if (!me || claim.card < 0 || claim.card >= static_cast<int>(me->cards.size()))
    return record("not its card");
  Card& card = me->cards[claim.card];
  if (card.claimed) return record("the card has claimed already");
  card.claimed = true;
  std::vector<int32_t> numbers;
  auto object = p.GetDataObject("numbers");
  for (int i = 0; i < 5; ++i) {
    auto n = object ? object->GetInt("number" + std::to_string(i)) : std::nullopt;
    numbers.push_back(n.value_or(-1));
  }
  claim.strictOk = strictCheck(room, card, numbers);
  if (!claim.isBingo) return record("isBingo is false");
  if (room.powerup()) {
    // Power-ups daub uncalled cells and make instant bingos, so the claim is
    // trusted; a disagreement with the called numbers is only logged.
    claim.accepted = true;
    record(claim.strictOk ? "" : "trusted in a power-up room; numbers disagree: " + joinedNumbers(numbers));
  } else {
    claim.accepted = claim.strictOk;
    record(claim.strictOk ? "" : "not a called line: " + joinedNumbers(numbers));
  }
  if (claim.accepted) accept(room, *me);
}

void Protocol::accept(Room& room, Player& player) {
  room.ranks.push_back(player.id);
  s_.totalBingos[player.id]++;
  room.remainingBingo = std::max(0, room.remainingBingo - 1);
  auto params = DataObject::Create();
  params->PutUtfStringArray("ranks", room.ranks);
  pushRoom(room, "RANK_LIST", params);
  pushNumbers(room);
  if (room.remainingBingo == 0) endRound(room);
}

void Protocol::endRound(Room& room) {
  if (room.state == game::kCompleted) return;
  room.state = game::kCompleted;
  s_.roundsCompleted++;
  room.round++;  // no further step of this round runs
  room.timerHandle->cancel();
  s_.log("round completed in %s: %zu numbers, ranks %zu", room.name.c_str(), room.called.size(),
         room.ranks.size());
  pushUpdate(room, game::kCompleted);
}

void Protocol::userExit(const SessionPtr& session, Room& room, const std::string& ext) {
  if (Player* me = room.find(session->player)) me->cards.clear();  // no refund
  s_.log("%s: USER_EXIT from %s", session->player.c_str(), room.name.c_str());
  reply(session, ext, "userdataonexit", playerInfo(session->player));
}

void Protocol::chat(const SessionPtr& session, Room& room, const DataObject& p) {
  auto chat = DataObject::Create();
  chat->PutUtfString("id", session->player);  // never the id the client claims
  chat->PutUtfString("name", p.GetUtfString("name").value_or(session->player));
  chat->PutUtfString("message", p.GetUtfString("message").value_or(""));
  auto params = DataObject::Create();
  params->PutDataObject("chat", chat);
  pushRoom(room, "CHAT_MESSAGE", params, s_.faults.echoChat ? nullptr : session.get());
}

// ---- control actions ---------------------------------------------------------

SessionPtr GameServer::State::sessionOf(const std::string& playerId) {
  for (auto& s : sessions)
    if (s->player == playerId && !s->closed) return s;
  return nullptr;
}

Room* GameServer::State::roomNamed(const std::string& name) {
  for (auto& [id, room] : rooms) {
    (void)id;
    if (room->name == name) return room.get();
  }
  return nullptr;
}

bool GameServer::State::drop(const std::string& playerId, std::string& why) {
  auto session = sessionOf(playerId);
  if (!session) return why = "no such player online", false;
  protocolOf(*this).close(session, "dropped by the control interface");
  return true;
}

bool GameServer::State::kick(const std::string& playerId, std::string& why) {
  auto session = sessionOf(playerId);
  if (!session) return why = "no such player online", false;
  auto& protocol = protocolOf(*this);
  protocol.reply(session, kRoomExtension, "PLAYER_KICKED_OUT");
  protocol.leaveRoom(session);
  return true;
}

bool GameServer::State::sendRaw(const std::string& playerId, const std::string& bytes, std::string& why) {
  auto session = sessionOf(playerId);
  if (!session) return why = "no such player online", false;
  log("sending %zu scripted bytes to %s", bytes.size(), playerId.c_str());
  // Sent as given, unchecked: the point is to send what the codec would refuse.
  protocolOf(*this).write(session, bytes);
  return true;
}

bool GameServer::State::callNow(const std::string& roomName, std::string& why) {
  Room* room = roomNamed(roomName);
  if (!room || room->state != game::kStarted) return why = "no running round in that room", false;
  protocolOf(*this).callNumber(*room);
  return true;
}

bool GameServer::State::pushState(const std::string& roomName, int gameState, std::string& why) {
  Room* room = roomNamed(roomName);
  if (!room) return why = "no such room", false;
  protocolOf(*this).pushUpdate(*room, gameState);
  return true;
}

bool GameServer::State::newRound(const std::string& roomName, std::string& why) {
  Room* room = roomNamed(roomName);
  if (!room) return why = "no such room", false;
  auto& protocol = protocolOf(*this);
  protocol.resetRound(*room);
  // Everyone still in the room gets cards again and a countdown.
  for (auto& p : room->players)
    if (!p.bot) p.cards.push_back(Card{protocol.deal()});
  room->state = game::kWaiting;
  protocol.schedule(*room, options.timing.dealDelayMs, &Protocol::startCountdown);
  return true;
}

void GameServer::State::setMaintenance(bool on) {
  faults.maintenance = on;
  if (!on) return;
  auto& protocol = protocolOf(*this);
  for (auto& [id, room] : rooms) {
    (void)id;
    protocol.pushUpdate(*room, game::kMaintenance);
  }
}

bool GameServer::State::setListening(bool on, std::string& why) {
  boost::system::error_code ec;
  if (!on) {
    if (!acceptor.is_open()) return true;
    acceptor.close(ec);
    auto open = sessions;
    for (auto& session : open) protocolOf(*this).close(session, "stopped by the control interface");
    log("stopped: no connections accepted until started again");
    return true;
  }
  if (acceptor.is_open()) return true;
  tcp::endpoint endpoint(boost::asio::ip::make_address(options.host), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec) {
    acceptor.close(ec);
    why = "cannot listen on port " + std::to_string(port) + " again: " + ec.message();
    return false;
  }
  protocolOf(*this).accept();
  log("started again on port %d", port);
  return true;
}

Json::Value GameServer::State::describe() {
  Json::Value v(Json::objectValue);
  v["port"] = port;
  v["listening"] = acceptor.is_open();
  v["maintenance"] = faults.maintenance;
  v["roundsCompleted"] = static_cast<Json::Int64>(roundsCompleted);
  v["timing"] = timingJson(options.timing);
  v["players"] = Json::Value(Json::arrayValue);
  for (auto& s : sessions)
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
const TimingField kTimingFields[] = {
    {"dealDelayMs", &GameTiming::dealDelayMs},
    {"countdownSeconds", &GameTiming::countdownSeconds},
    {"tickMs", &GameTiming::tickMs},
    {"startDelayMs", &GameTiming::startDelayMs},
    {"callIntervalMs", &GameTiming::callIntervalMs},
    {"bingosPerRound", &GameTiming::bingosPerRound},
    {"bots", &GameTiming::bots},
};
}  // namespace

bool setTiming(GameTiming& timing, const std::string& name, int value) {
  for (const auto& f : kTimingFields)
    if (name == f.name) {
      if (value < (f.member == &GameTiming::bots ? -1 : 0)) return false;
      timing.*f.member = value;
      return true;
    }
  return false;
}

bool parseTiming(GameTiming& timing, const std::string& list, std::string& why) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    std::size_t eq = entry.find('=');
    char* rest = nullptr;
    long value = eq == std::string::npos ? -2 : std::strtol(entry.c_str() + eq + 1, &rest, 10);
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

namespace {
Protocol& protocolOf(GameServer::State& s) { return *s.protocol; }
}  // namespace

GameServer::GameServer(World& world, const GameServerOptions& options)
    : state_(std::make_unique<State>(world, options)) {}

GameServer::~GameServer() { stop(); }

int GameServer::start() {
  State& s = *state_;
  tcp::endpoint endpoint(boost::asio::ip::make_address(s.options.host),
                         static_cast<unsigned short>(s.options.port));
  boost::system::error_code ec;
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("game server cannot listen on " + s.options.host + ":" +
                             std::to_string(s.options.port) + ": " + ec.message());
  s.port = s.acceptor.local_endpoint().port();
  s.protocol = new Protocol(s);
  s.work.emplace(boost::asio::make_work_guard(s.io));
  s.protocol->accept();
  s.thread = std::thread([&s] { s.io.run(); });
  return s.port;
}

void GameServer::stop() {
  State& s = *state_;
  if (!s.thread.joinable()) return;
  boost::asio::post(s.io, [&s] {
    boost::system::error_code ignored;
    s.acceptor.close(ignored);
    auto sessions = s.sessions;
    for (auto& session : sessions) s.protocol->close(session, "server stopping");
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
