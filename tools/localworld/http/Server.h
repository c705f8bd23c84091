// The local world program's server: the world's state, the backend, the
// control interface and the HTTP server that fronts them, on one loopback port.
//
// Construct (opens the database and reads the fixtures; throws on failure),
// bind() (port 0 picks a free one), then run() on one thread until stop() is
// called from any other thread or a signal handler's helper thread. Every
// request is logged to the log stream as one line: HTTP method, path, status,
// and for the backend the JSON-RPC method, the player id and the outcome
// (never params or form values).
#pragma once

#include <httplib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "backend/Backend.h"
#include "control/CallLog.h"
#include "control/Control.h"
#include "control/Faults.h"
#include "core/World.h"
#include "http/AssetServer.h"
#include "http/HttpFront.h"
#include "http/TrackerFront.h"

namespace localworld {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 18080;
  std::string dbPath = "localworld.sqlite";
  std::string fixturesDir;
  // The asset server's folder and room list ("": none).
  std::string assetsDir;
  // Requests with a longer body are refused with 413.
  size_t maxBodyBytes = 1 << 20;
  // The store service's signing key (never logged).
  std::string storeKey = kDefaultStoreKey;
  // The rewards club's signing salt (never logged; "": signed writes refused).
  std::string rewardsSalt;
  // Where the request log goes; nullptr for none. Not owned.
  FILE* log = stderr;
};

class Server {
 public:
  explicit Server(const ServerOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket; returns the port. Throws std::runtime_error
  // when the address cannot be bound.
  int bind();
  // Serves until stop(). Call after bind(), on one thread.
  void run();
  // Ends run() and cuts scripted delays short. Any thread; idempotent.
  void stop();

  int port() const { return port_; }
  World& world() { return world_; }
  // The HTTP server, to add routes before run().
  httplib::Server& http() { return http_; }
  std::vector<std::string> methodNames() const { return backend_.methodNames(); }

 private:
  ServerOptions options_;
  World world_;
  Backend backend_{world_};
  FaultBook faults_;
  CallLog calls_;
  Pause pause_;
  httplib::Server http_;
  HttpFront front_{world_, backend_, faults_, calls_, pause_};
  Control control_{world_, faults_, calls_};
  AssetServer assets_{world_};
  TrackerFront tracker_{world_, pause_};
  int port_ = -1;
};

}  // namespace localworld
