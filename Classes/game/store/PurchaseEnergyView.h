// The energy store: five real-money energy ("chips") packs ("chippack01" ..
// "chippack05"), links to the coin and power-up stores, and in offer mode
// (the current limited-time offer's popup type 3, 5 or 6, decided when
// loading) the struck-out sale values of the packs' bundles. Buttons and most
// texts bind in reverse ("EnergyButton01" buys "chippack05"); the price texts
// do not ("PriceTextbox01" shows "chippack01").
//
// A pack missing from the pack dictionary leaves its row disabled and its
// texts empty. Closing (Close, the back key, a link) may open the first
// out-of-energy gift. The rows draw in the display list, above the common
// art and below the view's objects. Main thread only.
#pragma once

#include <string>

#include "game/store/StoreLayout.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class PurchaseItem;

class PurchaseEnergyView : public InteractiveScreen {
 public:
  static constexpr int kRows = 5;
  static const char* const kPacks[kRows];

  PurchaseEnergyView();
  ~PurchaseEnergyView() override;

  void LoadContent() override;
  void UnloadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { OnCloseClicked(); }

  void OnCloseClicked();
  void OnBuyCoinClicked();
  void OnBuyPowerUpClicked();
  void OnEarnFreeCoinClicked();
  void OnPurchaseClicked() {}

  bool IsOfferMode() const { return offerMode_; }
  PurchaseItem* GetRow(int i) const { return i >= 0 && i < kRows ? rows_[i] : nullptr; }
  Button* GetCloseButton() const { return close_; }
  Button* GetBuyPowerUpsButton() const { return buyPowerUps_; }
  Button* GetBuyCoinsButton() const { return buyCoins_; }

 private:
  // Reversed numbering: 1 is "chippack05", 5 "chippack01".
  PurchaseItem* reversed(int n) const { return n >= 1 && n <= kRows ? rows_[kRows - n] : nullptr; }
  PurchaseItem* straight(int n) const { return n >= 1 && n <= kRows ? rows_[n - 1] : nullptr; }
  void ButtonAllocation(PurchaseItem* row, const std::string& name, int x, int y);
  void TextAllocation(PurchaseItem* row, int x, int y);
  void StrikeTextAllocation(PurchaseItem* row, int x, int y);
  void OfferTextAllocation(PurchaseItem* row, int x, int y);
  void PriceTextAllocation(PurchaseItem* row, int x, int y);
  void BonusTextAllocation(PurchaseItem* row, int x, int y);
  void StrikeOutAllocation(PurchaseItem* row, const std::string& name, int x, int y);
  Button* makeButton(Button*& slot, engine::VoidHandler handler, const std::string& frameName, int x, int y);

  PurchaseItem* rows_[kRows] = {};
  Button* close_ = nullptr;
  Button* buyPowerUps_ = nullptr;
  Button* buyCoins_ = nullptr;
  Button* earnFreeCoins_ = nullptr;
  storelayout::DownloadedArt art_{"PurchaseEnergyView"};
  bool offerMode_ = false;
  int strikeSaleType_ = 0;
};

}  // namespace gvb
