/*
 * Implements the reference count and the deferred release built on it. An object deletes itself
 * when its last reference goes; autorelease() queues one reference in a list shared by the whole
 * process, and drain() later turns each queued entry into a release(). A mutex guards the list, so
 * objects may be queued from several threads.
 */
#include "engine/Object.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/AutoreleasePool.h"
#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"

namespace engine {

Object::Object() = default;
Object::~Object() = default;

void Object::retain() { refs_.fetch_add(1, std::memory_order_relaxed); }

void Object::release() {
  // fetch_sub returns the count before the drop, so 1 means the last reference just went.
  unsigned before = refs_.fetch_sub(1, std::memory_order_acq_rel);
  if (before == 0) {
    // Releasing an object that is already gone: a caller bug that would
    // corrupt memory; stop here where it is visible.
    log("engine: release of an object with no references (%p)", static_cast<void*>(this));
    std::abort();
  }
  if (before == 1) delete this;
}

Object* Object::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

unsigned Object::retainCount() const { return refs_.load(std::memory_order_relaxed); }

Object* Object::copy() const { return nullptr; }

bool Object::isEqual(const Object* other) const { return this == other; }

namespace {
struct PoolState {
  Mutex mutex;
  std::vector<Object*> items GUARDED_BY(mutex);
};
PoolState& poolState() {
  static auto* s = new PoolState();  // never destroyed: objects may be autoreleased at exit
  return *s;
}
}  // namespace

AutoreleasePool& AutoreleasePool::instance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::add(Object* o) {
  if (!o) return;
  auto& s = poolState();
  MutexLock lock(s.mutex);
  s.items.push_back(o);
}

void AutoreleasePool::drain() {
  auto& s = poolState();
  std::vector<Object*> batch;
  {
    // The list is swapped out so that release() runs without the lock: a destructor may
    // autorelease another object, which then waits for the next drain.
    MutexLock lock(s.mutex);
    batch.swap(s.items);
  }
  for (Object* o : batch) o->release();
}

std::size_t AutoreleasePool::pending() const {
  auto& s = poolState();
  MutexLock lock(s.mutex);
  return s.items.size();
}

}  // namespace engine
