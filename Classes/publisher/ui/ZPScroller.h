// The publisher kit's scroller: moves a set of display objects together when
// the player drags inside an area. Kinetic types glide on after a release and
// slow by friction; paged types snap to whole screens; both spring back when
// pulled past an end. It can also tween to a position or a screen (30 frames,
// "EaseOutSine"). Positions are design points.
//
// Its owner calls Update() once per frame, Draw() to draw the children, and
// the three touch hooks with design points.
//
// Ownership: AddChild takes over the caller's reference to the child; the
// scroller releases its children when they are removed or it is destroyed.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace quandor {
class QNDBasicObject;
}

namespace zephrin {

// The scroll axis is x for the horizontal types, y for the vertical ones.
enum ZPScrollerType : int {
  ZPScrollerKineticHorizontal = 0,
  ZPScrollerKineticVertical = 1,
  ZPScrollerPagedHorizontal = 2,
  ZPScrollerPagedVertical = 3,
};

enum ZPTweenToScreen : int {
  ZPTweenToPreviousScreen = 0,
  ZPTweenToNextScreen = 1,
  ZPTweenToLastScreen = 2,
  ZPTweenToFirstScreen = 3,
};

class ZPScroller : public engine::Object {
 public:
  static constexpr float kFriction = 0.97f;
  static constexpr float kSpeedFactor = 15.0f;
  static constexpr int64_t kSmallestElapsedMs = 50;
  static constexpr float kSmallestFlingSpeed = 2.0f;
  static constexpr float kLargestFlingSpeed = 50.0f;
  static constexpr float kGlideStopSpeed = 0.5f;
  static constexpr float kSmallestPagedStep = 2.0f;
  static constexpr float kSnapDivisor = 5.0f;
  static constexpr float kRubberBand = 0.2f;
  static constexpr int kTweenFrames = 30;
  static constexpr std::size_t kMaxChildren = 1000;

  // Kinetic vertical, no screens, page size the design height, scroll area
  // the design area, nothing clipped.
  ZPScroller();
  ~ZPScroller() override;

  // Stores the type and sets the limits from the screen count, the page size
  // and the scroll area as they are now (so set those first).
  void SetScrollerType(ZPScrollerType type);
  ZPScrollerType GetScrollerType() const { return type_; }

  // Appends object (taking over the caller's reference) and records its
  // centre. Refused (logged, released) past kMaxChildren; null is ignored.
  void AddChild(quandor::QNDBasicObject* object);
  // AddChild for each display object of the array; the array's references
  // stay the caller's (each child is retained).
  void AddChildersFromArray(const engine::Array* objects);
  void RemoveAllChildrens();
  engine::Array* GetChildren() const { return children_; }

  // Stores the position and centres each child at its recorded centre plus it.
  void SetPosition(float x, float y);
  engine::Point GetPosition() const { return engine::Point(posX_, posY_); }
  float getPosX() const { return posX_; }
  float getPosY() const { return posY_; }

  // The design area; an object's rectangle (centre minus half size, size); a
  // rectangle.
  void SetScrollAreaRect();
  void SetScrollAreaRect(quandor::QNDBasicObject* object);
  void SetScrollAreaRect(const engine::Rect& rect);
  void SetClippingRect();
  void SetClippingRect(quandor::QNDBasicObject* object);
  void SetClippingRect(const engine::Rect& rect);
  const engine::Rect& GetScrollAreaRect() const { return scrollArea_; }
  const engine::Rect& GetClippingRect() const { return clipRect_; }

  // Every child in order, clipped to the clipping rectangle when enabled.
  void Draw();
  // One frame of glide, bounce or page snap, and the progress.
  void Update();

  void HandleTouchAtX(float x, float y);
  void HandleTouchMoveAtX(float x, float y);
  void HandleTouchEndAtX(float x, float y);

  // x for paged horizontal, y for paged vertical, else 0.
  float GetScrollerPos() const;
  // The page under the position (0 while the page size is 0).
  int GetCurrentScreenNumber() const;
  // Where page i lies on the paged axis (0 for kinetic types).
  float GetScreenPosition(int index) const;
  // Wall-clock milliseconds (a test may override it).
  virtual int64_t GetCurrentTime() const;

  // Replace any running tween by one to point (each axis that differs).
  void TweenTo(const engine::Point& point);
  void TweenBy(const engine::Point& delta);
  // Tweens the scroll axis to page index, only when that lies within the limits.
  void TweenTo(int index);
  // Previous, next, last or first page from the target page, clamped.
  void TweenTo(ZPTweenToScreen which);
  bool IsTweenXCompleted() const { return tweenXCompleted_; }
  bool IsTweenYCompleted() const { return tweenYCompleted_; }

