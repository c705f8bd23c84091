#include "framework/DisplayContainer.h"

#include "framework/QNDBasicObject.h"

namespace quandor {

DisplayContainer::DisplayContainer() : children_(engine::Array::createRetained()) {}

DisplayContainer::~DisplayContainer() { children_->release(); }

void DisplayContainer::addDisplayChild(QNDBasicObject* object) {
  if (!object) return;
  children_->addObject(object);
  object->release();
}

void DisplayContainer::removeDisplayChild(QNDBasicObject* object) { children_->removeObject(object); }

void DisplayContainer::removeAllDisplayChildren() { children_->removeAllObjects(); }

void DisplayContainer::setIndex(std::size_t index, QNDBasicObject* object) {
  if (!object || !children_->containsObject(object)) return;
  object->retain();
  children_->removeObject(object);
  children_->insertObject(object, index);
  object->release();
}

void DisplayContainer::setToTop(QNDBasicObject* object) { setIndex(engine::Array::npos, object); }

std::size_t DisplayContainer::getIndexOfDisplayChild(QNDBasicObject* object) const {
  return children_->indexOfObject(object);
}

void DisplayContainer::Draw() {
  // By index, so that a child whose drawing changes the list never leaves the
  // loop on a freed object; the child being drawn is held meanwhile.
  for (std::size_t i = 0; i < children_->count(); ++i) {
    engine::Object* child = children_->objectAtIndex(i);
    child->retain();
    static_cast<QNDBasicObject*>(child)->Draw();
    child->release();
  }
}

}  // namespace quandor
