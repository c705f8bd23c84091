// The engine array: an ordered list of engine objects, each retained while held.
// Not thread-safe: one thread at a time (normally the main thread).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Array : public Object {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Array() = default;
  ~Array() override;

  // A new, autoreleased, empty array.
  static Array* create();
  // A new array with a count of one (the caller owns it).
  static Array* createRetained();

  std::size_t count() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // nullptr when index is out of range.
  Object* objectAtIndex(std::size_t index) const;
  Object* lastObject() const;
  // Appends o (retained). A null o is ignored.
  void addObject(Object* o);
  // Inserts o (retained) before index; an index past the end appends.
  void insertObject(Object* o, std::size_t index);
  // Removes the first occurrence of o; false when absent.
  bool removeObject(Object* o);
  // Removes every occurrence of o; returns how many.
  std::size_t removeAllOccurrences(Object* o);
  // Removes the object at index; false when out of range.
  bool removeObjectAtIndex(std::size_t index);
  void removeAllObjects();
  bool containsObject(const Object* o) const;
  // Index of the first occurrence of o, or npos.
  std::size_t indexOfObject(const Object* o) const;

  // Iteration over the held objects (do not change the array while iterating;
  // take a copy with snapshot() for that).
  std::vector<Object*>::const_iterator begin() const { return items_.begin(); }
  std::vector<Object*>::const_iterator end() const { return items_.end(); }
  // A plain copy of the held pointers (not retained).
  std::vector<Object*> snapshot() const { return items_; }

  // A shallow copy: a new array (count one) holding the same objects.
  Object* copy() const override;

 private:
  std::vector<Object*> items_;
};

}  // namespace engine
