/*
 * Gives tests temporary folders, paths taken from the environment, captured log lines, a replaced
 * clock, polling waits and whole-file reads and writes. LogCapture and ClockScope each swap an
 * engine hook in the constructor and put the earlier one back in the destructor, so nested scopes
 * must end in reverse order of creation.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "qndtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer with its own terminating
  // NUL.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string testOutputDir() {
  const char* env = std::getenv("QND_TEST_OUTPUT");
  // A variable that is set but empty counts as unset.
  std::string dir = env && *env ? env : "test-output";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

std::string sourceDir() {
  const char* env = std::getenv("QND_SOURCE_DIR");
  return env && *env ? env : ".";
}

std::string binaryDir() {
  const char* env = std::getenv("QND_BINARY_DIR");
  return env && *env ? env : ".";
}

LogCapture::LogCapture() {
  previous_ = engine::setLogSink([this](const std::string& line) {
    // Shares mutex_ with the readers below, so a line logged by another thread cannot change the
    // vector during a read.
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() { engine::setLogSink(previous_); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool LogCapture::contains(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

namespace {
std::mutex& retiredMutex() {
  // Never deleted, so destructors that run at exit can still use it.
  static auto* m = new std::mutex();
  return *m;
}
std::vector<engine::ManualClock*>& retiredClocks() {
  static auto* v = new std::vector<engine::ManualClock*>();
  return *v;
}
}  // namespace

ClockScope::ClockScope(int64_t unixStart) : clock_(new engine::ManualClock(unixStart)) {
  previous_ = engine::setClock(clock_);
}

ClockScope::~ClockScope() {
  engine::setClock(previous_);
  std::lock_guard<std::mutex> lock(retiredMutex());
  retiredClocks().push_back(clock_);
}

bool pollUntil(const std::function<void()>& step, const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + scaledTimeout(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last step and look, so a condition met during the final sleep still counts.
  step();
  return done();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  return pollUntil([] {}, done, timeoutMs);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace testsupport
