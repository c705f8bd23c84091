// The ways into the stores and carts, for the screens that open them (the
// room carousel's special-offer button, the top HUD, the waiting room, the
// coin-priced purchase popups), and the two links the stores have to
// components outside this folder (the current limited-time offer, the offer
// wall), which the application connects.
//
// Each Open* pushes a new screen on the screen manager's stack and returns
// it (borrowed; the stack owns it), or null when there is no screen manager.
// Main thread only.
#pragma once

#include <functional>

namespace quandor {
class QNDGameScreen;
}
namespace zephrin {
class ZPCoinPackageVO;
}

namespace gvb {

// The limited-time offer the stores show in offer mode.
struct StoreOffer {
  bool present = false;
  int popupType = 0;       // the offer's "popupType"
  int strikeSaleType = 0;  // the offer's "strikeSaleType"
};

// Stand-ins tests put in place of the stores' four links to other
// features; unset (the game), each link below goes to the real one.
struct StoreSeams {
  std::function<StoreOffer()> currentOffer;
  std::function<void()> showOfferWall;
  std::function<void()> openDauberCustomisation;
  std::function<void(int quantity)> showPowerUpSuccess;
  static StoreSeams& Get();
};

// The session's current limited-time event's offer while it is available;
// none (present false) otherwise.
StoreOffer CurrentStoreOffer();
// The offer wall (the stores' "EarnFreeCoins" button).
void ShowOfferWall();
// Reopens the dauber customisation tab that a coin store was opened from.
void OpenDauberCustomisation();
// Pushes the power-up purchase success popup for that many power-ups.
void ShowPowerUpPurchaseSuccess(int quantity);

// Pushes screen (taking its creation reference) and returns it, or releases
// it and returns null without a screen manager.
quandor::QNDGameScreen* PushStoreScreen(quandor::QNDGameScreen* screen);

quandor::QNDGameScreen* OpenCoinStore();
quandor::QNDGameScreen* OpenEnergyStore();
quandor::QNDGameScreen* OpenPowerUpStore();
quandor::QNDGameScreen* OpenOutOfCoinsCart();
quandor::QNDGameScreen* OpenOutOfEnergyCart();

// The special-offer button's store: popup type 3 or 4 opens the coin store,
// 5 the energy store; any other type opens nothing (null).
quandor::QNDGameScreen* OpenStoreForPopupType(int popupType);

// The out-of-coins road of every coin-priced purchase: the player lacks
// coins, so when the record shows the free coins were never given
// ("requestedCoinsFromFriends" false) the first-time out-of-coins reward is
// armed, and the out-of-coins cart is pushed.
quandor::QNDGameScreen* OpenOutOfCoinsCartForLackOfCoins();

// On leaving a coin (energy) store or cart: pushes the first-time
// out-of-coins (out-of-energy) reward when the session has it armed and
// eligible and the record shows the free coins (energy) were never given.
void ShowDueFirstTimeCoinReward();
void ShowDueFirstTimeEnergyReward();

// The coin-priced purchase pattern: with the record's coins at least price,
// pushes the validating modal and runs buy, and answers true; otherwise
// takes the out-of-coins road above and answers false. Without a record
// nothing happens (false).
bool BuyWithCoins(double price, const std::function<void()>& buy);

// The real-money purchase of a store row or cart: in the waiting room the
// pack is kept on the session for the card selection to buy and the current
// game is left; anywhere else the pack is bought now.
void BuyPackOrLeaveGame(zephrin::ZPCoinPackageVO* pack);

}  // namespace gvb
