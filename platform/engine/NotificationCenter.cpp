// The engine's synchronous notification centre.
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

// Delivers named notifications by calling the registered handlers directly, so a post returns once
// the last of them has run. Each accepted registration gets its own serial, and a post finds its
// observers again by serial just before each call. Handlers may therefore post, add or remove in
// turn. The single instance is never deleted, so it outlives static objects that might still
// remove themselves at exit.
NotificationCenter& NotificationCenter::instance() {
  static NotificationCenter* centre = new NotificationCenter();
  return *centre;
}

void NotificationCenter::addObserver(Object* target, ObjectHandler handler, const std::string& name,
                                     Object* obj) {
  if (!target || !handler) return;
  // The handler and obj play no part in the match. To change either, remove the observer first and
  // add it again.
  for (const Observer& o : observers_)
    if (o.target == target && o.name == name) return;
  observers_.push_back(Observer{target, handler, name, obj, nextSerial_++});
}

void NotificationCenter::removeObserver(Object* target, const std::string& name) {
  // remove_if keeps the remaining observers in order, which preserves the calling order.
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](const Observer& o) { return o.target == target && o.name == name; }),
                   observers_.end());
}

void NotificationCenter::removeAllObservers(Object* target) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](const Observer& o) { return o.target == target; }),
                   observers_.end());
}

void NotificationCenter::postNotification(const std::string& name, Object* object) {
  // Take the serials first: observers may add or remove observers (or
  // themselves) while being called, which changes the vector.
  std::vector<unsigned long> serials;
  for (const Observer& o : observers_)
    if (o.name == name) serials.push_back(o.serial);
  for (unsigned long serial : serials) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](const Observer& o) { return o.serial == serial; });
    if (it == observers_.end()) continue;  // removed during this post
    // Works on a copy, because the handler may change the vector and so move or destroy the entry
    // during its own call.
    Observer o = *it;
    (o.target->*o.handler)(object ? object : o.object);
  }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<size_t>(
      std::count_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.name == name; }));
}

}  // namespace engine
