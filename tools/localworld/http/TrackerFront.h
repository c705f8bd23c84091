// The analytics endpoints and their control routes.
//
// In-house tracker, POST "/wvd-tracker.php": the form field
// "ZephAnalyticsTracker" holds a JSON array of event objects. Each event is
// kept once by its "event_id" (a repeat, sent again after a lost
// acknowledgement, is counted and dropped). The answer is "1" when the batch
// was read; "0" for a batch that is not an array of objects or holds more
// than kMaxBatchEvents events (nothing kept).
// Advanced analytics, POST "/eventtracker.php": the form fields are kept with
// the "events" lines; answer "1". POST "/time.php": the server's Unix time.
//
// Control (JSON replies):
//  - POST /control/tracker/fault {"endpoint": "inhouse"|"aam"|"time",
//    "kind", "times" (1), "delayMs" (0)} scripts the next requests:
//    "refuse" answers "0" and keeps nothing; "drop" keeps nothing and answers
//    HTTP 503; "loseack" keeps the events, then answers HTTP 500 so the
//    acknowledgement is lost; "garbage" answers a text that is no reply;
//    "delay" only waits delayMs (with any kind, delayMs waits first).
//  - POST /control/tracker/faults/clear: drops the faults still waiting.
//  - POST /control/tracker/offline {"offline": true|false}: while offline,
//    every request to the three endpoints is answered as "drop" (HTTP 503,
//    nothing kept), as when the device has no network; scripted faults wait.
//  - GET /control/tracker/events, /control/tracker/posts, /control/tracker/uploads.
//  - POST /control/tracker/clear: empties them and the faults, and goes
//    online.
//
// Handlers run on the server's worker threads; delays wait on the Pause.
#pragma once

#include <httplib.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "core/World.h"
#include "engine/ThreadAnnotations.h"
#include "http/HttpFront.h"

namespace localworld {

class TrackerFront {
 public:
  static constexpr const char* kInHousePath = "/wvd-tracker.php";
  static constexpr const char* kEventPath = "/eventtracker.php";
  static constexpr const char* kTimePath = "/time.php";
  static constexpr int kMaxBatchEvents = 500;

  struct Fault {
    std::string kind;
    int delayMs = 0;
  };

  TrackerFront(World& world, Pause& pause) : world_(world), pause_(pause) {}
  void install(httplib::Server& server);

 private:
  std::optional<Fault> take(const std::string& endpoint);
  void handleInHouse(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void handleUpload(const std::string& body, httplib::Response& res);
  void handleTime(httplib::Response& res);
  // Applies a fault that answers on its own; true when it did.
  bool answered(const std::optional<Fault>& fault, httplib::Response& res);

  World& world_;
  Pause& pause_;
  engine::Mutex mutex_;
  std::map<std::string, std::deque<Fault>> faults_ GUARDED_BY(mutex_);
  bool offline_ GUARDED_BY(mutex_) = false;
};

}  // namespace localworld
