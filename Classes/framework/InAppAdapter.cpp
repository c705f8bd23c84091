/*
 * Passes product queries, purchases and consumptions to static Java methods, and hands the store's
 * answers to a delegator. Requests go out through the JNI wrappers, most of which address the
 * current billing class; answers return as notifications whose handlers check the object's type
 * before calling the delegator. LoadProducts comes first, as it picks the billing class and fills
 * the query list that GetProductDetails later walks. Both values are shared by the whole process
 * and guarded by one mutex, which must not be held while calling a wrapper that looks up the
 * billing class.
 */
#include "framework/InAppAdapter.h"

#include <cstdlib>
#include <mutex>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/InAppNatives.h"
#include "framework/QNDNotificationCenter.h"
#include "shell/JavaBridge.h"

namespace quandor {

namespace {

// These JNI signatures take one Java string and return a string, a boolean (Z) or nothing (V);
// they must match the Java declarations exactly or the method is not found.
const char* const kIdSig = "(Ljava/lang/String;)Ljava/lang/String;";
const char* const kIdBoolSig = "(Ljava/lang/String;)Z";
const char* const kIdVoidSig = "(Ljava/lang/String;)V";

struct Process {
  std::mutex mutex;
  std::string billingClass = InAppAdapter::kUtilClass;
  std::vector<std::string> queryList;
};
// The object is never deleted, so the mutex and the list stay usable during static destruction at
// exit.
Process& process() {
  static Process* p = new Process();
  return *p;
}

std::string billing() { return InAppAdapter::GetBillingClass(); }

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

}  // namespace

InAppAdapter::InAppAdapter() {
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InAppAdapter::LoadedProducts),
                        kProductsLoadedNotification);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InAppAdapter::LoadProductsFailed),
                        kProductsLoadFailedNotification);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InAppAdapter::PurchaseCompleted),
                        kProductPurchasedNotification);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InAppAdapter::PurchaseFailed),
                        kProductPurchaseFailedNotification);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InAppAdapter::PurchaseCancelled),
                        kProductPurchaseCancelledNotification);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InAppAdapter::ValidatePurchase),
                        kProductReceiptNotification);
}

// The names must mirror those registered in the constructor; one left out would leave the centre
// with an observer entry for a destroyed adapter.
InAppAdapter::~InAppAdapter() {
  for (const char* name : {kProductsLoadedNotification, kProductsLoadFailedNotification,
                           kProductPurchasedNotification, kProductPurchaseFailedNotification,
                           kProductPurchaseCancelledNotification, kProductReceiptNotification})
    centre()->removeObserver(this, name);
}

// Returns a copy, so the lock is already released when the caller goes on to Java.
std::string InAppAdapter::GetBillingClass() {
  std::lock_guard<std::mutex> lock(process().mutex);
  return process().billingClass;
}

void InAppAdapter::SetBillingClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(process().mutex);
  process().billingClass = name;
}

std::vector<std::string> InAppAdapter::GetQueryList() {
  std::lock_guard<std::mutex> lock(process().mutex);
  return process().queryList;
}

// The fields are set directly because SetBillingClass would lock the same non-recursive mutex
// again and hang.
void InAppAdapter::ResetForTesting() {
  std::lock_guard<std::mutex> lock(process().mutex);
  process().billingClass = kUtilClass;
  process().queryList.clear();
}

void InAppAdapter::LoadProducts(engine::Array* ids) {
  // The class is chosen before the query, since the wrappers read it at the moment of the call.
  SetBillingClass(IsAmazonAppJNI() ? kAmazonClass : kGoogleClass);
  std::vector<std::string> list;
  {
    // The ids are added and the whole list copied under one lock. The query must wait until the
    // block has ended: it asks for the billing class, which takes this mutex again. Ids are not
    // compared with those already there, so loading a, b and then b queries a, b, b.
    std::lock_guard<std::mutex> lock(process().mutex);
    if (ids)
      for (engine::Object* o : *ids)
        if (auto* s = dynamic_cast<engine::String*>(o)) process().queryList.push_back(s->text());
    list = process().queryList;
  }
  bool found = false;
  QueryProductDetailsJNI(list, &found);
  // The failure takes the route of one reported by the platform, so the delegator needs no
  // separate case for a missing store.
  if (!found) InAppNativeProductsLoadFailed(kStoreNotAvailable);
}

engine::Array* InAppAdapter::GetProductDetails() {
  auto* products = new engine::Array();
  for (const std::string& id : GetQueryList()) {
    // An empty id ends the walk, while an id the store does not know is merely passed over: from
    // a, "", b only a can be returned.
    if (id.empty()) break;
    if (!ProductExistJNI(id)) continue;
    auto* p = new InAppProduct();
    p->setTitle(GetTitleJNI(id));
    p->setProductIdentifier(id);
    // The price is parsed from text: "1.99" gives 1.99, and the empty answer of a missing Java
    // method gives 0.
    p->setPrice(static_cast<float>(std::strtod(GetLocalPriceJNI(id).c_str(), nullptr)));
    p->setCurrencyCode(GetCurrencyCodeJNI(id));
    p->setDescription(GetDescriptionJNI(id));
    products->addObject(p);
    p->release();
  }
  return products;
}

