/*
 * Runs the shop as a state machine that handles one purchase at a time and keeps unvalidated
 * receipts across restarts. A purchase goes from BuyItem through the phases Store, Validating and
 * Consuming, moved on by the adapter's callbacks and the game's validation answer, and
 * finishPurchase returns it to idle. The state guards against starting a second purchase, while
 * the phase decides which answers still count. Receipts that arrive out of turn wait in pending_,
 * which is stored in the user defaults together with the receipt being validated. Products must be
 * loaded and a validation function set before a receipt can be processed.
 */
#include "framework/InAppHelper.h"

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"

namespace quandor {

InAppHelper* InAppHelper::GetInstance() {
  static InAppHelper* instance = new InAppHelper();
  return instance;
}

InAppHelper::InAppHelper()
    : adapter_(new InAppAdapter()),
      products_(new engine::Array()),
      requestedIds_(new engine::Array()),
      pending_(new engine::Array()) {
  // The adapter does not own its delegator; this works because the helper from GetInstance is
  // never destroyed.
  adapter_->SetInAppDelegator(this);
  loadPending();
}

void InAppHelper::ResetForTesting() {
  cancelTimer();
  products_->removeAllObjects();
  requestedIds_->removeAllObjects();
  pending_->removeAllObjects();
  retryCount_ = 0;
  productBeingPurchased_ = nullptr;
  setLastPaymentTransaction(nullptr);
  state_ = kIdle;
  phase_ = Phase::None;
  consuming_.clear();
  validationTarget_ = nullptr;
  validationCallback_ = nullptr;
  storeTimeout_ = kStoreTimeoutSeconds;
  consumeTimeout_ = kConsumeTimeoutSeconds;
  InAppAdapter::ResetForTesting();
  // The queue was emptied in memory without being saved, so this reads the stored receipts back,
  // as a fresh start would.
  loadPending();
}

void InAppHelper::SetTimeouts(int storeSeconds, int consumeSeconds) {
  storeTimeout_ = storeSeconds;
  consumeTimeout_ = consumeSeconds;
}

void InAppHelper::setLastPaymentTransaction(InAppPaymentTransaction* transaction) {
  engine::assignRetained(last_, transaction);
}

void InAppHelper::setPendingTransactions(engine::Array* pending) {
  // The queue is emptied before the copy, so pending must be a different array. Null leaves an
  // empty queue, which is then stored.
  pending_->removeAllObjects();
  if (pending)
    for (engine::Object* o : *pending) pending_->addObject(o);
  savePending();
}

void InAppHelper::post(const char* name, engine::Object* object) {
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, object);
}

// ---- Products

void InAppHelper::LoadInAppProducts(engine::Array* ids) {
  // The ids are remembered so that a retry after a failure can ask for them again.
  if (ids)
    for (engine::Object* o : *ids) requestedIds_->addObject(o);
  LoadInAppProducts();
}

void InAppHelper::LoadInAppProducts() {
  state_ = kLoadingProducts;
  // Products already known are announced at once, without asking the store again.
  if (!products_->empty()) {
    ProductsLoaded();
    return;
  }
  adapter_->LoadProducts(requestedIds_);
}

InAppProduct* InAppHelper::GetInAppProductWithIdentifier(const std::string& id) const {
  for (engine::Object* o : *products_) {
    auto* p = static_cast<InAppProduct*>(o);
    if (p->getProductIdentifier() == id) return p;
  }
  return nullptr;
}

void InAppHelper::ProductsLoaded() {
  if (state_ == kLoadingProducts) state_ = kIdle;
  retryCount_ = 0;
  if (products_->empty()) {
    engine::Array* details = adapter_->GetProductDetails();
    // products_ keeps its own references, so the products outlive the release of details.
    for (engine::Object* o : *details) products_->addObject(o);
    details->release();
  }
  engine::log("InAppHelper::kInAppHelperProductsLoaded firing");
  post(kProductsLoaded, nullptr);
}

