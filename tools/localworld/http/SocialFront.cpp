/*
 * Serves a small made-up social network over HTTP. The players are constant data, so profile,
 * friends and picture requests read kPlayers without touching the World. What changes lives in two
 * tables: social_session holds the login, and social_events holds invites and feed posts as JSON
 * text, told apart by kind. Handlers write through world.transact and read through world.withLock,
 * and rows() parses the stored text back for the control route.
 */
#include "http/SocialFront.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Time.h"

namespace localworld {

namespace {

// The pointers refer to string literals, so a SamplePlayer can be pointed to for the life of the
// process.
struct SamplePlayer {
  const char* id;
  const char* first;
  const char* last;
  const char* email;
  const char* gender;
  const char* pictureHex;  // a 4 x 4 PNG of one colour
};

// Order matters: the first entry is the default login, and friends are listed in this order.
const SamplePlayer kPlayers[] = {
    {"100001", "Ada", "Lovelace", "ada@example.test", "female",
     "89504e470d0a1a0a0000000d4948445200000004000000040806000000a9f19e7e0000001249444154789c6338a1a1f11f19339"
     "02e00"
     "006c3821714b5ed71c0000000049454e44ae426082"},
    {"100002", "Bo", "Berg", "bo@example.test", "male",
     "89504e470d0a1a0a0000000d4948445200000004000000040806000000a9f19e7e0000001249444154789c63d05860f31f19339"
     "02e00"
     "0035d82031134e1edb0000000049454e44ae426082"},
    {"100003", "Cy", "Cole", "cy@example.test", "male",
     "89504e470d0a1a0a0000000d4948445200000004000000040806000000a9f19e7e0000001249444154789c63d00838f11f19339"
     "02e00"
     "00ae7823f1888705730000000049454e44ae426082"},
};

// Returns a pointer into kPlayers, or nullptr for an unknown id. A missing "id" parameter reads as
// an empty string and so ends up as unknown too.
const SamplePlayer* find(const std::string& id) {
  for (const SamplePlayer& p : kPlayers)
    if (id == p.id) return &p;
  return nullptr;
}

std::string bytesOf(const char* hex) {
  std::string out;
  // Takes two digits at a time, so "4a0f" gives the bytes 0x4a and 0x0f. A last digit without a
  // partner is dropped. std::stoi throws on a pair that does not start with a hex digit.
  for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
    out += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

// Used for replies and for the body column of social_events, so what rows() reads back has this
// form.
std::string text(const Json::Value& v) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, v);
}

void reply(httplib::Response& res, int status, const Json::Value& body) {
  res.status = status;
  res.set_content(text(body), "application/json");
}

// True only for a JSON object; an array or a bare number parses but still gives false. Callers
// look up members only after true, because operator[] with a name throws on other kinds of value.
bool parse(const std::string& body, Json::Value& v) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(body.data(), body.data() + body.size(), &v, &errors) && v.isObject();
}

void bad(httplib::Response& res, const char* why) {
  Json::Value e;
  e["error"] = why;
  reply(res, 400, e);
}

// Call with the world's lock held. Without a row the id is empty and loggedIn is false.
Json::Value session(World& w) {
  Statement s(w.db(), "SELECT player_id FROM social_session WHERE id = 1");
  Json::Value out;
  const std::string id = s.step() ? s.text(0) : std::string();
  out["loggedIn"] = !id.empty();
  out["id"] = id;
  return out;
}

Json::Value profile(const SamplePlayer& p) {
  Json::Value out;
  out["id"] = p.id;
  out["name"] = std::string(p.first) + " " + p.last;
  out["firstName"] = p.first;
  out["lastName"] = p.last;
  out["email"] = p.email;
  out["gender"] = p.gender;
  return out;
}

// The query's first column must hold JSON object text, as the invite and feed handlers store it.
// The list starts as an array so that no rows gives [] and not null.
Json::Value rows(World& w, const char* sql) {
  Json::Value list(Json::arrayValue);
  Statement s(w.db(), sql);
  while (s.step()) {
    Json::Value row;
    parse(s.text(0), row);
    list.append(row);
  }
  return list;
}

}  // namespace

