/*
 * Carries a purchase from the store pack to the validated grant, holding one current pack and one
 * validating pack at a time. LoadProducts fills the pack table that later lookups use, and
 * BuyProduct hands a pack to the bridge. The bridge calls ValidatePurchase with a transaction,
 * whose receipt goes to the backend; the answer reaches ValidationSuccess or ValidationFailed,
 * which tell the bridge to consume the receipt or keep it queued. Failures and cancellations
 * arrive as notifications, and settle then drops the pack. Initialize has to run before
 * LoadProducts, because the package prefix is part of each product key.
 */
#include "publisher/inapp/ZPInAppManager.h"

#include <json/value.h>
#include <json/writer.h>

#include "engine/Log.h"
#include "framework/Base64.h"
#include "framework/InAppHelper.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/analytics/ZPPurchaseAnalytics.h"
#include "publisher/errors/ZPInhouseErrorTracker.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

using quandor::InAppHelper;
using quandor::InAppPaymentTransaction;
using quandor::QNDString;

InAppHelper* bridge() { return InAppHelper::GetInstance(); }
quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

std::string quoted(const std::string& text) { return Json::valueToQuotedString(text.c_str()); }

// A null dictionary, a missing key and a value that is not a string all read as "", so a malformed
// reply simply fails the status comparison.
std::string textAt(engine::Dictionary* d, const char* key) {
  auto* s = d ? dynamic_cast<engine::String*>(d->objectForKey(key)) : nullptr;
  return s ? s->text() : std::string();
}

void trackError(const std::string& tag, engine::Object* object) {
  ZPInhouseErrorTracker::GetInstance()->TrackErrorMessage(tag, quandor::QNDJSONParser::GetJsonString(object),
                                                          "");
}

}  // namespace

ZPInAppManager* ZPInAppManager::GetInstance() {
  static ZPInAppManager* instance = new ZPInAppManager();
  return instance;
}

// The manager hears the bridge's events only once it exists, so GetInstance has to be called
// before the first of them is posted. The observers are not removed again, which fits an instance
// that is never freed.
ZPInAppManager::ZPInAppManager() : inAppVOs_(new engine::Dictionary()) {
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInAppManager::PurchaseCancelled),
                        InAppHelper::kProductPurchaseCancelled);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInAppManager::PurchaseFailed),
                        InAppHelper::kProductPurchaseFailed);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInAppManager::ProductsLoaded),
                        InAppHelper::kProductsLoaded);
}

// Platform, modes, package prefix and the registered observers survive the reset.
void ZPInAppManager::ResetForTesting() {
  inAppVOs_->removeAllObjects();
  setCurrentTransaction(nullptr);
  setCurrentInAppVO(nullptr);
  engine::safeRelease(validatingPack_);
  validatingPack_ = nullptr;
  loaderShown_ = false;
}

void ZPInAppManager::Initialize(PlatForm platform, const std::string& packageName, InAppMode mode,
                                KontagentMode kontagentMode) {
  platform_ = platform;
  mode_ = mode;
  kontagentMode_ = kontagentMode;
  // The dot is added here because GetPackage only joins the two texts: "game.app" is kept as
  // "game.app.", and pack "coins1" becomes "game.app.coins1".
  packageName_ = packageName + ".";
}

void ZPInAppManager::setCurrentTransaction(InAppPaymentTransaction* t) {
  engine::assignRetained(currentTransaction_, t);
}
void ZPInAppManager::setCurrentInAppVO(ZPCoinPackageVO* pack) { engine::assignRetained(currentPack_, pack); }

ZPCoinPackageVO* ZPInAppManager::GetInAppVO(const std::string& productId) const {
  return dynamic_cast<ZPCoinPackageVO*>(inAppVOs_->objectForKey(productId));
}

ZPCoinPackageVO* ZPInAppManager::GetInAppVOWithOutPackName(const std::string& packId) const {
  return GetInAppVO(GetPackage(packId));
}

engine::Array* ZPInAppManager::GetProductList() const {
  engine::Array* list = engine::Array::create();
  for (const std::string& key : inAppVOs_->allKeys()) list->addObject(QNDString::createWithString(key));
  return list;
}

