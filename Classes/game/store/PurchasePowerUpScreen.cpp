/*
 * Runs the power-up store: one row sells a platform store pack, three sell power packs for coins,
 * and eight labels show what the player owns. A click on a coin row goes through buyWithCoins to
 * GVBInGamePurchases; the result comes back as a notification, on which the counts are read again
 * and the success popup opens. The notifications are observed from the end of LoadContent until
 * UnloadContent or the destructor. Rows, link buttons, coin images and count labels stay out of
 * the display list and are drawn by Draw.
 */
#include "game/store/PurchasePowerUpScreen.h"

#include <cmath>

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUtils.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/PowerUpPackVO.h"
#include "game/startup/StartupLights.h"
#include "game/store/GVBInGamePurchases.h"
#include "game/store/PurchaseCoinView.h"
#include "game/store/PurchaseItem.h"
#include "game/store/StoreEntrances.h"
#include "game/store/StoreNotifications.h"
#include "game/widgets/Button.h"
#include "publisher/inapp/ZPInAppManager.h"
#include "publisher/startup/ZPNetworkManager.h"

namespace gvb {

using storelayout::Label;
using storelayout::NumberedKey;
using storelayout::NumberedName;

// Rows run against the item numbers: rows_[0] is "powerPackItem4" and rows_[3] is
// "powerPackItem1".
const char* const PurchasePowerUpScreen::kPowerPacks[kRows] = {"powerPackItem4", "powerPackItem3",
                                                               "powerPackItem2", "powerPackItem1"};
// Matched by substring in this order, and the first hit wins, so a new key must not contain an
// earlier one.
const char* const PurchasePowerUpScreen::kCountKeys[kPowerUps] = {
    "FreeDaub",     "DoubleCoins",  "MagicDaub",     "DoubleXp",
    "InstantBingo", "TreasureDaub", "ExtremeCharge", "SuperCharge"};
// Runs parallel to kCountKeys with power-up numbers counted from 1. "DoubleCoins" at index 1 is
// number 4, so its count is owned_[3].
const int PurchasePowerUpScreen::kCountItems[kPowerUps] = {1, 4, 2, 3, 5, 8, 7, 6};

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// Gives null, with a log entry, when the dictionary is absent, the id is unknown or the entry is
// of another type.
PowerUpPackVO* powerPack(const char* id) {
  engine::Dictionary* packs = GameUtil::GetInstance()->getPowerUpVOs();
  auto* pack = packs ? dynamic_cast<PowerUpPackVO*>(packs->objectForKey(id)) : nullptr;
  if (!pack) engine::log("ERROR: power pack %s missing", id);
  return pack;
}

}  // namespace

PurchasePowerUpScreen::PurchasePowerUpScreen() {
  // The counts must be in place before the layout creates the labels that show them.
  readCounts();
  // This constructor makes a click buy the row's own store pack, whereas the three rows below call
  // back into the screen to spend coins.
  rows_[0] = new PurchaseItem();
  rows_[0]->SetInappVO(zephrin::ZPInAppManager::GetInstance()->GetInAppVOWithOutPackName(kStorePack));
  rows_[1] = new PurchaseItem(this, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnPowerUpPackTwoClicked));
  rows_[2] = new PurchaseItem(this, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnPowerUpPackThreeClicked));
  rows_[3] = new PurchaseItem(this, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnPowerUpPackFourClicked));
  for (int i = 0; i < kRows; ++i) {
    // Row 0 needs both its store pack and its power pack: SetInappVO has already disabled it if
    // the first is missing, and this loop does so for the second.
    PowerUpPackVO* pack = powerPack(kPowerPacks[i]);
    rows_[i]->SetPowerPack(pack);
    if (!pack) rows_[i]->DisableButton();
  }
  GameUtil* session = GameUtil::GetInstance();
  session->setIsCoinPurchase(false);
  session->setIsEnergyPurchase(false);
  session->setIsPowerupPurchase(true);
  session->setInventoryCustomizeActive(false);
}

PurchasePowerUpScreen::~PurchasePowerUpScreen() {
  // Covers a screen destroyed without UnloadContent, which would otherwise leave the notification
  // centre holding an observer that no longer exists.
  if (observing_) {
    centre()->removeObserver(this, PurchaseCoinView::kInCoinPurchaseCartScreen);
    centre()->removeObserver(this, StoreNotifications::kInGamePurchaseSuccess);
  }
  for (PurchaseItem*& row : rows_) engine::safeRelease(row);
  for (quandor::QNDBMFontLabel*& label : countLabels_) engine::safeRelease(label);
  engine::safeRelease(close_);
  engine::safeRelease(buyCoins_);
  engine::safeRelease(buyEnergy_);
  engine::safeRelease(earnFreeCoins_);
}

