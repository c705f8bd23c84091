/*
 * Opens the stores, carts and related popups and decides how a purchase proceeds. Nearly every
 * screen goes through PushStoreScreen, which settles who owns it. The offer, offer wall, dauber
 * and power-up links first try a replaceable function in StoreSeams and otherwise use the real
 * feature. The first-time gift spans two calls: OpenOutOfCoinsCartForLackOfCoins arms session
 * flags that ShowDueFirstTimeCoinReward reads when a cart is closed.
 */
#include "game/store/StoreEntrances.h"

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "game/ads/AdAdapters.h"
#include "game/inventory/InventoryList.h"
#include "game/rewards/FirstTimeReward.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/store/GVBInAppManager.h"
#include "game/store/PurchaseCoinView.h"
#include "game/store/PurchaseEnergyView.h"
#include "game/store/PurchasePowerUpScreen.h"
#include "game/store/PurchaseSuccessScreens.h"
#include "game/store/StoreCarts.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEMEventVO.h"

namespace gvb {

quandor::QNDGameScreen* PushStoreScreen(quandor::QNDGameScreen* screen) {
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  if (!manager) {
    // Callers pass a newly created screen straight in, so its reference has to be dropped here
    // when nothing can take it. After a null return the screen must not be used.
    screen->release();
    return nullptr;
  }
  manager->AddScreen(screen);
  return screen;
}

namespace {
quandor::QNDGameScreen* push(quandor::QNDGameScreen* screen) { return PushStoreScreen(screen); }
}  // namespace

StoreOffer CurrentStoreOffer() {
  const auto& provider = StoreSeams::Get().currentOffer;
  // A replacement provider is final: its answer is returned without looking at the session's
  // event.
  if (provider) return provider();
  // The session's current limited-time event, while its offer is available.
  auto* event = dynamic_cast<zephrin::LTEMEventVO*>(GameUtil::GetInstance()->getCurrentLTEvent());
  // The cast gives null both for no event and for an event of another type; either way the result
  // is the default offer with present false.
  zephrin::InAppOfferVO* offer = event ? event->getInAppOfferVO() : nullptr;
  if (!offer || !offer->CheckAvailablity()) return StoreOffer();
  return StoreOffer{true, offer->GetPopupType(), offer->GetStrikeSaleType()};
}

void ShowOfferWall() {
  if (StoreSeams::Get().showOfferWall)
    StoreSeams::Get().showOfferWall();
  else
    TapjoyAdapter::GetInstance()->ShowOffers();
}

void ShowPowerUpPurchaseSuccess(int quantity) {
  if (StoreSeams::Get().showPowerUpSuccess)
    StoreSeams::Get().showPowerUpSuccess(quantity);
  else
    push(new PurchaseSuccessPowerUpScreen(quantity));
}

void OpenDauberCustomisation() {
  if (StoreSeams::Get().openDauberCustomisation)
    StoreSeams::Get().openDauberCustomisation();
  else
    OpenInventoryTab(InventoryTab::Customize);
}

StoreSeams& StoreSeams::Get() {
  // Created on first use and shared from then on. Get returns a reference, so a function assigned
  // to it stays in force until it is replaced.
  static StoreSeams seams;
  return seams;
}

quandor::QNDGameScreen* OpenCoinStore() { return push(new PurchaseCoinView()); }
quandor::QNDGameScreen* OpenEnergyStore() { return push(new PurchaseEnergyView()); }
quandor::QNDGameScreen* OpenPowerUpStore() { return push(new PurchasePowerUpScreen()); }
quandor::QNDGameScreen* OpenOutOfCoinsCart() { return push(new OutOfCoinsCart()); }
quandor::QNDGameScreen* OpenOutOfEnergyCart() { return push(new OutOfEnergyCart()); }

quandor::QNDGameScreen* OpenStoreForPopupType(int popupType) {
  // Types 3 and 4 share the coin store. Callers must expect null for types outside 3 to 5, and
  // also when there is no screen manager.
  if (popupType == 3 || popupType == 4) return OpenCoinStore();
  if (popupType == 5) return OpenEnergyStore();
  return nullptr;
}

quandor::QNDGameScreen* OpenOutOfCoinsCartForLackOfCoins() {
  GVBUserData* record = GVBUserData::GetInstance();
  // Only the arming depends on the record; the cart opens either way. Both flags are needed,
  // because ShowDueFirstTimeCoinReward tests the two together.
  if (record && !record->requestedCoinsFromFriends) {
    GameUtil::GetInstance()->setFirstTimeOutOfCoins(true);
    GameUtil::GetInstance()->setEligibleForCoinReward(true);
  }
  return OpenOutOfCoinsCart();
}

void ShowDueFirstTimeCoinReward() {
  GameUtil* session = GameUtil::GetInstance();
  GVBUserData* record = GVBUserData::GetInstance();
  // All four conditions must hold. The record is checked again because the request for coins may
  // have been made since the flags were armed. The flags are not cleared here.
  if (session->getFirstTimeOutOfCoins() && record && !record->requestedCoinsFromFriends &&
      session->getEligibleForCoinReward())
    PushStoreScreen(new FirstTimeRewardOutOfCoin());
}

void ShowDueFirstTimeEnergyReward() {
  GameUtil* session = GameUtil::GetInstance();
  GVBUserData* record = GVBUserData::GetInstance();
  // The same test as for coins, on the energy flags and the record's requestedFriendsForEnergy.
  if (session->getFirstTimeOutOfEnergy() && record && !record->requestedFriendsForEnergy &&
      session->getEligibleForEnergyReward())
    PushStoreScreen(new FirstTimeRewardOutOfEnergy());
}

bool BuyWithCoins(double price, const std::function<void()>& buy) {
  GVBUserData* record = GVBUserData::GetInstance();
  if (!record) return false;
  // An exact balance is enough: 500 coins buy something priced 500. Nothing is deducted here, so
  // buy has to do the charging.
  if (record->coins >= price) {
    // The modal goes up before buy runs, so a screen that buy pushes comes after it. An empty buy
    // is allowed and still answers true.
    push(new ValidatePurchaseScreen());
    if (buy) buy();
    return true;
  }
  OpenOutOfCoinsCartForLackOfCoins();
  return false;
}

void BuyPackOrLeaveGame(zephrin::ZPCoinPackageVO* pack) {
  GameUtil* session = GameUtil::GetInstance();
  if (session->getInWaitingRoom()) {
    // The pack and flag are stored before leaving the game, so they are in place for whatever runs
    // on the way out. The return keeps the pack from also being bought below.
    session->setInAppItemSelected(pack);
    session->setPurchaseInCardSelection(true);
    QNDGVBGameManager::GetInstance()->DoLeaveCurrentGame();
    return;
  }
  GVBInAppManager::GetInstance()->BuyProduct(pack);
}

}  // namespace gvb
