/*
 * Registers the HTTP handlers through which tests steer and inspect the running server. Handlers
 * that change something check the body first, act on the shared world, fault book or call log, and
 * answer with a small JSON object. Handlers that read collect their data into a reply and send it
 * afterwards. World data is reached only through withLock, while the fault book and the call log
 * do their own locking.
 */
#include "control/Control.h"

#include "backend/Backend.h"
#include "backend/PlayerRecords.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {

void sendJson(httplib::Response& res, const Json::Value& value, int status = 200) {
  res.status = status;
  res.set_content(compactJson(value) + "\n", "application/json");
}

void sendBadRequest(httplib::Response& res, const std::string& why) {
  Json::Value error(Json::objectValue);
  error["error"] = why;
  sendJson(res, error, 400);
}

Json::Value ok() {
  Json::Value v(Json::objectValue);
  v["ok"] = true;
  return v;
}

}  // namespace

// The handlers capture this and use the references it holds, so the Control and the three objects
// behind it must outlive the server's last request.
void Control::install(httplib::Server& server) {
  server.Post("/control/fault", [this](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    std::string why;
    if (!parseJson(req.body, body, &why)) return sendBadRequest(res, "the body is not JSON");
    std::string method;
    Fault fault;
    int times = 1;
    // Both checks come before the add, so a refused request leaves the book as it was and the
    // half-filled fault is dropped.
    if (!parseFault(body, method, fault, times, why)) return sendBadRequest(res, why);
    faults_.add(method, fault, times);
    Json::Value reply = ok();
    // Lists everything still waiting, including faults from earlier requests, not just the ones
    // added here.
    reply["pending"] = faults_.pending();
    sendJson(res, reply);
  });

  server.Get("/control/faults", [this](const httplib::Request&, httplib::Response& res) {
    Json::Value reply(Json::objectValue);
    reply["pending"] = faults_.pending();
    sendJson(res, reply);
  });

  server.Post("/control/faults/clear", [this](const httplib::Request&, httplib::Response& res) {
    faults_.clear();
    sendJson(res, ok());
  });

  // {"sample": true|false}: whether "TimeEventData.getEvents" serves the sample events.
  server.Post("/control/events", [](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    std::string why;
    if (!parseJson(req.body, body, &why) || !body["sample"].isBool())
      return sendBadRequest(res, "the body must be {\"sample\": true|false}");
    setSampleEventsServed(body["sample"].asBool());
    sendJson(res, ok());
  });

  server.Post("/control/reset", [this](const httplib::Request&, httplib::Response& res) {
    faults_.clear();
    calls_.clear();
    world_.reset();
    sendJson(res, ok());
  });

  server.Get("/control/ledger", [this](const httplib::Request& req, httplib::Response& res) {
    Json::Value reply(Json::objectValue);
    if (!req.has_param("player")) {
      reply["balances"] = world_.withLock([](World& w) { return w.ledger().all(); });
      return sendJson(res, reply);
    }
    const std::string player = req.get_param_value("player");
    // One lock covers the balance and the entries, so no write can fall between them and the two
    // agree.
    world_.withLock([&](World& w) {
      Balance b = w.ledger().balance(player);
      reply["player"] = player;
      reply["exists"] = b.exists;
      reply["coins"] = b.coins;
      reply["xp"] = b.xp;
      reply["energy"] = static_cast<Json::Int64>(b.energy);
      reply["entries"] = w.ledger().entries(player);
    });
    sendJson(res, reply);
  });

  server.Get("/control/records", [this](const httplib::Request& req, httplib::Response& res) {
    Json::Value reply(Json::objectValue);
    if (!req.has_param("player")) {
      reply["players"] = world_.withLock([](World& w) { return w.records().players(); });
      return sendJson(res, reply);
    }
    // A parameter that is present but empty, as in "?player=", still counts as given and is looked
    // up as an empty name instead of listing the players.
    const std::string player = req.get_param_value("player");
    reply["player"] = player;
    // The record as stored (counters are in the ledger), and as the backend answers it.
    world_.withLock([&](World& w) {
      // Both views are read under the same lock, so a difference between them comes from how the
      // record is answered and not from a write in between.
      reply["stored"] = w.records().read(player);
      reply["data"] = readRecord(w, player);
    });
    sendJson(res, reply);
  });

  server.Get("/control/errors", [this](const httplib::Request&, httplib::Response& res) {
    Json::Value reply(Json::objectValue);
    reply["reports"] = world_.withLock([](World& w) { return w.errorReports().all(); });
    sendJson(res, reply);
  });

  server.Get("/control/calls", [this](const httplib::Request&, httplib::Response& res) {
    Json::Value reply(Json::objectValue);
    reply["calls"] = calls_.all();
    sendJson(res, reply);
  });
}

}  // namespace localworld
