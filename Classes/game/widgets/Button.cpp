/*
 * Turns a touch's down, move and end into at most one callback. The down sets held_, and a move
 * outside or a disable clears it, so the end finds nothing to click. Hit tests use the stored
 * translation, while the flip rotations affect drawing only.
 */
#include "game/widgets/Button.h"

#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "game/session/GameUtil.h"

namespace gvb {

Button::Button(engine::Object* target, engine::VoidHandler function, bool enableTouchRect)
    : target_(target), function_(function), enableTouchRect_(enableTouchRect) {}

void Button::SetCallback(engine::Object* target, engine::VoidHandler function) {
  target_ = target;
  function_ = function;
}

void Button::ProcessButton() {
  if (target_ && function_) (target_->*function_)();
}

void Button::EnableButton() {
  state_ = kEnabled;
  held_ = false;
  if (indicateTouch_) SetColorWith(1, 1, 1);
}

void Button::DisableButton() {
  state_ = kDisabled;
  held_ = false;
  if (indicateTouch_) SetColorWith(0.5f, 0.5f, 0.5f);
}

void Button::HoldButton() {
  if (!buttonSound_.empty()) GameUtil::GetInstance()->PlayAudioEffects(buttonSound_, false);
  state_ = kHeld;
  held_ = true;
  if (indicateTouch_) SetColorWith(0.5f, 0.5f, 0.5f);
}

// With scale 2, a value of 100 becomes 50, or 25 on an HD display.
float Button::translated(float value) {
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float scale = e->getResolutionHandler();
  return e->getIsHDDisplay() ? value / (2 * scale) : value / scale;
}

void Button::SetTranslationX(float x) { translationX_ = translated(x); }
void Button::SetTranslationY(float y) { translationY_ = translated(y); }

bool Button::hit(int x, int y) { return ContainsPoint(x - translationX_, y - translationY_); }

bool Button::HandleTouchAtX(int x, int y) {
  if (state_ == kDisabled || !IsVisible() || !hit(x, y)) return false;
  HoldButton();
  return true;
}

void Button::HandleTouchMoveAtX(int x, int y) {
  if (held_ && state_ != kDisabled && !hit(x, y)) EnableButton();
}

bool Button::HandleTouchEndAtX(int x, int y) {
  if (!held_ || state_ == kDisabled) return false;
  // Re-enabled before the callback runs, so a callback that disables its own button leaves it
  // disabled. This also ends the hold when the touch comes up outside.
  EnableButton();
  if (!hit(x, y)) return false;
  ProcessButton();
  return true;
}

void Button::PreDraw() {
  if (flipRotationX_ != 0) engine::matrix::rotate(flipRotationX_, 1, 0, 0);
  if (flipRotationY_ != 0) engine::matrix::rotate(flipRotationY_, 0, 1, 0);
}

}  // namespace gvb
