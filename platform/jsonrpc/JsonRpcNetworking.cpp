/*
 * Answers init() from one process-wide atomic flag, so callers need no lock.
 */
#include "JsonRpcNetworking.h"

#include <atomic>

namespace networking {

namespace {
std::atomic<bool> gInitFails{false};
}

bool init() { return !gInitFails.load(); }

void cleanup() {}

void setInitFailsForTesting(bool fails) { gInitFails.store(fails); }

}  // namespace networking
