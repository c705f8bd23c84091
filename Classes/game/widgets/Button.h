// The game's button: a display object with a click callback and three states
// (0 disabled, 1 enabled, 2 held).
//
// A click needs the touch to go down inside the button, never leave it, and
// come up inside: the callback runs during the touch-end handling. Leaving
// the button while held releases it; coming back does not hold it again. A
// disabled button ignores touches and keeps its grey tint.
//
// Touch points are design points; the translation is subtracted before the
// hit test. Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"
#include "framework/QNDBasicObject.h"

namespace gvb {

class Button : public quandor::QNDBasicObject {
 public:
  enum State { kDisabled = 0, kEnabled = 1, kHeld = 2 };

  // target's function (not retained) is the click callback; with
  // enableTouchRect the button answers only where the screen's
  // CanEnableTouchAtPoint allows.
  Button(engine::Object* target, engine::VoidHandler function, bool enableTouchRect);

  // ---- Overridable operations, in this order.
  virtual int getCurrentState() const { return state_; }
  virtual void setCurrentState(int state) { state_ = state; }
  // Tint grey while held or disabled (true at creation).
  virtual bool getIndicateTouch() const { return indicateTouch_; }
  virtual void setIndicateTouch(bool indicate) { indicateTouch_ = indicate; }
  // A first-layer button lives in world coordinates (camera applied) and never
  // stops the screen's touch routing.
  virtual bool getInFirstLayer() const { return inFirstLayer_; }
  virtual void setInFirstLayer(bool inFirstLayer) { inFirstLayer_ = inFirstLayer; }
  virtual bool getEnableTouchRect() const { return enableTouchRect_; }
  // Runs the click callback.
  virtual void ProcessButton();
  // The effect meant for a press ("menu_close.mp3" at creation).
  virtual const std::string& getButtonSound() const { return buttonSound_; }
  virtual void setButtonSound(const std::string& sound) { buttonSound_ = sound; }
  // Enabled, visible and hit: holds the button; true when taken.
  virtual bool HandleTouchAtX(int x, int y);
  // Held and moved off: back to enabled.
  virtual void HandleTouchMoveAtX(int x, int y);
  // Held and still enabled: back to enabled, and a click when still inside
  // (true then).
  virtual bool HandleTouchEndAtX(int x, int y);

  // Turns by the flip rotations about the x and then the y axis.
  void PreDraw() override;

  // State 1, not held, full colour (when indicated).
  void EnableButton();
  // State 0, not held, grey 0.5 (when indicated).
  void DisableButton();
  // Plays the button sound (unless empty) through the session state's
  // effects, then state 2 and held, grey 0.5 (when indicated).
  void HoldButton();
  bool IsHeld() const { return held_; }

  // Stores x / resolution scale (x / (2 · scale) on HD displays).
  void SetTranslationX(float x);
  void SetTranslationY(float y);
  float GetTranslationX() const { return translationX_; }
  float GetTranslationY() const { return translationY_; }
  // Rotations in degrees about the x and y axes applied before drawing.
  void SetFlipRotationX(float degrees) { flipRotationX_ = degrees; }
  void SetFlipRotationY(float degrees) { flipRotationY_ = degrees; }
  float GetFlipRotationX() const { return flipRotationX_; }
  float GetFlipRotationY() const { return flipRotationY_; }
  // Replaces the click callback.
  void SetCallback(engine::Object* target, engine::VoidHandler function);

 private:
  bool hit(int x, int y);
  static float translated(float value);

  float translationX_ = 0, translationY_ = 0;
  bool held_ = false;
  int state_ = kEnabled;
  bool indicateTouch_ = true;
  engine::Object* target_;
  engine::VoidHandler function_;
  bool inFirstLayer_ = false;
  bool enableTouchRect_;
  float flipRotationX_ = 0, flipRotationY_ = 0;
  std::string buttonSound_ = "menu_close.mp3";
};

}  // namespace gvb
