// Test helpers for code that uses the timer pool, whose thread polls the
// engine clock until the process ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "TestSupport.h"
#include "framework/QNDTimer.h"

namespace timertest {

// Waits until the pool's thread has made two more turns of its loop, at most
// tries x 20 ms (a pool that never had a timer has not started turning).
inline void awaitTwoTurns(quandor::QNDTimerPool* pool, int tries) {
  const std::uint64_t seen = pool->GetLoopCount();
  for (int i = 0; i < tries && pool->GetLoopCount() < seen + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Pausing the pool at exit (after one whole turn of its loop) keeps its thread
// off everything that exit destroys.
inline void pauseTimersForExit() {
  quandor::QNDTimerPool* pool = quandor::QNDTimerPool::GetTimerPool();
  pool->PauseTimer();
  if (pool->GetLoopCount() == 0) return;  // the thread never started polling
  awaitTwoTurns(pool, 50);
}

// Registers pauseTimersForExit once per process.
inline void pauseTimersAtExit() {
  static const bool registered = (std::atexit(pauseTimersForExit), true);
  (void)registered;
}

// A moved clock that the timer thread never reads after it is gone: the pool
// is paused and one whole turn of its loop is awaited before the clock goes.
class MovedClock {
 public:
  MovedClock() : scope_(std::make_unique<testsupport::ClockScope>()) {}
  ~MovedClock() {
    quandor::QNDTimerPool* pool = quandor::QNDTimerPool::GetTimerPool();
    pool->PauseTimer();
    awaitTwoTurns(pool, 100);
    scope_.reset();
    pool->ResumeTimer();
  }
  engine::ManualClock& clock() { return scope_->clock(); }

 private:
  std::unique_ptr<testsupport::ClockScope> scope_;
};

}  // namespace timertest
