// The confirmation before leaving a running game (from the in-room HUD's back
// button, the round screen's back key and the waiting room's back button): a
// dimmed backdrop, the layouts "PopupBgRed" and "QuitPopup", Close and Ok.
//
// Close and the back key close it. Ok asks the game server to end the game
// when the session is connected (the exit completes on the server's answer,
// "QNDGVBGamePlayEventsOnPlayerExitGame", which the round and waiting-room
// screens act on) and closes the popup. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;

class QuitPopup : public InteractiveScreen {
 public:
  QuitPopup() = default;
  ~QuitPopup() override;

  // Screen fader on, "PopupBgRed" then "QuitPopup" (one sheet each), revealed.
  void LoadContent() override;
  // Type "Button": a frame name containing "Close" makes the Close button,
  // else one containing "Ok" the Ok button, each a display child and in the
  // interactive list.
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // Closes the popup.
  void HandleBackButton() override { OnCloseClick(); }

  void OnCloseClick() { ExitScreen(); }
  void OnNoClick() { ExitScreen(); }
  // Connected (session and client): the game server is told the player
  // leaves the game. The popup closes either way.
  void OnYesClick();

  Button* GetCloseButton() const { return closeButton_; }
  Button* GetOkButton() const { return okButton_; }

 private:
  Button* closeButton_ = nullptr;
  Button* okButton_ = nullptr;
};

}  // namespace gvb
