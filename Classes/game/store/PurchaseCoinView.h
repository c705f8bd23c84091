// The coin store: five real-money coin packs ("coinpack1", "coinpack02" ..
// "coinpack05"), links to the energy and power-up stores, and in offer mode
// (the current limited-time offer's popup type 3, 4 or 6) the struck-out
// sale values of the packs' bundles. The layout binds its numbered objects
// in reverse: "Buy01" is "coinpack05", "Buy05" "coinpack1".
//
// A pack missing from the pack dictionary leaves its row disabled and its
// texts empty. Closing (Close, the back key, a link) may open the first
// out-of-coins gift and reopens the dauber customisation when it was left
// for this store. Posts "PurchaseCoinView::InCoinPurchaseCartScreen" when
// loaded. Main thread only.
#pragma once

#include <string>

#include "game/store/StoreLayout.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class PurchaseItem;

class PurchaseCoinView : public InteractiveScreen {
 public:
  static constexpr const char* kInCoinPurchaseCartScreen = "PurchaseCoinView::InCoinPurchaseCartScreen";
  static constexpr int kRows = 5;
  // The rows' packs in row order.
  static const char* const kPacks[kRows];

  PurchaseCoinView();
  ~PurchaseCoinView() override;

  void LoadContent() override;
  void UnloadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { OnCloseClicked(); }

  void OnCloseClicked();
  void OnBuyEnergyClicked();
  void OnBuyPowerUpClicked();
  void OnEarnFreeCoinClicked();

  bool IsOfferMode() const { return offerMode_; }
  // Row i in pack order ("coinpack1" first).
  PurchaseItem* GetRow(int i) const { return i >= 0 && i < kRows ? rows_[i] : nullptr; }
  Button* GetCloseButton() const { return close_; }
  Button* GetBuyPowerUpsButton() const { return buyPowerUps_; }
  Button* GetBuyEnergyButton() const { return buyEnergy_; }
  Button* GetEarnFreeCoinsButton() const { return earnFreeCoins_; }

 private:
  // Row of a layout number 1..5 ("coinpack05" .. "coinpack1").
  PurchaseItem* rowOfNumber(int n) const { return n >= 1 && n <= kRows ? rows_[kRows - n] : nullptr; }
  void ButtonAllocation(PurchaseItem* row, const std::string& name, int x, int y);
  void TextAllocation(PurchaseItem* row, int x, int y);
  void PriceTextAllocation(PurchaseItem* row, int x, int y);
  void TotalCoinTextAllocation(PurchaseItem* row, int x, int y);
  void BonusTextAllocation(PurchaseItem* row, int x, int y);
  void StrikeAllocation(PurchaseItem* row, const std::string& name, int x, int y);
  void OldStrikeTextAllocation(PurchaseItem* row, int x, int y);
  void NewStrikeTextAllocation(PurchaseItem* row, int x, int y);
  Button* makeButton(Button*& slot, engine::VoidHandler handler, const std::string& frameName, int x, int y);

  PurchaseItem* rows_[kRows] = {};
  Button* close_ = nullptr;
  Button* buyPowerUps_ = nullptr;
  Button* buyEnergy_ = nullptr;
  Button* earnFreeCoins_ = nullptr;
  storelayout::DownloadedArt art_{"PurchaseCoinView"};
  bool offerMode_ = false;
  int strikeSaleType_ = 0;
};

}  // namespace gvb
