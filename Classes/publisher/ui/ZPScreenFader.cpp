/*
 * Draws a black quad over the window. The window size is read once, in the constructor, so a fader
 * made before a size change keeps the old corners; alpha_ is read at each draw.
 */
#include "publisher/ui/ZPScreenFader.h"

#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"

namespace quandor {

ZPScreenFader::ZPScreenFader(float alpha) : alpha_(alpha) {
  SetObjectName("ZPScreenFader");
  const EngineUtils* e = EngineUtils::GetInstance();
  const float w = static_cast<float>(e->windowWidth);
  const float h = static_cast<float>(e->windowHeight);
  quad_[0] = engine::Point(0, 0);
  quad_[1] = engine::Point(0, h);
  quad_[2] = engine::Point(w, h);
  quad_[3] = engine::Point(w, 0);
}

void ZPScreenFader::Draw() { GLUtils::DrawPolygon(quad_, 4, 0, 0, 0, alpha_, true); }

}  // namespace quandor
