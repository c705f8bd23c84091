/*
 * Links the store's buy buttons, the publisher's purchase manager and the player record.
 * BuyProduct remembers a copy of the pack and the offer, then hands the copy to the publisher,
 * whose notifications come back to one of three handlers. A validated purchase is checked against
 * the stored list of credited ids, added to the record, listed as credited, answered with a popup
 * and saved; the other two outcomes only drop the offer and pass the news on. The remembered pack
 * and offer decide whether a popup appears and which one.
 */
#include "game/store/GVBInAppManager.h"

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/analytics/AnalyticManager.h"
#include "game/analytics/PurchaseAnalytics.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/store/GenericLTEMPopup.h"
#include "game/store/PurchaseSuccessScreens.h"
#include "game/store/StoreNotifications.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/inapp/InAppNotifications.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace gvb {

namespace {

using quandor::QNDString;
using zephrin::ZPBasicVO;
using zephrin::ZPCoinPackageVO;

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// Null when nothing has been stored yet or the stored value is not an array; both callers treat
// that as an empty list.
engine::Array* creditedList() {
  return dynamic_cast<engine::Array*>(
      quandor::QNDUserDefaults::standardUserDefaults()->getObject(GVBInAppManager::kCreditedKey));
}

}  // namespace

// The instance is never deleted, so the observers added in the constructor stay for the whole run.
GVBInAppManager* GVBInAppManager::GetInstance() {
  static GVBInAppManager* instance = new GVBInAppManager();
  return instance;
}

GVBInAppManager::GVBInAppManager() : currentTransaction_(new quandor::InAppPaymentTransaction()) {
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GVBInAppManager::PurchaseValidatingCompleted),
                        zephrin::InAppNotifications::kPurchaseValidatingCompleted);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GVBInAppManager::PurchaseValidatingFailed),
                        zephrin::InAppNotifications::kPurchaseValidatingFailed);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GVBInAppManager::PurchaseCancelled),
                        zephrin::InAppNotifications::kPurchaseCancelled);
}

void GVBInAppManager::setCurrentTransaction(quandor::InAppPaymentTransaction* t) {
  engine::assignRetained(currentTransaction_, t);
}
void GVBInAppManager::setCurrentInAppVO(ZPCoinPackageVO* pack) { engine::assignRetained(currentPack_, pack); }
// Null drops the current offer, which is how the outcome handlers let it go.
void GVBInAppManager::setInAppOfferVO(zephrin::InAppOfferVO* offer) {
  engine::assignRetained(currentOffer_, offer);
}

std::string GVBInAppManager::GetPackage(const std::string& packId) {
  return "com.corvessa.harlowtidebingo." + packId;
}

void GVBInAppManager::BuyProduct(ZPCoinPackageVO* pack, zephrin::InAppOfferVO* offer) {
  if (!pack) return;
  GameUtil* session = GameUtil::GetInstance();
  // The flag ties the purchase to the out-of-coins or out-of-energy prompt. Clearing it keeps a
  // second purchase from logging the same click again; if both flags are set, only the coins one
  // is logged and cleared.
  if (session->getOutOfCoinsActive()) {
    AnalyticManager::LogOutOfCoinsGUIEvent("buy_now_click");
    session->setOutOfCoinsActive(false);
  } else if (session->getOutOfEnergyActive()) {
    AnalyticManager::LogOutOfEnergyGUIEvent("buy_now_click");
    session->setOutOfEnergyActive(false);
  }
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new ValidatePurchaseScreen());
  // Writing the record out as JSON and parsing it again gives a deep copy, so the "bundle" set
  // below never reaches the store's own pack. If parsing yields no dictionary, the copy starts
  // from an empty one.
  auto* record = dynamic_cast<engine::Dictionary*>(
      quandor::QNDJSONParser::ParseData(quandor::QNDJSONParser::GetJsonString(pack->getParameters())));
  if (!record) record = engine::Dictionary::create();
  // Also runs with null, so a purchase without an offer does not inherit the offer of an earlier
  // one.
  setInAppOfferVO(offer);
  if (offer && offer->getParameters()) {
    record->setObject(offer->getParameters(), "bundle");
    engine::log("bundle data %s", quandor::QNDJSONParser::GetJsonString(offer->getParameters()).c_str());
  }
  auto* copy = new ZPCoinPackageVO();  // autoreleased; kept as the current pack
  copy->InitWithDictionary(record);
  // Set before the buy call because the outcome handlers read the current pack, and an outcome may
  // arrive during that call.
  setCurrentInAppVO(copy);
  zephrin::ZPInAppManager::GetInstance()->BuyProduct(copy);
}

