// A generic popup screen: it scales in (30 frames, "EaseOutBack") over a
// darkened backdrop, builds its frame from the shared layout "PopUp", scales
// out (6 frames) when closed, then leaves the stack and reports its closing
// through a callback. Touches are ignored while it scales, the back key while
// it closes.
//
// Its tweens target the popup and are removed in its destructor.
// Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;

class PopUp : public InteractiveScreen {
 public:
  PopUp();
  ~PopUp() override;

  // ---- Overridable operations, in this order.
  // Starts the scale-out.
  virtual void ClosePopUp();
  // Extra drawing after the children, inside the popup's transform.
  virtual void DrawPopUp() {}
  // Plays "popup.wav" once.
  virtual void PlayPopUpTweenInSound();
  virtual void PlayPopUpTweenOutSound() {}
  virtual void StartTweenIn();
  virtual void StartTweenOut();
  // Grows the content from the centre of the design area by the tween scale.
  virtual void ApplyGLTransformations();

  // Lays out "PopUp" with one sheet, then starts the scale-in.
  void LoadContent() override;
  // Once closed down to scale 0: leaves the stack, runs the close callback
  // (once) and draws nothing. Otherwise the backdrop at alpha 0.8 · scale and
  // the scaled content.
  void Draw() override;
  void HandleTouchAtX(int x, int y) override;
  void HandleTouchMoveAtX(int x, int y) override;
  void HandleTouchEndAtX(int x, int y) override;
  // Closes the popup, unless it is closing or its close button is hidden or
  // disabled.
  void HandleBackButton() override;
  // Type "button": the close button (callback ClosePopUp, touch margins 10,
  // named with the frame name). "scaleXY", "scaleX", "scaleY", "scaled" and
  // any other type: a plain frame object, stretched by 4.02 on the named axes
  // about its centre, the frame colour applied to "scaleX", "scaleY" and
  // "scaled".
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  // The scale tween's update: the tween's value becomes the scale.
  void UpdateCounter(engine::Object* value);
  // The close callback (target not retained) and its call.
  void SetCallbackTargetAndFunction(engine::Object* target, engine::VoidHandler function);
  void ThrowCallback();
  void SetFrameColor(float r, float g, float b, float a);
  // Closing, or still scaling in.
  bool IsTweening() const;
  void SetBackdrop(bool on) { backdrop_ = on; }
  float GetTweenScale() const { return scale_; }
  bool IsClosing() const { return closing_; }
  Button* GetCloseButton() const { return closeButton_; }

 private:
  bool ignoresTouches() const { return closing_ || scale_ < 1; }

  float frameColor_[4] = {1, 1, 0, 1};
  float scale_ = 0;
  bool closing_ = false;
  bool exited_ = false;
  engine::Object* closeTarget_ = nullptr;
  engine::VoidHandler closeFunction_ = nullptr;
  bool backdrop_ = true;
  Button* closeButton_ = nullptr;  // a display child
};

}  // namespace gvb
