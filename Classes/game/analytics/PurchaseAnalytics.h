// The game in-app manager's analytics for a credited real-money purchase: by
// the pack's category, "coins" logs the coin source "purchase_coins" (paid)
// and LogCoinPurchaseSuccess, "chips" the energy source "purchase_chips" and
// LogEnergyPurchaseSuccess, each with the amount of the pack's result bundle
// ("coins" or "energy"), the pack's price as text and its transaction id.
// Other categories log nothing here.
//
// Threads: main thread only.
#pragma once

namespace zephrin {
class ZPCoinPackageVO;
}

namespace gvb {

void LogCreditedPurchase(zephrin::ZPCoinPackageVO* pack);

}  // namespace gvb
