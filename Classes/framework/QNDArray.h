// A small ordered list of engine objects that does NOT retain what it holds:
// whoever adds an object keeps it alive until it is removed. It grows as
// needed. Not thread-safe: one thread at a time (normally the main thread).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Object.h"

namespace quandor {

class QNDArray : public engine::Object {
 public:
  // Appends item (null is ignored).
  void AddObject(engine::Object* item);
  // Inserts item before index, the index clamped to 0 … Count().
  void AddObject(engine::Object* item, int index);
  // Removes the item at index, shifting the later items down; nothing when
  // out of range.
  void RemoveObjectAtIndex(int index);
  // Removes the first item that is the same pointer; false when absent.
  bool RemoveObject(engine::Object* item);
  bool ContainsObject(const engine::Object* item) const;
  // Index of the first item whose equality test (isEqual) finds it equal to
  // object, else −1.
  int GetIndexOfObject(const engine::Object* object) const;
  // The item at index, or null out of range.
  engine::Object* ObjectAtIndex(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void RemoveAllObjects() { items_.clear(); }

 private:
  std::vector<engine::Object*> items_;
};

}  // namespace quandor
