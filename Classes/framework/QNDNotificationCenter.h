// The notification centre: named notifications from any thread, delivered to
// observers on the main thread once per frame.
//
// A post only appends the notification to a pending queue under a mutex; any
// thread may post. ProcessFiredNotifications(), called once per frame on the
// main thread, takes the whole queue and delivers it in posting order to each
// name's observers in order of registration. What is posted while a delivery
// runs (also by an observer's callback) waits for the next delivery.
//
// Ownership:
//  - The centre never retains a target or a default object. Whoever registers
//    keeps both alive and calls removeObserver() before the target dies.
//  - A posted object is retained by its notification from the post until the
//    notification is destroyed right after its delivery; the poster may release
//    its own reference at once.
//
// Registration, removal and delivery belong to the main thread; the observer
// registry has no lock. A checked build aborts when another thread makes one
// of these calls (engine/ThreadCheck.h). Names are compared exactly
// (case-sensitive).
#pragma once

#include <string>

#include "engine/Object.h"

namespace quandor {

// One registration: a target, its callback, the name and a default object.
// Neither the target nor the default object is retained.
class QNDNotificationObserver : public engine::Object {
 public:
  QNDNotificationObserver(engine::Object* target, engine::ObjectHandler callback, const std::string& name,
                          engine::Object* defaultObject);

  // True when object is this observer's target.
  bool ContainsTarget(engine::Object* object) const;
  // Calls the target's callback with object, or with the default object when
  // object is null. Does nothing when the target is null.
  void ProcessNotificationObserver(engine::Object* object);

  engine::Object* getTarget() const { return target_; }
  engine::ObjectHandler getCallback() const { return callback_; }
  const std::string& getName() const { return name_; }
  engine::Object* getDefaultObject() const { return defaultObject_; }

 private:
  friend class QNDNotificationCenter;
  engine::Object* target_;
  engine::ObjectHandler callback_;
  std::string name_;
  engine::Object* defaultObject_;
  // Set when the registration is removed, so that a delivery already under way
  // never calls it again.
  bool removed_ = false;
};

// One posted notification: a name and an object (retained, may be null).
class QNDNotificationObject : public engine::Object {
 public:
  QNDNotificationObject(const std::string& name, engine::Object* object);
  ~QNDNotificationObject() override;

  const std::string& getName() const { return name_; }
  // The posted object, or null.
  virtual engine::Object* getData() const;
  // Retains the new object, then releases the old one; nothing when both are the same.
  virtual void setData(engine::Object* object);

 private:
  std::string name_;
  engine::Object* data_ = nullptr;
};

class QNDNotificationCenter {
 public:
  // The process-wide centre, created on first use (any thread) and never destroyed.
  static QNDNotificationCenter* sharedNotificationCenter();

  // Main thread. Registers target for name. A target already registered for
  // that name keeps its first registration (callback and default object), and
  // this call changes nothing.
  void addObserver(engine::Object* target, engine::ObjectHandler callback, const std::string& name,
                   engine::Object* defaultObject = nullptr);
  // Main thread. Removes every registration of target for name; its other
  // names stay. A removed registration is never called again, also not by a
  // delivery that is under way.
  void removeObserver(engine::Object* target, const std::string& name);

  // Any thread. Queues a notification with object (retained until delivered;
  // may be null). With dropPending, the earliest queued notification of the
  // same name, if any, is removed first. Cannot fail.
  void postNotification(const std::string& name, engine::Object* object, bool dropPending = false);
  // Any thread. The same with a null object: each observer gets its own default object.
  void postNotification(const std::string& name, bool dropPending = false);

  // Main thread, once per frame. Delivers every notification queued before the
  // call, in posting order. A call from another thread logs a line and delivers
  // nothing (the queue is kept for the main thread); a checked build aborts.
  void ProcessFiredNotifications();
  // Main thread. Delivers one notification to the observers its name has when
  // the call starts, in order of registration. Observers that a callback adds
  // meanwhile do not receive it; observers it removes are skipped. A name
  // without observers drops the notification silently.
  void ProcessNotification(QNDNotificationObject* notification);

 private:
  QNDNotificationCenter();
  ~QNDNotificationCenter() = delete;
  QNDNotificationCenter(const QNDNotificationCenter&) = delete;
  QNDNotificationCenter& operator=(const QNDNotificationCenter&) = delete;

  struct Impl;
  Impl* impl_;
};

}  // namespace quandor