// The handlers keep a reference to world, so it must outlive the server's use of them.
void installSocialRoutes(httplib::Server& server, World& world) {
  server.Get("/social/session", [&world](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, world.withLock([](World& w) { return session(w); }));
  });
  server.Post("/social/login", [&world](const httplib::Request& req, httplib::Response& res) {
    // Starting as an object lets an empty body pass through: the lookup of "id" then finds null
    // and the default player is used.
    Json::Value body(Json::objectValue);
    if (!req.body.empty() && !parse(req.body, body)) return bad(res, "a JSON object is needed");
    const std::string id = body["id"].isString() ? body["id"].asString() : kPlayers[0].id;
    // Checked before the write, so this route stores only ids found in kPlayers.
    if (!find(id)) return bad(res, "no such player");
    world.transact([&](World& w) {
      // The fixed id 1 keeps the session to one row: a second login replaces the player and adds
      // no row.
      Statement s(w.db(),
                  "INSERT INTO social_session (id, player_id) VALUES (1, ?) "
                  "ON CONFLICT (id) DO UPDATE SET player_id = excluded.player_id");
      s.bind(1, id);
      s.run();
    });
    Json::Value out;
    out["id"] = id;
    reply(res, 200, out);
  });
  server.Post("/social/logout", [&world](const httplib::Request&, httplib::Response& res) {
    world.transact([](World& w) { w.db().execScript("DELETE FROM social_session"); });
    Json::Value out;
    out["loggedIn"] = false;
    reply(res, 200, out);
  });
  server.Get("/social/profile", [](const httplib::Request& req, httplib::Response& res) {
    const SamplePlayer* p = find(req.get_param_value("id"));
    if (!p) return reply(res, 404, Json::Value("no such player"));
    reply(res, 200, profile(*p));
  });
  server.Get("/social/friends", [](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    if (!find(id)) return reply(res, 404, Json::Value("no such player"));
    Json::Value out;
    out["friends"] = Json::Value(Json::arrayValue);
    for (const SamplePlayer& p : kPlayers) {
      // A player is not their own friend: 100002 gets 100001 and 100003.
      if (id == p.id) continue;
      Json::Value f;
      f["id"] = p.id;
      f["name"] = std::string(p.first) + " " + p.last;
      out["friends"].append(f);
    }
    reply(res, 200, out);
  });
  // The group captures the digits, so /social/100003/picture looks up "100003"; a path with
  // letters there does not match this route.
  server.Get(R"(/social/([0-9]+)/picture)", [](const httplib::Request& req, httplib::Response& res) {
    const SamplePlayer* p = find(req.matches[1]);
    if (!p) {
      res.status = 404;
      return;
    }
    // Announced as the square picture the game asks for ("image/jpeg", the
    // type its download checks for the ".jpeg" file it keeps); the bytes are
    // PNG, which the desktop engine decodes.
    res.status = 200;
    res.set_content(bytesOf(p->pictureHex), "image/jpeg");
  });
  server.Post("/social/invite", [&world](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!parse(req.body, body) || !body["from"].isString() || !body["to"].isArray())
      return bad(res, "{\"from\", \"message\", \"to\": [ids]} is needed");
    Json::Value invited(Json::arrayValue);
    // Unknown ids and values that are not strings are left out, while duplicates stay: ["100002",
    // "999", 7] becomes ["100002"]. The invite is stored even when nobody remains.
    for (const Json::Value& to : body["to"])
      if (to.isString() && find(to.asString())) invited.append(to);
    Json::Value row;
    row["from"] = body["from"];
    row["message"] = body["message"].isString() ? body["message"] : Json::Value("");
    row["to"] = invited;
    world.transact([&](World& w) {
      Statement s(w.db(), "INSERT INTO social_events (kind, body, at) VALUES ('invite', ?, ?)");
      s.bind(1, text(row)).bind(2, unixWholeSecondsNow());
      s.run();
    });
    Json::Value out;
    out["invited"] = invited;
    reply(res, 200, out);
  });
  server.Post("/social/feed", [&world](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!parse(req.body, body) || !body["from"].isString() || !body["keys"].isArray() ||
        !body["values"].isArray())
      return bad(res, "{\"from\", \"keys\", \"values\"} is needed");
    Json::Value row;
    row["from"] = body["from"];
    // Pairs keys with values up to the shorter list: keys a, b, c with values 1, 2 store {"a": 1,
    // "b": 2}. A repeated key keeps its last value.
    for (Json::ArrayIndex i = 0; i < body["keys"].size() && i < body["values"].size(); ++i)
      row["post"][body["keys"][i].asString()] = body["values"][i];
    world.transact([&](World& w) {
      Statement s(w.db(), "INSERT INTO social_events (kind, body, at) VALUES ('feed', ?, ?)");
      s.bind(1, text(row)).bind(2, unixWholeSecondsNow());
      s.run();
    });
    Json::Value out;
    out["ok"] = true;
    reply(res, 200, out);
  });
  server.Get("/control/social", [&world](const httplib::Request&, httplib::Response& res) {
    // One lock covers all three reads, so the session and both lists belong to the same moment.
    Json::Value out = world.withLock([](World& w) {
      Json::Value o;
      o["session"] = session(w);
      o["invites"] = rows(w, "SELECT body FROM social_events WHERE kind = 'invite' ORDER BY seq");
      o["feeds"] = rows(w, "SELECT body FROM social_events WHERE kind = 'feed' ORDER BY seq");
      return o;
    });
    reply(res, 200, out);
  });
}

}  // namespace localworld
