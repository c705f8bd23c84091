// The popups that confirm a purchase, each laid out from the shared layout
// "Popup" and then its own (one sheet each), with the screen fader behind it;
// showing one saves the player's record (GVBUserData::SaveUserDataToServer).
//
//  PurchaseSuccessCoinScreen / PurchaseSuccessEnergyScreen (the short id of
//    the pack to offer next): "PurchasedItemCount" and "BonusItemCount" the
//    offered pack's "value" with commas, "BonusItemPrice" its price ("For $
//    %.2f ", two blanks after "$" in the coin popup); "BuyNow" closes and buys
//    the offered pack. Without such a pack the buy button and the three texts
//    are hidden, so the popup never buys nothing.
//  BonusPurchaseSuccessScreen (the short id of the bought pack): the new coin
//    balance (above 1,000,000 through the coin formatter) or energy balance,
//    with the matching icon; "Continue" closes.
//  PurchaseSuccessPowerUpScreen (the pack's quantity): "PowerUpCollected";
//    "RateUs" opens the game's store page (kStorePage) and closes.
// "Close" (15 points of extra touch area) closes each. Buttons are matched by
// the last path component of the layout object's name, texts by containment.
// Labels are bitmap-font labels in "tahomaBD_56". Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}
namespace zephrin {
class ZPCoinPackageVO;
}

namespace gvb {

class Button;

class PurchaseSuccessScreen : public InteractiveScreen {
 public:
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void Close() { ExitScreen(); }
  // The button whose name's last component is name, or null.
  Button* GetNamedButton(const std::string& name) const;
  // The label made for the text object whose name contains part, or null.
  quandor::QNDBMFontLabel* GetLabel(const std::string& part) const;

 protected:
  explicit PurchaseSuccessScreen(const std::string& layout) : layout_(layout) {}
  // The handler of a button by its name, or null for a name this popup has not.
  virtual engine::VoidHandler ButtonHandler(const std::string& name);
  // The label for a text object, or null; placed by the popup.
  virtual quandor::QNDBMFontLabel* MakeText(const std::string& name, int x, int y, int width) = 0;
  // Runs after the layouts (hiding what needs hiding).
  virtual void AfterLayout() {}
  static quandor::QNDBMFontLabel* Label(const std::string& text, int alignment, float scale, float x,
                                        float y);

 private:
  std::string layout_;
};

class PurchaseSuccessCoinScreen : public PurchaseSuccessScreen {
 public:
  explicit PurchaseSuccessCoinScreen(const std::string& offeredPackId);
  zephrin::ZPCoinPackageVO* GetOfferedPack() const { return pack_; }
  // "For $  %.2f " (coins) or "For $ %.2f " (energy).
  std::string PriceText() const;
  void OnBuyNow();

 protected:
  PurchaseSuccessCoinScreen(const std::string& layout, const std::string& offeredPackId, bool energy);
  engine::VoidHandler ButtonHandler(const std::string& name) override;
  quandor::QNDBMFontLabel* MakeText(const std::string& name, int x, int y, int width) override;
  void AfterLayout() override;

 private:
  zephrin::ZPCoinPackageVO* pack_ = nullptr;  // the store's (it outlives the popup)
  bool energy_ = false;
};

class PurchaseSuccessEnergyScreen : public PurchaseSuccessCoinScreen {
 public:
  explicit PurchaseSuccessEnergyScreen(const std::string& offeredPackId)
      : PurchaseSuccessCoinScreen("PurchaseSuccessEnergyScreen", offeredPackId, true) {}
};

class BonusPurchaseSuccessScreen : public PurchaseSuccessScreen {
 public:
  enum Kind { kNone, kCoins, kEnergy };
  explicit BonusPurchaseSuccessScreen(const std::string& boughtPackId);
  Kind GetKind() const { return kind_; }
  const std::string& GetBalanceText() const { return balance_; }

 protected:
  engine::VoidHandler ButtonHandler(const std::string& name) override;
  quandor::QNDBMFontLabel* MakeText(const std::string& name, int x, int y, int width) override;
  void AfterLayout() override;

 private:
  Kind kind_ = kNone;
  std::string balance_;
};

class PurchaseSuccessPowerUpScreen : public PurchaseSuccessScreen {
 public:
  static constexpr const char* kStorePage = "market://details?id=com.corvessa.harlowtidebingo";
  explicit PurchaseSuccessPowerUpScreen(int quantity)
      : PurchaseSuccessScreen("PurchaseSuccessPowerUpScreen"), quantity_(quantity) {}
  void OnRateUs();

 protected:
  engine::VoidHandler ButtonHandler(const std::string& name) override;
  quandor::QNDBMFontLabel* MakeText(const std::string& name, int x, int y, int width) override;

 private:
  int quantity_;
};

}  // namespace gvb