  // Tween callbacks.
  void TweenStepX(engine::Object* value);
  void TweenStepY(engine::Object* value);
  void TweenDoneX();
  void TweenDoneY();

  // ---- Stored fields.
  int getTotalScreens() const { return totalScreens_; }
  void setTotalScreens(int n) { totalScreens_ = n; }
  int getCurrentScreen() const { return currentScreen_; }
  void setCurrentScreen(int n) { currentScreen_ = n; }
  int getTargetScreenIndex() const { return targetScreen_; }
  void setTargetScreenIndex(int n) { targetScreen_ = n; }
  int getDistanceBetweenScreens() const { return distance_; }
  void setDistanceBetweenScreens(int d) { distance_ = d; }
  int getUpperLimit() const { return upper_; }
  void setUpperLimit(int v) { upper_ = v; }
  int getLowerLimit() const { return lower_; }
  void setLowerLimit(int v) { lower_ = v; }
  bool getEnabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  bool getClippingEnabled() const { return clipping_; }
  void setClippingEnabled(bool v) { clipping_ = v; }
  float getExtraOffsetLimit() const { return extraOffset_; }
  void setExtraOffsetLimit(float v) { extraOffset_ = v; }
  float getMoveDistance() const { return moveDistance_; }
  void setMoveDistance(float v) { moveDistance_ = v; }
  bool getMoved() const { return moved_; }
  void setMoved(bool v) { moved_ = v; }
  bool getTouched() const { return touched_; }
  void setTouched(bool v) { touched_ = v; }
  float getCurrentPercentage() const { return percentage_; }
  void setCurrentPercentage(float v) { percentage_ = v; }
  engine::Point getTweenStartPosition() const { return tweenStart_; }
  engine::Dictionary* getTweeningParameters() const { return tweenParams_; }
  void setTweeningParameters(engine::Dictionary* d) { engine::assignRetained(tweenParams_, d); }
  quandor::QNDBasicObject* getScrollAreaObject() const { return scrollAreaObject_; }
  void setScrollAreaObject(quandor::QNDBasicObject* o);
  float getMaxButtonClickMoveDistance() const { return maxClickMove_; }
  void setMaxButtonClickMoveDistance(float v) { maxClickMove_ = v; }
  bool IsDragging() const { return dragging_; }
  bool IsGliding() const { return gliding_; }
  bool IsBouncing() const { return bouncing_; }
  float GetSpeed() const { return speed_; }
  int GetDirection() const { return direction_; }
  float GetGlideTarget() const { return glideTarget_; }

 private:
  bool horizontal() const {
    return type_ == ZPScrollerKineticHorizontal || type_ == ZPScrollerPagedHorizontal;
  }
  bool paged() const { return type_ == ZPScrollerPagedHorizontal || type_ == ZPScrollerPagedVertical; }
  float axis() const { return horizontal() ? posX_ : posY_; }
  void setAxis(float v);
  bool inArea(float x, float y) const;
  void dragBegin(float v);
  void dragMove(float v);
  void dragEnd(float v);
  void track(float v);

  ZPScrollerType type_ = ZPScrollerKineticVertical;
  float posX_ = 0, posY_ = 0;
  engine::Array* children_;
  std::vector<engine::Point> initial_;
  int totalScreens_ = 0;
  int currentScreen_ = 0;
  int distance_;
  int upper_ = 0, lower_ = 0;
  bool enabled_ = true;
  bool clipping_ = false;
  engine::Rect scrollArea_;
  engine::Rect clipRect_;
  float extraOffset_ = 100;
  float moveDistance_ = 5;
  bool moved_ = false, touched_ = false;
  float percentage_ = 0;
  bool tweenXCompleted_ = true, tweenYCompleted_ = true;
  engine::Point tweenStart_;
  engine::Dictionary* tweenParams_ = nullptr;
  quandor::QNDBasicObject* scrollAreaObject_ = nullptr;
  float maxClickMove_ = 0;

  bool dragging_ = false;
  float lastValue_ = 0, dragStart_ = 0;
  int64_t dragStartTime_ = 0;
  float distanceDragged_ = 0;
  int direction_ = 0;
  float speed_ = 0;
  bool gliding_ = false;
  bool bouncing_ = false;
  float glideTarget_ = 0;
  int targetScreen_ = 0;
};

}  // namespace zephrin
