/*
 * Computes eased values and steps the running tweens through them. AddTween turns an easing name
 * into a curve object and appends a Tween to one shared list; UpdateTweens then walks a snapshot
 * of that list, where Run asks the curve for the value and passes it to the target's update
 * callback. A tween that has used up its steps leaves the list before its completion callback
 * runs. References and the removed_ flag together let callbacks change the list during the walk.
 */
#include "framework/Tweener.h"

#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "framework/QNDArray.h"

TweenValue* TweenValue::numberWithValue(double value) {
  auto* box = new TweenValue(value);
  box->autorelease();
  return box;
}

// A null or an object of another type fails the cast and compares unequal. The doubles are
// compared exactly, without tolerance.
bool TweenValue::isEqual(const Object* other) const {
  auto* o = dynamic_cast<const TweenValue*>(other);
  return o && o->value_ == value_;
}

namespace quandor {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// ---- Easing curves (u = t / d; the InOut forms use w = t / (d / 2)).

double easeNone(double t, double b, double c, double d) { return c * (t / d) + b; }

double easeInQuad(double t, double b, double c, double d) {
  double u = t / d;
  return c * u * u + b;
}

// Rises fast and slows down: with b = 0, c = 10 and t = d / 2, u is 0.5 and the result is -10 *
// 0.5 * -1.5 = 7.5.
double easeOutQuad(double t, double b, double c, double d) {
  double u = t / d;
  return -c * u * (u - 2) + b;
}

double easeInOutQuad(double t, double b, double c, double d) {
  double w = t / (d / 2);
  if (w < 1) return c / 2 * w * w + b;
  // In the second half v runs from 0 to 1 and the factor from 1 to 2, so this branch starts at b +
  // c / 2, where the first one ends, and finishes at b + c.
  double v = w - 1;
  return c / 2 * -(v * (v - 2) - 1) + b;
}

double easeInCubic(double t, double b, double c, double d) {
  double u = t / d;
  return c * u * u * u + b;
}

double easeOutCubic(double t, double b, double c, double d) {
  double v = t / d - 1;
  return c * (v * v * v + 1) + b;
}

double easeInOutCubic(double t, double b, double c, double d) {
  double w = t / (d / 2);
  if (w < 1) return c / 2 * w * w * w + b;
  // Here v runs from -1 to 0, which takes v * v * v + 2 from 1 to 2 and so joins the first half at
  // b + c / 2. The quartic, quintic, circular and Back InOut curves shift w by 2 for the same
  // reason.
  double v = w - 2;
  return c / 2 * (v * v * v + 2) + b;
}

double easeInQuart(double t, double b, double c, double d) {
  double u = t / d;
  return c * u * u * u * u + b;
}

double easeOutQuart(double t, double b, double c, double d) {
  double v = t / d - 1;
  return -c * (v * v * v * v - 1) + b;
}

double easeInOutQuart(double t, double b, double c, double d) {
  double w = t / (d / 2);
  if (w < 1) return c / 2 * w * w * w * w + b;
  double v = w - 2;
  return c / 2 * -(v * v * v * v - 2) + b;
}

double easeInQuint(double t, double b, double c, double d) {
  double u = t / d;
  return c * u * u * u * u * u + b;
}

double easeOutQuint(double t, double b, double c, double d) {
  double v = t / d - 1;
  return c * (v * v * v * v * v + 1) + b;
}

double easeInOutQuint(double t, double b, double c, double d) {
  double w = t / (d / 2);
  if (w < 1) return c / 2 * w * w * w * w * w + b;
  double v = w - 2;
  return c / 2 * (v * v * v * v * v + 2) + b;
}

double easeInSine(double t, double b, double c, double d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }

double easeOutSine(double t, double b, double c, double d) { return c * std::sin(t / d * (kPi / 2)) + b; }

double easeInOutSine(double t, double b, double c, double d) {
  return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

// The root needs u within -1 to 1, or the result is NaN. Tween::Run keeps to this by passing steps
// from 1 to the frame count.
double easeInCirc(double t, double b, double c, double d) {
  double u = t / d;
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}

double easeOutCirc(double t, double b, double c, double d) {
  double v = t / d - 1;
  return c * std::sqrt(1 - v * v) + b;
}

double easeInOutCirc(double t, double b, double c, double d) {
  double w = t / (d / 2);
  if (w < 1) return c / 2 * -(std::sqrt(1 - w * w) - 1) + b;
  double v = w - 2;
  return c / 2 * (std::sqrt(1 - v * v) + 1) + b;
}

// The Back curves overshoot by s = 1: (s + 1)·u − s is 2u − 1.
double easeInBack(double t, double b, double c, double d) {
  // The factor 2u - 1 is negative below u = 0.5, so the value first moves away from the target. It
  // is furthest off at u = 1/3, by c / 27: a change of 27 starts by dipping 1 below b.
  double u = t / d;
  return c * u * u * (2 * u - 1) + b;
}

double easeOutBack(double t, double b, double c, double d) {
  // Mirrors easeInBack: v = -1/3, two thirds of the way through, gives 1/27 + 1, so the value
  // passes the end by c / 27 before it settles there.
  double v = t / d - 1;
  return c * (v * v * (2 * v + 1) + 1) + b;
}

double easeInOutBack(double t, double b, double c, double d) {
  double w = t / (d / 2);
  if (w < 1) return c / 2 * (w * w * (2 * w - 1)) + b;
  double v = w - 2;
  return c / 2 * (v * v * (2 * v + 1) + 2) + b;
}

// Four parabolas with the same factor, 7.5625 = 2.75 * 2.75. Each later one is centred by the
// subtraction and lifted so that it meets its neighbours at the end value: at u = 2 / 2.75 the
// second gives 0.25 + 0.75 = 1 and the third 0.0625 + 0.9375 = 1. Changing one constant alone
// opens a jump between the arcs.
double easeOutBounce(double t, double b, double c, double d) {
  double u = t / d;
  if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
  if (u < 2 / 2.75) {
    u -= 1.5 / 2.75;
    return c * (7.5625 * u * u + 0.75) + b;
  }
  if (u < 2.5 / 2.75) {
    u -= 2.25 / 2.75;
    return c * (7.5625 * u * u + 0.9375) + b;
  }
  u -= 2.625 / 2.75;
  return c * (7.5625 * u * u + 0.984375) + b;
}

// Plays easeOutBounce backwards in time and upside down. The inner call takes 0 as start so that b
// is added once, at the end.
double easeInBounce(double t, double b, double c, double d) { return c - easeOutBounce(d - t, 0, c, d) + b; }

double easeInOutBounce(double t, double b, double c, double d) {
  // Each half runs a full bounce at double speed and half height. At t = d / 2 the second branch
  // applies and gives c * 0.5 + b.
  if (t < d / 2) return easeInBounce(t * 2, 0, c, d) * 0.5 + b;
  return easeOutBounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

double easeInExpo(double t, double b, double c, double d) {
  // The formula only comes close to b at step 0: 2 to the power -10 is about 0.00098, against the
  // 0.001 taken off. The early return makes the start exact.
  if (t == 0) return b;
  return c * std::pow(2, 10 * (t / d - 1)) + b - c * 0.001;
}

double easeOutExpo(double t, double b, double c, double d) {
  // At the last step the factor would be 1.001 * (1 - 0.00098), slightly more than 1, so the exact
  // end value is returned instead.
  if (t == d) return b + c;
  return c * 1.001 * (1 - std::pow(2, -10 * t / d)) + b;
}

double easeInOutExpo(double t, double b, double c, double d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  double w = t / (d / 2);
  if (w < 1) return c / 2 * std::pow(2, 10 * (w - 1)) + b - c * 0.0005;
  return c / 2 * 1.0005 * (2 - std::pow(2, -10 * (w - 1))) + b;
}

namespace {

// The Elastic curves' shape: the period p (held as a 32-bit float), the
// amplitude a (the change truncated toward zero) and the shift s (p / 4
// truncated toward zero). Truncation is done in double so that no value can
// overflow an integer.
struct Elastic {
  double p, a, s;
};

// For 30 frames and a factor of 0.3, p is 9 and s is 2, cut down from 2.25; a change of -7.8 gives
// the amplitude -7. The shift of about a quarter period puts the sine near -1 where the wave is
// strongest.
Elastic ElasticShape(double c, double d, double periodFactor) {
  float p = static_cast<float>(d * periodFactor);
  double a = c != 0 ? std::trunc(c) : 0;
  double s = std::trunc(static_cast<double>(p) / 4);
  return {p, a, s};
}

}  // namespace

double easeInElastic(double t, double b, double c, double d) {
  if (t == 0) return b;
  double u = t / d;
  if (u == 1) return b + c;
  Elastic e = ElasticShape(c, d, 0.3);
  double v = u - 1;
  // The power grows from about 0.001 to 1, so the swings widen towards the end. With 40 frames p
  // is 12 and s is 3, and as v nears 0 the sine nears -1, which brings the value to b + a.
  return b - e.a * std::pow(2, 10 * v) * std::sin((v * d - e.s) * (2 * kPi) / e.p);
}

double easeOutElastic(double t, double b, double c, double d) {
  if (t == 0) return b;
  double u = t / d;
  if (u == 1) return b + c;
  Elastic e = ElasticShape(c, d, 0.3);
  return e.a * std::pow(2, -10 * u) * std::sin((u * d - e.s) * (2 * kPi) / e.p) + c + b;
}

double easeInOutElastic(double t, double b, double c, double d) {
  if (t == 0) return b;
  double w = t / (d / 2);
  if (w == 2) return b + c;
  Elastic e = ElasticShape(c, d, 0.3 * 1.5);
  double v = w - 1;
  // One wave serves both halves; only the sign and the direction of the power differ, so the swing
  // grows until v = 0 and then dies away around b + c.
  double wave = std::sin((v * d - e.s) * (2 * kPi) / e.p);
  if (w < 1) return -0.5 * e.a * std::pow(2, 10 * v) * wave + b;
  return 0.5 * e.a * std::pow(2, -10 * v) * wave + c + b;
}

// ---- Tween

Tween::Tween(float start, float end, int frames, engine::Object* target, engine::VoidHandler completion,
             engine::ObjectHandler update, TweenObject* easing)
    : start_(start),
      end_(end),
      change_(end - start),
      frames_(frames),
      target_(target),
      completion_(completion),
      update_(update),
      easing_(easing) {}

// Gives back the creation reference taken over in the constructor. The target is left alone, as
// the tween holds no reference to it.
Tween::~Tween() { engine::safeRelease(easing_); }

bool Tween::Run() {
  if (paused_) return false;
  // Tested before the curve is asked, so a frame count of 0 never reaches the divisions by d. A
  // tween of 2 frames updates in its first two calls and returns true in the third.
  if (stepCount_ >= frames_) return true;
  ++stepCount_;
  lastValue_ = easing_->CalculatePositionWith(stepCount_, start_, change_, frames_);
  // The callback may drop this very tween. The reference held by UpdateTweens keeps the object
  // alive until Run has returned.
  if (target_ && update_) (target_->*update_)(TweenValue::numberWithValue(lastValue_));
  return false;
}

void Tween::Complete() {
  if (target_ && completion_) (target_->*completion_)();
}

// ---- Tweener

namespace {

// The running tweens in the order they were added; the list holds each
// tween's creation reference. Never destroyed.
QNDArray& TweenList() {
  static auto* list = new QNDArray();
  return *list;
}

Tween* TweenAt(int i) { return static_cast<Tween*>(TweenList().ObjectAtIndex(i)); }

// The easing object for a name, compared in the order of the constants; null
// for an unknown name.
TweenObject* CreateEasing(const std::string& name) {
// Expands to one test per curve. The new object's creation reference passes through AddTween to
// the Tween, which releases it in its destructor.
#define QND_MATCH_EASING(Name, fn) \
  if (name == kTweenEase##Name) return new Ease##Name();
  QND_TWEEN_EASINGS(QND_MATCH_EASING)
#undef QND_MATCH_EASING
  return nullptr;
}

}  // namespace

void Tweener::Initialize() {}

void Tweener::Drop(Tween* tween) {
  TweenList().RemoveObject(tween);
  // Must come before the release, which destroys the tween when no walk holds it. The flag tells a
  // walk under way to skip it.
  tween->removed_ = true;
  tween->release();
}

void Tweener::AddTween(const std::string& easing, float start, float end, int frames, engine::Object* target,
                       engine::VoidHandler completion, engine::ObjectHandler update) {
  TweenObject* curve = CreateEasing(easing);
  if (!curve) {
    engine::log("Tweener: unknown easing \"%s\", moving linearly", easing.c_str());
    curve = new EaseNone();
  }
  TweenList().AddObject(new Tween(start, end, frames, target, completion, update, curve));
}

void Tweener::UpdateTweens() {
  // Walk the tweens that exist now, each held for the walk: a callback may
  // drop any of them (its own included) or add new ones, which wait for the
  // next frame.
  std::vector<Tween*> walk;
  walk.reserve(static_cast<std::size_t>(TweenList().Count()));
  // Retains before any callback runs, so the pointers in walk stay valid even when a callback
  // empties the list.
  for (int i = 0; i < TweenList().Count(); ++i) {
    Tween* tween = TweenAt(i);
    tween->retain();
    walk.push_back(tween);
  }
  for (Tween* tween : walk) {
    if (tween->removed_ || !tween->Run()) continue;
    // Off the list and flagged before Complete: a completion callback that removes its target's
    // tweens no longer finds this one, so the list's reference is not released twice.
    TweenList().RemoveObject(tween);
    tween->removed_ = true;
    tween->Complete();
    tween->release();  // the list's reference
  }
  // Ends the hold on the snapshot. Tweens completed or dropped during the walk are destroyed here,
  // unless something else retains them.
  for (Tween* tween : walk) tween->release();
}

void Tweener::RemoveAllTweens() {
  while (TweenList().Count() > 0) Drop(TweenAt(0));
}

void Tweener::RemoveTweensInAScreen(engine::Object* target) {
  // The index stays put after a drop, because another tween may have moved into that place and
  // needs testing too. A null target matches the tweens added without one.
  for (int i = 0; i < TweenList().Count();) {
    Tween* tween = TweenAt(i);
    if (tween->target_ == target)
      Drop(tween);
    else
      ++i;
  }
}

// Marks the tweens that exist now; one added later for the same target starts unpaused. The step
// count is kept, so a tween continues from where it stopped.
void Tweener::PauseTweensInAScreen(engine::Object* target) {
  for (int i = 0; i < TweenList().Count(); ++i)
    if (TweenAt(i)->target_ == target) TweenAt(i)->paused_ = true;
}

void Tweener::UnpauseTweensInAScreen(engine::Object* target) {
  for (int i = 0; i < TweenList().Count(); ++i)
    if (TweenAt(i)->target_ == target) TweenAt(i)->paused_ = false;
}

bool Tweener::IsTweenerActive() { return TweenList().Count() > 0; }

}  // namespace quandor
