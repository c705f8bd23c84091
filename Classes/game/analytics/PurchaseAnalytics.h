// The game in-app manager's analytics for a credited real-money purchase: by
// the pack's category, "coins" logs the coin source "purchase_coins" (paid)
// and LogCoinPurchaseSuccess, "chips" the energy source "purchase_chips" and
// LogEnergyPurchaseSuccess, each with the amount of the pack's result bundle
// ("coins" or "energy"), the pack's price as text and its transaction id.
// "limitted" (a limited-time offer) logs what the offer's "offerType" credits
// (1 coins, 2 energy, 3 power-ups, 4 coins and energy, 5 coins and power-ups,
// 6 energy and power-ups, 7 energy, coins, power-ups, in that order), the
// offer's record being the pack's bundle; without it, what the result bundle
// holds. Other categories log nothing here.
//
// Threads: main thread only.
#pragma once

namespace zephrin {
class ZPCoinPackageVO;
}

namespace gvb {

void LogCreditedPurchase(zephrin::ZPCoinPackageVO* pack);

}  // namespace gvb
