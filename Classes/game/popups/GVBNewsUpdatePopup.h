// A message popup whose layout its caller names (the purchase-block notice
// "GVBPurchaseBlock" of the top HUD's buy buttons, the update notices). It
// dims the screens below and can only be left through its buttons: a button
// whose name contains "Continue" or "Close" closes it, else one containing
// "Download" opens the sibling game's store page and closes it. The back key
// is ignored. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

// The store page of the publisher's sibling game (a build setting).
#ifndef QND_SIBLING_GAME_URL
#define QND_SIBLING_GAME_URL \
  "http://127.0.0.1:18080/store/apps/details?id=com.corvessa.harlowtidebingo2&hl=en"
#endif

namespace gvb {

class GVBNewsUpdatePopup : public InteractiveScreen {
 public:
  explicit GVBNewsUpdatePopup(std::string layout) : layout_(std::move(layout)) {}

  // Screen fader on, the layout (one sheet), revealed.
  void LoadContent() override;
  // Type "Button" only: display child and interactive list; the role by the
  // name as above (other buttons get no role and are not made).
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override {}

  void OnContinueClick() { ExitScreen(); }
  void DownloadButtonClicked();

  const std::string& GetLayoutName() const { return layout_; }

 private:
  std::string layout_;
};

}  // namespace gvb
