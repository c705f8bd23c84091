/*
 * Takes decoded client operations from the transport, holds back everything but a login until the
 * session has a player name, and passes the rest to the round rules or answers it directly. A
 * session counts as logged in while its player field is non-empty: login fills it and logout
 * clears it. Extension requests are first checked for level and room membership, then routed by
 * the command name inside their parameters. The ledger is read under the world's lock.
 */
#include "gameserver/Commands.h"

#include <set>

#include "core/World.h"
#include "gameserver/Rounds.h"

namespace localworld::game {

using mp::DataObject;

const char* const kZone = "HarlowTideBingo";
const char* const kRoomExtension = "gildvane";
const char* const kZoneExtension = "gildvanezone";

namespace {
constexpr std::size_t kMaxLoginName = 128;
}  // namespace

void Commands::onClose(const SessionPtr& session) { s_.rounds->leaveRoom(session); }

void Commands::onOp(const SessionPtr& session, const mp::codec::ClientOp& op) {
  using Kind = mp::codec::ClientOp::Kind;
  // Login is taken before the check for a player, since it is the one operation a session without
  // a player may make.
  if (op.kind == Kind::Login) return login(session, op);
  if (session->player.empty()) {
    s_.log("%s sent a request before logging in", session->peer.c_str());
    if (op.kind == Kind::Join) {
      mp::codec::ServerEvent e;
      e.type = mp::EventType::ROOM_JOIN_ERROR;
      e.message = "Not logged in";
      return s_.transport->send(session, e);
    }
    if (op.kind == Kind::Extension) return s_.transport->reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
    // A logout or leave before login gets no answer, only the log line.
    return;
  }
  switch (op.kind) {
    case Kind::Logout: {
      // The room is left while the session still carries its player name. Clearing the name then
      // makes later requests count as not logged in and lets the connection log in again.
      s_.rounds->leaveRoom(session);
      s_.log("logout %s", session->logId().c_str());
      session->player.clear();
      mp::codec::ServerEvent e;
      e.type = mp::EventType::LOGOUT;
      return s_.transport->send(session, e);
    }
    case Kind::Join:
      return s_.rounds->join(session, op.roomName);
    case Kind::Leave:
      // A leave that names another room than the session's current one is ignored.
      if (op.roomId == session->roomId) s_.rounds->leaveRoom(session);
      return;
    case Kind::Extension:
      return extension(session, op);
    case Kind::Login:
      return;
  }
}

void Commands::login(const SessionPtr& session, const mp::codec::ClientOp& op) {
  auto refuse = [&](const char* why) {
    s_.log("login refused for \"%s\": %s", printable(op.user, 128).c_str(), why);
    mp::codec::ServerEvent e;
    e.type = mp::EventType::LOGIN_ERROR;
    e.message = why;
    s_.transport->send(session, e);
  };
  if (op.zone != kZone) return refuse("Unknown zone");
  if (op.user.empty() || op.user.size() > kMaxLoginName) return refuse("Bad user name");
  // Bot ids begin with "_bot", so a player may not take a name with a leading underscore. The
  // empty name is already refused above, so the first character exists.
  if (op.user[0] == '_') return refuse("Reserved user name");
  if (!session->player.empty()) return refuse("Already logged in");
  // No answer goes out and the session gets no player, so its other requests are still turned
  // down.
  if (s_.faults.holdLogin) {
    s_.log("holding back the login of %s", printable(op.user, 128).c_str());
    return;
  }
  // One connection per player: an older one is closed.
  if (auto old = s_.transport->sessionOf(op.user)) s_.transport->close(old, "logged in again elsewhere");
  session->player = op.user;
  session->userId = s_.nextUserId++;
  auto balance = s_.world.withLock([&](World& w) { return w.ledger().balance(op.user); });
  s_.log("login %s (user %d): coins %.0f xp %.0f energy %lld", printable(op.user, 128).c_str(),
         session->userId, balance.coins, balance.xp, static_cast<long long>(balance.energy));
  mp::codec::ServerEvent e;
  e.type = mp::EventType::LOGIN;
  e.user = boost::shared_ptr<mp::User>(new mp::User(session->userId, op.user));
  e.zone = kZone;
  s_.transport->send(session, e);
}

void Commands::extension(const SessionPtr& session, const mp::codec::ClientOp& op) {
  const DataObject& p = *op.params;
  std::string cmd = p.GetUtfString("cmd").value_or("");
  bool zoneLevel = op.roomId < 0;
  if ((zoneLevel && op.cmd != kZoneExtension) || (!zoneLevel && op.cmd != kRoomExtension)) {
    s_.log("%s: unknown extension \"%s\"", session->logId().c_str(), printable(op.cmd).c_str());
    return s_.transport->reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
  }
  Room* room = nullptr;
  if (!zoneLevel) {
    auto it = s_.rooms.find(op.roomId);
    // The id must match the session's own room and still be in the table; either one failing
    // refuses the request.
    if (op.roomId != session->roomId || it == s_.rooms.end()) {
      s_.log("%s: %s for room %d, which it has not joined", session->logId().c_str(), printable(cmd).c_str(),
             op.roomId);
      return s_.transport->reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
    }
    room = it->second.get();
  }
  static const std::set<std::string> balanceCommands = {
      "UPDATE_PLAYERDATA", "SYNCOINS", "SYNCOINSG", "ACOINS", "ACOINSG",
      "AENERGY",           "AENERGYG", "DCOINS",    "DCOINSG"};
  if (cmd == "PING" || cmd == "PINGG") {
    if (s_.faults.answerPing) s_.transport->reply(session, op.cmd, "PONG");
    return;
  }
  // These commands, like PING and ROOMSELECT, are matched before the room test and so work at zone
  // and room level alike.
  if (balanceCommands.count(cmd)) return s_.rounds->balanceCommand(session, op.cmd, cmd, p);
  if (cmd == "ROOMSELECT") return s_.rounds->roomSelect(session, op.cmd, p);
  if (room) {
    if (cmd == "CARDSELECT") return s_.rounds->cardSelect(session, *room, op.cmd, p);
    if (cmd == "VERIFY_BINGO") return s_.rounds->verify(session, *room, p);
    if (cmd == "USER_EXIT") return s_.rounds->userExit(session, *room, op.cmd);
    if (cmd == "CHAT") return chat(session, *room, p);
  }
  // Card, claim, exit and chat commands sent at zone level also end here, since they have no room.
  s_.log("%s: unknown command \"%s\" at %s level", session->logId().c_str(), printable(cmd).c_str(),
         zoneLevel ? "zone" : "room");
  s_.transport->reply(session, op.cmd, "CLIENT_REQUEST_FAILED");
}

// The name a chat line goes out under, made from the sender's login: a guest
// ("ZP_...") shows as "Guest_...", anyone else under the login, as the room's
// player variables show them.
std::string Commands::chatName(const std::string& login) {
  // Only a login that starts with "ZP_" is changed, but then each "ZP" in it is replaced, not just
  // the first: "ZP_7ZP" becomes "Guest_7Guest".
  if (login.rfind("ZP_", 0) != 0) return login;
  std::string out;
  for (std::size_t i = 0; i < login.size();) {
    if (login.compare(i, 2, "ZP") == 0) {
      out += "Guest";
      i += 2;
    } else {
      out += login[i++];
    }
  }
  return out;
}

void Commands::chat(const SessionPtr& session, Room& room, const DataObject& p) {
  // The sender is the session's own login: whatever "id" or "name" the client
  // claims is ignored, so no one can speak as another player.
  auto chat = DataObject::Create();
  chat->PutUtfString("id", session->player);
  chat->PutUtfString("name", chatName(session->player));
  chat->PutUtfString("message", p.GetUtfString("message").value_or(""));
  auto params = DataObject::Create();
  params->PutDataObject("chat", chat);
  // The last argument is the session to leave out; with echoChat set it is null and the sender
  // gets the line too.
  s_.rounds->pushRoom(room, "CHAT_MESSAGE", params, s_.faults.echoChat ? nullptr : session.get());
}

}  // namespace localworld::game
