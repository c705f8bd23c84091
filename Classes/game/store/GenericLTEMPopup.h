// The popup of a limited-time offer, laid out from the offer's own downloaded
// layout ("resourceName" in LtemResources, one sheet).
//
// Layout objects: type "Button" named "...BuyNow..." buys the offer's pack
// through GVBInAppManager; "...NoThanks..." closes. Type "Countdown" (only for
// an offer with an end, availabilityType != 0): "...CountdownBg..." a frame,
// "...CountdownTextBox..." the remaining time as "%T" (UTC hours, minutes,
// seconds; whole days are not shown). The popup closes when the countdown
// reaches 0, on its no-thanks button, and on any validated purchase (the
// in-app manager pushes the offer's thank-you popup when the purchase it
// credits was made for the offer). A failed or cancelled purchase leaves it
// open. An offer whose pack is not loaded hides the buy
// button, so the popup never buys nothing.
//
// Ownership: retains the event; the buttons and labels are display children.
// Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}
namespace zephrin {
class LTEMEventVO;
class InAppOfferVO;
class ZPCoinPackageVO;
}  // namespace zephrin

namespace gvb {

class Button;

class GenericLTEMPopup : public InteractiveScreen {
 public:
  explicit GenericLTEMPopup(zephrin::LTEMEventVO* event);
  ~GenericLTEMPopup() override;

  void LoadContent() override;
  void UnloadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void Update(long long milliseconds) override;
  void Draw() override;

  void OnBuyNow();
  void OnNoThanks();
  void PurchaseValidated(engine::Object* pack);

  // seconds as "%T" in UTC ("01:02:05").
  static std::string FormatCountdown(long long seconds);

  zephrin::ZPCoinPackageVO* GetPack() const { return pack_; }
  const std::string& GetProductId() const { return productId_; }
  Button* GetBuyButton() const { return buyButton_; }
  quandor::QNDBMFontLabel* GetCountdownLabel() const { return countdown_; }
  long long GetRemaining() const { return remaining_; }

 private:
  zephrin::LTEMEventVO* event_;             // retained
  zephrin::InAppOfferVO* offer_ = nullptr;  // the event's
  zephrin::ZPCoinPackageVO* pack_ = nullptr;
  std::string productId_;
  Button* buyButton_ = nullptr;                   // a display child
  quandor::QNDBMFontLabel* countdown_ = nullptr;  // a display child
  long long remaining_ = 0;
  bool closing_ = false;
};

// The thank-you popup after a limited-time offer was bought, from the
// downloaded layout of that name (one sheet). Its "BuyNow", "Continue" and
// "Close" buttons and the back key close it; showing it saves the player's
// record. Main thread only.
class GenericAfterPurchasePopup : public InteractiveScreen {
 public:
  explicit GenericAfterPurchasePopup(const std::string& layoutName) : layoutName_(layoutName) {}

  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { Close(); }
  void Close() { ExitScreen(); }
  const std::string& GetLayoutName() const { return layoutName_; }

 private:
  std::string layoutName_;
};

}  // namespace gvb
