// The local world program as a child process, for integration tests.
//
// The constructor starts the program on free loopback ports ("--port 0",
// "--game-port 0") with a fresh database in a temporary folder of its own, reads the "listening on"
// line from its standard output and returns once it listens; the request log
// (its standard error) goes to a file in that folder. The destructor stops it
// (SIGTERM, then SIGKILL after 5 s), waits for it and removes the folder.
//
// The control calls are plain HTTP requests to its "/control/" interface; each
// throws std::runtime_error when the request fails or is refused. Call them
// from one thread at a time.
#pragma once

#include <json/value.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

class LocalWorld {
 public:
  // fixturesDir, assetsDir: the program's own fixtures and assets folder
  // when empty. Throws std::runtime_error when the program cannot start or
  // does not listen within 10 s (the message holds its log).
  explicit LocalWorld(const std::string& fixturesDir = "", const std::string& assetsDir = "");
  ~LocalWorld();
  LocalWorld(const LocalWorld&) = delete;
  LocalWorld& operator=(const LocalWorld&) = delete;

  int port() const { return port_; }
  // The game server's TCP port (the multiplayer wire form).
  int gamePort() const { return gamePort_; }
  pid_t pid() const { return pid_; }
  std::string baseUrl() const;  // "http://127.0.0.1:PORT"
  // The desktop host's arguments for a run against this world: its backend
  // and game server, the number of frames, and a "--screenshot-at" for each
  // of shots ("FRAME:FILE").
  std::vector<std::string> hostArgs(long long frames, const std::vector<std::string>& shots = {}) const;
  std::string backendUrl() const;       // baseUrl() + "/jsonrpc/v1/"
  std::string errorTrackerUrl() const;  // baseUrl() + "/error_tracker.php"
  std::string dbPath() const { return dir_.file("world.sqlite"); }
  std::string logPath() const { return dir_.file("localworld.log"); }
  std::string log() const { return readFile(logPath()); }

  // A control request; returns the parsed JSON reply of a 200 answer.
  Json::Value control(const std::string& httpMethod, const std::string& path,
                      const Json::Value& body = Json::Value());
  // Scripts a fault ({"method", "kind", ...}; see tools/localworld/README.md).
  void fault(const Json::Value& spec);
  // The next `times` calls of a method get a JSON-RPC error.
  void failNext(const std::string& method, int times = 1);
  // The next `times` calls of a method get a fault of that kind: "http500",
  // "garbage", "noresult", "empty" (or "error").
  void faultNext(const std::string& method, const std::string& kind, int times = 1);
  // The next `times` calls of a method wait ms milliseconds, then are answered.
  void delayNext(const std::string& method, int ms, int times = 1);
  // The next `times` calls of a method are answered with this "result"
  // instead of the method's own (the method does not run).
  void answerNext(const std::string& method, const Json::Value& result, int times = 1);
  void clearFaults();
  // Whether "TimeEventData.getEvents" answers the sample events (off at start).
  void sampleEvents(bool on);
  // Empties every player table, the faults and the call log.
  void reset();

  // {"exists", "coins", "xp", "energy", "entries": [...]} of one player.
  Json::Value ledger(const std::string& player);
  // {"stored": {key: {tag: value}}, "data": the record as "User.getData" answers it}
  Json::Value records(const std::string& player);
  // [{"fields": {...}, "fieldOrder": [...], "body", "userAgent", ...}], oldest first.
  Json::Value errorReports();
  // [{"method", "player", "params", "outcome"}], oldest first.
  Json::Value calls();

 private:
  void stop();
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = -1;
  int gamePort_ = -1;
};

}  // namespace testsupport
