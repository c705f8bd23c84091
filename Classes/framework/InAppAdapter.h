// The billing bridge's adapter to the Java store classes.
//
// Calls the store's static Java methods through the shell's bridge (the
// current billing class, see below) and turns the six platform notifications
// that the exported natives post (InAppNatives.h) into calls of its
// delegator. A Java method the bridge cannot find gives "", false or 0; when
// the store itself is missing ("QueryProductDetails" or "MakePurchase" not
// found) the adapter reports the load or the purchase as failed with
// "Store not available", so nothing waits for an answer that cannot come.
//
// The billing class is process-wide: the utility class
// "com/quandor/qndjavalib/QNDUtil" until the first LoadProducts, which picks
// "com/quandor/qndjavalib/AmazonInAppBilling" when "IsAmazonApp" answers
// true, else "com/quandor/qndjavalib/QNDInAppBilling". So is the query list:
// every LoadProducts appends its ids and queries the whole list.
//
// Main thread only. The delegator is not owned.
#pragma once

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Object.h"
#include "framework/InAppTypes.h"

namespace quandor {

class InAppAdapter : public engine::Object {
 public:
  static constexpr const char* kUtilClass = "com/quandor/qndjavalib/QNDUtil";
  static constexpr const char* kGoogleClass = "com/quandor/qndjavalib/QNDInAppBilling";
  static constexpr const char* kAmazonClass = "com/quandor/qndjavalib/AmazonInAppBilling";
  static constexpr const char* kStoreNotAvailable = "Store not available";

  // Observes the six platform notifications.
  InAppAdapter();
  ~InAppAdapter() override;

  void SetInAppDelegator(InAppDelegator* delegator) { delegator_ = delegator; }

  // Chooses the billing class, appends ids (framework strings) to the query
  // list and asks the store for the details of the whole list.
  void LoadProducts(engine::Array* ids);
  // A new array (one reference, the caller's) of the products of the query
  // list that "ProductExist" confirms, in list order.
  engine::Array* GetProductDetails();
  void PurchaseProduct(const std::string& id);
  void ConsumePurchase(const std::string& id);
  void ReceiptValidationSuccess() {}
  // Reports the refused receipt as a purchase failure "Validation Failed".
  void ReceiptValidationFailed();

  static std::string GetBillingClass();
  static void SetBillingClass(const std::string& name);
  // The process-wide query list, oldest first.
  static std::vector<std::string> GetQueryList();
  // Back to the state at load: utility class, empty query list (tests).
  static void ResetForTesting();

  // The Java wrappers.
  static void QueryProductDetailsJNI(const std::vector<std::string>& ids, bool* found = nullptr);
  static bool ProductExistJNI(const std::string& id);
  static std::string GetTitleJNI(const std::string& id);
  static std::string GetDescriptionJNI(const std::string& id);
  static std::string GetCurrencyCodeJNI(const std::string& id);
  static std::string GetLocalPriceJNI(const std::string& id);
  static std::string GetPriceJNI(const std::string& id);
  static void MakePurchaseJNI(const std::string& id, bool* found = nullptr);
  static void ConsumePurchaseJNI(const std::string& id);
  static bool IsAmazonAppJNI();
  static bool IsItemPurchasedJNI(const std::string& id);
  static int GetProductCountJNI();
  static bool IsProductInventoryEmptyJNI();

 private:
  void LoadedProducts(engine::Object* object);
  void LoadProductsFailed(engine::Object* object);
  void PurchaseCompleted(engine::Object* object);
  void PurchaseFailed(engine::Object* object);
  void PurchaseCancelled(engine::Object* object);
  void ValidatePurchase(engine::Object* object);

  InAppDelegator* delegator_ = nullptr;
};

}  // namespace quandor
