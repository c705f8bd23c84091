// Timers: call a member function of an engine object after a number of
// seconds, once or repeatedly.
//
// One background thread, owned by the pool, polls every timer ten times a
// second against the engine's whole-second monotonic clock (so setting the
// device's clock back or forward does not move any timer). A main-thread timer
// that falls due is handed to the main thread through the notification
// "QNDTimerProcessInMainThread" and called during the next delivery step.
//
// Timing: a timer of d seconds fires between d - 1 and d + 0.1 seconds after
// its creation (plus up to one frame for a main-thread timer). A repeating
// timer is re-armed from the whole second in which it fired.
//
// Ownership: a new timer's one reference belongs to the pool, which releases
// it when it drops the timer (after it fired once, or after it was found
// invalidated). A caller that keeps the returned timer retains it at once, on
// the main thread, and releases it when done; a main-thread timer stays alive
// at least until the delivery that fires it. The target is not retained: its
// owner invalidates the timer before the target dies.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>

#include "engine/Object.h"
#include "engine/ThreadAnnotations.h"

namespace quandor {

// A node of LinkedArray.
struct LinkedObject {
  engine::Object* object = nullptr;
  LinkedObject* next = nullptr;
  LinkedObject* previous = nullptr;
};

// A doubly linked list with a sentinel head, a tail and a count. It does not
// retain its objects. Not thread-safe: its owner locks around it.
class LinkedArray {
 public:
  LinkedArray();
  ~LinkedArray();
  LinkedArray(const LinkedArray&) = delete;
  LinkedArray& operator=(const LinkedArray&) = delete;

  // Appends object at the tail; returns its new node.
  LinkedObject* Add(engine::Object* object);
  // Unlinks and frees node (never the sentinel); returns the node before it.
  LinkedObject* RemoveCurrent(LinkedObject* node);
  // The sentinel; the first object's node is GetHead()->next.
  LinkedObject* GetHead() { return &head_; }
  int GetCount() const { return count_; }

 private:
  LinkedObject head_;
  LinkedObject* tail_;
  int count_ = 0;
};

class QNDTimer : public engine::Object {
 public:
  // Creates a timer whose callback runs on the main thread during a
  // notification delivery, and adds it to the pool. Any thread. The returned
  // timer is owned by the pool (see the ownership note above).
  static QNDTimer* setTimerWithDurationInMainThread(double seconds, engine::Object* target,
                                                    engine::VoidHandler callback, bool repeat);
  // The same, with the callback run on the timer thread while the pool's list
  // is locked: such a callback must not create a timer.
  static QNDTimer* setTimerWithDuration(double seconds, engine::Object* target, engine::VoidHandler callback,
                                        bool repeat);

  // Any thread. After this the timer is never called again; the pool drops it
  // at its next poll. Harmless on a timer that already fired.
  void invalidate();

  // Pause and resume the whole pool (the application going to the background
  // and coming back). While paused no timer is examined; at the first poll after
  // resuming, every timer whose time has passed fires once.
  static void PauseTimer();
  static void ResumeTimer();

  // Timer thread, under the pool's list lock: polls the timer at now (whole
  // seconds of the pool's clock). Fires it when due; true means drop it.
  bool processCompleted(double now);
  // Fires the timer: a one-shot timer is invalidated first, then the target's
  // callback runs (nothing when the target is null).
  void process();

  // The due time in the pool's whole-second clock.
  virtual double getDurationTime() const;
  virtual void setDurationTime(double dueTime);
  virtual double getDuration() const;
  virtual void setDuration(double seconds);
  virtual bool getCanRepeate() const;
  virtual void setCanRepeate(bool repeat);
  // The invalidated flag, under the timer's own lock.
  virtual bool getCanInvalidate() const;
  virtual void setCanInvalidate(bool invalidated);
  virtual bool getCanCallInMainThread() const;
  virtual void setCanCallInMainThread(bool mainThread);

  ~QNDTimer() override;

 private:
  QNDTimer(engine::Object* target, engine::VoidHandler callback);
  static QNDTimer* create(double seconds, engine::Object* target, engine::VoidHandler callback, bool repeat,
                          bool mainThread);

  engine::Object* target_;
  engine::VoidHandler callback_;
  std::atomic<double> dueTime_{0};
  std::atomic<double> duration_{0};
  std::atomic<bool> repeat_{false};
  std::atomic<bool> mainThread_{false};
  mutable engine::Mutex mutex_;
  bool invalidated_ GUARDED_BY(mutex_) = false;
};

class QNDTimerPool : public engine::Object {
 public:
  // The process-wide pool, created on first use and never destroyed. Its first
  // use registers it with the notification centre, so it belongs to the main
  // thread (creating the first timer on the main thread does it); a checked
  // build aborts when the first use is on another thread.
  static QNDTimerPool* GetTimerPool();

  // Any thread. Appends timer (fully set up) to the list and opens the gate of
  // the timer thread when it is still closed. The pool takes over the caller's
  // creation reference.
  void AddToPool(QNDTimer* timer);
  // Any thread.
  void PauseTimer();
  void ResumeTimer();
  // Timer thread: posts "QNDTimerProcessInMainThread" with the timer, which
  // the notification keeps alive until it is delivered.
  void postToMainThread(QNDTimer* timer);
  // Main thread, from the delivery of "QNDTimerProcessInMainThread": fires the
  // timer unless it was invalidated after its expiry was posted.
  void processInMainThread(engine::Object* object);

  // How many turns the timer thread's loop has completed (a poll, or a turn
  // skipped while paused); 0 while it waits at the gate. For tests and diagnostics.
  std::uint64_t GetLoopCount() const { return loops_.load(); }

 private:
  QNDTimerPool();
  ~QNDTimerPool() override = default;
  void run();
  void poll();

  engine::Mutex listMutex_;
  LinkedArray timers_ GUARDED_BY(listMutex_);
  engine::Mutex gateMutex_;
  std::condition_variable gate_;
  bool gateOpen_ GUARDED_BY(gateMutex_) = false;
  engine::Mutex pauseMutex_;
  bool paused_ GUARDED_BY(pauseMutex_) = false;
  std::atomic<std::uint64_t> loops_{0};
};

}  // namespace quandor
