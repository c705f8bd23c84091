// The publisher's purchase manager (a process-wide singleton).
//
// It turns the store packs of the game data into store product ids (package
// name + "." + pack id), loads those products through the billing bridge,
// starts the purchase of a pack, sends each store receipt to the backend's
// validation method of the platform and answers the bridge:
//  - "success" with the granted bundle and the confirmed balances: the
//    purchase is consumed and "ZPInAppEvents::PurchaseValidatingCompleted" is
//    posted with the pack, which then carries the bundle, the balances and
//    the transaction id;
//  - a refusal the backend marks final ("final": true): consumed, then
//    "ZPInAppEvents::PurchaseValidatingFailed";
//  - anything else (no network, a server error, a reply of another shape): the
//    receipt stays queued, unconsumed, for a later try, and the purchase is
//    announced as failed.
// The pack of a validation is the pack of the transaction's own product (the
// pack being bought when it is that product, else the store's pack for the
// id), never merely the current one. A receipt whose product has no pack
// stays queued.
//
// The validator is installed, and one queued receipt sent, at every
// ValidatePendingTransaction (the room carousel) and when the products load
// while the player's record is loaded.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "framework/InAppTypes.h"
#include "publisher/PlatForm.h"
#include "publisher/inapp/InAppNotifications.h"
#include "publisher/inapp/ZPCoinPackageVO.h"

namespace zephrin {

enum InAppMode { kInAppModeTest = 0, kInAppModeLive = 1 };
enum KontagentMode { kKontagentModeTest = 0, kKontagentModeLive = 1 };

class ZPInAppManager : public engine::Object {
 public:
  static constexpr const char* kValidationMethods[] = {"InappPurchase.validateInAppPurchase",
                                                       "InappPurchase.validateGPInAppPurchase",
                                                       "InappPurchase.validateAmazonInAppPurchase"};

  static ZPInAppManager* GetInstance();

  // Platform, mode and analytics mode; the package name becomes the product-id
  // prefix (name + ".").
  void Initialize(PlatForm platform, const std::string& packageName, InAppMode mode,
                  KontagentMode kontagentMode);

  std::string GetPackage(const std::string& packId) const { return packageName_ + packId; }
  // The pack of a full product id, or null.
  ZPCoinPackageVO* GetInAppVO(const std::string& productId) const;
  ZPCoinPackageVO* GetInAppVOWithOutPackName(const std::string& packId) const;
  // A new autoreleased array of framework strings: every full product id.
  engine::Array* GetProductList() const;

  // Reads the packs from the sheet "inAppPurchase" and loads their products.
  void LoadProducts();
  // Shows the loader and buys the pack (retained as the current pack). While
  // the bridge is busy the current pack is left alone and the purchase fails
  // as busy.
  void BuyProduct(ZPCoinPackageVO* pack);
  // Installs the validator and sends one queued receipt.
  void ValidatePendingTransaction();

  // The bridge's validation callback (a transaction).
  void ValidatePurchase(engine::Object* transaction);
  // The validation call's answers.
  void ValidationSuccess(engine::Object* reply);
  void ValidationFailed(engine::Object* reply);
  // Observers of the bridge's failure and cancellation.
  void PurchaseFailed(engine::Object* transaction);
  void PurchaseCancelled(engine::Object* transaction);

  virtual PlatForm getPlatform() const { return platform_; }
  virtual void setPlatform(PlatForm p) { platform_ = p; }
  virtual const std::string& getPackageName() const { return packageName_; }
  virtual void setPackageName(const std::string& n) { packageName_ = n; }
  virtual InAppMode getMode() const { return mode_; }
  virtual void setMode(InAppMode m) { mode_ = m; }
  virtual KontagentMode getKontagentMode() const { return kontagentMode_; }
  virtual void setKontagentMode(KontagentMode m) { kontagentMode_ = m; }
  virtual engine::Dictionary* getInAppVOs() const { return inAppVOs_; }
  virtual quandor::InAppPaymentTransaction* getCurrentTransaction() const { return currentTransaction_; }
  virtual void setCurrentTransaction(quandor::InAppPaymentTransaction* t);
  virtual ZPCoinPackageVO* getCurrentInAppVO() const { return currentPack_; }
  virtual void setCurrentInAppVO(ZPCoinPackageVO* pack);
  // The pack whose receipt is with the backend, or null.
  ZPCoinPackageVO* getValidatingInAppVO() const { return validatingPack_; }

  // The validation fields for the current transaction and this pack, as the
  // compact JSON text that is sent.
  std::string BuildValidationFields(ZPCoinPackageVO* pack) const;

  // Drops the packs, the current and validating state (tests).
  void ResetForTesting();

 private:
  ZPInAppManager();
  void ProductsLoaded(engine::Object*);
  ZPCoinPackageVO* packFor(quandor::InAppPaymentTransaction* t) const;
  void settle(ZPCoinPackageVO* pack);

  PlatForm platform_ = PlatFormAndroid;
  std::string packageName_;
  InAppMode mode_ = kInAppModeLive;
  KontagentMode kontagentMode_ = kKontagentModeLive;
  engine::Dictionary* inAppVOs_;
  quandor::InAppPaymentTransaction* currentTransaction_ = nullptr;  // retained
  ZPCoinPackageVO* currentPack_ = nullptr;                          // retained
  ZPCoinPackageVO* validatingPack_ = nullptr;                       // retained
  bool loaderShown_ = false;
};

}  // namespace zephrin
