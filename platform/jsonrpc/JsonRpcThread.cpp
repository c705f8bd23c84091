#include "JsonRpcThread.h"

#include <chrono>
#include <condition_variable>
#include <system_error>

namespace Json {
namespace Rpc {

namespace {
// Counts running threads; the condition lets waiters sleep until it drops.
struct Running {
  engine::Mutex mutex;
  std::condition_variable changed;
  int count GUARDED_BY(mutex) = 0;
};
Running& running() {
  static auto* r = new Running();  // never destroyed: detached threads may end after exit starts
  return *r;
}
void enter() {
  Running& r = running();
  engine::MutexLock lock(r.mutex);
  ++r.count;
}
void leave() {
  Running& r = running();
  engine::MutexLock lock(r.mutex);
  --r.count;
  r.changed.notify_all();
}
}  // namespace

Thread::Thread(ThreadArg* arg) : m_arg(arg) {}

Thread::~Thread() {
  if (m_thread.joinable()) m_thread.join();
}

bool Thread::Start(bool detach) {
  if (m_started || !m_arg) return false;
  ThreadArg* arg = m_arg;
  m_started = true;  // before the start: a detached run may destroy this object
  enter();
  try {
    if (detach) {
      // The detached function may destroy this Thread: it touches only copies.
      std::thread([arg] {
        arg->Call();
        leave();
      }).detach();
    } else {
      m_thread = std::thread([this, arg] {
        m_result = arg->Call();
        leave();
      });
    }
  } catch (const std::system_error&) {
    leave();
    m_started = false;
    return false;
  }
  return true;
}

bool Thread::Join(void** result) {
  if (!m_thread.joinable()) return false;
  m_thread.join();
  if (result) *result = m_result;
  return true;
}

int Thread::RunningCount() {
  Running& r = running();
  engine::MutexLock lock(r.mutex);
  return r.count;
}

bool Thread::WaitUntilNoneRunning(int timeoutMs) {
  Running& r = running();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  engine::MutexLock lock(r.mutex);
  while (r.count != 0) {
    if (r.changed.wait_until(lock.native(), deadline) == std::cv_status::timeout) return r.count == 0;
  }
  return true;
}

}  // namespace Rpc
}  // namespace Json
