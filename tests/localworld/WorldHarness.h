// The local world's server run in-process on a free loopback port, driven over
// real HTTP, with a fresh database in a temporary folder. One per test.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "http/Server.h"

namespace lwtest {

inline std::string toJson(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

inline Json::Value fromJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &v, &errors)) return Json::Value("<not json>");
  return v;
}

// Params from JSON text, with the trailing null the client always adds.
inline Json::Value params(const std::string& jsonArray) {
  Json::Value p = fromJson(jsonArray);
  p.append(Json::Value());
  return p;
}

class WorldHarness {
 public:
  explicit WorldHarness(const std::string& fixtures = QND_LOCALWORLD_FIXTURES, FILE* log = nullptr,
                        const std::string& assets = "") {
    localworld::ServerOptions o;
    o.assetsDir = assets;
    o.port = 0;
    o.dbPath = dir_.file("world.sqlite");
    o.fixturesDir = fixtures;
    o.log = log;
    server_ = std::make_unique<localworld::Server>(o);
    port_ = server_->bind();
    thread_ = std::thread([this] { server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(30);
  }
  ~WorldHarness() {
    server_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  localworld::Server& server() { return *server_; }
  const testsupport::TempDir& dir() const { return dir_; }
  httplib::Client& client() { return *client_; }

  // POSTs a body; the result carries status and body, or a transport error.
  httplib::Result post(const std::string& path, const std::string& body,
                       const std::string& type = "application/json-rpc") {
    return client_->Post(path.c_str(), body, type.c_str());
  }

  // A whole JSON-RPC call as the client makes it; the parsed reply.
  Json::Value rpc(const std::string& method, const Json::Value& p) {
    Json::Value request;
    request["id"] = 1;
    request["jsonrpc"] = "2.0";
    request["method"] = method;
    request["params"] = p;
    auto res = post("/jsonrpc/v1/", toJson(request) + "\n");
    if (!res) return Json::Value("<no reply>");
    return fromJson(res->body);
  }

  // The "result" of a call that must succeed.
  Json::Value ok(const std::string& method, const Json::Value& p) {
    Json::Value reply = rpc(method, p);
    EXPECT_FALSE(reply.isMember("error")) << method << ": " << toJson(reply);
    EXPECT_TRUE(reply.isMember("result")) << method << ": " << toJson(reply);
    return reply["result"];
  }

  // The error code of a call that must fail (0 when it did not).
  int errorCode(const std::string& method, const Json::Value& p) {
    Json::Value reply = rpc(method, p);
    EXPECT_FALSE(reply.isMember("result")) << method << ": " << toJson(reply);
    return reply["error"]["code"].asInt();
  }

  Json::Value get(const std::string& path) {
    auto res = client_->Get(path.c_str());
    if (!res) return Json::Value("<no reply>");
    EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    return fromJson(res->body);
  }

  Json::Value control(const std::string& path, const Json::Value& body = Json::Value(Json::objectValue)) {
    auto res = post(path, toJson(body), "application/json");
    if (!res) return Json::Value("<no reply>");
    EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    return fromJson(res->body);
  }

  Json::Value ledger(const std::string& player) { return get("/control/ledger?player=" + player); }
  Json::Value stored(const std::string& player) { return get("/control/records?player=" + player)["stored"]; }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<localworld::Server> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = -1;
};

}  // namespace lwtest
