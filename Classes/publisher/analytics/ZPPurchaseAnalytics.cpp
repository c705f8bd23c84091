/*
 * Gathers what a purchase event needs and forwards it to the analytics hub. Each public function
 * reads the pack's texts and, except at checkout, the player's balances at the moment of the call,
 * then makes one hub call; nothing is kept between calls.
 */
#include "publisher/analytics/ZPPurchaseAnalytics.h"

#include "framework/QNDString.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/userdata/ZPUserData.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

struct Balances {
  std::string coins, xp, energy;
};

// Gives three empty texts when there is no record or it is not initialised, so an unknown balance
// differs from a real "0".
Balances balances() {
  ZPUserData* record = ZPUserDataManager::GetInstance()->getZPUserObject();
  if (!record || !record->getInitialised()) return {};
  // Filled by position as coins, XP, energy, with the secondary currency last. All three are
  // strings, so a swapped order would still compile.
  return {quandor::NumberToString(record->GetPrimaryCurrency()), quandor::NumberToString(record->GetXp()),
          quandor::NumberToString(record->GetSecondaryCurrency())};
}

struct PackTexts {
  std::string category, name, price;
};

// Copies the texts out, so the callers need no null check of their own.
PackTexts texts(ZPCoinPackageVO* pack) {
  if (!pack) return {};
  return {pack->getCategory(), pack->getAnalyticsName(), pack->getAnalyticsPrice()};
}

ZephrinAnalyticsManager* hub() { return ZephrinAnalyticsManager::GetInstance(); }

}  // namespace

namespace ZPPurchaseAnalytics {

void CheckoutInitiated(ZPCoinPackageVO* pack) {
  const PackTexts p = texts(pack);
  hub()->TrackCheckoutInitiated(p.name, p.price);
}

void ValidationStart(ZPCoinPackageVO* pack, const std::string& transaction) {
  const PackTexts p = texts(pack);
  const Balances b = balances();
  hub()->TrackPurchaseValidationStart(p.category, p.name, p.price, transaction, b.coins, b.xp, b.energy);
}

void Success(ZPCoinPackageVO* pack, const std::string& amount, const std::string& transaction,
             const std::string& value) {
  const PackTexts p = texts(pack);
  const Balances b = balances();
  // Sends the caller's amount where the other purchase events send the pack's analytics price.
  hub()->TrackPurchaseSuccess(p.category, p.name, amount, transaction, value, b.coins, b.xp, b.energy);
}

void Failure(ZPCoinPackageVO* pack, const std::string& reason, const std::string& extra) {
  const PackTexts p = texts(pack);
  const Balances b = balances();
  hub()->TrackPurchaseFailure(p.category, p.name, p.price, reason, b.coins, b.xp, b.energy, extra);
}

void Cancel(ZPCoinPackageVO* pack, const std::string& extra) {
  const PackTexts p = texts(pack);
  const Balances b = balances();
  hub()->TrackPurchaseCancel(p.category, p.name, p.price, b.coins, b.xp, b.energy, extra);
}

}  // namespace ZPPurchaseAnalytics

}  // namespace zephrin