void ZPInAppManager::LoadProducts() {
  if (ZPGameDataManager::GetInstance()->isLeanplumEnabled())
    engine::log(
        "ZPInAppManager: publisher packs enabled but no provider present; using the game data's packs");
  engine::Array* packs = ZPGameDataManager::GetInstance()->GetVOArray<ZPCoinPackageVO>("inAppPurchase");
  for (engine::Object* o : *packs) {
    // No checked cast is needed, as GetVOArray puts only objects of the requested type into the
    // array.
    auto* pack = static_cast<ZPCoinPackageVO*>(o);
    engine::log("Pack id name %s", pack->getId().c_str());
    // Keyed by the full product id, the form in which transactions name their product, so that
    // packFor can look it up directly.
    inAppVOs_->setObject(pack, GetPackage(pack->getId()));
  }
  bridge()->LoadInAppProducts(GetProductList());
}

void ZPInAppManager::BuyProduct(ZPCoinPackageVO* pack) {
  if (!pack) return;
  // Tested before any state changes. Otherwise a second tap would replace currentPack_ and the
  // running purchase would be settled against the wrong pack.
  if (bridge()->getState() != InAppHelper::kIdle) {
    // The bridge refuses as busy; the purchase under way keeps its pack.
    bridge()->BuyItem(GetPackage(pack->getId()));
    return;
  }
  quandor::ZPGenericUtils::GetInstance()->ShowLoader();
  // The loader flag and the current pack are set before BuyItem, so that a failure arriving during
  // that call finds the pack to announce and the loader to hide.
  loaderShown_ = true;
  setCurrentInAppVO(pack);
  ZPPurchaseAnalytics::CheckoutInitiated(pack);
  bridge()->BuyItem(GetPackage(pack->getId()));
}

void ZPInAppManager::ProductsLoaded(engine::Object*) {
  // Receipts wait for the player's record: a grant is written into it.
  ZPUserData* record = ZPUserDataManager::GetInstance()->getZPUserObject();
  // Without an initialised record nothing is sent, and the receipts wait for a later
  // ValidatePendingTransaction.
  if (record && record->getInitialised()) ValidatePendingTransaction();
}

void ZPInAppManager::ValidatePendingTransaction() {
  engine::log("ZPInAppManager::CheckForPreviousPurchase");
  // The validator has to be in place before the next call, which has the bridge hand over a queued
  // receipt.
  bridge()->SetValidationFunction(this, ENGINE_OBJECT_HANDLER(ZPInAppManager::ValidatePurchase));
  bridge()->ValidateOnePendingTransaction();
}

// Tries the most specific match first. No transaction means the purchase failed without one, so
// the current pack is meant. The transaction under validation keeps the pack chosen for it.
// Otherwise the product id decides: if "game.app.coins1" is being bought and a queued receipt for
// "game.app.coins2" arrives, the current pack does not match and the table supplies the second
// pack. The result is null for an unknown product.
ZPCoinPackageVO* ZPInAppManager::packFor(InAppPaymentTransaction* t) const {
  if (!t) return currentPack_;
  if (t == currentTransaction_ && validatingPack_) return validatingPack_;
  if (currentPack_ && GetPackage(currentPack_->getId()) == t->getProductIdentifier()) return currentPack_;
  return GetInAppVO(t->getProductIdentifier());
}

