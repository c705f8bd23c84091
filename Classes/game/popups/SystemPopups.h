// The small system popups that other screens push: the rate-us prompt, the
// like-us prompt, the round-interrupted notice and the static launch
// picture (which nothing constructs). Each lays out a background and its own
// layout and makes its buttons from the layout objects' names. Main thread
// only.
#pragma once

#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "game/widgets/InteractiveScreen.h"

// The game's store page (a build setting).
#ifndef QND_RATE_US_URL
#define QND_RATE_US_URL "http://127.0.0.1:18080/store/apps/details?id=com.corvessa.harlowtidebingo"
#endif
// The brand's social-network page (a build setting).
#ifndef QND_BRAND_PAGE_URL
#define QND_BRAND_PAGE_URL "http://127.0.0.1:18080/harlowtidebingo?fref=ts"
#endif

namespace gvb {

// Stand-ins tests put in place of the social network's native like button;
// unset (the game), the social-network bridge shows and hides it.
struct SystemPopupSeams {
  std::function<void(const std::string& page, int x, int y)> showLikeButton;
  std::function<void()> hideLikeButton;
  static SystemPopupSeams& Get();
};

// "Yes" (tested first) rates: exits, opens the store page and stores
// "isRateUsClicked" = true; "Later" exits; so does the back key. Loading
// clears the session's show-rate-us flag.
class RateUsPopup : public InteractiveScreen {
 public:
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { OnLaterClicked(); }
  void OnRateUsClick();
  void OnLaterClicked() { ExitScreen(); }
};

// Shows the native like button at the layout's "Holder"; any button closes
// it, as does the back key; closing hides the like button first.
// Construction clears the session's show-like-us flag.
class LikeUsPopup : public InteractiveScreen {
 public:
  LikeUsPopup();
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { OnCloseClicked(); }
  void OnCloseClicked();
  const engine::Point& GetHolder() const { return holder_; }

 private:
  engine::Point holder_;
};

// The round was interrupted: "Ok" or "Close" exits. Loading saves the
// player record. The back key is the interactive screen's default.
class GameInterruptedScreen : public InteractiveScreen {
 public:
  ~GameInterruptedScreen() override;
  void LoadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void OnOkClick() { ExitScreen(); }
  void OnCloseClick() { ExitScreen(); }
  Button* GetOkButton() const { return ok_; }
  Button* GetCloseButton() const { return close_; }

 private:
  Button* ok_ = nullptr;
  Button* close_ = nullptr;
};

// The launch picture: "Main_Background" and "LaunchingScreen", no fader.
class LaunchingScreen : public InteractiveScreen {
 public:
  void LoadContent() override;
};

}  // namespace gvb
