// A start-up logo: lays out one layout, waits 40 updates, then shows the next
// logo (through the framework loading screen) or, after the last one, starts
// the session's loading (the login choice, or loading straight away after an
// earlier social login). While a splash exists the session state's
// splash-active flag is set. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class SplashScreen : public InteractiveScreen {
 public:
  static constexpr int kUpdates = 40;

  SplashScreen(std::string layout, std::string next);
  ~SplashScreen() override;

  void LoadContent() override;
  void Update(long long milliseconds) override;

  int GetCountdown() const { return countdown_; }

 private:
  int countdown_ = kUpdates;
  std::string layout_;
  std::string next_;
  bool done_ = false;
};

}  // namespace gvb
