// The box in which a frame-counted tween hands its current value to its
// update callback: an engine reference-counted object holding one double.
#pragma once

#include "engine/Object.h"

class TweenValue : public engine::Object {
 public:
  explicit TweenValue(double value) : value_(value) {}

  // A new, autoreleased box around value.
  static TweenValue* numberWithValue(double value);
  double getValue() const { return value_; }

  Object* copy() const override { return new TweenValue(value_); }
  bool isEqual(const Object* other) const override;

 private:
  double value_;
};

namespace quandor {
using ::TweenValue;
}  // namespace quandor
