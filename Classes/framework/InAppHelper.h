// The billing bridge's store state machine (a process-wide singleton).
//
// It loads the store products of a list of ids, buys one product at a time,
// hands every store receipt to the one validation callback that the
// publisher installs, consumes a purchase once the backend has given a
// definitive answer, and announces each outcome by notification.
//
// States: 0 idle, 1 loading products, 2 a purchase or a validation under way.
//
// Receipts: a receipt for the product being bought goes to validation at
// once. Any other receipt (a purchase the store delivers again at start-up,
// one that arrives before the validator is installed or the products are
// loaded, one for another product, one after the purchase timed out) is
// queued, never dropped; when the bridge is idle and ready the first queued
// receipt is validated right away, otherwise at the next
// ValidateOnePendingTransaction. The same receipt (same transaction id and
// product) is queued once. The queue, and a receipt whose validation is under
// way, are stored in the settings store (kPendingKey) at every change, so they
// outlive a restart; a receipt leaves the store only with a definitive answer
// (ValidateProductResponse), never with a network failure
// (QueueCurrentTransactionAndSendFailResponse).
//
// Consumption follows the validated transaction's own product, and the
// store's "purchased" callback ends a purchase only when it names a product
// whose consumption was asked for. A purchase the store never answers fails
// with "Store Timeout" after the store time-out; one whose consumption is
// never reported goes back to idle after the consume time-out (it was already
// validated). A purchase of a product that is not loaded fails at once with
// "Product not available", without calling the store.
//
// Main thread only (the natives only post; see InAppNatives.h).
#pragma once

#include <set>
#include <string>

#include "engine/Array.h"
#include "engine/Object.h"
#include "framework/InAppAdapter.h"
#include "framework/InAppTypes.h"

namespace quandor {

class QNDTimer;

class InAppHelper : public engine::Object, public InAppDelegator {
 public:
  static constexpr const char* kProductsLoaded = "kInAppHelperProductsLoaded";
  static constexpr const char* kProductsLoadFailed = "kInAppHelperProductsLoadFailed";
  static constexpr const char* kProductPurchaseFailed = "kInAppHelperProductPurchaseFailed";
  static constexpr const char* kProductPurchaseCancelled = "kInAppHelperProductPurchaseCancelled";
  static constexpr const char* kProductPurchased = "kInAppHelperProductPurchased";
  static constexpr const char* kProductValidated = "KInAppHelperProductValidated";
  static constexpr const char* kPendingKey = "InAppPendingTransactions";
  static constexpr const char* kBusy = "Another transaction In progress";
  static constexpr const char* kValidationFailed = "Validation Failed";
  static constexpr const char* kNetworkFailure = "Network Failure";
  static constexpr const char* kStoreTimeout = "Store Timeout";
  static constexpr const char* kNotAvailable = "Product not available";
  static constexpr int kStoreTimeoutSeconds = 180;
  static constexpr int kConsumeTimeoutSeconds = 60;

  enum State { kIdle = 0, kLoadingProducts = 1, kPurchasing = 2 };

  // Built on first use; reads the stored queue. Never freed.
  static InAppHelper* GetInstance();

  // Appends the ids (framework strings) to the requested ids, then loads.
  void LoadInAppProducts(engine::Array* ids);
  // State 1; answers at once when products are loaded, else asks the store.
  // A failed load is tried again three times, then "kInAppHelperProductsLoadFailed".
  void LoadInAppProducts();
  engine::Array* GetInAppProductsArray() const { return products_; }
  // The first loaded product with exactly that id, or null.
  InAppProduct* GetInAppProductWithIdentifier(const std::string& id) const;

  // Installs the validation callback: callback(target, the transaction).
  // Neither is retained.
  void SetValidationFunction(engine::Object* target, engine::ObjectHandler callback);
  bool HasValidationFunction() const { return validationCallback_ != nullptr; }

  // Starts a purchase; while not idle, posts "kInAppHelperProductPurchaseFailed"
  // with a new transaction (the id, "Another transaction In progress") and
  // changes nothing else.
  void BuyItem(const std::string& id);
  // Asks the store to consume the purchase of that product.
  void ConsumeProduct(const std::string& id);
  // Validates the first queued receipt when idle, ready and one is queued.
  void ValidateOnePendingTransaction();
  // The validation under way got no answer (network or server error): the
  // receipt goes back to the queue, unconsumed, and the purchase is announced
  // as failed with "Network Failure".
  void QueueCurrentTransactionAndSendFailResponse();
  // The backend's definitive answer on the receipt under validation: consumes
  // its product; success posts "KInAppHelperProductValidated", refusal a
  // purchase failure "Validation Failed". Ignored when no validation is under way.
  void ValidateProductResponse(bool success, const std::string& text);

  // InAppDelegator, through the adapter.
  void ProductsLoaded() override;
  void ProductsLoadFailed(const std::string& errorDescription) override;
  void ProductPurchaseCompleted(InAppPaymentTransaction* transaction) override;
  void ProductPurchaseFailed(InAppPaymentTransaction* transaction) override;
  void ProductPurchaseCancelled(InAppPaymentTransaction* transaction) override;
  void ValidateProductWithPaymentTransaction(InAppPaymentTransaction* transaction) override;

  virtual InAppProduct* getProductBeingPurchased() const { return productBeingPurchased_; }
  virtual void setProductBeingPurchased(InAppProduct* product) { productBeingPurchased_ = product; }
  virtual InAppPaymentTransaction* getLastPaymentTransaction() const { return last_; }
  virtual void setLastPaymentTransaction(InAppPaymentTransaction* transaction);
  virtual engine::Array* getPendingTransactions() const { return pending_; }
  virtual void setPendingTransactions(engine::Array* pending);

  int getState() const { return state_; }
  InAppAdapter* getAdapter() const { return adapter_; }
  // True while a receipt is with the validator.
  bool isValidating() const { return phase_ == Phase::Validating; }
  void SetTimeouts(int storeSeconds, int consumeSeconds);

  // Forgets everything held in memory (products, queue, state, callback,
  // timers) and reads the stored queue again, as a new process would.
  void ResetForTesting();

 private:
  enum class Phase { None, Store, Validating, Consuming };

  InAppHelper();
  void startValidation(InAppPaymentTransaction* transaction);
  void enqueue(InAppPaymentTransaction* transaction);
  bool isQueued(InAppPaymentTransaction* transaction) const;
  void savePending();
  void loadPending();
  void post(const char* name, engine::Object* object);
  void armTimer(int seconds);
  void cancelTimer();
  void TimerFired();
  void finishPurchase();

  InAppAdapter* adapter_;
  engine::Array* products_;
  engine::Array* requestedIds_;
  engine::Array* pending_;
  int retryCount_ = 0;
  InAppProduct* productBeingPurchased_ = nullptr;  // an entry of products_, not retained
  InAppPaymentTransaction* last_ = nullptr;        // retained
  int state_ = kIdle;
  Phase phase_ = Phase::None;
  std::multiset<std::string> consuming_;  // products whose consumption was asked for
  engine::Object* validationTarget_ = nullptr;
  engine::ObjectHandler validationCallback_ = nullptr;
  QNDTimer* timer_ = nullptr;  // retained
  int storeTimeout_ = kStoreTimeoutSeconds;
  int consumeTimeout_ = kConsumeTimeoutSeconds;
};

}  // namespace quandor
