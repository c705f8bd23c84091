// The publisher kit's popup: a screen that scales in (30 frames, "EaseOutBack")
// and out (6 frames, "EaseNone") over a darkened backdrop, the whole window
// in black at alpha 0.8 · scale. While it scales, or once it is closing, it
// ignores touches. Leaving the stack tells the popup manager. Main thread only.
#pragma once

#include "publisher/ui/ZPInteractiveScreen.h"

namespace zephrin {

class ZPButton;

class ZPPopupScreen : public ZPInteractiveScreen {
 public:
  // Scale 1, backdrop on, not closing, no close button, not an overlay.
  explicit ZPPopupScreen(bool animated);
  ~ZPPopupScreen() override;

  virtual bool getShowBlackBG() const { return showBlackBG_; }
  virtual void setShowBlackBG(bool show) { showBlackBG_ = show; }
  virtual bool getOverlayPopUp() const { return overlay_; }
  virtual void setOverlayPopUp(bool overlay) { overlay_ = overlay; }
  // What the popup draws over its display children, inside its transform.
  virtual void DrawPopUp() {}
  // Sound, scale 0, then the 30-frame scale to 1.
  virtual void StartTweenIn();
  virtual void PlayPopUpTweenInSound() {}
  // Sound, then the 6-frame scale to 0.
  virtual void StartTweenOut();
  virtual void PlayPopUpTweenOutSound() {}
  // The scale about the window centre.
  virtual void ApplyGLTransformations();
  // Not animated: leaves the stack at once. Animated: closing, tween out; the
  // popup leaves the stack when its scale has reached 0.
  virtual void ClosePopUp();

  // Starts the tween in when animated.
  void LoadContent() override;
  // Drops this popup's tweens and tells the popup manager it is gone.
  void UnloadContent() override;
  // Backdrop, then (scaled when animated) the display children and DrawPopUp.
  // A closing popup at scale 0 asks to leave instead and draws nothing.
  void Draw() override;
  // Nothing while closing. Without a close button, ClosePopUp; with one, only
  // while that button is visible and not disabled.
  void HandleBackButton() override;
  // Ignored while IsPopUpTweening(); otherwise routed to the buttons.
  void HandleTouchAtX(int x, int y) override;
  void HandleTouchMoveAtX(int x, int y) override;
  void HandleTouchEndAtX(int x, int y) override;

  // Closing, or scale below 1.
  bool IsPopUpTweening() const { return closing_ || scale_ < 1.0f; }
  bool IsClosing() const { return closing_; }
  bool IsAnimated() const { return animated_; }
  float GetScale() const { return scale_; }
  // The button that gates the back key (retained; null: none).
  void SetCloseButton(ZPButton* button);
  ZPButton* GetCloseButton() const { return closeButton_; }

  // The tween's update callback: stores the value as the scale.
  void UpdatePopUpTweenCounter(engine::Object* value);

 private:
  float scale_ = 1.0f;
  bool showBlackBG_ = true;
  bool animated_;
  bool closing_ = false;
  bool overlay_ = false;
  ZPButton* closeButton_ = nullptr;
};

}  // namespace zephrin
