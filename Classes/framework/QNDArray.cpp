/*
 * Keeps borrowed object pointers in a vector, in order. Both ways of adding drop null, so
 * GetIndexOfObject can call isEqual on each stored item without a check. Removal and
 * ContainsObject compare pointers instead, so an equal but distinct object does not match there.
 */
#include "framework/QNDArray.h"

#include <algorithm>

namespace quandor {

void QNDArray::AddObject(engine::Object* item) {
  if (item) items_.push_back(item);
}

void QNDArray::AddObject(engine::Object* item, int index) {
  if (!item) return;
  // With 3 items, index 9 becomes 3 and appends, while −2 becomes 0.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
}

void QNDArray::RemoveObjectAtIndex(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

bool QNDArray::RemoveObject(engine::Object* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

bool QNDArray::ContainsObject(const engine::Object* item) const {
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

int QNDArray::GetIndexOfObject(const engine::Object* object) const {
  if (!object) return -1;
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)]->isEqual(object)) return i;
  return -1;
}

engine::Object* QNDArray::ObjectAtIndex(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

}  // namespace quandor
