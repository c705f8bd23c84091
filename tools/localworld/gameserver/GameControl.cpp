/*
 * Turns HTTP requests into actions on the game server's state. Each POST goes through route(),
 * which parses the body, has GameServer::run() carry out the action on the network thread and
 * turns its result into a reply, so actions can use the state without locks. An action refuses by
 * returning false with the reason in why. Some routes only set switches for the server to read
 * later, while others, such as drop, kick and call, act at once.
 */
#include "gameserver/GameControl.h"

#include "core/TypedForm.h"
#include "gameserver/GameState.h"

namespace localworld {

namespace {

void sendJson(httplib::Response& res, const Json::Value& value, int status = 200) {
  res.status = status;
  res.set_content(compactJson(value) + "\n", "application/json");
}

void sendError(httplib::Response& res, const std::string& why, int status = 400) {
  Json::Value error(Json::objectValue);
  error["error"] = why;
  sendJson(res, error, status);
}

// Each pair becomes one byte, so "7f0a" gives 127 and 10. An odd length or a bad pair clears ok,
// and the output must then be ignored, since it may hold a byte of the bad pair. An empty text
// leaves ok true and yields nothing, which the caller has to check.
std::string hexBytes(const std::string& hex, bool& ok) {
  std::string out;
  ok = hex.size() % 2 == 0;
  for (std::size_t i = 0; ok && i < hex.size(); i += 2) {
    char* end = nullptr;
    std::string pair = hex.substr(i, 2);
    long v = std::strtol(pair.c_str(), &end, 16);
    // strtol alone would accept a sign or a leading space, as in "+5" or " 5", so both characters
    // are also checked as hex digits.
    ok = end && !*end && std::isxdigit(static_cast<unsigned char>(pair[0])) &&
         std::isxdigit(static_cast<unsigned char>(pair[1]));
    out.push_back(static_cast<char>(v));
  }
  return out;
}

// A body handler: parses the JSON body (an object; {} when empty), runs act on
// the game server's thread and answers {"ok": true} or 400 with its reason.
using Action = std::function<bool(GameServer::State&, const Json::Value&, std::string&)>;

void route(httplib::Server& http, GameServer& game, const std::string& path, Action act) {
  // act is copied into the handler, which outlives this call.
  http.Post(path, [&game, act](const httplib::Request& req, httplib::Response& res) {
    Json::Value body(Json::objectValue);
    std::string why;
    // An empty body skips parsing and stays {}, so actions see missing keys and either use their
    // defaults or refuse.
    if (!req.body.empty() && (!parseJson(req.body, body, &why) || !body.isObject()))
      return sendError(res, "the body is not a JSON object");
    bool ok = false;
    if (!game.run([&](GameServer::State& s) { ok = act(s, body, why); }))
      return sendError(res, "the game server does not answer", 503);
    if (!ok) return sendError(res, why);
    Json::Value reply(Json::objectValue);
    reply["ok"] = true;
    sendJson(res, reply);
  });
}

// A missing key reads as null from the const body and is refused like an empty text; out is
// written only on success.
bool text(const Json::Value& body, const char* key, std::string& out, std::string& why) {
  if (!body[key].isString() || body[key].asString().empty())
    return why = std::string("\"") + key + "\" must be a text", false;
  out = body[key].asString();
  return true;
}

// Anything but a JSON boolean gives the fallback, so {} and {"on": 1} both mean on when the
// fallback is true.
bool flag(const Json::Value& body, const char* key, bool fallback) {
  return body[key].isBool() ? body[key].asBool() : fallback;
}

}  // namespace

void installGameControl(httplib::Server& http, GameServer& game) {
  // The state is turned into JSON on the network thread, so it cannot change halfway through, and
  // the reply is sent from the HTTP side.
  http.Get("/control/game/state", [&game](const httplib::Request&, httplib::Response& res) {
    Json::Value state;
    if (!game.run([&](GameServer::State& s) { state = s.describe(); }))
      return sendError(res, "the game server does not answer", 503);
    sendJson(res, state);
  });

  route(http, game, "/control/game/timing",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          // The changes go into a copy that replaces the timing only after every entry has passed,
          // so one bad name or value leaves it all as it was.
          GameTiming timing = s.options.timing;
          for (const auto& name : body.getMemberNames())
            if (!body[name].isInt() || !setTiming(timing, name, body[name].asInt()))
              return why = "bad timing \"" + name + "\"", false;
          s.options.timing = timing;
          return true;
        });

