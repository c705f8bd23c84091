// The publisher kit's fader: a filled black quad over the whole window at its
// alpha, drawn with no transform of its own. Unlike the framework's
// ScreenFader it always draws, however many are alive. Object name
// "ZPScreenFader". Main thread only.
#pragma once

#include "engine/Geometry.h"
#include "framework/QNDBasicObject.h"

namespace quandor {

class ZPScreenFader : public QNDBasicObject {
 public:
  // The quad covers the window size the engine-wide state has now.
  explicit ZPScreenFader(float alpha);

  void Draw() override;
  float getAlpha() const { return alpha_; }
  void setAlpha(float alpha) { alpha_ = alpha; }
  // The window corners in pixels: (0, 0), (0, H), (W, H), (W, 0).
  const engine::Point* GetWindowQuad() const { return quad_; }

 private:
  float alpha_;
  engine::Point quad_[4];
};

}  // namespace quandor
