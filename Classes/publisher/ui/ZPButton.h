// The publisher kit's button: a display object with three looks (0 normal,
// 1 held, 2 disabled), a callback on a target, and an optional sound played
// when it is held. These states are the kit's own; the game's buttons number
// theirs differently.
//
// Ownership: the callback object is retained and passed to the callback; the
// target is not retained (it normally owns the button). Main thread only.
#pragma once

#include <string>

#include "framework/QNDBasicObject.h"

namespace zephrin {

class ZPButton : public quandor::QNDBasicObject {
 public:
  static constexpr int kStateNormal = 0;
  static constexpr int kStateHeld = 1;
  static constexpr int kStateDisabled = 2;

  // target->*function(callbackObject) runs on a release over the button; any
  // of the three may be null (a null target or function calls nothing).
  ZPButton(engine::Object* target, engine::ObjectHandler function, engine::Object* callbackObject);
  ~ZPButton() override;

  // Calls the callback with the callback object.
  virtual void ProcessButton();
  // State 1, held, and the button sound played once when there is one.
  virtual void HoldButton();
  // Stores the state; an animated button also shows the frame of that number.
  virtual void SetButtonState(int state);
  virtual int getCurrentState() const { return state_; }
  virtual const std::string& getButtonSound() const { return sound_; }
  virtual void setButtonSound(const std::string& sound) { sound_ = sound; }
  // State 0 (2 for DisableButton), not held.
  virtual void EnableButton();
  virtual void DisableButton();
  // Touches in design points. Each returns true when the button took the
  // touch: a hit that holds it, a move that lets it go, a release that ends
  // its hold. A disabled or hidden button takes none.
  virtual bool HandleTouchAtX(float x, float y);
  virtual bool HandleTouchMoveAtX(float x, float y);
  // A release over a held button also runs ProcessButton.
  virtual bool HandleTouchEndAtX(float x, float y);
  // Replaces target, function and callback object.
  virtual void ChangeTargetFunction(engine::Object* target, engine::ObjectHandler function,
                                    engine::Object* callbackObject);
  // On an object layer L other than 0 the point is first moved into the
  // layer's world: integer((camera / L + point) / zoom) on each axis.
  bool ContainsPoint(float x, float y) override;

  // Replaces the callback object only.
  void ChangeCallBackObject(engine::Object* callbackObject);
  bool IsHeld() const { return held_; }
  engine::Object* GetCallBackObject() const { return callbackObject_; }

 private:
  engine::Object* target_;
  engine::ObjectHandler function_;
  engine::Object* callbackObject_ = nullptr;
  int state_ = kStateNormal;
  bool held_ = false;
  std::string sound_;
};

}  // namespace zephrin
