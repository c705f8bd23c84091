// A node with a place of its own: position, anchor point, content size,
// x and y scale and a visible flag. Labels and particle systems derive it.
//
// visit() draws the node under the current model-view matrix: nothing when
// hidden; otherwise it saves the matrix, applies transform(), draws the node
// and its children, and restores the matrix.
// transform() moves to the position, scales, and then moves back by the anchor
// point times the content size, so the anchor point lands on the position.
// Main thread only.
#pragma once

#include "engine/Geometry.h"
#include "engine/Scene.h"

namespace engine {

class TransformNode : public Node {
 public:
  // In the parent's coordinates (pixels under the current matrix).
  void setPosition(const Point& p) { position_ = p; }
  const Point& getPosition() const { return position_; }
  // (0, 0) is the bottom-left corner of the content, (1, 1) the top-right.
  // (0, 0) unless a subclass says otherwise.
  void setAnchorPoint(const Point& p) { anchor_ = p; }
  const Point& getAnchorPoint() const { return anchor_; }
  // Labels set their content size from their text; see each subclass.
  virtual void setContentSize(const Size& s) { contentSize_ = s; }
  const Size& getContentSize() const { return contentSize_; }

  // Both scales at once; getScale() is the x scale.
  virtual void setScale(float s) {
    scaleX_ = s;
    scaleY_ = s;
  }
  virtual void setScaleX(float s) { scaleX_ = s; }
  virtual void setScaleY(float s) { scaleY_ = s; }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }

  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }

  // Applies this node's transform to the current model-view matrix.
  void transform() const;
  void visit() override;

 private:
  Point position_;
  Point anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  bool visible_ = true;
};

}  // namespace engine
