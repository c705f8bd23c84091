// The store row button of the coin, energy and power-up stores: one store
// pack (or one coin-priced power pack) with its price, amount, total and
// struck-out sale labels.
//
// A row without a pack (the pack is missing from the pack dictionary) is
// disabled: it buys nothing and shows no pack texts. The row owns its
// labels, images and strike-out record; it retains its pack and power pack.
// Main thread only.
#pragma once

#include "game/widgets/Button.h"

namespace quandor {
class QNDBMFontLabel;
}
namespace zephrin {
class ZPCoinPackageVO;
}

namespace gvb {

class PowerUpPackVO;
class StrikeOutVO;

class PurchaseItem : public Button {
 public:
  // A click buys the row's pack (OnPurchaseButtonClicked).
  PurchaseItem();
  // A click runs target's function instead.
  PurchaseItem(engine::Object* target, engine::VoidHandler function);
  ~PurchaseItem() override;

  // ---- Overridable operations, in this order (after the button's).
  virtual StrikeOutVO* getStrikeOutVO() const { return strikeOut_; }
  // Retains the new record, releases the old.
  virtual void setStrikeOutVO(StrikeOutVO* record);

  // Stores the pack and reads the strike-out record from its "bundle"; a
  // null pack disables the row.
  void SetInappVO(zephrin::ZPCoinPackageVO* pack);
  zephrin::ZPCoinPackageVO* GetInappVO() const { return pack_; }
  void SetPowerPack(PowerUpPackVO* pack);
  PowerUpPackVO* GetPowerPack() const { return powerPack_; }

  // "strikeOutValue" differs from "initialValue".
  bool IsStruck() const;
  long long Bonus() const;

  // In a waiting room: the pack is kept for the card selection screen, which
  // buys it once the player has left the game. Otherwise bought at once
  // through the game's in-app manager. Without a pack: nothing.
  void OnPurchaseButtonClicked();

  // The button, then the amount, strike, price labels, the plus image, the
  // total label and the strike image (those present).
  void Draw() override;

  // The row's labels and images (retained; the old one released).
  void SetAmountLabel(quandor::QNDBMFontLabel* label);
  void SetStrikeLabel(quandor::QNDBMFontLabel* label);
  void SetPriceLabel(quandor::QNDBMFontLabel* label);
  void SetTotalLabel(quandor::QNDBMFontLabel* label);
  void SetPlusImage(quandor::QNDBasicObject* image);
  void SetStrikeImage(quandor::QNDBasicObject* image);
  quandor::QNDBMFontLabel* GetAmountLabel() const { return amount_; }
  quandor::QNDBMFontLabel* GetStrikeLabel() const { return strike_; }
  quandor::QNDBMFontLabel* GetPriceLabel() const { return price_; }
  quandor::QNDBMFontLabel* GetTotalLabel() const { return total_; }
  quandor::QNDBasicObject* GetPlusImage() const { return plus_; }
  quandor::QNDBasicObject* GetStrikeImage() const { return strikeImage_; }

 private:
  StrikeOutVO* strikeOut_ = nullptr;
  quandor::QNDBasicObject* plus_ = nullptr;
  quandor::QNDBasicObject* strikeImage_ = nullptr;
  quandor::QNDBMFontLabel* amount_ = nullptr;
  quandor::QNDBMFontLabel* strike_ = nullptr;
  quandor::QNDBMFontLabel* price_ = nullptr;
  quandor::QNDBMFontLabel* total_ = nullptr;
  zephrin::ZPCoinPackageVO* pack_ = nullptr;
  PowerUpPackVO* powerPack_ = nullptr;
};

}  // namespace gvb