void PurchasePowerUpScreen::readCounts() {
  GVBUserData* record = GVBUserData::GetInstance();
  // GetPowerUpCount counts items from 1 and owned_ from 0. Without a user record all counts read
  // as 0.
  for (int i = 0; i < kPowerUps; ++i) owned_[i] = record ? record->GetPowerUpCount(i + 1) : 0;
}

void PurchasePowerUpScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  art_.Load();
  // The callback is empty because the rows are not added to the display list here; Draw paints
  // them after the base screen.
  art_.LayOut(this, [] {});
  // Looked up after the layout has run. The pointers are borrowed, neither retained nor released
  // here, and a missing coin stays null and is skipped when drawing.
  for (int i = 0; i < 3; ++i) coins_[i] = GetLayoutObjectByName("Coin" + std::to_string(i + 1));
  RevealScreen();
  // Registered last, so a notification cannot close the screen or refresh its labels halfway
  // through loading.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(PurchasePowerUpScreen::OnCloseClickedBy),
                        PurchaseCoinView::kInCoinPurchaseCartScreen);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(PurchasePowerUpScreen::OnPurchasePowerUpSuccess),
                        StoreNotifications::kInGamePurchaseSuccess);
  observing_ = true;
}

void PurchasePowerUpScreen::UnloadContent() {
  centre()->removeObserver(this, PurchaseCoinView::kInCoinPurchaseCartScreen);
  centre()->removeObserver(this, StoreNotifications::kInGamePurchaseSuccess);
  // Keeps the destructor from removing the same observers a second time.
  observing_ = false;
  art_.Release();
}

// The slot owns the button through its creation reference. Unlike the energy store's version, this
// does not add it to the display list: Close and EarnFreeCoins are added by their branches, while
// Draw paints BuyCoins and BuyEnergy, which would appear twice if they were added too.
Button* PurchasePowerUpScreen::makeButton(Button*& slot, engine::VoidHandler handler,
                                          const std::string& frameName, int x, int y) {
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  engine::safeRelease(slot);
  slot = button;
  return button;
}

quandor::QNDBasicObject* PurchasePowerUpScreen::CreateCustomObject(const std::string& frameName,
                                                                   const std::string& type, int x, int y, int,
                                                                   int) {
  const std::string name = LayoutObjectName(frameName);
  if (type == "Button") {
    if (name == "Close") {
      Button* b =
          makeButton(close_, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnCloseClicked), frameName, x, y);
      b->SetTouchExtraOffsetX(15);
      b->SetTouchExtraOffsetY(15);
      // One more reference for the display list, as close_ keeps the creation reference.
      b->retain();
      addDisplayChild(b);
      return b;
    }
    // "purchasePowerUp03" gives 3, so the button is rows_[2], which sells "powerPackItem2".
    // Numbers run straight here, not reversed as for the energy buttons.
    if (const int n = NumberedName(name, "purchasePowerUp%02d", 1, kRows)) {
      ButtonAllocation(rows_[n - 1], frameName, x, y);
      return rows_[n - 1];
    }
    if (name == "BuyCoins")
      return makeButton(buyCoins_, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnBuyCoinsClicked), frameName,
                        x, y);
    if (name == "BuyEnergy")
      return makeButton(buyEnergy_, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnBuyEnergyClicked), frameName,
                        x, y);
    if (name == "EarnFreeCoins" && GameUtil::GetInstance()->getShowTapjoyButton()) {
      Button* b = makeButton(earnFreeCoins_, nullptr, frameName, x, y);
      b->SetCallback(this, ENGINE_VOID_HANDLER(PurchasePowerUpScreen::OnEarnFreeCoinsClicked));
      b->retain();
      addDisplayChild(b);
      return b;
    }
    return nullptr;
  }
  if (type == "Title") {
    if (!storelayout::Contains(name, "Welcome")) return nullptr;
    auto* title = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    addDisplayChild(title);
    return title;
  }
  if (type != "Text") return nullptr;
  if (const int n = NumberedKey(name, "ItemCount%02d", 1, kRows)) {
    TextAllocation(rows_[n - 1], x, y);
    return nullptr;
  }
  if (const int n = NumberedKey(name, "ItemCoinCountTextBox%02d", 1, kRows)) {
    PriceTextAllocation(rows_[n - 1], x, y);
    return nullptr;
  }
  // Reached by texts that are neither a pack quantity nor a price. For "TreasureDaub", index 5,
  // the item number is 8 and the label shows owned_[7].
  for (int i = 0; i < kPowerUps; ++i) {
    if (!storelayout::Contains(name, kCountKeys[i])) continue;
    auto* label = Label(std::to_string(owned_[kCountItems[i] - 1]), 256, 0.45f, x, y);
    label->SetColor(1, 1, 1, 1);
    engine::safeRelease(countLabels_[i]);
    // The array keeps the creation reference, so no release follows; the destructor gives it up.
    countLabels_[i] = label;
    break;
  }
  return nullptr;
}

