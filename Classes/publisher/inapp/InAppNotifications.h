// The publisher in-app manager's notifications (each carries the pack; the
// start carries the transaction).
#pragma once

namespace zephrin {
namespace InAppNotifications {

inline constexpr const char* kPurchaseStartValidating = "ZPInAppEvents::PurchaseStartValidating";
inline constexpr const char* kPurchaseValidatingCompleted = "ZPInAppEvents::PurchaseValidatingCompleted";
inline constexpr const char* kPurchaseValidatingFailed = "ZPInAppEvents::PurchaseValidatingFailed";
inline constexpr const char* kPurchaseCancelled = "ZPInAppEvents::PurchaseCancelled";

}  // namespace InAppNotifications
}  // namespace zephrin
