// A meter: a display object whose sprite frame is cut to a fraction of its
// length, from the side its type names. Main thread only.
#pragma once

#include "framework/QNDBasicObject.h"

namespace zephrin {

// 0 and 1 cut the width, 2 and 3 the height; 1 and 3 also move the quad
// offset so that the kept part stays where it was in the full frame.
enum ZPMeterType : int { ZPMeterType0 = 0, ZPMeterType1 = 1, ZPMeterType2 = 2, ZPMeterType3 = 3 };

class ZPMeterObject : public quandor::QNDBasicObject {
 public:
  explicit ZPMeterObject(ZPMeterType type) : type_(type) {}

  // Stores fraction and cuts the current sprite frame's rectangle and quad
  // offset by the type (upright and rotated frames differ). Without a sprite
  // frame, or with a type outside 0 to 3, only the fraction is stored.
  void SetMeterTo(float fraction);
  float getMeterLength() const { return length_; }
  ZPMeterType getMeterType() const { return type_; }

 private:
  ZPMeterType type_;
  float length_ = 0;
};

}  // namespace zephrin