void PurchasePowerUpScreen::ButtonAllocation(PurchaseItem* row, const std::string& name, int x, int y) {
  ShowLayoutFrameOn(row, name, x, y);
  AddToInteractiveList(row);
}

void PurchasePowerUpScreen::TextAllocation(PurchaseItem* row, int x, int y) {
  // Without a power pack the row gets no label, and its Draw leaves the gap.
  if (!row->GetPowerPack()) return;
  row->SetAmountLabel(Label(std::to_string(row->GetPowerPack()->getQuantity()), 256, 0.9f, x, y));
  row->GetAmountLabel()->release();
  row->SetColorWith(1, 1, 1);
}

void PurchasePowerUpScreen::PriceTextAllocation(PurchaseItem* row, int x, int y) {
  PowerUpPackVO* pack = row->GetPowerPack();
  if (!pack) return;
  // Only row 0 is priced in real money. The coin rows show a whole number with separators, the
  // cast dropping any fraction: 2500 reads "2,500".
  const std::string text =
      row == rows_[0] ? storelayout::Price(pack->getValue())
                      : quandor::QNDUtils::FormatNumberWithComma(static_cast<long long>(pack->getValue()));
  row->SetPriceLabel(Label(text, 256, 0.5f, x, y));
  row->GetPriceLabel()->release();
}

// The index counts from 0, and the click handlers pass 1 to 3, so the real-money row does not come
// this way. BuyWithCoins receives the price and the purchase as separate arguments: the purchase
// is a callback for it to run, not something started here.
void PurchasePowerUpScreen::buyWithCoins(int index) {
  PowerUpPackVO* pack = rows_[index]->GetPowerPack();
  if (!pack) return;
  pack->retain();  // the purchase keeps it from here on; the screen may go first
  BuyWithCoins(pack->getValue(), [pack] { GVBInGamePurchases::GetInstance()->PurchasePowerUp(pack); });
  pack->release();
}

// Uses the same index mapping as the layout, so each label keeps its power-up. Labels the layout
// never created are skipped, but owned_ is still updated for GetOwnedCount.
void PurchasePowerUpScreen::UpdatePowerUpValues() {
  readCounts();
  for (int i = 0; i < kPowerUps; ++i)
    if (countLabels_[i]) countLabels_[i]->SetText(std::to_string(owned_[kCountItems[i] - 1]));
}

void PurchasePowerUpScreen::OnPurchasePowerUpSuccess(engine::Object* object) {
  auto* pack = dynamic_cast<PowerUpPackVO*>(object);
  if (!pack) return;  // another kind of coin-priced purchase
  // The user record must already include the purchase when the notification is posted, since the
  // counts are read from it immediately, before the popup opens.
  UpdatePowerUpValues();
  ShowPowerUpPurchaseSuccess(pack->getQuantity());
}

// Runs when the coin store reports that it has loaded, however it was opened; the notification's
// object is not needed.
void PurchasePowerUpScreen::OnCloseClickedBy(engine::Object*) { OnCloseClicked(); }

void PurchasePowerUpScreen::OnCloseClicked() {
  // Cleared on each close that goes through here, so the coin-purchase state does not outlast the
  // screen.
  GameUtil::GetInstance()->setIsPowerupPurchaseWithCoins(false);
  ExitScreen();
}

void PurchasePowerUpScreen::OnBuyCoinsClicked() {
  OnCloseClicked();
  OpenCoinStore();
}

void PurchasePowerUpScreen::OnBuyEnergyClicked() {
  OnCloseClicked();
  OpenEnergyStore();
}

// Leaves the store open, unlike the links to the other two stores.
void PurchasePowerUpScreen::OnEarnFreeCoinsClicked() { ShowOfferWall(); }

void PurchasePowerUpScreen::Draw() {
  // Asks for a network check with a delay of 0 on every drawn frame.
  zephrin::ZPNetworkManager::GetInstance()->CheckNetworkWithDelay(0);
  InteractiveScreen::Draw();
  // The order is the stacking: the base screen lies underneath, then come the rows with their
  // labels, the link buttons, the coin images and finally the counts. Moving the base call below
  // the rows would paint the screen's art over them.
  for (PurchaseItem* row : rows_) row->Draw();
  if (buyCoins_) buyCoins_->Draw();
  if (buyEnergy_) buyEnergy_->Draw();
  for (quandor::QNDBasicObject* coin : coins_)
    if (coin) coin->Draw();
  for (quandor::QNDBMFontLabel* label : countLabels_)
    if (label) label->Draw();
}

}  // namespace gvb
