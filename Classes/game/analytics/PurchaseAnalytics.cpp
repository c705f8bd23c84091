#include "game/analytics/PurchaseAnalytics.h"

#include <string>

#include "framework/QNDString.h"
#include "game/analytics/AnalyticManager.h"
#include "publisher/inapp/ZPCoinPackageVO.h"

namespace gvb {

void LogCreditedPurchase(zephrin::ZPCoinPackageVO* pack) {
  engine::Dictionary* bundle = pack ? pack->getResultBundle() : nullptr;
  if (!bundle) return;
  const std::string price = quandor::NumberToString(pack->getPrice());
  if (pack->getCategory() == "coins") {
    const int n = static_cast<int>(zephrin::ZPBasicVO::LongLongValue(bundle->objectForKey("coins")));
    AnalyticManager::LogCoinSource("purchase_coins", n, 1, "");
    AnalyticManager::LogCoinPurchaseSuccess(pack->getId(), price, pack->getTransactionIdentifier(), n);
  } else if (pack->getCategory() == "chips") {
    const int n = static_cast<int>(zephrin::ZPBasicVO::LongLongValue(bundle->objectForKey("energy")));
    AnalyticManager::LogEnergySource("purchase_chips", n, 1, "");
    AnalyticManager::LogEnergyPurchaseSuccess(pack->getId(), price, pack->getTransactionIdentifier(), n);
  }
}

}  // namespace gvb