// An empty id counts as not credited, and markCredited does not store it, so the once-only rule
// covers purchases that carry an id.
bool GVBInAppManager::WasCredited(const std::string& transactionId) const {
  if (transactionId.empty()) return false;
  if (engine::Array* list = creditedList())
    for (engine::Object* o : *list)
      if (auto* s = dynamic_cast<engine::String*>(o); s && s->text() == transactionId) return true;
  return false;
}

// Builds a new list from the old one with the new id at the end, so index 0 is the oldest. With
// 200 ids stored, adding one more makes 201 and the oldest is removed.
void GVBInAppManager::markCredited(const std::string& transactionId) {
  if (transactionId.empty()) return;
  auto* list = engine::Array::create();
  if (engine::Array* old = creditedList())
    for (engine::Object* o : *old) list->addObject(o);
  list->addObject(QNDString::createWithString(transactionId));
  while (list->count() > kCreditedKept) list->removeObjectAtIndex(0);
  quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
  settings->setObject(list, kCreditedKey);
  settings->synchronize();
}

// Credits one validated purchase. The exits before markCredited leave the id unlisted, so the same
// transaction can still be credited if it is announced again.
void GVBInAppManager::PurchaseValidatingCompleted(engine::Object* object) {
  auto* pack = dynamic_cast<ZPCoinPackageVO*>(object);
  if (!pack) return;
  const std::string transactionId = pack->getTransactionIdentifier();
  if (WasCredited(transactionId)) {
    engine::log("GVBInAppManager: transaction %s was credited before; not again", transactionId.c_str());
    return;
  }
  auto* record = GVBUserData::GetInstance();
  engine::Dictionary* bundle = pack->getResultBundle();
  engine::Dictionary* balances = pack->getConfirmedBalances();
  if (!record || !bundle || !balances) {
    engine::log("GVBInAppManager: a validated purchase without a record or a grant; nothing credited");
    return;
  }
  // The stored values are the balances the backend last confirmed; the counter minus the stored
  // value is the local change it has not confirmed yet. Both branches below move the two together
  // so that this difference survives.
  engine::Dictionary* stored = record->getParameters();
  if (ZPBasicVO::BoolValue(balances->objectForKey("repeated"))) {
    // The grant was made before and its answer lost: the record may or may
    // not hold it (a reload after the grant does). The backend's present
    // balances settle it: what they hold beyond the stored values is credited.
    auto* now = dynamic_cast<engine::Dictionary*>(balances->objectForKey("now"));
    if (!now) {
      engine::log("GVBInAppManager: a repeated answer without present balances; nothing credited");
      return;
    }
    const double coinsNow = ZPBasicVO::DoubleValue(now->objectForKey("coins"));
    const long long energyNow = ZPBasicVO::LongLongValue(now->objectForKey("energy"));
    // Reads the stored value before it is overwritten below. With a counter of 120, 100 stored and
    // 600 now, 500 is added: 620 against 600, still 20 apart. If a reload already brought 600 into
    // the stored value, nothing is added.
    record->coins += coinsNow - ZPBasicVO::DoubleValue(stored->objectForKey("coins"));
    record->energy += static_cast<int>(energyNow - ZPBasicVO::LongLongValue(stored->objectForKey("energy")));
    stored->setObject(QNDString::createWithDouble(coinsNow), "coins");
    stored->setObject(QNDString::createWithInt(static_cast<int>(energyNow)), "energy");
  } else {
    const long long coins = ZPBasicVO::LongLongValue(bundle->objectForKey("coins"));
    const long long energy = ZPBasicVO::LongLongValue(bundle->objectForKey("energy"));
    // A first answer adds the grant and stores the stated balance: a grant of 500 on a counter of
    // 120 with 100 stored gives 620 and 600. A grant of zero leaves both alone.
    if (coins != 0) {
      record->coins += static_cast<double>(coins);
      stored->setObject(QNDString::createWithDouble(ZPBasicVO::DoubleValue(balances->objectForKey("coins"))),
                        "coins");
    }
    if (energy != 0) {
      record->energy += static_cast<int>(energy);
      stored->setObject(QNDString::createWithInt(
                            static_cast<int>(ZPBasicVO::LongLongValue(balances->objectForKey("energy")))),
                        "energy");
    }
  }
  // The confirmed counts are totals that replace the record's entries, not amounts to add, so one
  // loop serves first and repeated answers alike.
  if (auto* counts = dynamic_cast<engine::Dictionary*>(balances->objectForKey("powerUps"));
      counts && record->powerUps)
    for (const auto& entry : *counts)
      record->powerUps->setObject(QNDString::createWithInt(ZPBasicVO::IntValue(entry.second)), entry.first);
  // Comes after the last early exit and once the record holds the grant, so only a purchase that
  // was really applied is listed.
  markCredited(transactionId);
  LogCreditedPurchase(pack);
  GameUtil* session = GameUtil::GetInstance();
  // Buying coins or energy ends the first-time state and the reward eligibility for that currency;
  // "chips" is the category that stands for energy here.
  if (pack->getCategory() == "coins") {
    session->setFirstTimeOutOfCoins(false);
    session->setEligibleForCoinReward(false);
  } else if (pack->getCategory() == "chips") {
    session->setFirstTimeOutOfEnergy(false);
    session->setEligibleForEnergyReward(false);
  } else if (pack->getCategory() == "power") {
    // Paid for in money: the backend granted the counts taken above, so no
    // coin-priced purchase follows; the power-up store hears of it as one.
    engine::Dictionary* packs = session->getPowerUpVOs();
    // Becomes null when the session has no such pack, which also clears the pack of an earlier
    // purchase; the notification is then left out.
    engine::assignRetained(
        powerPack_, packs ? dynamic_cast<PowerUpPackVO*>(packs->objectForKey(kPaidPowerPack)) : nullptr);
    if (powerPack_) centre()->postNotification(StoreNotifications::kInGamePurchaseSuccess, powerPack_);
  }
  // The popups answer a purchase the player made in this run; one the store
  // delivered again from an earlier run is credited without one (it comes in
  // at start-up, and its offer, if any, is gone).
  if (currentPack_ && currentPack_->getId() == pack->getId()) showSuccessPopup(pack);
  // Saved after the counters, the stored values and the power-up counts have all been updated, so
  // the save sees the whole grant.
  record->SaveUserDataToServer();
  centre()->postNotification(RoundNotifications::kPlayerDataUpdate);
  // Dropped last, because showSuccessPopup may still need the current offer for its layout.
  setInAppOfferVO(nullptr);
}

