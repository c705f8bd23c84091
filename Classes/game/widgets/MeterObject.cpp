#include "game/widgets/MeterObject.h"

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
//
// A rotated frame is stored a quarter turn clockwise: the picture's left edge
// is the top row of its region in the sheet and its top edge the region's
// right column, so the picture's width runs down the sheet (y) and its height
// from the bottom runs left to right (x). Keeping the picture's
// right part (type 0) therefore moves the draw rectangle's y in by the cut,
// and keeping its left part (type 1) leaves it in place; keeping the bottom
// part (type 2) keeps the region's left columns, and keeping the top part
// (type 3) moves x in. The quad offsets are those of the upright types, so
// both kinds of frame show the same part in the same place.
const Cut kUpright[4] = {{true, 'x', true}, {true, 0, false}, {false, 'y', false}, {false, 0, true}};
const Cut kRotated[4] = {{true, 'y', true}, {true, 0, false}, {false, 0, false}, {false, 'x', true}};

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
