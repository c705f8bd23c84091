/*
 * Moves objects toward target points by a fraction of the remaining distance per frame. Adding a
 * tween checks the request and appends it to one shared list; the frame update then steps a
 * snapshot of that list, reports progress or arrival through the callbacks, and takes arrived
 * tweens off at the end. A tween taken off the list is also flagged as removed, which is how a
 * walk already under way knows to skip it.
 */
#include "framework/QNDTweener.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace quandor {

// ---- QNDTween

QNDTween::QNDTween(engine::Object* object, QNDFollowable* mover, float targetX, float targetY, int divisor,
                   engine::Object* callbackTarget, engine::ObjectHandler completion,
                   engine::ObjectHandler update, bool flag)
    : object_(object),
      mover_(mover),
      startX_(mover->GetCenterX()),
      startY_(mover->GetCenterY()),
      targetX_(targetX),
      targetY_(targetY),
      currentX_(startX_),
      currentY_(startY_),
      divisor_(divisor),
      callbackTarget_(callbackTarget),
      completion_(completion),
      update_(update),
      flag_(flag) {
  object_->retain();
}

QNDTween::~QNDTween() { object_->release(); }

bool QNDTween::Run() {
  if (paused_) return false;
  // Steps from the tween's own stored point, not the object's present centre, so a move made
  // elsewhere is overwritten. From 0 to 100 with divisor 4 the points are 25, 43.75 and so on;
  // divisor 1 arrives at once.
  currentX_ += (targetX_ - currentX_) / divisor_;
  currentY_ += (targetY_ - currentY_) / divisor_;
  float dx = targetX_ - currentX_, dy = targetY_ - currentY_;
  // The remainder shrinks by a constant factor, so without a threshold the end would drag on. A
  // distance of 100 with divisor 2 halves to about 0.098 on the tenth step and lands there.
  bool arrived = std::sqrt(dx * dx + dy * dy) <= 0.1f;
  if (arrived) {
    currentX_ = targetX_;
    currentY_ = targetY_;
  }
  // Set before the callbacks run, so they see the new centre.
  mover_->SetCenter(currentX_, currentY_);
  if (!arrived && callbackTarget_ && update_) (callbackTarget_->*update_)(object_);
  return arrived;
}

void QNDTween::Complete() {
  if (callbackTarget_ && completion_) (callbackTarget_->*completion_)(object_);
}

// ---- QNDTweener

engine::Array& QNDTweener::List() {
  // Holds a reference to each tween. Never destroyed.
  static auto* list = engine::Array::createRetained();
  return *list;
}

// The first match is the only one, because adding refuses an object that already has a tween.
QNDTween* QNDTweener::Find(const engine::Object* object) {
  for (engine::Object* o : List()) {
    auto* tween = static_cast<QNDTween*>(o);
    if (tween->object_ == object) return tween;
  }
  return nullptr;
}

void QNDTweener::Drop(QNDTween* tween) {
  // Flagged first, since taking it off the list may give up its last reference.
  tween->removed_ = true;
  List().removeObject(tween);
}

void QNDTweener::AddTween(engine::Object* object, float targetX, float targetY, int divisor,
                          engine::Object* callbackTarget, engine::ObjectHandler completion,
                          engine::ObjectHandler update, bool flag) {
  auto* mover = dynamic_cast<QNDFollowable*>(object);
  if (!mover) {
    std::fputs("\nError adding tween...object cannot be moved", stdout);
    std::fflush(stdout);
    return;
  }
  if (Find(object)) {
    std::fputs("\nError adding tween...already tweening object", stdout);
    std::fflush(stdout);
    return;
  }
  // A divisor below 1 would overshoot or never arrive.
  if (divisor < 1) {
    std::fputs("\nError adding tween...divisor must be at least 1", stdout);
    std::fflush(stdout);
    return;
  }
  auto* tween =
      new QNDTween(object, mover, targetX, targetY, divisor, callbackTarget, completion, update, flag);
  List().addObject(tween);
  // The list's reference now keeps the tween alive, so the creation reference is given up.
  tween->release();
}

void QNDTweener::UpdateTweens() {
  // Walk the tweens that exist now, each held for the walk, so that a
  // callback may remove any of them or add new ones (those wait for the
  // next frame).
  std::vector<engine::Object*> walk = List().snapshot();
  for (engine::Object* o : walk) o->retain();
  std::vector<QNDTween*> arrived;
  for (engine::Object* o : walk) {
    auto* tween = static_cast<QNDTween*>(o);
    if (tween->removed_ || !tween->Run()) continue;
    tween->Complete();
    // Still listed while its completion runs, so a callback that wants a new tween for the same
    // object has to remove this one first.
    arrived.push_back(tween);
  }
  // A completion or a later callback may already have removed the tween, hence the second look at
  // the flag.
  for (QNDTween* tween : arrived)
    if (!tween->removed_) Drop(tween);
  // Comes last because the arrived tweens are read until here.
  for (engine::Object* o : walk) o->release();
}

bool QNDTweener::IsTweenActiveForObject(const engine::Object* object) { return Find(object) != nullptr; }

bool QNDTweener::RemoveTweenOfObject(const engine::Object* object) {
  QNDTween* tween = Find(object);
  if (!tween) return false;
  Drop(tween);
  return true;
}

void QNDTweener::RemoveAllTweens() {
  for (engine::Object* o : List().snapshot()) static_cast<QNDTween*>(o)->removed_ = true;
  List().removeAllObjects();
}

bool QNDTweener::IsTweenerActive() { return List().count() > 0; }

void QNDTweener::PauseTweensInAScreen(const engine::Object* target) {
  for (engine::Object* o : List()) {
    auto* tween = static_cast<QNDTween*>(o);
    // A null target matches the tweens that have no callback target.
    if (tween->callbackTarget_ == target) tween->paused_ = true;
  }
}

void QNDTweener::UnpauseTweensInAScreen(const engine::Object* target) {
  for (engine::Object* o : List()) {
    auto* tween = static_cast<QNDTween*>(o);
    if (tween->callbackTarget_ == target) tween->paused_ = false;
  }
}

}  // namespace quandor
