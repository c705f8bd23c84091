// A progress bar: a display object showing a sheet frame cut down to a
// fraction of its width or height.
//
// Types: 0 the width from the right edge, 1 the width from the left edge,
// 2 the height from the bottom edge, 3 the height from the top edge (frames
// stored rotated in their sheet are cut along the other texture axis). The
// part shown stays where it is in the full frame. Main thread only.
#pragma once

#include "framework/QNDBasicObject.h"

namespace gvb {

class MeterObject : public quandor::QNDBasicObject {
 public:
  // Stores both values; for types 0 to 3 cuts the current sheet frame (the
  // object must show one, LoadFrameWithName) to the fraction. Other types,
  // or an object without a sheet frame, only store them.
  void SetMeterTo(float fraction, int type);
  float GetFraction() const { return fraction_; }
  int GetMeterType() const { return meterType_; }

 private:
  float fraction_ = 0;
  int meterType_ = 0;
};

}  // namespace gvb
