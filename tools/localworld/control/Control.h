// The control interface for tests, under "/control/" on the server's port:
// script faults, reset the world, read the ledger, the stored records, the
// received error reports and the calls made. Replies are JSON; a malformed
// control request gets 400 with {"error": reason}. See README.md.
#pragma once

#include <httplib.h>

#include "control/CallLog.h"
#include "control/Faults.h"
#include "core/World.h"

namespace localworld {

class Control {
 public:
  Control(World& world, FaultBook& faults, CallLog& calls) : world_(world), faults_(faults), calls_(calls) {}
  void install(httplib::Server& server);

 private:
  World& world_;
  FaultBook& faults_;
  CallLog& calls_;
};

}  // namespace localworld
