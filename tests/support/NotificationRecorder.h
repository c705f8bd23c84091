// Records the notifications of some names on the framework's notification
// centre while it lives: each delivery's name, the text of its object and the
// object itself, in delivery order. Main thread only (deliveries happen on it);
// header-only because it needs the framework.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "FramePump.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Number.h"
#include "engine/String.h"
#include "engine/Thread.h"
#include "framework/QNDNotificationCenter.h"

namespace testsupport {

// A readable text of a notification's object: a string's text, a number's
// value, a dictionary's "key=text;" pairs in key order, an array's "#count",
// "object" for anything else and "" for none.
inline std::string describeObject(engine::Object* o) {
  if (!o) return "";
  if (auto* s = dynamic_cast<engine::String*>(o)) return s->text();
  if (auto* i = dynamic_cast<engine::Integer*>(o)) return std::to_string(i->getValue());
  if (auto* l = dynamic_cast<engine::LongLong*>(o)) return std::to_string(l->getValue());
  if (auto* b = dynamic_cast<engine::Bool*>(o)) return b->getValue() ? "true" : "false";
  if (auto* d = dynamic_cast<engine::Dictionary*>(o)) {
    std::string t;
    for (const std::string& k : d->allKeys()) t += k + "=" + describeObject(d->objectForKey(k)) + ";";
    return t;
  }
  if (auto* a = dynamic_cast<engine::Array*>(o)) return "#" + std::to_string(a->count());
  return "object";
}

class NotificationRecorder {
 public:
  struct Entry {
    std::string name;
    std::string text;        // describeObject(object)
    engine::Object* object;  // not retained: compare it, do not use it after the frame
    bool onMainThread;
  };

  // Observes every name from now on (notifications already queued included).
  explicit NotificationRecorder(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      auto* w = new Watch(this, n);
      watches_.push_back(w);
      centre()->addObserver(w, ENGINE_OBJECT_HANDLER(Watch::heard), n);
    }
  }
  explicit NotificationRecorder(const std::string& name)
      : NotificationRecorder(std::vector<std::string>{name}) {}
  ~NotificationRecorder() {
    for (Watch* w : watches_) {
      centre()->removeObserver(w, w->name);
      w->release();
    }
  }
  NotificationRecorder(const NotificationRecorder&) = delete;
  NotificationRecorder& operator=(const NotificationRecorder&) = delete;

  // Everything recorded, oldest first.
  const std::vector<Entry>& entries() const { return entries_; }
  // The names recorded, oldest first.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
  }
  // The object texts of one name, oldest first.
  std::vector<std::string> texts(const std::string& name) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
      if (e.name == name) out.push_back(e.text);
    return out;
  }
  // The objects of one name, oldest first (not retained).
  std::vector<engine::Object*> objects(const std::string& name) const {
    std::vector<engine::Object*> out;
    for (const Entry& e : entries_)
      if (e.name == name) out.push_back(e.object);
    return out;
  }
  std::size_t count(const std::string& name) const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.name == name;
    return n;
  }
  // Of a recorder made for one name: that name's texts, objects and count.
  std::vector<std::string> texts() const { return texts(watches_.front()->name); }
  std::vector<engine::Object*> objects() const { return objects(watches_.front()->name); }
  std::size_t count() const { return count(watches_.front()->name); }
  // True when every delivery so far came on the main thread.
  bool allOnMainThread() const {
    for (const Entry& e : entries_)
      if (!e.onMainThread) return false;
    return true;
  }
  void clear() { entries_.clear(); }

  // Pumps frames until name has been recorded n times in all (true) or the
  // scaled time-out passes (false).
  bool waitFor(const std::string& name, std::size_t n = 1, int timeoutMs = 10000) {
    return pumpUntil([&] { return count(name) >= n; }, timeoutMs);
  }

 private:
  struct Watch : engine::Object {
    Watch(NotificationRecorder* r, std::string n) : owner(r), name(std::move(n)) {}
    void heard(engine::Object* o) {
      owner->entries_.push_back({name, describeObject(o), o, engine::isMainThread()});
    }
    NotificationRecorder* owner;
    std::string name;
  };
  static quandor::QNDNotificationCenter* centre() {
    return quandor::QNDNotificationCenter::sharedNotificationCenter();
  }

  std::vector<Watch*> watches_;
  std::vector<Entry> entries_;
};

}  // namespace testsupport