void InAppHelper::ProductsLoadFailed(const std::string& errorDescription) {
  engine::log("ProductsLoadFailed: errorDescription: %s", errorDescription.c_str());
  // Starting from 0, the first three failures each start another load and the fourth is reported,
  // which makes four queries in all.
  if (retryCount_ <= 2) {
    ++retryCount_;
    LoadInAppProducts();
    return;
  }
  if (state_ == kLoadingProducts) state_ = kIdle;
  post(kProductsLoadFailed, nullptr);
}

// ---- Buying

void InAppHelper::BuyItem(const std::string& id) {
  // A refusal is posted directly and not through ProductPurchaseFailed, which would end the
  // purchase already running. Being busy takes precedence over an unknown product in the error
  // text.
  if (state_ != kIdle || GetInAppProductWithIdentifier(id) == nullptr) {
    auto* t = new InAppPaymentTransaction();
    t->setTransactionErrorDescription(state_ != kIdle ? kBusy : kNotAvailable);
    t->setProductIdentifier(id);
    post(kProductPurchaseFailed, t);
    t->release();
    return;
  }
  // State, phase and product are set before the store is called, so that a failure reported during
  // the call is not ignored as belonging to no purchase. The last transaction is cleared so that
  // such a failure is not written onto an older one.
  state_ = kPurchasing;
  phase_ = Phase::Store;
  productBeingPurchased_ = GetInAppProductWithIdentifier(id);
  setLastPaymentTransaction(nullptr);
  armTimer(storeTimeout_);
  adapter_->PurchaseProduct(id);
}

void InAppHelper::ConsumeProduct(const std::string& id) {
  // The id is noted before the call, since ProductPurchaseCompleted ignores a consumption that was
  // not asked for.
  consuming_.insert(id);
  adapter_->ConsumePurchase(id);
}

// ---- Receipts and validation

void InAppHelper::SetValidationFunction(engine::Object* target, engine::ObjectHandler callback) {
  validationTarget_ = target;
  validationCallback_ = callback;
}

void InAppHelper::ValidateProductWithPaymentTransaction(InAppPaymentTransaction* transaction) {
  const bool ready = validationCallback_ && !products_->empty();
  // A receipt is validated directly only if it belongs to the product now being bought. One for b
  // that arrives while a is with the store is queued.
  if (ready && phase_ == Phase::Store && productBeingPurchased_ &&
      productBeingPurchased_->getProductIdentifier() == transaction->getProductIdentifier()) {
    startValidation(transaction);
    return;
  }
  // Out of turn: kept for later, and taken at once when nothing else runs.
  enqueue(transaction);
  if (state_ == kIdle) ValidateOnePendingTransaction();
}

void InAppHelper::ValidateOnePendingTransaction() {
  if (pending_->empty() || !validationCallback_ || products_->empty() || state_ != kIdle) return;
  state_ = kPurchasing;
  setLastPaymentTransaction(nullptr);
  auto* t = static_cast<InAppPaymentTransaction*>(pending_->objectAtIndex(0));
  // Retained first, because removal from the queue may drop the last reference.
  t->retain();
  pending_->removeObjectAtIndex(0);
  // This is null when the store no longer lists the product; startValidation then leaves price and
  // currency as they were stored.
  productBeingPurchased_ = GetInAppProductWithIdentifier(t->getProductIdentifier());
  startValidation(t);
  t->release();
}

void InAppHelper::startValidation(InAppPaymentTransaction* t) {
  // The store has answered, so its time-out must not end the purchase while validation runs.
  cancelTimer();
  if (productBeingPurchased_) {
    t->setPrice(productBeingPurchased_->getPrice());
    t->setCurrencyCode(productBeingPurchased_->getCurrencyCode());
  }
  setLastPaymentTransaction(t);
  phase_ = Phase::Validating;
  // Saving must follow the two assignments above, because savePending includes last_ only in the
  // Validating phase; a receipt just taken from the queue would otherwise vanish from storage. The
  // callback comes last, so an answer given inside it finds everything in place.
  savePending();
  (validationTarget_->*validationCallback_)(t);
}

