/*
 * Implements a store row that owns its labels, images and strike-out record by reference count and
 * draws them itself on top of the button. Giving it a store pack also derives the strike-out
 * record from the pack's bundle, which IsStruck and Bonus then read. A click either buys that pack
 * or runs a callback supplied by the screen, depending on the constructor used.
 */
#include "game/store/PurchaseItem.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "game/session/PowerUpPackVO.h"
#include "game/session/StrikeOutVO.h"
#include "game/store/StoreEntrances.h"
#include "publisher/inapp/ZPCoinPackageVO.h"

namespace gvb {

namespace {

// Retains before releasing, so setting the object already in the slot is harmless: a count of 1
// goes to 2 and back to 1 instead of reaching 0. Null just empties the slot.
template <class T>
void keep(T*& slot, T* value) {
  if (value) value->retain();
  engine::safeRelease(slot);
  slot = value;
}

// Lets a new row answer IsStruck and Bonus before it has a pack. The caller must retain the
// result, which setStrikeOutVO does through keep.
StrikeOutVO* emptyRecord() {
  auto* record = new StrikeOutVO();  // born autoreleased
  record->InitWithDictionary(engine::Dictionary::create());
  return record;
}

}  // namespace

PurchaseItem::PurchaseItem() : Button(nullptr, nullptr, false) {
  SetCallback(this, ENGINE_VOID_HANDLER(PurchaseItem::OnPurchaseButtonClicked));
  // A virtual call inside a constructor runs this class's version, even when a subclass overrides
  // it.
  setStrikeOutVO(emptyRecord());
}

PurchaseItem::PurchaseItem(engine::Object* target, engine::VoidHandler function)
    : Button(target, function, false) {
  setStrikeOutVO(emptyRecord());
}

PurchaseItem::~PurchaseItem() {
  engine::safeRelease(strikeOut_);
  engine::safeRelease(plus_);
  engine::safeRelease(strikeImage_);
  engine::safeRelease(amount_);
  engine::safeRelease(strike_);
  engine::safeRelease(price_);
  engine::safeRelease(total_);
  engine::safeRelease(pack_);
  engine::safeRelease(powerPack_);
}

void PurchaseItem::setStrikeOutVO(StrikeOutVO* record) { keep(strikeOut_, record); }

void PurchaseItem::SetInappVO(zephrin::ZPCoinPackageVO* pack) {
  keep(pack_, pack);
  auto* record = new StrikeOutVO();
  // Both a null pack and a pack without a bundle end in a record built from an empty dictionary,
  // replacing the previous pack's sale values.
  engine::Dictionary* bundle = pack ? pack->getBundle() : nullptr;
  record->InitWithDictionary(bundle ? bundle : engine::Dictionary::create());
  setStrikeOutVO(record);
  // Setting a pack later does not enable the row again.
  if (!pack) DisableButton();
}

// Null does not disable the row here; the power-up screen does that itself.
void PurchaseItem::SetPowerPack(PowerUpPackVO* pack) { keep(powerPack_, pack); }

bool PurchaseItem::IsStruck() const {
  return strikeOut_ && strikeOut_->getStrikeOutValue() != strikeOut_->getInitialValue();
}

long long PurchaseItem::Bonus() const { return strikeOut_ ? strikeOut_->getBonus() : 0; }

void PurchaseItem::OnPurchaseButtonClicked() {
  // The method is public and can be called without a click, so it does not rely on the button
  // being disabled.
  if (!pack_) {
    engine::log("PurchaseItem: no pack for this row, nothing bought");
    return;
  }
  BuyPackOrLeaveGame(pack_);
}

void PurchaseItem::Draw() {
  Button::Draw();
  if (amount_) amount_->Draw();
  if (strike_) strike_->Draw();
  if (price_) price_->Draw();
  if (plus_) plus_->Draw();
  if (total_) total_->Draw();
  // Last, so that the strike image lies over the labels.
  if (strikeImage_) strikeImage_->Draw();
}

void PurchaseItem::SetAmountLabel(quandor::QNDBMFontLabel* label) { keep(amount_, label); }
void PurchaseItem::SetStrikeLabel(quandor::QNDBMFontLabel* label) { keep(strike_, label); }
void PurchaseItem::SetPriceLabel(quandor::QNDBMFontLabel* label) { keep(price_, label); }
void PurchaseItem::SetTotalLabel(quandor::QNDBMFontLabel* label) { keep(total_, label); }
void PurchaseItem::SetPlusImage(quandor::QNDBasicObject* image) { keep(plus_, image); }
void PurchaseItem::SetStrikeImage(quandor::QNDBasicObject* image) { keep(strikeImage_, image); }

}  // namespace gvb
