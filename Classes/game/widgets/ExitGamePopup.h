// The quit confirmation that the back key opens on any game screen: a dimmed
// backdrop, the layouts "PopupBgRed" and "QuitPopup", the question "Do you
// wish to exit from game?", a Close button that removes the popup and an Ok
// button that ends the application through the Java activity.
//
// At most one is meant to be open: the session state's exit-popup flag is set
// while one exists (from its construction to its destruction), and the back
// key opens none while it is. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class Button;

// The activity class and its quit method.
extern const char* const kActivityClass;  // "com/corvessa/harlowtidebingo/HarlowTideBingo"

// Calls the activity's static "QuitGame" "()V". Returns 1 when the method was
// there and ran, 0 when it cannot be found (then nothing happens).
int ExitGameJni(engine::Object* popup);

class ExitGamePopup : public InteractiveScreen {
 public:
  ExitGamePopup();
  ~ExitGamePopup() override;

  // The session state's exit-popup flag.
  static bool IsOpen();

  // Dims the screens below, lays out "PopupBgRed" then "QuitPopup" (one sheet
  // each), hides "Quit01" and centres the question on it, writes the settings
  // store, saves the player's record to the server (under its 8-second rule)
  // when the session state asks for that, and reveals the screen.
  void LoadContent() override;
  // Type "Button" only: a frame name containing "Close" makes the Close
  // button, else one containing "Ok" the Ok button. They are touchable but
  // not display children (Draw draws them), so the result is always null.
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // Display children (fader and layouts), then Close, Ok and the question.
  void Draw() override;

  void OnCloseClick();
  void OnNoClick();
  void OnYesClick();

  Button* GetCloseButton() const { return closeButton_; }
  Button* GetOkButton() const { return okButton_; }
  quandor::QNDBMFontLabel* GetQuestionLabel() const { return questionLabel_; }

 private:
  Button* makeButton(const std::string& frameName, engine::VoidHandler function, int x, int y);

  Button* closeButton_ = nullptr;
  Button* okButton_ = nullptr;
  quandor::QNDBasicObject* quitPlaceholder_ = nullptr;  // a layout object
  quandor::QNDBMFontLabel* questionLabel_ = nullptr;
};

}  // namespace gvb