void InAppHelper::ValidateProductResponse(bool success, const std::string& text) {
  if (phase_ != Phase::Validating || !last_) {
    engine::log("InAppHelper: a validation answer with no validation under way; ignored");
    return;
  }
  InAppPaymentTransaction* t = last_;
  // Keeps the transaction alive through the calls below, whose observers may cause last_ to be
  // replaced.
  t->retain();
  t->setAnalyticsPrice(text);
  phase_ = Phase::Consuming;
  savePending();  // the answer is definitive: the receipt leaves the store
  ConsumeProduct(t->getProductIdentifier());
  if (success) {
    adapter_->ReceiptValidationSuccess();
    armTimer(consumeTimeout_);
    post(kProductValidated, t);
  } else {
    // The failure comes back through ProductPurchaseFailed and ends the purchase here. The id
    // stays in consuming_, so the store's later report is matched and dropped without a post.
    adapter_->ReceiptValidationFailed();
  }
  t->release();
}

void InAppHelper::QueueCurrentTransactionAndSendFailResponse() {
  if (phase_ != Phase::Validating || !last_) return;
  InAppPaymentTransaction* t = last_;
  t->retain();
  // With the phase still Validating, isQueued would find the transaction in last_ and enqueue
  // would refuse it. The phase is restored afterwards because ProductPurchaseFailed ignores a call
  // in phase None.
  phase_ = Phase::None;
  enqueue(t);
  t->setTransactionErrorDescription(kNetworkFailure);
  phase_ = Phase::Validating;  // lets the failure below end the purchase
  ProductPurchaseFailed(t);
  t->release();
}

// ---- Store results

void InAppHelper::finishPurchase() {
  // last_ is left alone, so callers can still post it after the purchase has ended.
  cancelTimer();
  state_ = kIdle;
  phase_ = Phase::None;
  productBeingPurchased_ = nullptr;
}

void InAppHelper::ProductPurchaseCompleted(InAppPaymentTransaction* transaction) {
  const std::string id = transaction->getProductIdentifier();
  auto it = consuming_.find(id);
  if (it == consuming_.end()) {
    engine::log("InAppHelper: store reported %s consumed without a consumption asked for; ignored",
                id.c_str());
    return;
  }
  // The id is removed even when the purchase has already failed or timed out; the check below then
  // keeps such a late report from ending another purchase.
  consuming_.erase(it);
  if (state_ != kPurchasing || phase_ != Phase::Consuming || !last_ || last_->getProductIdentifier() != id)
    return;
  finishPurchase();
  post(kProductPurchased, last_);
}

void InAppHelper::ProductPurchaseFailed(InAppPaymentTransaction* transaction) {
  if (phase_ == Phase::None) {
    engine::log("InAppHelper: a purchase failure with no purchase under way; ignored");
    return;
  }
  // Read before finishPurchase clears it. The purchase is closed before the post, so an observer
  // may call BuyItem from its handler.
  InAppProduct* product = productBeingPurchased_;
  finishPurchase();
  // Once a receipt exists, last_ holds it and takes just the error text, keeping its identifiers.
  // Before that the store's transaction is used, completed from the product.
  if (last_) {
    last_->setTransactionErrorDescription(transaction->getTransactionErrorDescription());
  } else {
    if (product) {
      transaction->setPrice(product->getPrice());
      transaction->setCurrencyCode(product->getCurrencyCode());
      transaction->setProductIdentifier(product->getProductIdentifier());
    }
    setLastPaymentTransaction(transaction);
  }
  post(kProductPurchaseFailed, last_);
}

