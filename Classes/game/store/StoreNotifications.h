// The game store's notifications.
#pragma once

namespace gvb {
namespace StoreNotifications {

// Real-money purchases (object: the pack).
inline constexpr const char* kPurchaseFail = "GVBInAppEventsPurchaseFail";
inline constexpr const char* kPurchaseCancelled = "GVBInAppEventsPurchaseCancelled";
// Coin-priced purchases: success carries the item bought, failure nothing.
inline constexpr const char* kInGamePurchaseSuccess = "GVBInGamePurchasesEvents::OnPurchaseSuccess";
inline constexpr const char* kInGamePurchaseFailed = "GVBInGamePurchasesEvents::OnPurchaseFailed";

}  // namespace StoreNotifications
}  // namespace gvb
