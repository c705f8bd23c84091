// The autorelease pool. Objects handed to it are released at the next drain.
// The frame loop drains it once per frame after drawing; tests drain it by hand.
// add() is safe from any thread; drain() belongs to the main thread.
#pragma once

#include <cstddef>

namespace engine {

class Object;

class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  // Takes over one reference of o.
  void add(Object* o);
  // Releases every object added before the call. Objects autoreleased while
  // draining wait for the next drain.
  void drain();
  // How many objects wait for the next drain.
  std::size_t pending() const;
};

}  // namespace engine
