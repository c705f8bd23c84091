// A screen with a list of kit buttons: every touch goes to every button of
// the list, in list order, and to nothing else (the screen base's own touch
// hooks, and so its drag scrolling, do not run).
//
// Ownership: the list retains its buttons; adding one to the list does not
// make it a display child (screens normally do both). Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "framework/QNDGameScreen.h"

namespace zephrin {

class ZPButton;

class ZPInteractiveScreen : public quandor::QNDGameScreen {
 public:
  ZPInteractiveScreen();
  ~ZPInteractiveScreen() override;

  void HandleTouchAtX(int x, int y) override;
  void HandleTouchMoveAtX(int x, int y) override;
  void HandleTouchEndAtX(int x, int y) override;

  // Appends button (retained); null is ignored.
  virtual void AddToInteractiveList(ZPButton* button);
  virtual void DisableAllButtons();
  virtual void EnableAllButtons();
  // The same for every button not in except (an array of buttons; null or
  // empty: every button).
  virtual void DisableAllButtonsExcept(const engine::Array* except);
  virtual void EnableAllButtonsExcept(const engine::Array* except);

  // The first button whose object name contains name (borrowed), or null,
  // logged "ERROR: Could not find Button Object by name <name>".
  ZPButton* GetButtonByName(const std::string& name) const;
  // Adds a new kit fader of that alpha as a display child.
  void AddScreenFaderWithAlpha(float alpha);
  // The buttons (borrowed), in list order.
  engine::Array* GetButtons() const { return buttons_; }

 private:
  engine::Array* buttons_;
};

}  // namespace zephrin
