// A flat, ordered list of display objects, drawn in list order (later children
// over earlier ones). The base of every screen.
//
// Ownership: the list retains its children. addDisplayChild takes over the
// caller's creation reference (it retains, then releases once), so a newly
// made object handed to it belongs to the container.
// Main thread only.
#pragma once

#include <cstddef>

#include "engine/Array.h"
#include "engine/Object.h"

namespace quandor {

class QNDBasicObject;

class DisplayContainer : public engine::Object {
 public:
  DisplayContainer();
  ~DisplayContainer() override;

  // Appends object and takes over the caller's reference. Null is ignored.
  void addDisplayChild(QNDBasicObject* object);
  // Removes object when present (its last reference may go with it).
  void removeDisplayChild(QNDBasicObject* object);
  void removeAllDisplayChildren();
  // Moves a present object to index (clamped to the end); absent: nothing.
  void setIndex(std::size_t index, QNDBasicObject* object);
  // Moves a present object to the end, so that it is drawn last.
  void setToTop(QNDBasicObject* object);
  // The object's index in the list, or engine::Array::npos.
  std::size_t getIndexOfDisplayChild(QNDBasicObject* object) const;
  // The children (borrowed), in drawing order.
  engine::Array* getDisplayChildren() const { return children_; }

  // Draws each child (its virtual Draw) in list order.
  void Draw();

 protected:
  engine::Array* children_;
};

}  // namespace quandor
