/*
 * Signs a posted text with the world's store key and lists the purchases the world holds; signing
 * leaves the purchase list alone.
 */
#include "http/StoreFront.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

#include "core/Store.h"

namespace localworld {

namespace {

void reply(httplib::Response& res, int status, const Json::Value& body) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  res.status = status;
  res.set_content(Json::writeString(writer, body), "application/json");
}

}  // namespace

void installStoreRoutes(httplib::Server& server, World& world) {
  server.Post("/store/sign", [&world](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The order matters: "data" is looked up only once the body is known to be an object.
    if (!reader->parse(req.body.data(), req.body.data() + req.body.size(), &body, &errors) ||
        !body.isObject() || !body["data"].isString()) {
      Json::Value e;
      e["error"] = "a body {\"data\": text} is needed";
      reply(res, 400, e);
      return;
    }
    Json::Value out;
    // The signature covers the decoded string, with JSON escapes resolved, not the raw request
    // body.
    out["signature"] = storeSignature(world.storeKey(), body["data"].asString());
    reply(res, 200, out);
  });
  server.Get("/control/purchases", [&world](const httplib::Request&, httplib::Response& res) {
    Json::Value out;
    // The list is built under the world's lock; the reply is written after its release.
    out["purchases"] = world.withLock([](World& w) { return w.purchases().all(); });
    reply(res, 200, out);
  });
}

}  // namespace localworld