// Needs a current transaction and a pack that is not null; ValidatePurchase sees to both before it
// calls this.
std::string ZPInAppManager::BuildValidationFields(ZPCoinPackageVO* pack) const {
  InAppPaymentTransaction* cur = currentTransaction_;
  auto* d = engine::Dictionary::create();
  d->setObject(QNDString::createWithBool(mode_ == kInAppModeLive), "isLive");
  d->setObject(QNDString::createWithString(pack->getId()), "itemId");
  d->setObject(QNDString::createWithLong(pack->getValue()), "itemValue");
  d->setObject(QNDString::createWithString(""), "kontagentKey");
  d->setObject(QNDString::createWithString(""), "userIdForKontagent");
  d->setObject(QNDString::createWithBool(kontagentMode_ == kKontagentModeTest), "kontagentTestMode");
  d->setObject(QNDString::createWithString(cur->getTransactionIdentifier()), "transactionID");
  const std::string receipt = cur->getBase64Receipt();
  const std::string signature = cur->getTransactionSignature();
  auto base64 = [](const std::string& s) {
    return quandor::base64_encode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  // Each platform sends its proof under its own keys. iOS sends the receipt text as it is. Android
  // sends the receipt base64-encoded as "responseData" with the signature unchanged. Amazon sends
  // the receipt as "purchaseToken", the encoded signature as "responseData" and the store user's
  // id.
  if (platform_ == PlatFormIOS) d->setObject(QNDString::createWithString(receipt), "receipt");
  if (platform_ == PlatFormAmazon) d->setObject(QNDString::createWithString(receipt), "purchaseToken");
  if (platform_ == PlatFormAndroid)
    d->setObject(QNDString::createWithString(base64(receipt)), "responseData");
  if (platform_ == PlatFormAmazon)
    d->setObject(QNDString::createWithString(base64(signature)), "responseData");
  if (platform_ == PlatFormAndroid) d->setObject(QNDString::createWithString(signature), "signature");
  if (platform_ == PlatFormAmazon)
    d->setObject(QNDString::createWithString(cur->getAmazonUserID()), "amazonUserId");
  d->setObject(QNDString::createWithString(cur->getCurrencyCode()), "localCurrency");
  d->setObject(QNDString::createWithFloat(cur->getPrice()), "localPrice");
  // A pack without a bundle sends neither key.
  if (pack->getBundle()) {
    d->setObject(QNDString::createWithString("tier0"), "tier");
    d->setObject(pack->getBundle(), "bundle");
  }
  return quandor::QNDJSONParser::GetJsonString(d);
}

void ZPInAppManager::ValidatePurchase(engine::Object* object) {
  auto* t = dynamic_cast<InAppPaymentTransaction*>(object);
  if (!t) return;
  // Transaction and pack are stored before the request goes out, because the answer carries
  // neither and its handlers read them from these members.
  setCurrentTransaction(t);
  ZPCoinPackageVO* pack = packFor(t);
  engine::assignRetained(validatingPack_, pack);
  // The platform is checked here because it is used below as an index into kValidationMethods.
  if (!pack || platform_ < PlatFormIOS || platform_ > PlatFormAmazon) {
    // Nothing to validate it against yet: it stays queued for a later try.
    engine::log("ZPInAppManager: no pack for %s; kept for later", t->getProductIdentifier().c_str());
    bridge()->QueueCurrentTransactionAndSendFailResponse();
    return;
  }
  pack->setTransactionIdentifier(t->getTransactionIdentifier());
  engine::log("ZPInAppManager: validating %s of %s", t->getTransactionIdentifier().c_str(),
              t->getProductIdentifier().c_str());
  // Already JSON text, so it is passed without quoted; quoting it would send one string instead of
  // an object.
  const std::string fields = BuildValidationFields(pack);
  quandor::JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPInAppManager::ValidationSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPInAppManager::ValidationFailed), kValidationMethods[platform_],
      quoted(ZPUserDataManager::GetInstance()->GetUserIdWithPrefix()), fields, "__null__");
  ZPPurchaseAnalytics::ValidationStart(pack, t->getTransactionIdentifier());
  centre()->postNotification(InAppNotifications::kPurchaseStartValidating, t);
}

// Ends the manager's hold on a pack; null does nothing. The two parts are separate because a
// queued receipt may concern another pack than the one being bought, and then the running purchase
// keeps its pack and its loader.
void ZPInAppManager::settle(ZPCoinPackageVO* pack) {
  if (pack && pack == currentPack_) {
    setCurrentInAppVO(nullptr);
    if (loaderShown_) quandor::ZPGenericUtils::GetInstance()->HideLoader();
    loaderShown_ = false;
  }
  // Clearing this matters for the next receipt: ValidatePurchase sets the current transaction
  // before it asks packFor, which would then return a pack left here. It also makes a late answer
  // fail the check at the top of ValidationSuccess.
  if (pack && pack == validatingPack_) {
    engine::safeRelease(validatingPack_);
    validatingPack_ = nullptr;
  }
}