void InAppAdapter::PurchaseProduct(const std::string& id) {
  bool found = false;
  MakePurchaseJNI(id, &found);
  if (!found) InAppNativeProductPurchaseFailed(kStoreNotAvailable);
}

void InAppAdapter::ConsumePurchase(const std::string& id) { ConsumePurchaseJNI(id); }

// The transaction carries just the error text and is released after the call, so a delegator that
// keeps it must retain it. InAppHelper copies the text onto the transaction it already holds.
void InAppAdapter::ReceiptValidationFailed() {
  if (!delegator_) return;
  auto* t = new InAppPaymentTransaction();
  t->setTransactionErrorDescription("Validation Failed");
  delegator_->ProductPurchaseFailed(t);
  t->release();
}

// ---- Platform notifications

void InAppAdapter::LoadedProducts(engine::Object*) {
  if (delegator_) delegator_->ProductsLoaded();
}

void InAppAdapter::LoadProductsFailed(engine::Object* object) {
  auto* s = dynamic_cast<engine::String*>(object);
  // An object that is not a string still reports the failure, with an empty description, so the
  // delegator can retry or stop waiting.
  if (delegator_) delegator_->ProductsLoadFailed(s ? s->text() : std::string());
}

void InAppAdapter::PurchaseCompleted(engine::Object* object) {
  // Without a delegator, or with an object of another type, the notification is dropped; nothing
  // is kept for a delegator set later.
  if (auto* t = dynamic_cast<InAppPaymentTransaction*>(object); t && delegator_)
    delegator_->ProductPurchaseCompleted(t);
}

void InAppAdapter::PurchaseFailed(engine::Object* object) {
  if (auto* t = dynamic_cast<InAppPaymentTransaction*>(object); t && delegator_)
    delegator_->ProductPurchaseFailed(t);
}

void InAppAdapter::PurchaseCancelled(engine::Object* object) {
  if (auto* t = dynamic_cast<InAppPaymentTransaction*>(object); t && delegator_)
    delegator_->ProductPurchaseCancelled(t);
}

void InAppAdapter::ValidatePurchase(engine::Object* object) {
  if (auto* t = dynamic_cast<InAppPaymentTransaction*>(object); t && delegator_)
    delegator_->ValidateProductWithPaymentTransaction(t);
}

// ---- Java wrappers

void InAppAdapter::QueryProductDetailsJNI(const std::vector<std::string>& ids, bool* found) {
  engine::log("[IAP] LoadInAppProducts 2");
  // The bridge reports through found whether the Java method exists, which says nothing about the
  // query's outcome; that arrives later as a notification.
  shell::callStaticMethod(billing(), "QueryProductDetails", "([Ljava/lang/String;)V", {shell::JavaValue(ids)},
                          found);
}
bool InAppAdapter::ProductExistJNI(const std::string& id) {
  return shell::callStaticBooleanMethod(billing(), "ProductExist", kIdBoolSig, {id});
}
std::string InAppAdapter::GetTitleJNI(const std::string& id) {
  return shell::callStaticStringMethod(billing(), "GetTitle", kIdSig, {id});
}
std::string InAppAdapter::GetDescriptionJNI(const std::string& id) {
  return shell::callStaticStringMethod(billing(), "GetDescription", kIdSig, {id});
}
std::string InAppAdapter::GetCurrencyCodeJNI(const std::string& id) {
  return shell::callStaticStringMethod(billing(), "GetCurrencyCode", kIdSig, {id});
}
std::string InAppAdapter::GetLocalPriceJNI(const std::string& id) {
  return shell::callStaticStringMethod(billing(), "GetLocalPrice", kIdSig, {id});
}
std::string InAppAdapter::GetPriceJNI(const std::string& id) {
  return shell::callStaticStringMethod(billing(), "GetPrice", kIdSig, {id});
}
void InAppAdapter::MakePurchaseJNI(const std::string& id, bool* found) {
  shell::callStaticMethod(billing(), "MakePurchase", kIdVoidSig, {shell::JavaValue(id)}, found);
}
void InAppAdapter::ConsumePurchaseJNI(const std::string& id) {
  shell::callStaticVoidMethod(billing(), "ConsumePurchase", kIdVoidSig, {id});
}
bool InAppAdapter::IsAmazonAppJNI() {
  // Asks the utility class and not the billing class, because this answer is what LoadProducts
  // uses to choose the latter.
  return shell::callStaticBooleanMethod(kUtilClass, "IsAmazonApp", "()Z");
}
bool InAppAdapter::IsItemPurchasedJNI(const std::string& id) {
  return shell::callStaticBooleanMethod(billing(), "IsItemPurchased", kIdBoolSig, {id});
}
int InAppAdapter::GetProductCountJNI() {
  return shell::callStaticIntMethod(billing(), "GetProductCount", "()I");
}
bool InAppAdapter::IsProductInventoryEmptyJNI() {
  return shell::callStaticBooleanMethod(billing(), "IsProductInventoryEmpty", "()Z");
}

}  // namespace quandor
