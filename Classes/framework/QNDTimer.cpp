/*
 * Keeps a list of timers and calls their callbacks from one polling thread. A new timer gets its
 * due time and flags first, then joins the pool's list, which opens the gate the thread waits at.
 * From then on the thread wakes, walks the list under its lock and asks each timer whether it has
 * expired. An expired timer is either called on the spot or posted as a notification that comes
 * back to the pool on the main thread. The list, the gate, the pause flag and a timer's
 * invalidated flag have separate locks.
 */
#include "framework/QNDTimer.h"

#include <chrono>
#include <thread>

#include "engine/Clock.h"
#include "engine/ThreadAnnotations.h"
#include "engine/ThreadCheck.h"
#include "framework/FrameworkNotifications.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

namespace {
const char* const kProcessInMainThread = FrameworkNotifications::kTimerProcessInMainThread;
}

// The tail starts at the sentinel, so adding to an empty list needs no special case.
LinkedArray::LinkedArray() : tail_(&head_) {}

// Frees the nodes only, not the objects in them. The sentinel is a member, so the walk starts
// after it.
LinkedArray::~LinkedArray() {
  LinkedObject* node = head_.next;
  while (node) {
    LinkedObject* next = node->next;
    delete node;
    node = next;
  }
}

LinkedObject* LinkedArray::Add(engine::Object* object) {
  auto* node = new LinkedObject();
  node->object = object;
  node->previous = tail_;
  tail_->next = node;
  tail_ = node;
  ++count_;
  return node;
}

// Returning the node before lets a caller's loop carry on with its next step: with head, A, B,
// removing A returns head, whose next is now B. Null or the sentinel comes back unchanged.
LinkedObject* LinkedArray::RemoveCurrent(LinkedObject* node) {
  if (!node || node == &head_) return node;
  LinkedObject* before = node->previous;
  before->next = node->next;
  if (node->next) node->next->previous = before;
  if (tail_ == node) tail_ = before;
  delete node;
  --count_;
  return before;
}

QNDTimer::QNDTimer(engine::Object* target, engine::VoidHandler callback)
    : target_(target), callback_(callback) {}

QNDTimer::~QNDTimer() { invalidate(); }

QNDTimer* QNDTimer::create(double seconds, engine::Object* target, engine::VoidHandler callback, bool repeat,
                           bool mainThread) {
  auto* timer = new QNDTimer(target, callback);
  timer->setCanInvalidate(false);
  timer->setDuration(seconds);
  // The clock's fraction is dropped: a 2 second timer made at 100.9 counts from 100 and is due at
  // 102, 1.1 seconds later.
  timer->setDurationTime(static_cast<double>(engine::clock().wholeSeconds()) + seconds);
  timer->setCanRepeate(repeat);
  timer->setCanCallInMainThread(mainThread);
  // Must stay the last step, since the timer thread can examine the timer as soon as it is in the
  // list.
  QNDTimerPool::GetTimerPool()->AddToPool(timer);
  return timer;
}

QNDTimer* QNDTimer::setTimerWithDurationInMainThread(double seconds, engine::Object* target,
                                                     engine::VoidHandler callback, bool repeat) {
  return create(seconds, target, callback, repeat, true);
}

QNDTimer* QNDTimer::setTimerWithDuration(double seconds, engine::Object* target, engine::VoidHandler callback,
                                         bool repeat) {
  return create(seconds, target, callback, repeat, false);
}

void QNDTimer::invalidate() { setCanInvalidate(true); }

void QNDTimer::PauseTimer() { QNDTimerPool::GetTimerPool()->PauseTimer(); }
void QNDTimer::ResumeTimer() { QNDTimerPool::GetTimerPool()->ResumeTimer(); }

bool QNDTimer::processCompleted(double now) {
  if (now < getDurationTime()) return false;
  if (getCanInvalidate()) return true;
  if (getCanCallInMainThread()) {
    QNDTimerPool::GetTimerPool()->postToMainThread(this);
  } else {
    process();
  }
  if (getCanRepeate()) {
    // Counting from now, not from the old due time, skips missed periods: with a duration of 5 and
    // a due time of 10, a poll at 23 fires once and sets 28.
    setDurationTime(now + getDuration());
    return false;
  }
  return true;
}

