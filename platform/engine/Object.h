// The engine's reference-counted object model.
//
// Every engine object starts with a count of one, owned by its creator.
// retain()/release() may be called from any thread (the count is atomic);
// the object deletes itself when the count reaches zero.
// autorelease() hands one reference to the autorelease pool, which releases it
// at the next drain (once per frame, after drawing, on the main thread).
#pragma once

#include <atomic>
#include <cstddef>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Adds one reference.
  void retain();
  // Drops one reference; deletes the object when it was the last.
  void release();
  // Gives one reference to the autorelease pool; returns this. Any thread may
  // call it; the pool is drained on the main thread.
  Object* autorelease();
  // The current count (a snapshot when other threads retain or release).
  unsigned retainCount() const;

  // A new object with a count of one that holds the same value, or nullptr
  // when the kind cannot be copied. Strings and boxed numbers copy.
  virtual Object* copy() const;
  // Value equality where the kind defines it; identity otherwise.
  virtual bool isEqual(const Object* other) const;

 private:
  std::atomic<unsigned> refs_{1};
};

// Handler types: a member function of an engine object, called on a target.
using ObjectHandler = void (Object::*)(Object*);
using VoidHandler = void (Object::*)();

// Casts a derived class's member function to a handler type.
#define ENGINE_OBJECT_HANDLER(fn) static_cast<::engine::ObjectHandler>(&fn)
#define ENGINE_VOID_HANDLER(fn) static_cast<::engine::VoidHandler>(&fn)

// Safe helpers for retained members.
inline void safeRetain(Object* o) {
  if (o) o->retain();
}
inline void safeRelease(Object* o) {
  if (o) o->release();
}
// Retains next, releases *slot, stores next: the retained-property setter.
template <class T>
void assignRetained(T*& slot, T* next) {
  if (slot == next) return;
  if (next) next->retain();
  if (slot) slot->release();
  slot = next;
}

}  // namespace engine
