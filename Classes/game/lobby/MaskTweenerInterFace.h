// What a screen revealed behind the flight transition is told: the cloud's x
// each frame (its reveal follows it) and the end of the flight.
#pragma once

namespace gvb {

class MaskTweenerInterFace {
 public:
  virtual ~MaskTweenerInterFace() = default;
  virtual void TweenUpdate(float x, float y, float width, float height) = 0;
  virtual void TweenComplete() = 0;
};

}  // namespace gvb
