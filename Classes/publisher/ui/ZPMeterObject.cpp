/*
 * Turns a fraction into a smaller draw rectangle and a matching quad offset, starting from the
 * current sprite frame's own rectangle on each call. The fraction is not clamped.
 */
#include "publisher/ui/ZPMeterObject.h"

#include "framework/QNDGeometry.h"
#include "framework/QNDSpriteFrameCache.h"

namespace zephrin {

void ZPMeterObject::SetMeterTo(float f) {
  length_ = f;
  quandor::QNDSpriteFrame* frame = GetCurrentSpriteFrame();
  if (!frame || type_ < 0 || type_ > 3) return;
  const quandor::QNDRectangle* r = frame->getRect();
  const float fx = r->x, fy = r->y, fw = r->width, fh = r->height;
  const float ox = frame->getOffset().x, oy = frame->getOffset().y;
  const bool rotated = frame->isRotated();
  float x = fx, y = fy, w = fw, h = fh, qx = ox, qy = oy;
  switch (type_) {
    case ZPMeterType0:
      w = fw * f;
      break;
    case ZPMeterType1:
      w = fw * f;
      // A rotated frame lies turned in its texture, so cutting its width shifts y: with fw 100 and
      // f 0.25, w is 25 while y and qx move by 75.
      if (rotated) {
        y = fy + fw - fw * f;
        qx = ox + fw - fw * f;
      }
      break;
    case ZPMeterType2:
      h = fh * f;
      if (!rotated) y = fy + fh - fh * f;
      break;
    case ZPMeterType3:
      h = fh * f;
      qy = oy + fh - fh * f;
      if (rotated) x = fx + fh - fh * f;
      break;
  }
  GetDrawRect()->CreateFrom(x, y, w, h);
  SetQuadOffset(qx, qy);
}

}  // namespace zephrin