  route(http, game, "/control/game/seed",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          if (!body["seed"].isUInt() || body["seed"].isBool())
            return why = "\"seed\" must be 0 to 4294967295", false;
          s.dealer.reseed(body["seed"].asUInt());
          s.log("dealing with seed %u", s.dealer.seed());
          return true;
        });

  // Puts the scripted faults back to their defaults and forgets the recorded claims; timing, seed
  // and rooms stay as they are.
  route(http, game, "/control/game/reset", [](GameServer::State& s, const Json::Value&, std::string&) {
    s.faults = game::Faults();
    s.claims.clear();
    return true;
  });

  route(http, game, "/control/game/refuse-cards",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          // A missing "times" counts as 1, while one that is not an int becomes -1 and so fails
          // the range check below.
          int times = body.get("times", 1).isInt() ? body.get("times", 1).asInt() : -1;
          if (times < 0 || times > 1000) return why = "\"times\" must be 0 to 1000", false;
          s.faults.refuseCards = times;
          // Without "details" the text already set stays in force.
          if (body["details"].isString()) s.faults.refuseDetails = body["details"].asString();
          return true;
        });

  route(http, game, "/control/game/maintenance",
        [](GameServer::State& s, const Json::Value& body, std::string&) {
          s.setMaintenance(flag(body, "on", true));
          return true;
        });

  // On/off switches: {"on": bool} (default true); "pong" takes {"answer": bool}.
  struct Switch {
    const char* path;
    const char* key;
    // Points to the flag in Faults, so that one handler body serves every row of the table.
    bool game::Faults::*member;
  };
  static const Switch switches[] = {
      {"/control/game/pong", "answer", &game::Faults::answerPing},
      {"/control/game/hold-login", "on", &game::Faults::holdLogin},
      {"/control/game/echo-chat", "on", &game::Faults::echoChat},
      {"/control/game/early-start", "on", &game::Faults::earlyStart},
  };
  for (const Switch& sw : switches)
    route(http, game, sw.path, [sw](GameServer::State& s, const Json::Value& body, std::string&) {
      s.faults.*sw.member = flag(body, sw.key, true);
      return true;
    });

  // Only the transport stops: the network thread runs on, so the start route can still reach the
  // state.
  route(http, game, "/control/game/stop", [](GameServer::State& s, const Json::Value&, std::string& why) {
    return s.setListening(false, why);
  });
  route(http, game, "/control/game/start",
        [](GameServer::State& s, const Json::Value&, std::string& why) { return s.setListening(true, why); });

  route(http, game, "/control/game/drop",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          std::string player;
          return text(body, "player", player, why) && s.drop(player, why);
        });

  route(http, game, "/control/game/kick",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          std::string player;
          return text(body, "player", player, why) && s.kick(player, why);
        });

  route(http, game, "/control/game/call",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          std::string room;
          return text(body, "room", room, why) && s.callNow(room, why);
        });

  route(http, game, "/control/game/push-state",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          std::string room;
          if (!text(body, "room", room, why)) return false;
          if (!body["gameState"].isInt()) return why = "\"gameState\" must be an int", false;
          return s.pushState(room, body["gameState"].asInt(), why);
        });

  route(http, game, "/control/game/new-round",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          std::string room;
          return text(body, "room", room, why) && s.newRound(room, why);
        });

  route(http, game, "/control/game/send",
        [](GameServer::State& s, const Json::Value& body, std::string& why) {
          std::string player;
          if (!text(body, "player", player, why)) return false;
          std::string bytes;
          if (body["payload"].isString()) {
            // A frame around any text, checked by nothing: malformed server objects.
            const std::string& payload = body["payload"].asString();
            if (payload.empty() || payload.size() > (1u << 20))
              return why = "\"payload\" must be 1 byte to 1 MiB", false;
            // The length goes out in four bytes, highest first: a payload of 258 bytes is preceded
            // by 0, 0, 1, 2.
            uint32_t n = static_cast<uint32_t>(payload.size());
            bytes = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                     static_cast<char>(n)};
            bytes += payload;
          } else if (body["hex"].isString()) {
            bool ok = false;
            // Hex bytes go out with no length added, so the caller writes the frame header too and
            // can send a broken or partial frame.
            bytes = hexBytes(body["hex"].asString(), ok);
            if (!ok || bytes.empty()) return why = "\"hex\" must be pairs of hex digits", false;
          } else {
            return why = "give \"payload\" or \"hex\"", false;
          }
          return s.sendRaw(player, bytes, why);
        });
}

}  // namespace localworld
