// The login choice: the social-network login or play as a guest (or, while
// a social login is under way, only the play button). Playing as a guest
// shows a new loading screen; the loading stub's launching screen is what
// opens when loading ends. The back key opens the quit confirmation. Main
// thread only.
#pragma once

#include <string>

#include "game/startup/StartupLights.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;

class PlayerLoginScreen : public InteractiveScreen {
 public:
  static constexpr const char* kClickSound = "play.mp3";

  PlayerLoginScreen();
  ~PlayerLoginScreen() override;

  void LoadContent() override;
  void Update(long long milliseconds) override;
  void Draw() override;
  void HandleBackButton() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  void onLoginWithFBClicked();
  void onPlayAsGuestClicked();
  void onPlayNowClicked();

  Button* GetSocialLoginButton() const { return socialLoginButton_; }
  Button* GetGuestButton() const { return guestButton_; }
  Button* GetPlayButton() const { return playButton_; }

 private:
  Button* makeButton(const std::string& frameName, engine::VoidHandler handler, int x, int y);

  StartupLights lights_;
  Button* socialLoginButton_ = nullptr;
  Button* guestButton_ = nullptr;
  Button* playButton_ = nullptr;
  quandor::QNDBasicObject* leftLight_ = nullptr;
  quandor::QNDBasicObject* rightLight_ = nullptr;
  bool choiceMade_ = false;
};

}  // namespace gvb
