// Clang's thread-safety analysis (-Wthread-safety): attributes that name the
// mutex guarding a member (GUARDED_BY), the mutex a function needs held
// (REQUIRES) or must not hold (EXCLUDES), and what takes and gives one back;
// and a mutex and a scoped lock that carry them, since the standard library's
// own mutexes carry none. On other compilers the attributes are empty and the
// wrappers are plain std::mutex / std::recursive_mutex and a scoped lock.
#pragma once

#include <mutex>

#if defined(__clang__)
#define QND_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define QND_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) QND_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY QND_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) QND_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) QND_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) QND_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) QND_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QND_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QND_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) QND_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS QND_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace engine {

// A mutex the analysis knows. Any thread; not copyable.
template <class Native>
class CAPABILITY("mutex") BasicMutex {
 public:
  using NativeType = Native;
  BasicMutex() = default;
  BasicMutex(const BasicMutex&) = delete;
  BasicMutex& operator=(const BasicMutex&) = delete;

  void lock() ACQUIRE() { native_.lock(); }
  void unlock() RELEASE() { native_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return native_.try_lock(); }
  // The standard mutex underneath, for MutexLock; locking it directly is not
  // seen by the analysis.
  Native& native() { return native_; }

 private:
  Native native_;
};

using Mutex = BasicMutex<std::mutex>;
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

// Holds a mutex from construction to the end of the scope:
//   engine::MutexLock lock(mutex_);
// A condition variable waits on native(); the wait gives the mutex up and
// takes it back before it returns, so the mutex is held again after it. Wait
// in a loop over the condition rather than with a predicate lambda: the
// analysis does not know that the lambda runs with the mutex held.
template <class M>
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(M& mutex) ACQUIRE(mutex) : lock_(mutex.native()) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  std::unique_lock<typename M::NativeType>& native() { return lock_; }

 private:
  std::unique_lock<typename M::NativeType> lock_;
};

}  // namespace engine
