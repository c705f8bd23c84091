// The in-room HUD of the round screen: a back button that asks before leaving
// the running game (the quit popup) and the settings button with its panel.
//
// Held by the session state for the whole process (GameUtil::getInGameHUD)
// and shown by the round screen through SetHUD; it is never on the screen
// stack. Its layout ("InGameHUD") is made by the first LoadContent only: later
// calls (one per round) change nothing. Main thread only.
#pragma once

#include "game/widgets/BingoHUD.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class SettingsButton;

class InGameHUD : public InteractiveScreen, public BingoHUD {
 public:
  // Creates the settings button.
  InGameHUD();
  ~InGameHUD() override;

  // The first call lays out "InGameHUD", reveals and sets up the settings
  // panel; later calls do nothing.
  void LoadContent() override;
  // Type "Button": "BackNavigation" and "Settings"; type "Switch": "Sound",
  // "Voice", "Music" (the panel's switches). Drawn by HUDDraw, so the result
  // is always null.
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  // Display list, back button, settings button.
  void HUDDraw() override;
  // A touch on the back button, the settings button or a shown switch goes
  // to the HUD's buttons and is taken; any other goes to the settings
  // button's own handling and is not taken.
  bool HUDTouchAtX(int x, int y) override;
  void HUDTouchEndAtX(int x, int y) override;

  // Pushes a quit popup.
  void OnBackButtonClicked();
  void OnSettigsButtonClicked() {}

  bool IsLoaded() const { return loaded_; }
  Button* GetBackButton() const { return backButton_; }
  SettingsButton* GetSettingsButton() const { return settings_; }

 private:
  SettingsButton* settings_;
  Button* backButton_ = nullptr;
  bool loaded_ = false;
};

}  // namespace gvb
