// The main loop's per-frame chores as the tests run them: deliver the
// notifications fired since the last frame and drain the autorelease pool,
// once, N times, until a condition holds (with a time-out scaled for the
// sanitizer builds), or for a while. Main thread only; header-only because it
// needs the framework's notification centre.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "framework/QNDNotificationCenter.h"

namespace testsupport {

// One frame's chores: every notification fired so far is delivered, then the
// autorelease pool is drained.
inline void deliver() {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  engine::AutoreleasePool::instance().drain();
}

// n frames' chores, one after the other.
inline void deliverFrames(int n) {
  for (int i = 0; i < n; ++i) deliver();
}

// Runs frames (one every 2 ms) until done() is true (true) or the scaled
// time-out passes (false, after a last frame and look).
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto until = std::chrono::steady_clock::now() + scaledTimeout(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    deliver();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  deliver();
  return done();
}

// Runs frames for ms milliseconds (not scaled), for a check that nothing more
// happens: lets late answers arrive before the test looks.
inline void pumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  deliver();
}

}  // namespace testsupport
