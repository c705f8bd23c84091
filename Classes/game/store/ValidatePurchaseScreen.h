// The modal that covers the game while a purchase is bought or validated
// (real-money or coin-priced). It closes on the first outcome of either kind
// (completed, failed or cancelled; coin-priced success or failure), and by
// itself after TimeoutSeconds() with no outcome, so it never stays for good.
// While it exists the session state reports a purchase in progress.
// Main thread only.
#pragma once

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBasicObject;
class QNDTimer;
}  // namespace quandor

namespace gvb {

class ValidatePurchaseScreen : public InteractiveScreen {
 public:
  static constexpr int kTimeoutSeconds = 400;
  // The modal's own time-out, in whole seconds (tests shorten it).
  static int TimeoutSeconds();
  static void SetTimeoutSecondsForTesting(int seconds);

  ValidatePurchaseScreen();
  ~ValidatePurchaseScreen() override;

  // Screen fader, layout "ConnectingToServerScreen" (its text hidden, the
  // "VALIDATING PURCHASE" label in its place), revealed.
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void Draw() override;
  // The back key does not dismiss it.
  void HandleBackButton() override {}

  void Close(engine::Object*);

 private:
  void TimedOut();
  quandor::QNDBasicObject* animation_ = nullptr;  // a display child
  quandor::QNDTimer* timer_ = nullptr;            // retained
};

}  // namespace gvb
