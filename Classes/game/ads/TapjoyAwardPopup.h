// The offer-wall award popup: shows the coins just credited for offer-wall
// points (the crediting is TapjoyAward's, done before the popup opens). Its
// Collect button and the back key close it. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class Button;

class TapjoyAwardPopup : public InteractiveScreen {
 public:
  explicit TapjoyAwardPopup(int points);
  ~TapjoyAwardPopup() override;

  // Screen fader on; lays out "Popup" and "TapJoyEarnedPopup".
  void LoadContent() override;
  void HandleBackButton() override;
  // "Button" named "...CollectNowBtn...": the Collect button; "Text" named
  // "...CoinAmt...": the amount, with thousands separators.
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void OnCollectClick();

  int GetPoints() const { return points_; }
  // The amount as shown ("1,500").
  std::string GetAmountText() const;

 private:
  Button* collectButton_ = nullptr;
  quandor::QNDBMFontLabel* amountLabel_ = nullptr;
  int points_;
};

}  // namespace gvb
