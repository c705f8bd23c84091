// Follow tweens: each frame a display object's centre moves toward a target
// point by 1 / divisor of the remaining distance, until it is within 0.1 of
// the target, where it lands exactly. A dragged object that is let go goes
// back to where its drag began this way.
//
// QNDTweener::UpdateTweens() is called once per frame by the root layer, on
// the main thread, after the frame-counted tweens. Everything here belongs to
// the main thread; there is no lock.
//
// Ownership: a tween retains the object it moves until the tween ends or is
// removed, so an object released by its screen mid-tween stays valid for it.
// The callback target is NOT retained; a target that goes away first removes
// the tweens (RemoveTweenOfObject or RemoveAllTweens).
#pragma once

#include "engine/Array.h"
#include "engine/Object.h"

namespace quandor {

// What a follow tween needs of the object it moves: its centre, read and set.
// The display object implements it beside its engine object base.
class QNDFollowable {
 public:
  virtual ~QNDFollowable() = default;
  virtual float GetCenterX() const = 0;
  virtual float GetCenterY() const = 0;
  virtual void SetCenter(float x, float y) = 0;
};

// One follow tween. Made by QNDTweener::AddTween and held by its list.
class QNDTween : public engine::Object {
 public:
  // object must be an engine object that is also a QNDFollowable; it is
  // retained. The start and current points are its centre now.
  QNDTween(engine::Object* object, QNDFollowable* mover, float targetX, float targetY, int divisor,
           engine::Object* callbackTarget, engine::ObjectHandler completion, engine::ObjectHandler update,
           bool flag);
  ~QNDTween() override;

  // One step; true when the object has arrived. A paused tween changes
  // nothing and reports false.
  bool Run();
  // Calls the completion callback with the object, when it and a callback
  // target are set.
  void Complete();

  engine::Object* getObject() const { return object_; }
  engine::Object* getCallbackTarget() const { return callbackTarget_; }
  float getStartX() const { return startX_; }
  float getStartY() const { return startY_; }
  float getCurrentX() const { return currentX_; }
  float getCurrentY() const { return currentY_; }
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }

 private:
  friend class QNDTweener;
  engine::Object* object_;
  QNDFollowable* mover_;
  float startX_, startY_;
  float targetX_, targetY_;
  float currentX_, currentY_;
  int divisor_;
  engine::Object* callbackTarget_;
  engine::ObjectHandler completion_;
  engine::ObjectHandler update_;
  bool flag_;  // kept as given; no step reads it
  bool paused_ = false;
  // Set once the tween is taken off the list, so that a frame step already
  // under way passes it by.
  bool removed_ = false;
};

class QNDTweener {
 public:
  // Starts moving object (an engine object that is also a QNDFollowable)
  // toward (targetX, targetY). callbackTarget receives update(object) after
  // each step that did not arrive and completion(object) on arrival; either
  // may be null. Refused, with a line on the standard output, when the object
  // already has a tween, is not a QNDFollowable, or divisor is below 1.
  static void AddTween(engine::Object* object, float targetX, float targetY, int divisor,
                       engine::Object* callbackTarget, engine::ObjectHandler completion,
                       engine::ObjectHandler update, bool flag);
  // Advances every tween that was running when the call began by one step;
  // the tweens that arrived are completed during the walk and removed after it.
  static void UpdateTweens();
  static bool IsTweenActiveForObject(const engine::Object* object);
  // Drops the object's tween without callbacks; false when it had none.
  static bool RemoveTweenOfObject(const engine::Object* object);
  static void RemoveAllTweens();
  static bool IsTweenerActive();
  // Set or clear the paused flag of the tweens whose callback target is target.
  static void PauseTweensInAScreen(const engine::Object* target);
  static void UnpauseTweensInAScreen(const engine::Object* target);

 private:
  static engine::Array& List();
  static QNDTween* Find(const engine::Object* object);
  static void Drop(QNDTween* tween);
};

}  // namespace quandor
