// Nodes with a position, anchor point and scale.
#include "engine/TransformNode.h"

#include "engine/MatrixStack.h"

namespace engine {

// Places a node by moving, scaling, then stepping back by the anchor offset, which is therefore
// scaled too: width 100, anchor 0.5 and scale 2 shift by 100.
void TransformNode::transform() const {
  matrix::translate(position_.x, position_.y, 0);
  if (scaleX_ != 1 || scaleY_ != 1) matrix::scale(scaleX_, scaleY_, 1);
  float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
  if (ax != 0 || ay != 0) matrix::translate(-ax, -ay, 0);
}

void TransformNode::visit() {
  if (!visible_) return;
  matrix::push();
  transform();
  Node::visit();
  matrix::pop();
}

}  // namespace engine
