// The rewards club's notification names, posted without an object.
#pragma once

namespace zephrin {

struct ZRCEvents {
  // The membership is loaded, or saved with status 200.
  static constexpr char kOnInitialize[] = "ZRCEvents::OnInitialize";
  // The load chain ended without a membership.
  static constexpr char kOnInitializeFailed[] = "ZRCEvents::OnInitializeFailed";
  static constexpr char kOnTierUpgrade[] = "ZRCEvents::OnTierUpgrade";
  static constexpr char kOnPointUpdateSuccess[] = "ZRCEvents::OnPointUpdateSuccess";
  static constexpr char kOnPointUpdateFailed[] = "ZRCEvents::OnPointUpdateFailed";
  static constexpr char kOnPurchaseUpdateSuccess[] = "ZRCEvents::OnPurchaseUpdateSuccess";
  static constexpr char kOnPurchaseUpdateFailed[] = "ZRCEvents::OnPurchaseUpdateFailed";
};

}  // namespace zephrin
