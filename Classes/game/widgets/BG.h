// A tinted background with a sunburst over it, optionally clipped to a
// rectangle (design points). Not made by any screen; kept with the widget
// base. Owns its two display objects. Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"
#include "framework/QNDGeometry.h"

namespace quandor {
class QNDBasicObject;
}

namespace gvb {

class BG : public engine::Object {
 public:
  BG(float r, float g, float b);
  ~BG() override;

  // A frame name containing "bg" becomes the background (tinted), one
  // containing "sunburst" the sunburst; each shows its frame with the cached
  // texture, centred at (x, y).
  void SetObject(const std::string& frameName, float x, float y);
  // Turns clipping on.
  void SetClipping(const quandor::QNDRectangle& rect);
  // The background, then the sunburst, clipped when clipping is on.
  void Draw();

  quandor::QNDBasicObject* GetBackground() const { return background_; }
  quandor::QNDBasicObject* GetSunburst() const { return sunburst_; }

 private:
  quandor::QNDBasicObject* background_ = nullptr;
  quandor::QNDBasicObject* sunburst_ = nullptr;
  float red_, green_, blue_;
  bool clipping_ = false;
  quandor::QNDRectangle clipRect_;
};

}  // namespace gvb