void QNDTimer::process() {
  if (!getCanRepeate()) invalidate();
  if (!target_ || !callback_) return;
  (target_->*callback_)();
}

double QNDTimer::getDurationTime() const { return dueTime_.load(); }
void QNDTimer::setDurationTime(double dueTime) { dueTime_.store(dueTime); }
double QNDTimer::getDuration() const { return duration_.load(); }
void QNDTimer::setDuration(double seconds) { duration_.store(seconds); }
bool QNDTimer::getCanRepeate() const { return repeat_.load(); }
void QNDTimer::setCanRepeate(bool repeat) { repeat_.store(repeat); }
bool QNDTimer::getCanInvalidate() const {
  engine::MutexLock lock(mutex_);
  return invalidated_;
}
void QNDTimer::setCanInvalidate(bool invalidated) {
  engine::MutexLock lock(mutex_);
  invalidated_ = invalidated;
}
bool QNDTimer::getCanCallInMainThread() const { return mainThread_.load(); }
void QNDTimer::setCanCallInMainThread(bool mainThread) { mainThread_.store(mainThread); }

QNDTimerPool* QNDTimerPool::GetTimerPool() {
  static QNDTimerPool* pool = new QNDTimerPool();
  return pool;
}

QNDTimerPool::QNDTimerPool() {
  QND_ASSERT_MAIN_THREAD();
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(QNDTimerPool::processInMainThread), kProcessInMainThread, nullptr);
  // Started after the observer is registered, so no expiry can be posted before someone listens.
  // The detached thread uses this for as long as the process runs.
  std::thread([this] { run(); }).detach();
}

void QNDTimerPool::AddToPool(QNDTimer* timer) {
  {
    engine::MutexLock lock(listMutex_);
    timers_.Add(timer);
  }
  // The list lock is already released, so the two locks never nest here, and the first poll after
  // the gate opens finds the timer.
  engine::MutexLock lock(gateMutex_);
  if (!gateOpen_) {
    gateOpen_ = true;
    gate_.notify_all();
  }
}

void QNDTimerPool::PauseTimer() {
  engine::MutexLock lock(pauseMutex_);
  paused_ = true;
}

void QNDTimerPool::ResumeTimer() {
  engine::MutexLock lock(pauseMutex_);
  paused_ = false;
}

void QNDTimerPool::postToMainThread(QNDTimer* timer) {
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kProcessInMainThread, timer, false);
}

void QNDTimerPool::processInMainThread(engine::Object* object) {
  QND_ASSERT_MAIN_THREAD();
  auto* timer = dynamic_cast<QNDTimer*>(object);
  // The flag is read again because the timer may have been invalidated between the post and this
  // delivery.
  if (!timer || timer->getCanInvalidate()) return;
  timer->process();
}

void QNDTimerPool::run() {
  {
    engine::MutexLock lock(gateMutex_);
    while (!gateOpen_) gate_.wait(lock.native());
  }
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool paused;
    {
      engine::MutexLock lock(pauseMutex_);
      // Copied so that the pause lock is not held during the poll; a pause that arrives in the
      // middle of a poll takes effect on the next turn.
      paused = paused_;
    }
    if (!paused) poll();
    loops_.fetch_add(1);
  }
}

void QNDTimerPool::poll() {
  const double now = static_cast<double>(engine::clock().wholeSeconds());
  engine::MutexLock lock(listMutex_);
  for (LinkedObject* node = timers_.GetHead()->next; node; node = node->next) {
    auto* timer = static_cast<QNDTimer*>(node->object);
    if (timer->processCompleted(now)) {
      node = timers_.RemoveCurrent(node);
      // Unlinked before this release, which may destroy the timer, so the list never holds a dead
      // pointer.
      timer->release();
    }
  }
}

}  // namespace quandor
