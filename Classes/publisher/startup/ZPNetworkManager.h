// The game's view of whether the device is online, and its announcements of
// changes.
//
// The device is asked through the Java side's IsConnectedToNetwork. A poll
// that finds an answer other than the kept flag posts
// "ZPNetworkEventsNetworkConnectionLost" (the flag was true) or
// "ZPNetworkEventsNetworkConnectionGain" (it was false), without an object,
// and keeps that answer. The flag starts true, so a device that is offline at
// launch is announced lost by the first query. A change that is undone between
// two polls goes unannounced.
//
// Threads: main thread only (the device query is a synchronous Java call).
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "publisher/startup/NetworkNotifications.h"

namespace zephrin {

class ZPNetworkManager : public engine::Object {
 public:
  static constexpr const char* kConnectionLost = NetworkNotifications::kConnectionLost;
  static constexpr const char* kConnectionGain = NetworkNotifications::kConnectionGain;
  // Polls between two device queries: more than this many while online ...
  static constexpr int kOnlinePollInterval = 300;
  // ... and while offline.
  static constexpr int kOfflinePollInterval = 60;

  // The process-wide manager, created on the first call and never freed.
  static ZPNetworkManager* GetInstance();

  // Asks the device, announces a change as above and returns the flag.
  bool UpdateNetworkStatus();
  // Called once per frame (and again by screens that want a shorter interval).
  // Counts the call on the process-wide poll counter; once it exceeds the
  // interval for the current flag, asks the device (UpdateNetworkStatus) and
  // resets the counter. The argument is not used.
  void CheckNetworkWithDelay(int delay);

  bool getConnected() const { return connected_; }
  // Seconds since 1970 when the manager was created.
  int getCreationTime() const { return creationTime_; }

 private:
  ZPNetworkManager();

  bool connected_ = true;
  int creationTime_ = 0;
};

}  // namespace zephrin
