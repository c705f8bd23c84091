// The HTTP front of the backend: the JSON-RPC endpoint "/jsonrpc/v1/" and the
// error tracker's form endpoint "/error_tracker.php", with the faults tests
// scripted for them applied on the way.
//
// Handlers run on the server's worker threads. A scripted delay waits on the
// front's Pause, which stop() cuts short so the server can shut down.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <string>

#include "backend/Backend.h"
#include "control/CallLog.h"
#include "control/Faults.h"
#include "core/World.h"
#include "engine/ThreadAnnotations.h"

namespace localworld {

// Waits that end early once stop() was called. Thread-safe.
class Pause {
 public:
  // false when cut short by stop().
  bool waitMs(int ms);
  void stop();

 private:
  engine::Mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ GUARDED_BY(mutex_) = false;
};

// What a handler wants the request log line to say after the status (method,
// player, outcome). Kept per worker thread; the logger takes it.
void setRequestNote(const std::string& note);
std::string takeRequestNote();

class HttpFront {
 public:
  static constexpr const char* kJsonRpcPath = "/jsonrpc/v1/";
  static constexpr const char* kErrorTrackerPath = "/error_tracker.php";

  HttpFront(World& world, Backend& backend, FaultBook& faults, CallLog& calls, Pause& pause)
      : world_(world), backend_(backend), faults_(faults), calls_(calls), pause_(pause) {}

  void install(httplib::Server& server);

 private:
  void handleJsonRpc(const httplib::Request& req, httplib::Response& res);
  void handleErrorReport(const httplib::Request& req, httplib::Response& res, const std::string& body);

  World& world_;
  Backend& backend_;
  FaultBook& faults_;
  CallLog& calls_;
  Pause& pause_;
};

}  // namespace localworld