// Picks at most one popup. An offer record or the "limitted" category is tested first, then the
// bonus flag, then coins against energy; other categories, such as "power" without an offer, get
// none.
void GVBInAppManager::showSuccessPopup(ZPCoinPackageVO* pack) {
  quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager;
  if (!screens) return;
  const std::string& category = pack->getCategory();
  // A pack bought for an offer carries the offer's record (with its
  // "offerType") as its bundle, in place of the store's display bundle: the
  // offer's thank-you popup answers it, whatever the pack's category.
  engine::Dictionary* offer = pack->getBundle();
  if (offer && !offer->objectForKey("offerType")) offer = nullptr;
  if (offer || category == "limitted") {
    // Stays empty when neither the pack's own record nor a current offer with the same pack name
    // supplies a layout, and then no popup is pushed.
    std::string layout;
    if (offer)
      layout = ZPBasicVO::TextValue(offer->objectForKey("successPopup"));
    else if (currentOffer_ && currentOffer_->getPackName() == pack->getId())
      layout = currentOffer_->getSuccessPopup();
    if (!layout.empty()) screens->AddScreen(new GenericAfterPurchasePopup(layout));
  } else if (category == "coins" || category == "chips") {
    if (pack->getIsOffer())
      screens->AddScreen(new BonusPurchaseSuccessScreen(pack->getId()));
    else if (category == "coins")
      screens->AddScreen(new PurchaseSuccessCoinScreen(pack->getBonusOfferId()));
    else
      screens->AddScreen(new PurchaseSuccessEnergyScreen(pack->getBonusOfferId()));
  }
}

// Credits nothing and leaves the record alone. The current pack is kept and sent along with the
// notification; it is null if BuyProduct has not run yet.
void GVBInAppManager::PurchaseValidatingFailed(engine::Object*) {
  setInAppOfferVO(nullptr);
  centre()->postNotification(StoreNotifications::kPurchaseFail, currentPack_);
}

// Handled like a failure but posted under its own name, so that listeners can tell a cancelled
// purchase from a failed one.
void GVBInAppManager::PurchaseCancelled(engine::Object*) {
  setInAppOfferVO(nullptr);
  centre()->postNotification(StoreNotifications::kPurchaseCancelled, currentPack_);
}

}  // namespace gvb
