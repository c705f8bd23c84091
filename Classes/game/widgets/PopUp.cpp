/*
 * Runs a popup from one number, scale_: tweens feed it through UpdateCounter, and Draw turns it
 * into the content's transform and the backdrop's darkness. Closing sets closing_ and starts the
 * shrinking tween; the Draw that then finds the scale at 0 leaves the stack and runs the close
 * callback. Touches reach the buttons only once the scale is at least 1 and the popup is not
 * closing. CreateCustomObject builds the layout's pieces and notes the close button, which also
 * decides whether the back key works.
 */
#include "game/widgets/PopUp.h"

#include "engine/MatrixStack.h"
#include "engine/Primitives.h"
#include "framework/EngineUtils.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/widgets/Button.h"

namespace gvb {

PopUp::PopUp() = default;

PopUp::~PopUp() { quandor::Tweener::RemoveTweensInAScreen(this); }

void PopUp::LoadContent() {
  LayoutScreen("PopUp", 1);
  StartTweenIn();
}

void PopUp::PlayPopUpTweenInSound() { PlaySoundEffectSimple("popup.wav", false); }

void PopUp::StartTweenIn() {
  PlayPopUpTweenInSound();
  // Reset here and not left to the tween's first update, so a popup started again shows nothing
  // and takes no touch until the tween moves it.
  scale_ = 0;
  // The back easing runs past 1 before settling on it, so IsTweening() turns false, and touches
  // are let in, a little before the tween itself ends.
  quandor::Tweener::AddTween(quandor::kTweenEaseOutBack, 0, 1, 30, this, nullptr,
                             ENGINE_OBJECT_HANDLER(PopUp::UpdateCounter));
}

void PopUp::StartTweenOut() {
  PlayPopUpTweenOutSound();
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, 1, 0, 6, this, nullptr,
                             ENGINE_OBJECT_HANDLER(PopUp::UpdateCounter));
}

void PopUp::UpdateCounter(engine::Object* value) {
  if (auto* v = dynamic_cast<TweenValue*>(value)) scale_ = static_cast<float>(v->getValue());
}

void PopUp::ClosePopUp() {
  // Set at once, so touches and the back key are shut out from now on and Draw can read scale 0 as
  // the end.
  closing_ = true;
  StartTweenOut();
}

void PopUp::SetCallbackTargetAndFunction(engine::Object* target, engine::VoidHandler function) {
  closeTarget_ = target;
  closeFunction_ = function;
}

void PopUp::ThrowCallback() {
  if (closeTarget_ && closeFunction_) (closeTarget_->*closeFunction_)();
}

void PopUp::SetFrameColor(float r, float g, float b, float a) {
  frameColor_[0] = r;
  frameColor_[1] = g;
  frameColor_[2] = b;
  frameColor_[3] = a;
}

bool PopUp::IsTweening() const { return closing_ || scale_ < 1; }

void PopUp::ApplyGLTransformations() {
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float k = e->getResolutionHandler();
  // Together with the scaling this keeps the point (designWidth · k, designHeight · k) in place:
  // at scale 0.25 it is scaled to a quarter and shifted by the other three quarters.
  engine::matrix::translate(e->designWidth * (1 - scale_) * k, e->designHeight * (1 - scale_) * k, 1);
  engine::matrix::scale(scale_, scale_, 0);
}

void PopUp::Draw() {
  // A popup that has just opened is at scale 0 too; closing_ tells the two apart.
  if (closing_ && scale_ <= 0) {
    // The screen manager may keep the popup one more frame (it removes one
    // exiting screen per frame); leave and report only once.
    if (!exited_) {
      // Set before the two calls, so a Draw reached from inside either of them cannot report
      // again.
      exited_ = true;
      ExitScreen();
      ThrowCallback();
    }
    return;
  }
  if (backdrop_) {
    quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    const float w = static_cast<float>(e->windowWidth), h = static_cast<float>(e->windowHeight);
    // The centre, then the corners in turn with the first one repeated, so that the fan closes. It
    // is drawn before the transform is pushed: it covers the whole window at any scale and only
    // its alpha follows, 0.4 at scale 0.5.
    const engine::Point fan[6] = {engine::Point(w / 2, h / 2), engine::Point(0, 0), engine::Point(0, h),
                                  engine::Point(w, h),         engine::Point(w, 0), engine::Point(0, 0)};
    engine::drawSolidPoly(fan, 6, engine::Color4F(0, 0, 0, 0.8f * scale_));
  }
  engine::matrix::push();
  ApplyGLTransformations();
  DisplayContainer::Draw();
  DrawPopUp();
  engine::matrix::pop();
}

void PopUp::HandleTouchAtX(int x, int y) {
  if (!ignoresTouches()) InteractiveScreen::HandleTouchAtX(x, y);
}

void PopUp::HandleTouchMoveAtX(int x, int y) {
  if (!ignoresTouches()) InteractiveScreen::HandleTouchMoveAtX(x, y);
}

void PopUp::HandleTouchEndAtX(int x, int y) {
  if (!ignoresTouches()) InteractiveScreen::HandleTouchEndAtX(x, y);
}

void PopUp::HandleBackButton() {
  if (closing_) return;
  // Without a close button the back key still closes the popup; a hidden or disabled one blocks
  // the key as well.
  if (closeButton_ && (!closeButton_->IsVisible() || closeButton_->getCurrentState() == Button::kDisabled))
    return;
  ClosePopUp();
}

quandor::QNDBasicObject* PopUp::CreateCustomObject(const std::string& frameName, const std::string& type,
                                                   int x, int y, int, int) {
  if (type == "button") {
    auto* button = new Button(this, ENGINE_VOID_HANDLER(PopUp::ClosePopUp), false);
    button->LoadFrameWithName(frameName);
    button->SetTexture(quandor::QNDTextureCache::GetTextureWithName(button->GetTextureName()));
    button->SetCenter(static_cast<float>(x), static_cast<float>(y));
    button->SetTouchExtraOffsetX(10);
    button->SetTouchExtraOffsetY(10);
    button->SetObjectName(frameName);
    AddToInteractiveList(button);
    addDisplayChild(button);
    // Should a layout hold several buttons, the last one made is the one the back key looks at.
    closeButton_ = button;
    return button;
  }
  quandor::QNDBasicObject* object =
      CreateBasicObject(frameName, static_cast<float>(x), static_cast<float>(y), false);
  // Noted before stretching and set again afterwards, so the piece keeps its centre whatever the
  // scale setters do to it.
  const float cx = object->GetCenterX(), cy = object->GetCenterY();
  bool tinted = false;
  if (type == "scaleXY") {
    object->SetScalingFactor(4.02f);
  } else if (type == "scaleX") {
    object->SetScaleX(4.02f);
    tinted = true;
  } else if (type == "scaleY") {
    object->SetScaleY(4.02f);
    tinted = true;
  } else if (type == "scaled") {
    tinted = true;
  }
  object->SetCenter(cx, cy);
  if (tinted) object->SetColor(frameColor_[0], frameColor_[1], frameColor_[2], frameColor_[3]);
  return object;
}

}  // namespace gvb
