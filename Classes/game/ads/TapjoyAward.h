// Offer-wall points become coins once.
//
// When the wall reports earned points (the top HUD hands the reported
// count to OnPointsReported), the award asks the shell to spend them and
// credits nothing yet. Only the shell's confirmation of the spend
// ("TAPJOY_SPEND_CONFIRMED", the points spent) credits those points as coins
// (record, game server, throttled save, coin source "tapjoy_coin") and opens
// the award popup. So points the wall still holds (not yet spent, e.g. after a
// restart) are reported and credited later, and points spent once are never
// credited again. A report of 0 or fewer points, or one that arrives while a
// spend waits for its confirmation, opens nothing and spends nothing.
// Main thread only.
#pragma once

#include "engine/Object.h"

namespace gvb {

class TapjoyAward : public engine::Object {
 public:
  // Made at first use (observing the confirmation) and never destroyed.
  static TapjoyAward* GetInstance();

  void OnPointsReported(int points);
  // The confirmation's observer (object: the points spent, as text).
  void SpendConfirmed(engine::Object* points);
  bool IsSpendPending() const { return pending_; }
  // Tests: forget a spend that waits.
  void ResetForTesting() { pending_ = false; }

 private:
  TapjoyAward();
  bool pending_ = false;
};

}  // namespace gvb
