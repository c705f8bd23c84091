// The publisher in-app manager's analytics: each function names the pack by
// its category, analytics name and analytics price, adds the player's coins,
// XP and energy as decimal text ("" without a loaded record), and calls the
// hub's purchase tracker. A null pack gives empty pack texts.
//
// Threads: main thread only.
#pragma once

#include <string>

namespace zephrin {

class ZPCoinPackageVO;

namespace ZPPurchaseAnalytics {

// The hub's TrackCheckoutInitiated(analytics name, analytics price).
void CheckoutInitiated(ZPCoinPackageVO* pack);
// TrackPurchaseValidationStart(category, analytics name, analytics price,
// transaction, coins, XP, energy).
void ValidationStart(ZPCoinPackageVO* pack, const std::string& transaction);
// TrackPurchaseSuccess(category, analytics name, amount, transaction, value,
// coins, XP, energy): amount and value are the validation's "amount" and
// "analyticsValue".
void Success(ZPCoinPackageVO* pack, const std::string& amount, const std::string& transaction,
             const std::string& value);
// TrackPurchaseFailure(category, analytics name, analytics price, reason,
// coins, XP, energy, extra).
void Failure(ZPCoinPackageVO* pack, const std::string& reason, const std::string& extra);
// TrackPurchaseCancel(category, analytics name, analytics price, coins, XP,
// energy, extra).
void Cancel(ZPCoinPackageVO* pack, const std::string& extra);

}  // namespace ZPPurchaseAnalytics

}  // namespace zephrin
