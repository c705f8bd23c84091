/*
 * Runs the two small carts that offer a single pack when coins or energy run out. StoreCart finds
 * the pack, builds and draws the widgets and handles buying and closing, while the subclasses
 * supply the names, the session flags and the order of leaving. The constructor retains the pack
 * and starts observing purchase validation; UnloadContent or the destructor ends the observation.
 * The cart keeps its own references to buttons and labels and draws them itself.
 */
#include "game/store/StoreCarts.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/store/StoreEntrances.h"
#include "game/store/StoreLayout.h"
#include "game/widgets/Button.h"
#include "publisher/inapp/InAppNotifications.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace gvb {

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

}  // namespace

// The layout, storeButton and amountKey pointers are stored without copying the text, so they must
// outlive the cart; both subclasses pass string literals.
StoreCart::StoreCart(const char* pack, const char* layout, const char* storeButton, const char* amountKey)
    : layout_(layout), storeButton_(storeButton), amountKey_(amountKey) {
  pack_ = zephrin::ZPInAppManager::GetInstance()->GetInAppVOWithOutPackName(pack);
  // This reference is given back in the destructor. A missing pack is logged and leaves pack_
  // null, which the rest of the class checks for.
  if (pack_)
    pack_->retain();
  else
    engine::log("ERROR: cart pack %s missing", pack);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(StoreCart::ExitPopupOn),
                        zephrin::InAppNotifications::kPurchaseValidatingCompleted);
  observing_ = true;
}

StoreCart::~StoreCart() {
  // Covers a cart destroyed without UnloadContent, so that the notification centre does not keep a
  // pointer to it.
  stopObserving();
  engine::safeRelease(close_);
  engine::safeRelease(store_);
  engine::safeRelease(buyNow_);
  engine::safeRelease(priceLabel_);
  engine::safeRelease(amountLabel_);
  engine::safeRelease(pack_);
}

void StoreCart::stopObserving() {
  // The flag makes a second call do nothing, as when UnloadContent is followed by the destructor.
  if (!observing_) return;
  centre()->removeObserver(this, zephrin::InAppNotifications::kPurchaseValidatingCompleted);
  observing_ = false;
}

void StoreCart::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("PopupBgRed", 1);
  LayoutScreen(layout_, 1);
  RevealScreen();
}

void StoreCart::UnloadContent() { stopObserving(); }

// Stores the new button in the member passed as slot, which holds the reference the destructor
// releases. If the layout yields the same button twice, the earlier one is released and replaced.
Button* StoreCart::makeButton(Button*& slot, engine::VoidHandler handler, const std::string& frameName, int x,
                              int y) {
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  engine::safeRelease(slot);
  slot = button;
  return button;
}

quandor::QNDBasicObject* StoreCart::CreateCustomObject(const std::string& frameName, const std::string& type,
                                                       int x, int y, int, int) {
  const std::string name = LayoutObjectName(frameName);
  if (type == "Button") {
    if (name == "Close")
      return makeButton(close_, ENGINE_VOID_HANDLER(StoreCart::OnCloseClicked), frameName, x, y);
    if (name == storeButton_)
      return makeButton(store_, ENGINE_VOID_HANDLER(StoreCart::OnStoreClicked), frameName, x, y);
    if (name == "BuyNow") {
      Button* b =
          makeButton(buyNow_, ENGINE_VOID_HANDLER(StoreCart::OnPurchaseButtonClicked), frameName, x, y);
      if (!pack_) b->DisableButton();
      return b;
    }
    return nullptr;
  }
  if (type != "Text" || !pack_) return nullptr;
  // The two tests are independent, so a frame name containing both keys would fill both labels. A
  // price of 1.99 reads "$ 1.99 ".
  if (storelayout::Contains(frameName, "PriceTextBox")) {
    priceText_ = storelayout::Price(pack_->getPrice());
    engine::safeRelease(priceLabel_);
    priceLabel_ = storelayout::Label(priceText_, 256, 0.5f, x, y);
  }
  if (storelayout::Contains(frameName, amountKey_)) {
    engine::safeRelease(amountLabel_);
    amountLabel_ =
        storelayout::Label(quandor::QNDUtils::FormatNumberWithComma(pack_->getValue()), 256, 0.5f, x, y);
  }
  // Texts return null even when a label was made, because the cart holds the labels itself and
  // Draw paints them.
  return nullptr;
}

// The labels are drawn last, over the buttons. Each pointer is checked because a layout may lack
// an object and a missing pack leaves both labels null.
void StoreCart::Draw() {
  InteractiveScreen::Draw();
  if (close_) close_->Draw();
  if (buyNow_) buyNow_->Draw();
  if (store_) store_->Draw();
  if (priceLabel_) priceLabel_->Draw();
  if (amountLabel_) amountLabel_->Draw();
}

void StoreCart::OnPurchaseButtonClicked() {
  if (!pack_) return;
  // The coins cart leaves first. The energy cart stays open during the purchase until the
  // validation notification closes it through ExitPopupOn.
  if (exitsBeforeBuying()) ExitPopup();
  BuyPackOrLeaveGame(pack_);
}

void StoreCart::OnCloseClicked() {
  // Only this path runs closing(), while the cart is still up; buying and going to the store skip
  // its analytics event and gift.
  closing();
  ExitPopup();
}

OutOfCoinsCart::OutOfCoinsCart() : StoreCart("coinpack1", "OutOfCoinScreen", "CoinsStore", "CoinTextBox") {
  GameUtil* session = GameUtil::GetInstance();
  // Of the three purchase kinds exactly one is set, so a kind left over from an earlier cart is
  // cleared.
  session->setIsCoinPurchase(true);
  session->setIsEnergyPurchase(false);
  session->setIsPowerupPurchase(false);
  session->setOutOfCoinsActive(true);
}

void OutOfCoinsCart::OnStoreClicked() {
  // The cart exits before the store is pushed; OutOfEnergyCart does these in the opposite order.
  ExitPopup();
  OpenCoinStore();
}

void OutOfCoinsCart::closing() {
  AnalyticManager::LogOutOfCoinsGUIEvent("close_button");
  // Any gift screen is pushed before the cart exits, since OnCloseClicked calls ExitPopup after
  // this method.
  ShowDueFirstTimeCoinReward();
  GameUtil::GetInstance()->setOutOfCoinsActive(false);
}

OutOfEnergyCart::OutOfEnergyCart()
    : StoreCart("chippack01", "OutOfEnergyScreen", "EnergyStore", "EnergyTextBox") {
  // Mirrors OutOfCoinsCart: energy becomes the one purchase kind set.
  GameUtil* session = GameUtil::GetInstance();
  session->setIsCoinPurchase(false);
  session->setIsEnergyPurchase(true);
  session->setIsPowerupPurchase(false);
  session->setOutOfEnergyActive(true);
}

void OutOfEnergyCart::OnStoreClicked() {
  OpenEnergyStore();
  ExitPopup();
}

void OutOfEnergyCart::closing() {
  AnalyticManager::LogOutOfEnergyGUIEvent("close_button");
  // Checks the energy flags and the record's energy request, independent of the coin gift.
  ShowDueFirstTimeEnergyReward();
  GameUtil::GetInstance()->setOutOfEnergyActive(false);
}

}  // namespace gvb
