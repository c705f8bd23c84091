/*
 * Reads what a finished purchase credited from the pack's result bundle and reports it through
 * AnalyticManager. Two local lambdas each log a currency source and then the purchase success, and
 * the pack's category decides which of them run. Limited offers may run both and add power-ups.
 */
#include "game/analytics/PurchaseAnalytics.h"

#include <iterator>
#include <string>

#include "framework/QNDString.h"
#include "game/analytics/AnalyticManager.h"
#include "publisher/inapp/ZPCoinPackageVO.h"

namespace gvb {

void LogCreditedPurchase(zephrin::ZPCoinPackageVO* pack) {
  // Without a pack or a result bundle there are no amounts to report, so nothing is logged.
  engine::Dictionary* bundle = pack ? pack->getResultBundle() : nullptr;
  if (!bundle) return;
  const std::string price = quandor::NumberToString(pack->getPrice());
  // Reads a 64-bit count from the result bundle and narrows it to int, the type the log calls
  // take.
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
    // Tells a missing offer record apart from an offer whose type is 0; both leave type at 0.
    const bool hasOffer = offer && offer->objectForKey("offerType");
    const int type = hasOffer ? zephrin::ZPBasicVO::IntValue(offer->objectForKey("offerType")) : 0;
    // What each offer type credits: coins, energy, power-ups.
    struct Credits {
      bool coins, energy, powerups;
    };
    // Indexed by offer type, so the order of rows matters: type 5 picks {true, false, true}, coins
    // and power-ups. Row 0 credits nothing.
    static constexpr Credits kByType[] = {{false, false, false}, {true, false, false}, {false, true, false},
                                          {false, false, true},  {true, true, false},  {true, false, true},
                                          {false, true, true},   {true, true, true}};
    Credits credits{false, false, false};
    // With no offer record, a result of 500 coins, 0 energy and 3 power-ups logs coins and
    // power-ups.
    if (!hasOffer)
      credits = {amount("coins") != 0, amount("energy") != 0, amount("powerup") != 0};
    else if (type > 0 && type < static_cast<int>(std::size(kByType)))
      credits = kByType[type];
    // Only type 7 logs energy before coins; the fallback without an offer has type 0 and so logs
    // coins first.
    if (type == 7) {
      if (credits.energy) energy();
      if (credits.coins) coins();
    } else {
      if (credits.coins) coins();
      if (credits.energy) energy();
    }
    if (credits.powerups)
      AnalyticManager::LogPowerupPurchaseSuccess(pack->getId(), price, pack->getTransactionIdentifier(),
                                                 amount("powerup"), "");
  }
}

}  // namespace gvb
