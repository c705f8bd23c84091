#include "framework/widgets/MeterObject.h"

#include "framework/QNDSpriteFrameCache.h"

namespace gvb {

namespace {

// How a type cuts a frame: along its width or its height, which corner of the
// draw rectangle moves in by the cut-off part ('x', 'y' or neither), and
// whether the quad offset moves with it (so the part shown stays in place).
struct Cut {
  bool alongWidth;
  char moves;
  bool shiftsOffset;
};

// By type, for frames stored upright and for frames stored rotated.
const Cut kUpright[4] = {{true, 'x', true}, {true, 0, false}, {false, 'y', false}, {false, 0, true}};
const Cut kRotated[4] = {{true, 0, false}, {true, 'y', true}, {false, 0, false}, {false, 'x', true}};

}  // namespace

void MeterObject::SetMeterTo(float fraction, int type) {
  fraction_ = fraction;
  meterType_ = type;
  quandor::QNDSpriteFrame* frame = GetCurrentSpriteFrame();
  if (!frame || type < 0 || type > 3) return;
  const Cut& c = frame->isRotated() ? kRotated[type] : kUpright[type];
  const quandor::QNDRectangle& r = *frame->getRect();
  float x = r.x, y = r.y, w = r.width, h = r.height;
  float qx = frame->getOffset().x, qy = frame->getOffset().y;
  const float cut = c.alongWidth ? r.width - r.width * fraction : r.height - r.height * fraction;
  if (c.alongWidth)
    w = r.width * fraction;
  else
    h = r.height * fraction;
  if (c.moves == 'x') x += cut;
  if (c.moves == 'y') y += cut;
  if (c.shiftsOffset) (c.alongWidth ? qx : qy) += cut;
  GetDrawRect()->CreateFrom(x, y, w, h);
  SetQuadOffset(qx, qy);
}

}  // namespace gvb
