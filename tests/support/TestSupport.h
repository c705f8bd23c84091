// Helpers shared by the tests that need only the engine: temporary folders,
// the test program's folders, log capture, a moved clock, whole-file reads
// and writes, and waits with time-outs scaled for the sanitizer builds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes away. path() ends without a separator.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The folder where tests leave files for a person to look at (screenshots),
// from QND_TEST_OUTPUT, else ./test-output. Created on first use.
std::string testOutputDir();
// The source tree's root (QND_SOURCE_DIR, set by the build), for fixtures.
std::string sourceDir();
// The build tree's root (QND_BINARY_DIR).
std::string binaryDir();

// Captures engine log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  engine::LogSink previous_;
};

// Installs a ManualClock for the scope of the object. The clock itself is
// never freed (it is kept in a process-wide list when the scope ends), so a
// thread that read it just before the scope ended (the timer thread) never
// touches freed memory.
class ClockScope {
 public:
  explicit ClockScope(int64_t unixStart = 1700000000);
  ~ClockScope();
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;
  engine::ManualClock& clock() { return *clock_; }

 private:
  engine::ManualClock* clock_;
  engine::Clock* previous_;
};

// How much longer every time-out is in this build: 4 under AddressSanitizer
// or ThreadSanitizer (which slow the code several times over), else 1.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QND_TEST_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QND_TEST_SLOW_BUILD 1
#endif
#endif
#ifdef QND_TEST_SLOW_BUILD
constexpr int kTimeoutScale = 4;
#else
constexpr int kTimeoutScale = 1;
#endif

// A time-out of ms milliseconds, scaled by kTimeoutScale.
inline std::chrono::milliseconds scaledTimeout(int ms) {
  return std::chrono::milliseconds(ms * kTimeoutScale);
}

// Polls done() every 2 ms, without pumping anything, until it is true (true)
// or the scaled time-out passes (false, after a last look). For conditions
// that other threads make true. Any thread.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// The same, running step() (a pump of the caller's own: a client's event
// queue, a session's frames) before each look.
bool pollUntil(const std::function<void()>& step, const std::function<bool()>& done, int timeoutMs = 20000);

// Reads a whole file; "" when missing.
std::string readFile(const std::string& path);
// Writes a whole file; false on failure.
bool writeFile(const std::string& path, const std::string& bytes);

}  // namespace testsupport
