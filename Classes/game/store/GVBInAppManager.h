// The game's side of a real-money purchase (a process-wide singleton, made at
// launch so that a purchase validated before any store screen exists, such
// as one the store delivers again at start-up, is still credited).
//
// BuyProduct puts the validating modal up and buys a copy of the pack (the
// copy shares nothing with the store's pack). When the publisher announces a
// validated purchase it credits what the backend granted (the pack's result
// bundle: "coins", "energy"; the confirmed "powerUps" counts) into the player
// record, and keeps the backend's confirmation in the stored values: for a
// first answer the stored coins and energy become the balances it states;
// for an answer the backend marks "repeated" (the first answer was lost) the
// record is brought up to the balances the backend holds now, whatever the
// record already held. Either way the counter offsets never carry the
// purchase again. A "power" pack is granted by the backend as the power-ups
// of the power pack sold for real money (kPaidPowerPack of the session
// state's power-up packs); its confirmed counts are taken, no coins are
// spent on it, and "GVBInGamePurchasesEvents::OnPurchaseSuccess" is posted
// with that power pack for the power-up store. A transaction id is credited at most once; the
// credited ids are kept in the settings store (kCreditedKey, the newest
// kCreditedKept).
//
// After a credited "coins" or "chips" pack one success popup is pushed: the
// bonus popup for a pack that is itself a bonus offer ("isOffer"), otherwise
// the coin or energy success popup offering the pack's "bonusOfferId". After
// a credited "limitted" pack (a limited-time offer) the offer's thank-you
// popup ("successPopup") is pushed, the offer being the one the pack was
// bought for (its record travels in the bought copy's "bundle", so the offer
// stays bound to its transaction) or else the current offer; a queued offer
// purchase validated in a later run has neither: it is credited as granted,
// without a popup. Only a pack bought in this run (the current pack) gets a
// popup: a purchase the store delivers again from an earlier run is credited
// silently. No popup is pushed while no screen manager exists.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"
#include "framework/InAppTypes.h"
#include "game/session/PowerUpPackVO.h"
#include "publisher/inapp/ZPCoinPackageVO.h"

namespace zephrin {
class InAppOfferVO;
}

namespace gvb {

class GVBInAppManager : public engine::Object {
 public:
  static constexpr const char* kCreditedKey = "InAppCreditedTransactions";
  static constexpr std::size_t kCreditedKept = 200;
  static constexpr const char* kPaidPowerPack = "powerPackItem4";

  // Made on first use; observes the publisher's three outcomes.
  static GVBInAppManager* GetInstance();

  // Starts the purchase of a copy of pack (null is ignored), on behalf of
  // offer when one is given: the offer becomes the current offer (retained
  // until the purchase's first outcome) and its record the copy's "bundle".
  void BuyProduct(zephrin::ZPCoinPackageVO* pack, zephrin::InAppOfferVO* offer = nullptr);
  // "com.corvessa.harlowtidebingo." + pack id.
  static std::string GetPackage(const std::string& packId);

  void PurchaseValidatingCompleted(engine::Object* pack);
  void PurchaseValidatingFailed(engine::Object* pack);
  void PurchaseCancelled(engine::Object* pack);

  virtual quandor::InAppPaymentTransaction* getCurrentTransaction() const { return currentTransaction_; }
  virtual void setCurrentTransaction(quandor::InAppPaymentTransaction* t);
  virtual zephrin::ZPCoinPackageVO* getCurrentInAppVO() const { return currentPack_; }
  virtual void setCurrentInAppVO(zephrin::ZPCoinPackageVO* pack);
  virtual zephrin::InAppOfferVO* getInAppOfferVO() const { return currentOffer_; }
  virtual void setInAppOfferVO(zephrin::InAppOfferVO* offer);

  bool WasCredited(const std::string& transactionId) const;
  // The power pack credited by the last "power" purchase, or null.
  PowerUpPackVO* getPowerPack() const { return powerPack_; }

 private:
  GVBInAppManager();
  void markCredited(const std::string& transactionId);
  void showSuccessPopup(zephrin::ZPCoinPackageVO* pack);

  quandor::InAppPaymentTransaction* currentTransaction_;  // retained
  zephrin::ZPCoinPackageVO* currentPack_ = nullptr;       // retained
  PowerUpPackVO* powerPack_ = nullptr;                    // retained
  zephrin::InAppOfferVO* currentOffer_ = nullptr;         // retained
};

}  // namespace gvb
