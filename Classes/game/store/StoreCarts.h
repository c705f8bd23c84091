// The out-of-coins and out-of-energy carts: small popups that offer one
// store pack ("coinpack1" or "chippack01") for immediate purchase and a link
// to the full store. Closing a cart the first time the player ran out may
// open the one-off free coins or energy gift.
//
// Any validated purchase while a cart lives closes it. A cart whose pack is
// missing from the pack dictionary shows no price or amount and its BuyNow
// button is disabled. The back key is the interactive screen's default (the
// exit-game popup), not Close. Main thread only.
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

class StoreCart : public InteractiveScreen {
 public:
  ~StoreCart() override;

  // Fader, "PopupBgRed" then the cart's layout, revealed.
  void LoadContent() override;
  // Stops observing the validation result.
  void UnloadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  void OnCloseClicked();
  // BuyNow: in a waiting room the pack is kept for the card selection screen
  // and the game is left; otherwise it is bought at once.
  void OnPurchaseButtonClicked();
  virtual void OnStoreClicked() = 0;
  void ExitPopup() { ExitScreen(); }
  void ExitPopupOn(engine::Object*) { ExitPopup(); }

  zephrin::ZPCoinPackageVO* GetPack() const { return pack_; }
  Button* GetCloseButton() const { return close_; }
  Button* GetStoreButton() const { return store_; }
  Button* GetBuyNowButton() const { return buyNow_; }
  quandor::QNDBMFontLabel* GetPriceLabel() const { return priceLabel_; }
  quandor::QNDBMFontLabel* GetAmountLabel() const { return amountLabel_; }

 protected:
  StoreCart(const char* pack, const char* layout, const char* storeButton, const char* amountKey);
  // The cart's own part of Close: analytics, the first-time gift, its flag.
  virtual void closing() = 0;
  // The coins cart leaves before it buys.
  virtual bool exitsBeforeBuying() const = 0;

 private:
  Button* makeButton(Button*& slot, engine::VoidHandler handler, const std::string& frameName, int x, int y);
  void stopObserving();

  Button* close_ = nullptr;
  Button* store_ = nullptr;
  Button* buyNow_ = nullptr;
  std::string priceText_;
  std::string spareText_;
  quandor::QNDBMFontLabel* priceLabel_ = nullptr;
  quandor::QNDBMFontLabel* amountLabel_ = nullptr;
  zephrin::ZPCoinPackageVO* pack_ = nullptr;
  const char* layout_;
  const char* storeButton_;
  const char* amountKey_;
  bool observing_ = false;
};

class OutOfCoinsCart : public StoreCart {
 public:
  OutOfCoinsCart();
  virtual bool getIsOutOfCoins() const { return outOfCoins_; }
  virtual void setIsOutOfCoins(bool v) { outOfCoins_ = v; }
  // Exits, then opens the coin store.
  void OnStoreClicked() override;
  void OnCoinsStoreClicked() { OnStoreClicked(); }

 protected:
  void closing() override;
  bool exitsBeforeBuying() const override { return true; }

 private:
  bool outOfCoins_ = false;
};

class OutOfEnergyCart : public StoreCart {
 public:
  OutOfEnergyCart();
  // Opens the energy store, then exits.
  void OnStoreClicked() override;
  void OnEnergyStoreClicked() { OnStoreClicked(); }

 protected:
  void closing() override;
  bool exitsBeforeBuying() const override { return false; }
};

}  // namespace gvb
