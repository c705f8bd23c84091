// The clocks the framework reads, behind one interface that tests can replace.
//  - wholeSeconds(): a monotonic count of whole seconds (timers, throttles); it
//    never goes back when the wall clock is set back.
//  - milliseconds(): monotonic milliseconds (frame times, time-outs).
//  - unixTime(): wall-clock seconds since 1970 (dates, stored times).
//  - timeOfDay(): wall-clock seconds and microseconds.
// The default clock is the system's. setClock() is for tests; the caller owns
// the clock and must restore nullptr (the system clock) before destroying it.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

struct TimeOfDay {
  int64_t seconds = 0;
  int64_t microseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t wholeSeconds() const = 0;
  virtual int64_t milliseconds() const = 0;
  virtual int64_t unixTime() const = 0;
  virtual TimeOfDay timeOfDay() const = 0;
};

// The clock in force (the system clock unless a test set one).
const Clock& clock();
// Replaces the clock; nullptr restores the system clock. Returns the previous
// test clock or nullptr.
Clock* setClock(Clock* c);

// A clock that moves only when told: for tests. Thread-safe.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t unixStart = 1700000000, int64_t monotonicStartMs = 1000000);
  int64_t wholeSeconds() const override;
  int64_t milliseconds() const override;
  int64_t unixTime() const override;
  TimeOfDay timeOfDay() const override;
  // Moves both the monotonic and the wall clock forward.
  void advanceMs(int64_t ms);
  void advanceSeconds(int64_t s) { advanceMs(s * 1000); }
  // Moves only the wall clock (may go back), as a user changing the time would.
  void setUnixTime(int64_t unix);

 private:
  std::atomic<int64_t> monoMs_;
  std::atomic<int64_t> wallMs_;
};

}  // namespace engine
