/*
 * Scrolls a set of display objects along one axis, either freely with a kinetic glide or page by
 * page. Touches go through dragBegin, dragMove and dragEnd, which move the content and leave
 * behind a speed, a direction and sometimes a target; Update then plays that glide out, one step
 * per call. Tweens are a second way to move, driven by callbacks. All of them end in SetPosition,
 * which places the children relative to the centres they had when added. The limits lower_ and
 * upper_ come from SetScrollerType.
 */
#include "publisher/ui/ZPScroller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"

namespace zephrin {

namespace {

int signOf(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

engine::Rect designArea() {
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  return engine::Rect(0, 0, static_cast<float>(e->designWidth), static_cast<float>(e->designHeight));
}

// Turns a centre and a size into a corner rectangle: centre (100, 50) with size 40 by 20 gives
// origin (80, 40). Null gives a default rectangle.
engine::Rect objectRect(quandor::QNDBasicObject* o) {
  if (!o) return engine::Rect();
  const float w = o->GetDrawRectWidth(), h = o->GetDrawRectHeight();
  return engine::Rect(o->GetCenterX() - w / 2, o->GetCenterY() - h / 2, w, h);
}

}  // namespace

ZPScroller::ZPScroller()
    : children_(engine::Array::createRetained()),
      distance_(quandor::EngineUtils::GetInstance()->designHeight),
      scrollArea_(designArea()) {
  initial_.reserve(kMaxChildren);
  SetScrollerType(ZPScrollerKineticVertical);
}

ZPScroller::~ZPScroller() {
  // The tweens call back into this object, so they go before its members are released.
  quandor::Tweener::RemoveTweensInAScreen(this);
  children_->release();
  engine::safeRelease(tweenParams_);
  engine::safeRelease(scrollAreaObject_);
}

void ZPScroller::setScrollAreaObject(quandor::QNDBasicObject* o) {
  engine::assignRetained(scrollAreaObject_, o);
}

// The limits are worked out from the values held now; SetScrollAreaRect does not refresh them, so
// set the type again after changing the area. Content moves towards negative positions when
// horizontal and positive ones when vertical. With a distance of 100, 10 screens and an area 480
// high, kinetic vertical runs from 0 to 900 - 480 = 420; three pages of 320 run from 0 to 640, or
// from -640 to 0 when horizontal.
void ZPScroller::SetScrollerType(ZPScrollerType type) {
  type_ = type;
  const int n = totalScreens_;
  const int d = distance_;
  switch (type) {
    case ZPScrollerKineticHorizontal:
      upper_ = 0;
      lower_ = static_cast<int>(static_cast<float>(d * (1 - n)) + scrollArea_.size.width);
      break;
    case ZPScrollerKineticVertical:
      upper_ = static_cast<int>(static_cast<float>(d * (n - 1)) - scrollArea_.size.height);
      lower_ = 0;
      break;
    case ZPScrollerPagedHorizontal:
      upper_ = 0;
      lower_ = d * (1 - n);
      break;
    case ZPScrollerPagedVertical:
      upper_ = d * (n - 1);
      lower_ = 0;
      break;
  }
}

// Takes over the caller's reference, also when the child is refused, so the caller must not
// release it afterwards.
void ZPScroller::AddChild(quandor::QNDBasicObject* object) {
  if (!object) return;
  if (initial_.size() >= kMaxChildren) {
    engine::log("ZPScroller: more than %zu children, one refused", kMaxChildren);
    object->release();
    return;
  }
  children_->addObject(object);
  object->release();
  // Kept at the same index as the child in children_; SetPosition pairs the two by index, so both
  // lists must change together.
  initial_.emplace_back(object->GetCenterX(), object->GetCenterY());
}

void ZPScroller::AddChildersFromArray(const engine::Array* objects) {
  if (!objects) return;
  for (engine::Object* o : objects->snapshot()) {
    auto* child = dynamic_cast<quandor::QNDBasicObject*>(o);
    if (!child) continue;
    // Balances the release in AddChild, as the source array keeps its own reference.
    child->retain();
    AddChild(child);
  }
}

void ZPScroller::RemoveAllChildrens() {
  children_->removeAllObjects();
  initial_.clear();
}

// Offsets are applied to the stored centres and not to the current ones, so rounding errors do not
// pile up. No limit is enforced here; callers clamp first where they need to.
void ZPScroller::SetPosition(float x, float y) {
  posX_ = x;
  posY_ = y;
  for (std::size_t i = 0; i < children_->count() && i < initial_.size(); ++i)
    static_cast<quandor::QNDBasicObject*>(children_->objectAtIndex(i))
        ->SetCenter(initial_[i].x + x, initial_[i].y + y);
}

void ZPScroller::SetScrollAreaRect() { scrollArea_ = designArea(); }
void ZPScroller::SetScrollAreaRect(quandor::QNDBasicObject* object) { scrollArea_ = objectRect(object); }
void ZPScroller::SetScrollAreaRect(const engine::Rect& rect) { scrollArea_ = rect; }
void ZPScroller::SetClippingRect() { clipRect_ = designArea(); }
void ZPScroller::SetClippingRect(quandor::QNDBasicObject* object) { clipRect_ = objectRect(object); }
void ZPScroller::SetClippingRect(const engine::Rect& rect) { clipRect_ = rect; }

void ZPScroller::Draw() {
  if (clipping_)
    quandor::GLUtils::EnableClippingInRect(clipRect_.origin.x, clipRect_.origin.y, clipRect_.size.width,
                                           clipRect_.size.height);
  for (engine::Object* o : children_->snapshot()) static_cast<quandor::QNDBasicObject*>(o)->Draw();
  if (clipping_) quandor::GLUtils::DisableClipping();
}

float ZPScroller::GetScrollerPos() const {
  if (type_ == ZPScrollerPagedHorizontal) return posX_;
  if (type_ == ZPScrollerPagedVertical) return posY_;
  return 0;
}

int ZPScroller::GetCurrentScreenNumber() const {
  if (distance_ == 0) return 0;
  // The cast drops the fraction: at -500 with a distance of 320, -1.56 becomes -1 and the page is
  // 1. Kinetic types have position 0 here and so report page 0.
  const int n = static_cast<int>(GetScrollerPos() / static_cast<float>(distance_));
  return horizontal() ? -n : n;
}

float ZPScroller::GetScreenPosition(int index) const {
  if (type_ == ZPScrollerPagedHorizontal) return static_cast<float>(-index * distance_);
  if (type_ == ZPScrollerPagedVertical) return static_cast<float>(index * distance_);
  return 0;
}

int64_t ZPScroller::GetCurrentTime() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void ZPScroller::setAxis(float v) {
  if (horizontal())
    posX_ = v;
  else
    posY_ = v;
}

bool ZPScroller::inArea(float x, float y) const { return scrollArea_.containsPoint(engine::Point(x, y)); }

void ZPScroller::HandleTouchAtX(float x, float y) {
  bouncing_ = false;
  moved_ = false;
  if (!inArea(x, y)) return;
  touched_ = true;
  dragBegin(horizontal() ? x : y);
}

void ZPScroller::HandleTouchMoveAtX(float x, float y) {
  bouncing_ = false;
  const float v = horizontal() ? x : y;
  if (inArea(x, y)) {
    // A finger that slides into the area without having started there begins its drag at this
    // point.
    if (!dragging_) dragBegin(v);
    dragMove(v);
  } else if (dragging_) {
    // Leaving the area counts as a release: the last step is applied, then the glide starts.
    dragMove(v);
    dragEnd(v);
  }
}

void ZPScroller::HandleTouchEndAtX(float x, float y) {
  touched_ = false;
  if (inArea(x, y)) dragEnd(horizontal() ? x : y);
}

void ZPScroller::dragBegin(float v) {
  dragging_ = true;
  distanceDragged_ = 0;
  dragStart_ = lastValue_ = v;
  dragStartTime_ = GetCurrentTime();
  speed_ = 0;
  gliding_ = false;
  direction_ = 0;
}

void ZPScroller::track(float v) {
  const float delta = v - lastValue_;
  direction_ = signOf(delta);
  // Sums the path and not the net shift, so 10 forward and 10 back count as 20 towards
  // moveDistance_.
  distanceDragged_ += std::fabs(delta);
  moved_ = distanceDragged_ > moveDistance_;
  lastValue_ = v;
}

void ZPScroller::dragMove(float v) {
  // Taken before track, which overwrites lastValue_ and would make the step 0.
  float delta = v - lastValue_;
  track(v);
  const float after = axis() + delta;
  // Only a step leading further past a limit is damped; dragging back towards the content keeps
  // its full length.
  if ((delta > 0 && after > static_cast<float>(upper_)) || (delta < 0 && after < static_cast<float>(lower_)))
    delta *= kRubberBand;
  setAxis(std::clamp(axis() + delta, static_cast<float>(lower_) - extraOffset_,
                     static_cast<float>(upper_) + extraOffset_));
  SetPosition(posX_, posY_);
}

void ZPScroller::dragEnd(float v) {
  if (!dragging_) return;
  // A release reported where the last move was keeps the move's direction;
  // taking the sign of its zero step would stop every fling and send every
  // paged release back to its page.
  const int lastDirection = direction_;
  track(v);
  if (direction_ == 0) direction_ = lastDirection;
  // The floor prevents a division by zero on a very quick tap, and a negative time if the system
  // clock is set back during the drag.
  const int64_t elapsed = std::max<int64_t>(GetCurrentTime() - dragStartTime_, kSmallestElapsedMs);
  speed_ = distanceDragged_ / static_cast<float>(elapsed) * kSpeedFactor;
  gliding_ = true;
  if (speed_ > kSmallestFlingSpeed)
    speed_ = std::min(speed_, kLargestFlingSpeed);
  else if (!paged())
    speed_ = 0;
  speed_ *= static_cast<float>(direction_);
  const float pos = axis();
  // The page number is cut towards 0, so the position lies between current and current + 1, and
  // the drag's direction picks one. At 500 with pages of 320, a vertical drag forward aims at 640
  // and one backward at 320. The snap speed replaces the fling speed worked out above.
  if (paged()) {
    const int current = GetCurrentScreenNumber();
    if (type_ == ZPScrollerPagedVertical)
      glideTarget_ = GetScreenPosition(direction_ > 0 ? current + 1 : current);
    else
      glideTarget_ = GetScreenPosition(direction_ < 0 ? current + 1 : current);
    speed_ = (glideTarget_ - pos) / kSnapDivisor;
  }
  // Past a limit, the way back overrides any page target, for kinetic types as well.
  if (pos < static_cast<float>(lower_) || pos > static_cast<float>(upper_)) {
    glideTarget_ = static_cast<float>(pos < static_cast<float>(lower_) ? lower_ : upper_);
    bouncing_ = true;
    speed_ = (glideTarget_ - pos) / kSnapDivisor;
  }
  dragging_ = false;
  // From here the direction is that of the glide and not of the finger; after a pull past a limit
  // the two are opposite, and Update needs the former to tell when the target is reached.
  direction_ = signOf(speed_);
}

void ZPScroller::Update() {
  if (!enabled_) return;
  // Read before this call's step, so the number lags the movement by one update.
  currentScreen_ = GetCurrentScreenNumber();
  if (gliding_ && (paged() || bouncing_)) {
    const float pos = axis();
    // A glide with nowhere to go (already on its target) ends here; it would
    // otherwise step by 0 for ever.
    if (direction_ == 0 || pos == glideTarget_) {
      setAxis(glideTarget_);
      gliding_ = false;
    } else {
      speed_ *= kFriction;
      // Friction alone could shrink the steps until the target is never reached; the minimum step
      // guarantees arrival.
      if (std::fabs(speed_) < kSmallestPagedStep)
        speed_ = static_cast<float>(direction_) * kSmallestPagedStep;
      const float next = pos + speed_;
      // A step that would reach or pass the target lands exactly on it.
      if ((direction_ > 0 && next >= glideTarget_) || (direction_ < 0 && next <= glideTarget_)) {
        setAxis(glideTarget_);
        gliding_ = false;
      } else {
        setAxis(next);
      }
    }
    SetPosition(posX_, posY_);
  } else if (gliding_) {
    speed_ *= kFriction;
    if (std::fabs(speed_) < kGlideStopSpeed) {
      speed_ = 0;
      gliding_ = false;
    }
    // A fling that hits a limit is held there while its speed dies down; it does not bounce.
    setAxis(std::clamp(axis() + speed_, static_cast<float>(lower_), static_cast<float>(upper_)));
    SetPosition(posX_, posY_);
  }
  // The progress; a scroller whose limits meet has none to make (0, not 0/0).
  const float range = static_cast<float>(upper_ - lower_);
  const float pos = axis();
  // Progress runs from 0 at the first screen to 1 at the end. One limit is 0 in the paged types,
  // so position over range is enough: -320 in a range of 640 gives 0.5. Past the limits it is
  // pinned, and the ends swap for horizontal types because their content ends at lower_.
  if (pos < static_cast<float>(lower_))
    percentage_ = horizontal() ? 1.0f : 0.0f;
  else if (pos > static_cast<float>(upper_))
    percentage_ = horizontal() ? 0.0f : 1.0f;
  else
    percentage_ = range == 0 ? 0.0f : std::fabs(pos / range);
}

void ZPScroller::TweenBy(const engine::Point& delta) {
  quandor::Tweener::RemoveTweensInAScreen(this);
  // The tweens deliver offsets from 0 to delta, which the step callbacks add to this start. It
  // must be taken after the old tweens are dropped, since those steps use it too.
  tweenStart_ = engine::Point(posX_, posY_);
  if (delta.x != 0) {
    tweenXCompleted_ = false;
    quandor::Tweener::AddTween(quandor::kTweenEaseOutSine, 0, delta.x, kTweenFrames, this,
                               ENGINE_VOID_HANDLER(ZPScroller::TweenDoneX),
                               ENGINE_OBJECT_HANDLER(ZPScroller::TweenStepX));
  }
  if (delta.y != 0) {
    tweenYCompleted_ = false;
    quandor::Tweener::AddTween(quandor::kTweenEaseOutSine, 0, delta.y, kTweenFrames, this,
                               ENGINE_VOID_HANDLER(ZPScroller::TweenDoneY),
                               ENGINE_OBJECT_HANDLER(ZPScroller::TweenStepY));
  }
}

void ZPScroller::TweenTo(const engine::Point& point) {
  TweenBy(engine::Point(point.x - posX_, point.y - posY_));
}

void ZPScroller::TweenTo(int index) {
  const float target = GetScreenPosition(index);
  // An index beyond the pages is ignored and targetScreen_ stays as it was: with three pages of
  // 320, index 3 asks for 960, above the limit of 640.
  if (target < static_cast<float>(lower_) || target > static_cast<float>(upper_)) return;
  targetScreen_ = index;
  TweenTo(horizontal() ? engine::Point(target, posY_) : engine::Point(posX_, target));
}

void ZPScroller::TweenTo(ZPTweenToScreen which) {
  // Counts from the last requested page and not from the position, so two quick calls for the next
  // screen from page 0 lead to page 2 even while the first tween runs.
  int index = targetScreen_;
  switch (which) {
    case ZPTweenToPreviousScreen:
      --index;
      break;
    case ZPTweenToNextScreen:
      ++index;
      break;
    case ZPTweenToLastScreen:
      index = totalScreens_ - 1;
      break;
    case ZPTweenToFirstScreen:
      index = 0;
      break;
  }
  // The inner minimum comes first, so with no screens at all the index ends at 0 and not at -1.
  index = std::max(0, std::min(index, totalScreens_ - 1));
  targetScreen_ = index;
  TweenTo(index);
}

void ZPScroller::TweenStepX(engine::Object* value) {
  if (!value) return;
  posX_ = tweenStart_.x + static_cast<float>(static_cast<TweenValue*>(value)->getValue());
  // Passes both coordinates, so the X and Y tweens can run together without undoing each other.
  SetPosition(posX_, posY_);
}

void ZPScroller::TweenStepY(engine::Object* value) {
  if (!value) return;
  posY_ = tweenStart_.y + static_cast<float>(static_cast<TweenValue*>(value)->getValue());
  SetPosition(posX_, posY_);
}

void ZPScroller::TweenDoneX() { tweenXCompleted_ = true; }
void ZPScroller::TweenDoneY() { tweenYCompleted_ = true; }

}  // namespace zephrin
