// Frame-counted tweens: one number moved from a start to an end value over a
// fixed number of frames along a named easing curve.
//
// Tweener::UpdateTweens() is called once per frame by the root layer, on the
// main thread. Each running tween then takes one step and hands its value, in
// a new autoreleased TweenValue, to its update callback; a tween of N frames
// delivers the steps 1 to N in N frames (never the start value itself) and
// calls its completion callback in the frame after its last step. A tween of
// 0 frames completes at its first frame step without any update.
//
// Ownership: the tween list holds each tween; the target is NOT retained, so
// a target that goes away first calls RemoveTweensInAScreen(target).
//
// Callbacks may add and remove tweens: a tween added from a callback takes
// its first step in the next frame, and a tween removed from a callback gets
// no further step or completion in this frame.
//
// Everything here belongs to the main thread; there is no lock.
#pragma once

#include <string>

#include "engine/Object.h"
#include "framework/TweenValue.h"

namespace quandor {

// The easing curves, each a free function of the step t, the start value b,
// the change c and the number of frames d.
#define QND_TWEEN_EASINGS(X)                                                                                \
  X(None, easeNone)                                                                                         \
  X(InQuad, easeInQuad)                                                                                     \
  X(OutQuad, easeOutQuad)                                                                                   \
  X(InOutQuad, easeInOutQuad) X(InCubic, easeInCubic) X(OutCubic, easeOutCubic)                             \
      X(InOutCubic, easeInOutCubic) X(InQuart, easeInQuart) X(OutQuart, easeOutQuart)                       \
          X(InOutQuart, easeInOutQuart) X(InQuint, easeInQuint) X(OutQuint, easeOutQuint)                   \
              X(InOutQuint, easeInOutQuint) X(InSine, easeInSine) X(OutSine, easeOutSine)                   \
                  X(InOutSine, easeInOutSine) X(InCirc, easeInCirc) X(OutCirc, easeOutCirc)                 \
                      X(InOutCirc, easeInOutCirc) X(InBack, easeInBack) X(OutBack, easeOutBack)             \
                          X(InOutBack, easeInOutBack) X(InBounce, easeInBounce) X(OutBounce, easeOutBounce) \
                              X(InOutBounce, easeInOutBounce) X(InExpo, easeInExpo) X(OutExpo, easeOutExpo) \
                                  X(InOutExpo, easeInOutExpo) X(InElastic, easeInElastic)                   \
                                      X(OutElastic, easeOutElastic) X(InOutElastic, easeInOutElastic)

#define QND_DECLARE_EASING_FUNCTION(Name, fn) double fn(double t, double b, double c, double d);
QND_TWEEN_EASINGS(QND_DECLARE_EASING_FUNCTION)
#undef QND_DECLARE_EASING_FUNCTION

// An easing curve as an object: CalculatePositionWith(t, b, c, d) gives the
// value at step t.
class TweenObject : public engine::Object {
 public:
  virtual double CalculatePositionWith(double t, double b, double c, double d) = 0;
};

// One class per curve (EaseNone, EaseInQuad, …), each forwarding to its
// function, and one name constant per curve (kTweenEaseNone is "EaseNone",
// and so on) by which callers choose it.
#define QND_DECLARE_EASING_CLASS(Name, fn)                                                                   \
  class Ease##Name : public TweenObject {                                                                    \
   public:                                                                                                   \
    double CalculatePositionWith(double t, double b, double c, double d) override { return fn(t, b, c, d); } \
  };                                                                                                         \
  constexpr char kTweenEase##Name[] = "Ease" #Name;
QND_TWEEN_EASINGS(QND_DECLARE_EASING_CLASS)
#undef QND_DECLARE_EASING_CLASS

// One running tween. Made by Tweener::AddTween and owned by the tween list.
class Tween : public engine::Object {
 public:
  // Takes over the creation reference of easing (never null).
  Tween(float start, float end, int frames, engine::Object* target, engine::VoidHandler completion,
        engine::ObjectHandler update, TweenObject* easing);
  ~Tween() override;

  // One step; true once the tween has delivered all of its steps. A paused
  // tween changes nothing and reports false.
  bool Run();
  // Calls the completion callback on the target, when both are set.
  void Complete();

  float getStartValue() const { return start_; }
  float getEndValue() const { return end_; }
  float getChange() const { return change_; }
  int getFrames() const { return frames_; }
  int getStepCount() const { return stepCount_; }
  double getLastValue() const { return lastValue_; }
  engine::Object* getTarget() const { return target_; }
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }

 private:
  friend class Tweener;
  float start_;
  float end_;
  float change_;
  int frames_;
  int stepCount_ = 0;
  bool paused_ = false;
  double lastValue_ = 0;
  engine::Object* target_;
  engine::VoidHandler completion_;
  engine::ObjectHandler update_;
  TweenObject* easing_;
  // Set once the tween is taken off the list, so that a frame step already
  // under way passes it by.
  bool removed_ = false;
};

class Tweener {
 public:
  // Does nothing: the tween list exists from the first use.
  static void Initialize();
  // Appends a tween of easing from start to end over frames steps. target
  // receives update(TweenValue*) each step and completion() at the end; either
  // callback may be null, and a null target gets no calls. An easing name that
  // is none of the kTweenEase… constants logs a line and moves linearly.
  static void AddTween(const std::string& easing, float start, float end, int frames, engine::Object* target,
                       engine::VoidHandler completion, engine::ObjectHandler update);
  // Advances every tween that was running when the call began by one step,
  // and completes and removes those that are done.
  static void UpdateTweens();
  // Drops every tween; no completion callback runs.
  static void RemoveAllTweens();
  // Drops the tweens of target; no completion callback runs.
  static void RemoveTweensInAScreen(engine::Object* target);
  // Set or clear the paused flag of target's tweens.
  static void PauseTweensInAScreen(engine::Object* target);
  static void UnpauseTweensInAScreen(engine::Object* target);
  // True while at least one tween exists.
  static bool IsTweenerActive();

 private:
  // Takes tween off the list and drops the list's reference.
  static void Drop(Tween* tween);
};

}  // namespace quandor
