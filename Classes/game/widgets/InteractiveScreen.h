// The game's screen base, under every game screen and popup: it offers touches
// first to an optional HUD, then to its list of interactive buttons (the last
// added first, so the button drawn on top gets the touch); it can track
// swipes, dim what lies behind it with a screen fader, and opens the quit
// confirmation on the back key.
//
// Ownership: the interactive list retains its buttons; the HUD is borrowed.
// Points arrive in design points from the screen manager. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "framework/QNDGameScreen.h"

namespace gvb {

class BingoHUD;
class Button;

class InteractiveScreen : public quandor::QNDGameScreen {
 public:
  // Empty interactive list, no HUD, swipe tracking off; caches the engine-wide
  // height offset.
  InteractiveScreen();
  ~InteractiveScreen() override;

  // ---- Overridable operations, in this order.
  // Appends the button (retained).
  virtual void AddToInteractiveList(Button* button);
  virtual bool CanSwipeAtPoint(int x, int y) { return true; }
  // Asked once per touch begin for buttons with the touch-rect test.
  virtual bool CanEnableTouchAtPoint(int x, int y) { return true; }
  // Logs "InteractiveScreen::UpdateSwipeSpeed %d %d".
  virtual void UpdateSwipeSpeed(int dx, int dy);
  virtual void UpdateSwipeEndSpeed(int dx, int dy) {}

  // Touch routing: HUD first, then the buttons (see the header comment).
  void HandleTouchAtX(int x, int y) override;
  void HandleTouchMoveAtX(int x, int y) override;
  void HandleTouchEndAtX(int x, int y) override;
  // Opens the quit confirmation, unless the session state says one is open
  // already, a purchase is being validated or loading is in progress.
  void HandleBackButton() override;

  // Attaches the HUD (borrowed; null detaches).
  void SetHUD(BingoHUD* hud) { hud_ = hud; }
  BingoHUD* GetHUD() const { return hud_; }
  // Draws the HUD raised by the cached height offset; screens that show a HUD
  // call it from their Draw.
  void HUDDraw();
  void EnableSwipeUpdate() { swipeTracking_ = true; }
  // Adds a screen fader at alpha 0.7 as a display child: what is added later
  // draws over the dimming.
  void EnableScreenFader();
  // The first button whose object name contains "_00/" + name, or null
  // (logged "ERROR: Could not find Button Object by name <name>").
  Button* GetButtonByName(const std::string& name) const;
  // Moves object by −(width offset / 2) or +(width offset / 2), the integer
  // offset halved toward zero.
  void MoveToLeftOffset(quandor::QNDBasicObject* object);
  void MoveToRightOffset(quandor::QNDBasicObject* object);

  engine::Array* GetInteractiveList() const { return interactiveList_; }
  // The HUD's y for a screen y: integer(y − height offset / (2 · scale)).
  int HUDY(int y) const;

 private:
  float heightOffset_;
  bool swipeTracking_ = false;
  bool swipeStarted_ = false;
  engine::Point lastSwipePoint_;
  engine::Array* interactiveList_;
  BingoHUD* hud_ = nullptr;
};

}  // namespace gvb
