#include "game/startup/SplashScreen.h"

#include "framework/QNDLoadingScreen.h"
#include "game/session/GameUtil.h"

namespace gvb {

SplashScreen::SplashScreen(std::string layout, std::string next)
    : layout_(std::move(layout)), next_(std::move(next)) {
  GameUtil::GetInstance()->setSplashScreenActive(true);
}

SplashScreen::~SplashScreen() { GameUtil::GetInstance()->setSplashScreenActive(false); }

void SplashScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  LayoutScreen(layout_, 1);
  RevealScreen();
}

void SplashScreen::Update(long long) {
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  // The next screen is asked for once: later updates, while the change runs,
  // must not start a second one.
  if (done_) return;
  done_ = true;
  if (!next_.empty())
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new SplashScreen(next_, ""));
  else
    GameUtil::InitLoading();
}

}  // namespace gvb
