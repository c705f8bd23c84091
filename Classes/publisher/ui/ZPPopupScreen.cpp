/*
 * Runs a popup from its scale-in to its removal from the screen stack. Tweens write scale_ through
 * one callback, and that scale drives the transform, the backdrop's alpha and whether touches get
 * through. Closing only sets a flag and starts the tween out; Draw later sees the scale at 0 and
 * leaves the stack, after which UnloadContent tells the popup manager.
 */
#include "publisher/ui/ZPPopupScreen.h"

#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "publisher/ui/ZPButton.h"
#include "publisher/ui/ZPPopupManager.h"

namespace zephrin {

ZPPopupScreen::ZPPopupScreen(bool animated) : animated_(animated) {}

ZPPopupScreen::~ZPPopupScreen() { engine::safeRelease(closeButton_); }

void ZPPopupScreen::SetCloseButton(ZPButton* button) { engine::assignRetained(closeButton_, button); }

void ZPPopupScreen::LoadContent() {
  ZPInteractiveScreen::LoadContent();
  if (animated_) StartTweenIn();
}

void ZPPopupScreen::StartTweenIn() {
  PlayPopUpTweenInSound();
  // Set before the first tween step, so a draw in between does not flash the popup at full size.
  scale_ = 0;
  // EaseOutBack overshoots 1 and settles back from above, so touches are let through as soon as
  // the scale first reaches 1, before the 30 frames are over.
  quandor::Tweener::AddTween(quandor::kTweenEaseOutBack, 0, 1, 30, this, nullptr,
                             ENGINE_OBJECT_HANDLER(ZPPopupScreen::UpdatePopUpTweenCounter));
}

void ZPPopupScreen::StartTweenOut() {
  PlayPopUpTweenOutSound();
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, 1, 0, 6, this, nullptr,
                             ENGINE_OBJECT_HANDLER(ZPPopupScreen::UpdatePopUpTweenCounter));
}

void ZPPopupScreen::UpdatePopUpTweenCounter(engine::Object* value) {
  if (value) scale_ = static_cast<float>(static_cast<TweenValue*>(value)->getValue());
}

void ZPPopupScreen::ClosePopUp() {
  if (!animated_) {
    ExitScreen();
    return;
  }
  // Touches are refused from here on, even while the scale is still 1.
  closing_ = true;
  StartTweenOut();
}

void ZPPopupScreen::HandleBackButton() {
  // Keeps a second back press from starting another tween out.
  if (closing_) return;
  if (!closeButton_) {
    ClosePopUp();
    return;
  }
  if (closeButton_->IsVisible() && closeButton_->getCurrentState() != ZPButton::kStateDisabled) ClosePopUp();
}

void ZPPopupScreen::HandleTouchAtX(int x, int y) {
  if (!IsPopUpTweening()) ZPInteractiveScreen::HandleTouchAtX(x, y);
}

void ZPPopupScreen::HandleTouchMoveAtX(int x, int y) {
  if (!IsPopUpTweening()) ZPInteractiveScreen::HandleTouchMoveAtX(x, y);
}

void ZPPopupScreen::HandleTouchEndAtX(int x, int y) {
  if (!IsPopUpTweening()) ZPInteractiveScreen::HandleTouchEndAtX(x, y);
}

void ZPPopupScreen::UnloadContent() {
  quandor::Tweener::RemoveTweensInAScreen(this);
  // The manager drops its own reference here, so another one must still hold the popup for the
  // base call below.
  ZPPopupManager::GetInstance()->RemovePopup(this);
  ZPInteractiveScreen::UnloadContent();
}

void ZPPopupScreen::ApplyGLTransformations() {
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float res = e->getResolutionHandler();
  // The shift shrinks as the popup grows: the full design size times res at scale 0, nothing at
  // scale 1.
  engine::matrix::translate(static_cast<float>(e->designWidth) * (1 - scale_) * res,
                            static_cast<float>(e->designHeight) * (1 - scale_) * res, 1);
  engine::matrix::scale(scale_, scale_, 0);
}

void ZPPopupScreen::Draw() {
  // The closing_ test matters: a popup that has just started to scale in is at 0 too and must
  // stay.
  if (closing_ && scale_ <= 0) {
    ExitScreen();
    return;
  }
  if (showBlackBG_) {
    const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    const float w = static_cast<float>(e->windowWidth);
    const float h = static_cast<float>(e->windowHeight);
    // A triangle fan: the centre, the four corners, then the first corner again to close it.
    const engine::Point fan[] = {engine::Point(w / 2, h / 2), engine::Point(0, 0), engine::Point(0, h),
                                 engine::Point(w, h),         engine::Point(w, 0), engine::Point(0, 0)};
    quandor::GLUtils::DrawPolygon(fan, 6, 0, 0, 0, 0.8f * scale_, true);
  }
  if (animated_) {
    engine::matrix::push();
    ApplyGLTransformations();
  }
  ZPInteractiveScreen::Draw();
  DrawPopUp();
  if (animated_) engine::matrix::pop();
}

}  // namespace zephrin