// Sorts the answer into three outcomes: a full grant, a final refusal, or no usable answer. A
// "success" that lacks its bundle or balances counts as the last, so the receipt is kept and not
// consumed without a grant.
void ZPInAppManager::ValidationSuccess(engine::Object* reply) {
  InAppPaymentTransaction* cur = currentTransaction_;
  ZPCoinPackageVO* pack = validatingPack_;
  if (!cur || !pack || !bridge()->isValidating()) {
    engine::log("ZPInAppManager: a validation answer with no validation under way; ignored");
    return;
  }
  auto* result = dynamic_cast<engine::Dictionary*>(reply);
  auto* data = result ? dynamic_cast<engine::Dictionary*>(result->objectForKey("data")) : nullptr;
  const std::string status = textAt(data, "status");
  auto* bundle = data ? dynamic_cast<engine::Dictionary*>(data->objectForKey("bundle")) : nullptr;
  auto* balances = data ? dynamic_cast<engine::Dictionary*>(data->objectForKey("balances")) : nullptr;
  const std::string price = QNDString::createWithFloat(cur->getPrice())->text();
  if (status == "success" && bundle && balances) {
    engine::log("ZPInAppManager: %s validated", cur->getTransactionIdentifier().c_str());
    ZPPurchaseAnalytics::Success(pack, textAt(data, "amount"), cur->getTransactionIdentifier(),
                                 textAt(data, "analyticsValue"));
    // Keeps the pack alive through the notification and settle, which drops the manager's own
    // references.
    pack->retain();
    bridge()->ValidateProductResponse(true, price);
    pack->setResultBundle(bundle);
    // A repeated transaction is answered as the first time, with "repeated"
    // and the balances as they are now beside it: the first answer's
    // balances may be old.
    if (ZPBasicVO::BoolValue(result->objectForKey("repeated"))) {
      // Written into the reply's own balances dictionary, which the pack then retains, so
      // observers get both sets of balances in one object.
      balances->setObject(QNDString::createWithBool(true), "repeated");
      if (engine::Object* now = result->objectForKey("balancesNow")) balances->setObject(now, "now");
    }
    pack->setConfirmedBalances(balances);
    // Posted once bundle and balances are on the pack, as the pack is all that observers receive.
    centre()->postNotification(InAppNotifications::kPurchaseValidatingCompleted, pack);
    settle(pack);
    pack->release();
    return;
  }
  // For example, status "refused" with "final" true ends here, while the same status without
  // "final" goes on to ValidationFailed and can be tried again. settle is not called here;
  // PurchaseFailed does that when the bridge announces the failure.
  if (data && status != "success" && ZPBasicVO::BoolValue(data->objectForKey("final"))) {
    trackError("Validation Failed", reply);
    ZPPurchaseAnalytics::Failure(pack, "validation_failed", "");
    bridge()->ValidateProductResponse(false, price);  // consumed; the failure follows
    return;
  }
  // Not an answer on this receipt: kept, unconsumed, for a later try.
  ValidationFailed(reply);
}

// Reached when the call fails and also from ValidationSuccess for an unusable reply. The error is
// tracked even if no validation is under way any more, but then the bridge is left alone.
void ZPInAppManager::ValidationFailed(engine::Object* reply) {
  trackError("Validation Failed", reply);
  if (!bridge()->isValidating()) return;
  // Tracked before the bridge is answered, since the failure it sends may reach PurchaseFailed,
  // where settle releases this pack.
  ZPPurchaseAnalytics::Failure(validatingPack_, "network_error", "");
  engine::log("ZPInAppManager: %s got no answer; kept for a later try",
              currentTransaction_ ? currentTransaction_->getTransactionIdentifier().c_str() : "?");
  bridge()->QueueCurrentTransactionAndSendFailResponse();
}

// An object that is not a transaction leaves t null; the texts then say that the product is
// unavailable, and packFor falls back to the current pack. The notification may carry null if no
// pack is found.
void ZPInAppManager::PurchaseFailed(engine::Object* object) {
  auto* t = dynamic_cast<InAppPaymentTransaction*>(object);
  ZPInhouseErrorTracker::GetInstance()->TrackErrorMessage(
      "Purchase Failed", t ? t->getTransactionErrorDescription() : "Product not available", "");
  ZPCoinPackageVO* pack = packFor(t);
  ZPPurchaseAnalytics::Failure(pack, "purchase_failed",
                               t ? t->getTransactionErrorDescription() : "Product_Unavailable");
  // settle may release the last reference the manager holds, so the pack is retained across the
  // notification and the cleanup.
  if (pack) pack->retain();
  centre()->postNotification(InAppNotifications::kPurchaseValidatingFailed, pack);
  settle(pack);
  if (pack) pack->release();
}

// Follows the same path as PurchaseFailed, but files no error report, because a cancellation is
// the player's choice.
void ZPInAppManager::PurchaseCancelled(engine::Object* object) {
  auto* t = dynamic_cast<InAppPaymentTransaction*>(object);
  engine::log("PURCHASE CANCELED FROM INAPP MANAGER");
  ZPCoinPackageVO* pack = packFor(t);
  ZPPurchaseAnalytics::Cancel(pack, t ? t->getTransactionErrorDescription() : "Product_Unavailable");
  if (pack) pack->retain();
  centre()->postNotification(InAppNotifications::kPurchaseCancelled, pack);
  settle(pack);
  if (pack) pack->release();
}

}  // namespace zephrin