void InAppHelper::ProductPurchaseCancelled(InAppPaymentTransaction* transaction) {
  // A cancellation counts only until the receipt arrives; after that the purchase must end by
  // validation or failure.
  if (phase_ != Phase::Store) return;
  InAppProduct* product = productBeingPurchased_;
  finishPurchase();
  if (product) transaction->setProductIdentifier(product->getProductIdentifier());
  setLastPaymentTransaction(transaction);
  post(kProductPurchaseCancelled, last_);
}

// ---- Time-outs

void InAppHelper::armTimer(int seconds) {
  cancelTimer();
  // Zero or a negative number of seconds switches the time-out off.
  if (seconds <= 0) return;
  timer_ = QNDTimer::setTimerWithDurationInMainThread(seconds, this,
                                                      ENGINE_VOID_HANDLER(InAppHelper::TimerFired), false);
  engine::safeRetain(timer_);
}

void InAppHelper::cancelTimer() {
  if (!timer_) return;
  timer_->invalidate();
  engine::safeRelease(timer_);
  timer_ = nullptr;
}

void InAppHelper::TimerFired() {
  engine::safeRelease(timer_);
  timer_ = nullptr;
  if (phase_ == Phase::Store) {
    engine::log("InAppHelper: the store did not answer the purchase in time");
    auto* t = new InAppPaymentTransaction();
    t->setTransactionErrorDescription(kStoreTimeout);
    // last_ is null in the Store phase, so this bare transaction gets its product id, price and
    // currency in ProductPurchaseFailed.
    ProductPurchaseFailed(t);
    t->release();
  } else if (phase_ == Phase::Consuming && state_ == kPurchasing) {
    engine::log("InAppHelper: the store did not report the consumption in time");
    // No result is posted: kProductValidated has already gone out, and this merely frees the
    // helper for the next purchase.
    finishPurchase();
  }
}

// ---- The stored queue

bool InAppHelper::isQueued(InAppPaymentTransaction* t) const {
  // Receipts match if they are the same object or share a non-empty transaction identifier and the
  // product. Two receipts without an identifier are both kept, since nothing proves them equal.
  auto same = [t](InAppPaymentTransaction* o) {
    return o == t || (!t->getTransactionIdentifier().empty() &&
                      o->getTransactionIdentifier() == t->getTransactionIdentifier() &&
                      o->getProductIdentifier() == t->getProductIdentifier());
  };
  if (last_ && phase_ == Phase::Validating && same(last_)) return true;
  for (engine::Object* o : *pending_)
    if (same(static_cast<InAppPaymentTransaction*>(o))) return true;
  return false;
}

void InAppHelper::enqueue(InAppPaymentTransaction* t) {
  if (isQueued(t)) {
    engine::log("InAppHelper: receipt %s already queued", t->getTransactionIdentifier().c_str());
    return;
  }
  pending_->addObject(t);
  savePending();
}

void InAppHelper::savePending() {
  auto* list = new engine::Array();
  // The receipt being validated is stored first, so after a restart it is also the first taken:
  // validating A with B and C waiting stores A, B, C.
  if (last_ && phase_ == Phase::Validating) list->addObject(last_->ToDictionary());
  for (engine::Object* o : *pending_)
    list->addObject(static_cast<InAppPaymentTransaction*>(o)->ToDictionary());
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setObject(list, kPendingKey);
  settings->synchronize();
  list->release();
}

void InAppHelper::loadPending() {
  auto* list = dynamic_cast<engine::Array*>(QNDUserDefaults::standardUserDefaults()->getObject(kPendingKey));
  if (!list) return;
  for (engine::Object* o : *list) {
    auto* d = dynamic_cast<engine::Dictionary*>(o);
    // Entries of another type are skipped, so one damaged entry does not cost the rest of the
    // queue.
    if (!d) continue;
    InAppPaymentTransaction* t = InAppPaymentTransaction::FromDictionary(d);
    if (!isQueued(t)) pending_->addObject(t);
    t->release();
  }
}

}  // namespace quandor
