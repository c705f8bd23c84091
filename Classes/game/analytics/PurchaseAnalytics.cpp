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
  auto amount = [bundle](const char* key) {
    return static_cast<int>(zephrin::ZPBasicVO::LongLongValue(bundle->objectForKey(key)));
  };
  auto coins = [&] {
    AnalyticManager::LogCoinSource("purchase_coins", amount("coins"), 1, "");
    AnalyticManager::LogCoinPurchaseSuccess(pack->getId(), price, pack->getTransactionIdentifier(),
                                            amount("coins"));
  };
  auto energy = [&] {
    AnalyticManager::LogEnergySource("purchase_chips", amount("energy"), 1, "");
    AnalyticManager::LogEnergyPurchaseSuccess(pack->getId(), price, pack->getTransactionIdentifier(),
                                              amount("energy"));
  };
  const std::string& category = pack->getCategory();
  if (category == "coins") {
    coins();
  } else if (category == "chips") {
    energy();
  } else if (category == "limitted") {
    // What the offer's type credits, in its order; without the offer's
    // record (a purchase validated after its offer was gone) what the
    // backend granted tells: coins, energy, power-ups.
    engine::Dictionary* offer = pack->getBundle();
    const bool hasOffer = offer && offer->objectForKey("offerType");
    const int type = hasOffer ? zephrin::ZPBasicVO::IntValue(offer->objectForKey("offerType")) : 0;
    bool c = false, e = false, p = false;
    if (!hasOffer) {
      c = amount("coins") != 0;
      e = amount("energy") != 0;
      p = amount("powerup") != 0;
    }
    switch (type) {
      case 1:
        c = true;
        break;
      case 2:
        e = true;
        break;
      case 3:
        p = true;
        break;
      case 4:
        c = e = true;
        break;
      case 5:
        c = p = true;
        break;
      case 6:
        e = p = true;
        break;
      case 7:
        c = e = p = true;
        break;
      default:
        break;
    }
    if (type == 7) {
      if (e) energy();
      if (c) coins();
    } else {
      if (c) coins();
      if (e) energy();
    }
    if (p)
      AnalyticManager::LogPowerupPurchaseSuccess(pack->getId(), price, pack->getTransactionIdentifier(),
                                                 amount("powerup"), "");
  }
}

}  // namespace gvb
