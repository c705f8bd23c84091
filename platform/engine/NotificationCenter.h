// The engine's own notification centre: synchronous, by name.
// postNotification() calls every observer of the name at once, in the order
// they were added. Targets are not retained; a target must remove itself
// before it dies. An observer removed while a post runs is not called
// afterwards in that post; one added during a post waits for the next post.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class NotificationCenter {
 public:
  static NotificationCenter& instance();

  // Registers target's handler for name. obj, when given, is passed to the
  // handler for posts that carry no object. Adding the same target and name
  // twice keeps the first registration.
  void addObserver(Object* target, ObjectHandler handler, const std::string& name, Object* obj = nullptr);
  // Removes target's observation of name; removeAllObservers every one of it.
  void removeObserver(Object* target, const std::string& name);
  void removeAllObservers(Object* target);
  // Calls the name's observers with object (or their own object when null).
  void postNotification(const std::string& name, Object* object = nullptr);
  // How many observers name has.
  size_t observerCount(const std::string& name) const;

 private:
  NotificationCenter() = default;
  struct Observer {
    Object* target;
    ObjectHandler handler;
    std::string name;
    Object* object;
    unsigned long serial;
  };
  std::vector<Observer> observers_;
  unsigned long nextSerial_ = 1;
};

}  // namespace engine
