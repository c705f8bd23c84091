// Main-thread identity, the engine log and the clocks.
#include <sys/time.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Thread.h"
#include "engine/ThreadAnnotations.h"
#include "engine/ThreadCheck.h"

namespace engine {

namespace {
// Holds three process-wide services: the identity of the main thread, the log and the clocks. The
// thread identity and the log sink each sit behind their own mutex, while the test clock is an
// atomic pointer. A log call is formatted by formatV() and handed to logText(), which picks the
// sink or standard error. clock() gives the test clock while one is set and the system clock
// otherwise.
struct MainThread {
  Mutex mutex;
  bool known GUARDED_BY(mutex) = false;
  std::thread::id id GUARDED_BY(mutex);
};
MainThread& mainThread() {
  static MainThread m;
  return m;
}
}  // namespace

void markMainThread() {
  MainThread& m = mainThread();
  MutexLock lock(m.mutex);
  m.known = true;
  m.id = std::this_thread::get_id();
}

// If markMainThread() has not run yet, the first caller becomes the main thread. A worker that
// asks first would therefore be recorded, so the marking belongs early in start-up.
bool isMainThread() {
  MainThread& m = mainThread();
  MutexLock lock(m.mutex);
  if (!m.known) {
    m.known = true;
    m.id = std::this_thread::get_id();
  }
  return m.id == std::this_thread::get_id();
}

void assertMainThread(const char* function) {
  if (isMainThread()) return;
  // Straight to standard error: a test's log sink must not swallow the reason.
  std::fprintf(stderr, "engine: %s called off the main thread\n", function);
  std::fflush(stderr);
  std::abort();
}

namespace {
struct LogState {
  Mutex mutex;
  LogSink sink GUARDED_BY(mutex);
};
LogState& logState() {
  static auto* s = new LogState();  // never destroyed: threads may log while the process exits
  return *s;
}
}  // namespace

void logText(const std::string& line) {
  LogState& s = logState();
  MutexLock lock(s.mutex);
  // The sink runs with the mutex held, so lines from several threads reach it one at a time.
  if (s.sink) {
    s.sink(line);
    return;
  }
  std::fprintf(stderr, "engine: %s\n", line.c_str());
}

std::string formatV(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up the argument list it is given, so it works on a copy and leaves
  // args for the real pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  // One extra byte for the terminating NUL, which vsnprintf writes but does not count; the
  // returned string leaves it out.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return std::string(buf.data(), static_cast<size_t>(n));
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = formatV(format, args);
  va_end(args);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  logText(line);
}

// Returns the sink it replaces, so that a caller can put it back later; an empty sink sends lines
// to standard error again.
LogSink setLogSink(LogSink sink) {
  LogState& s = logState();
  MutexLock lock(s.mutex);
  LogSink previous = s.sink;
  s.sink = std::move(sink);
  return previous;
}

namespace {
// Monotonic time counts from boot and includes suspended time, so that timers
// due while a device slept are not late on return.
class SystemClock : public Clock {
 public:
  int64_t wholeSeconds() const override {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
  }
  int64_t milliseconds() const override {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // 12 s and 345678901 ns give 12345 ms; the rest of the nanoseconds is cut off.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  int64_t unixTime() const override { return static_cast<int64_t>(std::time(nullptr)); }
  TimeOfDay timeOfDay() const override {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return TimeOfDay{tv.tv_sec, tv.tv_usec};
  }
};

// Never destroyed: the timer thread may still read the clock while the process exits.
const SystemClock& systemClock() {
  static const auto* c = new SystemClock();
  return *c;
}
std::atomic<Clock*> gTestClock{nullptr};
}  // namespace

// The acquire load pairs with the exchange in setClock(), so a thread that sees a new clock also
// sees its initialised fields.
const Clock& clock() {
  Clock* c = gTestClock.load(std::memory_order_acquire);
  return c ? *c : static_cast<const Clock&>(systemClock());
}

// Only the pointer is stored: the caller keeps the clock alive while it is set, and gets the
// previous one back.
Clock* setClock(Clock* c) { return gTestClock.exchange(c, std::memory_order_acq_rel); }

// Both times are kept in milliseconds. Starting from (100, 5000), advanceMs(1500) makes
// milliseconds() 6500, wholeSeconds() 6, unixTime() 101 and timeOfDay() 101 s with 500000
// microseconds.
ManualClock::ManualClock(int64_t unixStart, int64_t monotonicStartMs)
    : monoMs_(monotonicStartMs), wallMs_(unixStart * 1000) {}

int64_t ManualClock::wholeSeconds() const { return monoMs_.load() / 1000; }
int64_t ManualClock::milliseconds() const { return monoMs_.load(); }
int64_t ManualClock::unixTime() const { return wallMs_.load() / 1000; }
TimeOfDay ManualClock::timeOfDay() const {
  int64_t ms = wallMs_.load();
  return TimeOfDay{ms / 1000, (ms % 1000) * 1000};
}
void ManualClock::advanceMs(int64_t ms) {
  monoMs_.fetch_add(ms);
  wallMs_.fetch_add(ms);
}
// Moves wall time alone, so a test can change the date without disturbing monotonic time.
void ManualClock::setUnixTime(int64_t unix) { wallMs_.store(unix * 1000); }

}  // namespace engine
