// The power-up store: one real-money pack ("poweruppack01", the power pack
// "powerPackItem4") bought through the platform store, three power packs
// ("powerPackItem3", "powerPackItem2", "powerPackItem1") bought with coins,
// and the player's count of each of the eight power-ups.
//
// The real-money row buys like any store row; it never spends coins (the
// backend's validation grants its power-ups). A coin row with too few coins
// opens the out-of-coins cart instead. A row whose pack or power pack is
// missing is disabled and shows no texts. While loaded it closes itself when
// the coin store loads, and a coin purchase's success refreshes the counts.
// Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"

#include "game/store/StoreLayout.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class PowerUpPackVO;
class PurchaseItem;

class PurchasePowerUpScreen : public InteractiveScreen {
 public:
  static constexpr int kRows = 4;
  static constexpr int kPowerUps = 8;
  // The power packs of rows 1..4, and row 1's store pack.
  static const char* const kPowerPacks[kRows];
  static constexpr const char* kStorePack = "poweruppack01";
  // The count texts in label order and the power-up number each shows.
  static const char* const kCountKeys[kPowerUps];
  static const int kCountItems[kPowerUps];

  PurchasePowerUpScreen();
  ~PurchasePowerUpScreen() override;

  void LoadContent() override;
  void UnloadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { OnCloseClicked(); }

  void OnCloseClicked();
  void OnBuyCoinsClicked();
  void OnBuyEnergyClicked();
  void OnEarnFreeCoinsClicked();
  void OnCloseClickedBy(engine::Object*);
  void OnPowerUpPackOneClicked() {}
  void OnPowerUpPackTwoClicked() { buyWithCoins(1); }
  void OnPowerUpPackThreeClicked() { buyWithCoins(2); }
  void OnPowerUpPackFourClicked() { buyWithCoins(3); }
  // Reads the eight counts again into the count labels.
  void UpdatePowerUpValues();
  // "GVBInGamePurchasesEvents::OnPurchaseSuccess": for a power pack only,
  // the counts are refreshed and the success popup opens.
  void OnPurchasePowerUpSuccess(engine::Object* pack);
  void PowerUpInAppPurchaseSucess(engine::Object*) {}

  PurchaseItem* GetRow(int i) const { return i >= 0 && i < kRows ? rows_[i] : nullptr; }
  quandor::QNDBMFontLabel* GetCountLabel(int i) const {
    return i >= 0 && i < kPowerUps ? countLabels_[i] : nullptr;
  }
  int GetOwnedCount(int item) const { return item >= 1 && item <= kPowerUps ? owned_[item - 1] : 0; }
  Button* GetCloseButton() const { return close_; }
  Button* GetBuyCoinsButton() const { return buyCoins_; }
  Button* GetBuyEnergyButton() const { return buyEnergy_; }

 private:
  void buyWithCoins(int row);
  void readCounts();
  void ButtonAllocation(PurchaseItem* row, const std::string& name, int x, int y);
  void PriceTextAllocation(PurchaseItem* row, int x, int y);
  void TextAllocation(PurchaseItem* row, int x, int y);
  Button* makeButton(Button*& slot, engine::VoidHandler handler, const std::string& frameName, int x, int y);

  PurchaseItem* rows_[kRows] = {};
  Button* close_ = nullptr;
  Button* buyCoins_ = nullptr;
  Button* buyEnergy_ = nullptr;
  Button* earnFreeCoins_ = nullptr;
  quandor::QNDBMFontLabel* countLabels_[kPowerUps] = {};
  quandor::QNDBasicObject* coins_[3] = {};
  storelayout::DownloadedArt art_{"PurchasePowerUpScreen"};
  int owned_[kPowerUps] = {};
  bool observing_ = false;
};

}  // namespace gvb
