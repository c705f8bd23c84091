/*
 * Queues named notifications from any thread and hands them to registered observers on the main
 * thread. Posting touches only the pending queue, under its mutex; registration and delivery use
 * the registry, which has no lock and stays on the main thread. Each delivery swaps the whole
 * queue for an empty list and then walks it without the lock, so callbacks may post, register and
 * remove freely. Removed observers are flagged as well as taken out, because a delivery may still
 * hold them in its own copy of the list.
 */
#include "framework/QNDNotificationCenter.h"

#include <algorithm>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/Thread.h"
#include "engine/ThreadAnnotations.h"
#include "engine/ThreadCheck.h"

namespace quandor {

namespace {
// The centre's log lines: the text after three line feeds (the log drops the
// trailing ones).
void logFramed(const std::string& text) { engine::logText("\n\n\n" + text); }
}  // namespace

QNDNotificationObserver::QNDNotificationObserver(engine::Object* target, engine::ObjectHandler callback,
                                                 const std::string& name, engine::Object* defaultObject)
    : target_(target), callback_(callback), name_(name), defaultObject_(defaultObject) {}

bool QNDNotificationObserver::ContainsTarget(engine::Object* object) const { return target_ == object; }

// A null callback is skipped like a null target. When both object and the default object are null,
// the callback runs with null.
void QNDNotificationObserver::ProcessNotificationObserver(engine::Object* object) {
  if (!target_ || !callback_) return;
  if (!object) object = defaultObject_;
  (target_->*callback_)(object);
}

QNDNotificationObject::QNDNotificationObject(const std::string& name, engine::Object* object) : name_(name) {
  engine::assignRetained(data_, object);
}

QNDNotificationObject::~QNDNotificationObject() { engine::safeRelease(data_); }

engine::Object* QNDNotificationObject::getData() const { return data_; }

void QNDNotificationObject::setData(engine::Object* object) { engine::assignRetained(data_, object); }

// The lists behind pending and spare trade places on each delivery, so a list must be empty before
// it goes into either role.
struct QNDNotificationCenter::Impl {
  // Guards pending only; always the innermost lock, and nothing is called
  // while it is held beyond the queue's own operations.
  engine::Mutex queueMutex;
  engine::Array* pending GUARDED_BY(queueMutex) = engine::Array::createRetained();
  // Name -> array of observers in order of registration. Main thread only.
  engine::Dictionary* registry = engine::Dictionary::createRetained();
  // An emptied delivery list kept for the next swap, so a frame allocates nothing.
  engine::Array* spare = nullptr;
};

QNDNotificationCenter::QNDNotificationCenter() : impl_(new Impl()) {}

QNDNotificationCenter* QNDNotificationCenter::sharedNotificationCenter() {
  static QNDNotificationCenter* centre = new QNDNotificationCenter();
  return centre;
}

void QNDNotificationCenter::addObserver(engine::Object* target, engine::ObjectHandler callback,
                                        const std::string& name, engine::Object* defaultObject) {
  QND_ASSERT_MAIN_THREAD();
  auto* observers = static_cast<engine::Array*>(impl_->registry->objectForKey(name));
  if (!observers) {
    observers = engine::Array::createRetained();
    impl_->registry->setObject(observers, name);
    // The registry now holds the array, so the reference from creation is given up; the pointer
    // stays valid for the rest of this call.
    observers->release();
  }
  for (engine::Object* o : *observers) {
    if (static_cast<QNDNotificationObserver*>(o)->ContainsTarget(target)) return;
  }
  auto* observer = new QNDNotificationObserver(target, callback, name, defaultObject);
  observers->addObject(observer);
  observer->release();
}

void QNDNotificationCenter::removeObserver(engine::Object* target, const std::string& name) {
  QND_ASSERT_MAIN_THREAD();
  auto* observers = static_cast<engine::Array*>(impl_->registry->objectForKey(name));
  if (!observers) return;
  // Matches are collected first, because taking elements out of the array inside the loop over it
  // would upset the iteration.
  std::vector<QNDNotificationObserver*> gone;
  for (engine::Object* o : *observers) {
    logFramed(" Remove " + name);
    auto* observer = static_cast<QNDNotificationObserver*>(o);
    if (observer->ContainsTarget(target)) gone.push_back(observer);
  }
  for (QNDNotificationObserver* observer : gone) {
    // Set before the removal, which may release the last reference. If a delivery is under way,
    // its snapshot keeps the observer alive and reads this flag.
    observer->removed_ = true;
    observers->removeObject(observer);
  }
  // This may destroy the array, so observers must not be used after it.
  if (observers->empty()) impl_->registry->removeObjectForKey(name);
}

void QNDNotificationCenter::postNotification(const std::string& name, engine::Object* object,
                                             bool dropPending) {
  auto* notification = new QNDNotificationObject(name, object);
  {
    engine::MutexLock lock(impl_->queueMutex);
    // Only the earliest match goes, and the new notification still joins at the end. With A1, B,
    // A2 queued, posting A3 this way leaves B, A2, A3.
    if (dropPending) {
      engine::Array& queue = *impl_->pending;
      for (std::size_t i = 0; i < queue.count(); ++i) {
        if (static_cast<QNDNotificationObject*>(queue.objectAtIndex(i))->getName() == name) {
          queue.removeObjectAtIndex(i);
          break;
        }
      }
    }
    impl_->pending->addObject(notification);
  }
  // The queue holds its own reference. The main thread may already have delivered the notification
  // by now, so it must not be touched after this line.
  notification->release();
}

void QNDNotificationCenter::postNotification(const std::string& name, bool dropPending) {
  postNotification(name, nullptr, dropPending);
}

void QNDNotificationCenter::ProcessFiredNotifications() {
  QND_ASSERT_MAIN_THREAD();
  // Covers builds in which the assertion above does not abort.
  if (!engine::isMainThread()) {
    engine::log(
        "QNDNotificationCenter: ProcessFiredNotifications called off the main thread; nothing delivered");
    return;
  }
  engine::Array* batch = impl_->spare ? impl_->spare : engine::Array::createRetained();
  // The spare is taken out of its slot while in use, so a nested call from a callback gets a list
  // of its own instead of the one being walked here.
  impl_->spare = nullptr;
  {
    engine::MutexLock lock(impl_->queueMutex);
    // Only pointers change hands under the lock, so posting threads wait briefly however long the
    // queue is.
    std::swap(batch, impl_->pending);
  }
  // Runs without the lock, since a callback that posts would otherwise block on the mutex its own
  // thread holds. Such posts land in the new pending list, not in this batch.
  for (engine::Object* o : *batch) ProcessNotification(static_cast<QNDNotificationObject*>(o));
  // Destroys the delivered notifications and releases their objects.
  batch->removeAllObjects();
  // A nested call has already put its list back, and one spare is enough.
  if (impl_->spare) {
    batch->release();
  } else {
    impl_->spare = batch;
  }
}

void QNDNotificationCenter::ProcessNotification(QNDNotificationObject* notification) {
  QND_ASSERT_MAIN_THREAD();
  if (!notification) return;
  auto* observers = static_cast<engine::Array*>(impl_->registry->objectForKey(notification->getName()));
  if (!observers || observers->empty()) return;
  // Deliver to the registrations present now. Each is retained for the whole
  // walk, so a callback that removes itself (or others) frees nothing still in
  // use. Most names have a few observers: those fit on the stack.
  constexpr std::size_t kInline = 8;
  engine::Object* inlineCopy[kInline];
  std::vector<engine::Object*> heapCopy;
  const std::size_t count = observers->count();
  engine::Object** snapshot = inlineCopy;
  if (count > kInline) {
    heapCopy.resize(count);
    snapshot = heapCopy.data();
  }
  std::copy(observers->begin(), observers->end(), snapshot);
  // All are retained before the first callback runs; otherwise the first observer could remove the
  // second and free it before its turn.
  for (std::size_t i = 0; i < count; ++i) snapshot[i]->retain();
  for (std::size_t i = 0; i < count; ++i) {
    auto* observer = static_cast<QNDNotificationObserver*>(snapshot[i]);
    // Checked at each observer's turn: with A, B and C registered, if A's callback removes C, only
    // A and B are called.
    if (observer->removed_) continue;
    logFramed(notification->getName());
    observer->ProcessNotificationObserver(notification->getData());
  }
  // Observers removed during the walk may be destroyed here, once nothing uses them any more.
  for (std::size_t i = 0; i < count; ++i) snapshot[i]->release();
}

}  // namespace quandor
