// Boxed numbers: engine objects that hold one value.
#pragma once

#include "engine/Object.h"

namespace engine {

// Equality needs the same T on both sides: the cast in isEqual() fails for a box of another type,
// so Integer 1 and LongLong 1 are unequal. A Double holding NaN is not even equal to itself.
template <class T>
class Boxed : public Object {
 public:
  explicit Boxed(T v) : value_(v) {}
  // A new, autoreleased box.
  static Boxed* create(T v) {
    auto* b = new Boxed(v);
    b->autorelease();
    return b;
  }
  T getValue() const { return value_; }
  void setValue(T v) { value_ = v; }
  Object* copy() const override { return new Boxed(value_); }
  bool isEqual(const Object* other) const override {
    auto* o = dynamic_cast<const Boxed*>(other);
    return o && o->value_ == value_;
  }

 private:
  T value_;
};

using Integer = Boxed<int>;
using LongLong = Boxed<long long>;
using Float = Boxed<float>;
using Double = Boxed<double>;
using Bool = Boxed<bool>;

}  // namespace engine
