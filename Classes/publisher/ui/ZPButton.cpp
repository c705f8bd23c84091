/*
 * Turns touches into a callback. A hit holds the button, leaving it lets go without calling back,
 * and a release over it runs the callback. The state picks the look, while the held flag decides
 * whether moves and releases matter.
 */
#include "publisher/ui/ZPButton.h"

#include "engine/Audio.h"
#include "framework/EngineUtils.h"

namespace zephrin {

ZPButton::ZPButton(engine::Object* target, engine::ObjectHandler function, engine::Object* callbackObject)
    : target_(target), function_(function) {
  engine::assignRetained(callbackObject_, callbackObject);
}

ZPButton::~ZPButton() { engine::safeRelease(callbackObject_); }

void ZPButton::ProcessButton() {
  if (target_ && function_) (target_->*function_)(callbackObject_);
}

void ZPButton::HoldButton() {
  SetButtonState(kStateHeld);
  held_ = true;
  if (!sound_.empty()) engine::AudioEngine::instance().playEffect(sound_, false);
}

void ZPButton::SetButtonState(int state) {
  state_ = state;
  if (IsAnimated()) SetFrame(static_cast<float>(state));
}

void ZPButton::EnableButton() {
  SetButtonState(kStateNormal);
  held_ = false;
}

void ZPButton::DisableButton() {
  SetButtonState(kStateDisabled);
  held_ = false;
}

bool ZPButton::HandleTouchAtX(float x, float y) {
  if (state_ == kStateDisabled || !IsVisible()) return false;
  if (!ContainsPoint(x, y)) return false;
  HoldButton();
  return true;
}

bool ZPButton::HandleTouchMoveAtX(float x, float y) {
  if (!held_ || state_ == kStateDisabled) return false;
  // Once the finger has left, the hold is gone; sliding back does not restore it, and the release
  // calls nothing.
  if (ContainsPoint(x, y)) return false;
  EnableButton();
  return true;
}

bool ZPButton::HandleTouchEndAtX(float x, float y) {
  if (!held_ || state_ == kStateDisabled) return false;
  // Reset before the callback, so a callback that disables the button is not overruled afterwards.
  EnableButton();
  if (ContainsPoint(x, y)) ProcessButton();
  return true;
}

void ZPButton::ChangeTargetFunction(engine::Object* target, engine::ObjectHandler function,
                                    engine::Object* callbackObject) {
  target_ = target;
  function_ = function;
  ChangeCallBackObject(callbackObject);
}

void ZPButton::ChangeCallBackObject(engine::Object* callbackObject) {
  engine::assignRetained(callbackObject_, callbackObject);
}

bool ZPButton::ContainsPoint(float x, float y) {
  const float layer = GetObjectLayer();
  // With camera 100, layer 2, point 30 and zoom 2 this gives (50 + 30) / 2 = 40; fractions are cut
  // off. Layer 0 skips the division and uses the point unchanged.
  if (layer != 0) {
    quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    const float zoom = e->getScreenZoomFactor();
    x = static_cast<float>(static_cast<int>((e->getCameraX() / layer + x) / zoom));
    y = static_cast<float>(static_cast<int>((e->getCameraY() / layer + y) / zoom));
  }
  return QNDBasicObject::ContainsPoint(x, y);
}

}  // namespace zephrin
