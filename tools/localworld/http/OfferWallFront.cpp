/*
 * Reads, spends and adjusts one stored points balance over three JSON routes. Reading happens
 * under the world's lock, and each change reads and writes the balance inside one transaction, so
 * both steps must stay in the same callback. Replies are written after that callback has returned.
 */
#include "http/OfferWallFront.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <memory>

namespace localworld {

namespace {

void reply(httplib::Response& res, int status, const Json::Value& body) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  res.status = status;
  res.set_content(Json::writeString(writer, body), "application/json");
}

// The "points" whole number of a JSON body, or false.
bool pointsOf(const std::string& body, int64_t& points) {
  Json::Value v;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // isIntegral() takes 5 and 5.0 but not 2.5, a text or a missing member, which reads as null.
  if (!reader->parse(body.data(), body.data() + body.size(), &v, &errors) || !v.isObject() ||
      !v["points"].isIntegral())
    return false;
  points = v["points"].asInt64();
  return true;
}

// Before the first setBalance() there may be no row, which counts as 0 points.
int64_t balance(World& w) {
  Statement s(w.db(), "SELECT points FROM offerwall_balance WHERE id = 1");
  return s.step() ? s.integer(0) : 0;
}

// The fixed id keeps this to a single row: the first call inserts it, and later ones hit the
// conflict clause and update it.
void setBalance(World& w, int64_t points) {
  Statement s(w.db(),
              "INSERT INTO offerwall_balance (id, points) VALUES (1, ?) "
              "ON CONFLICT (id) DO UPDATE SET points = excluded.points");
  s.bind(1, points);
  s.run();
}

void badBody(httplib::Response& res) {
  Json::Value e;
  e["error"] = "a body {\"points\": whole number} is needed";
  reply(res, 400, e);
}

}  // namespace

void installOfferWallRoutes(httplib::Server& server, World& world) {
  server.Get("/offerwall/balance", [&world](const httplib::Request&, httplib::Response& res) {
    Json::Value out;
    out["points"] = static_cast<Json::Int64>(world.withLock([](World& w) { return balance(w); }));
    reply(res, 200, out);
  });
  server.Post("/offerwall/spend", [&world](const httplib::Request& req, httplib::Response& res) {
    int64_t asked = 0;
    // A negative amount would win the min() below and raise the balance: -5 asked of 10 would
    // leave 15.
    if (!pointsOf(req.body, asked) || asked < 0) return badBody(res);
    Json::Value out;
    world.transact([&](World& w) {
      const int64_t held = balance(w);
      // Asking for more than is held is no error: 80 asked of 50 spends 50 and leaves 0.
      const int64_t spent = std::min(asked, held);
      setBalance(w, held - spent);
      out["spent"] = static_cast<Json::Int64>(spent);
      out["points"] = static_cast<Json::Int64>(held - spent);
    });
    reply(res, 200, out);
  });
  server.Post("/control/offerwall", [&world](const httplib::Request& req, httplib::Response& res) {
    int64_t add = 0;
    if (!pointsOf(req.body, add)) return badBody(res);
    Json::Value out;
    world.transact([&](World& w) {
      // Taking away too much stops at zero: 30 held and -50 added gives -20, stored as 0.
      const int64_t now = std::max<int64_t>(0, balance(w) + add);
      setBalance(w, now);
      out["points"] = static_cast<Json::Int64>(now);
    });
    reply(res, 200, out);
  });
}

}  // namespace localworld
