// Threads and mutexes for JSON-RPC clients, over the standard library.
//
// A thread runs a ThreadArg: a member function of an object, called with one
// argument. The ThreadArg and its object must stay alive until the function
// returns; the function may destroy both as its last act (a detached request
// thread releases its own connection that way).
#pragma once

#include <mutex>
#include <thread>

#include "engine/ThreadAnnotations.h"

namespace Json {
namespace Rpc {

// What a thread runs.
class ThreadArg {
 public:
  virtual ~ThreadArg() = default;
  virtual void* Call() = 0;
};

// A member function void* (T::*)(void*) of one object, with its argument.
template <class T>
class ThreadArgImpl : public ThreadArg {
 public:
  using Method = void* (T::*)(void*);
  ThreadArgImpl(T& object, Method method, void* arg) : m_object(object), m_method(method), m_arg(arg) {}
  void* Call() override { return (m_object.*m_method)(m_arg); }
  // Changes the argument; only before the thread starts.
  void SetArg(void* arg) { m_arg = arg; }

 private:
  T& m_object;
  Method m_method;
  void* m_arg;
};

class Thread {
 public:
  // arg is not owned; it must outlive the thread's run.
  explicit Thread(ThreadArg* arg);
  // A joinable thread that was started and never joined is joined here.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread. A detached thread runs on its own and cannot be joined.
  // Returns false when no thread could be started (or it was started already).
  bool Start(bool detach);
  // Waits for a joinable thread to end and stores its function's result in
  // *result when result is non-null. False when there is nothing to join.
  bool Join(void** result = nullptr);

  // How many threads started here are still inside their function (detached
  // ones included). Tests wait on it so no thread outlives them.
  static int RunningCount();
  // Waits until RunningCount() is 0 or timeoutMs pass; true when it is 0.
  static bool WaitUntilNoneRunning(int timeoutMs);

 private:
  ThreadArg* m_arg;
  std::thread m_thread;
  void* m_result = nullptr;
  bool m_started = false;
};

class CAPABILITY("mutex") Mutex {
 public:
  void Lock() ACQUIRE() { m_mutex.lock(); }
  void Unlock() RELEASE() { m_mutex.unlock(); }
  bool TryLock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

 private:
  std::mutex m_mutex;
};

// Holds a Mutex locked for its scope.
class SCOPED_CAPABILITY ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~ScopedLock() RELEASE() { m_mutex.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& m_mutex;
};

}  // namespace Rpc
}  // namespace Json
