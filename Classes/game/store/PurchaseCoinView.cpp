/*
 * Runs the coin store screen: five pack rows, buttons to the other stores and the texts of a
 * strike-out sale. The constructor binds the rows to their packs and reads the current offer once,
 * so the sale mode is fixed for the life of the view. LoadContent then lays out the art, and
 * CreateCustomObject turns named layout objects into buttons, or into labels that the allocation
 * methods hand to the rows. Rows and most buttons are owned here and drawn by Draw, while titles,
 * bonus labels and the free-coins button go to the display list.
 */
#include "game/store/PurchaseCoinView.h"

#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUtils.h"
#include "game/session/GameUtil.h"
#include "game/session/StrikeOutVO.h"
#include "game/startup/StartupLights.h"
#include "game/store/PurchaseItem.h"
#include "game/store/StoreEntrances.h"
#include "game/widgets/Button.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace gvb {

using storelayout::Contains;
using storelayout::Label;
using storelayout::NumberedKey;

// Lookup keys for the in-app manager, used exactly as written: the first has no leading zero, and
// evening it out would break its lookup. The order decides which row gets which pack.
const char* const PurchaseCoinView::kPacks[kRows] = {"coinpack1", "coinpack02", "coinpack03", "coinpack04",
                                                     "coinpack05"};

PurchaseCoinView::PurchaseCoinView() {
  for (int i = 0; i < kRows; ++i) {
    rows_[i] = new PurchaseItem();
    rows_[i]->SetInappVO(zephrin::ZPInAppManager::GetInstance()->GetInAppVOWithOutPackName(kPacks[i]));
  }
  GameUtil* session = GameUtil::GetInstance();
  // The three flags are set together, so the session is left with just one kind of purchase
  // marked.
  session->setIsCoinPurchase(true);
  session->setIsEnergyPurchase(false);
  session->setIsPowerupPurchase(false);
  const StoreOffer offer = CurrentStoreOffer();
  // An offer with another popup type, such as 5, leaves the store in its normal mode, even though
  // its strike sale type is still recorded below.
  offerMode_ = offer.present && (offer.popupType == 3 || offer.popupType == 4 || offer.popupType == 6);
  strikeSaleType_ = offer.strikeSaleType;
}

PurchaseCoinView::~PurchaseCoinView() {
  for (PurchaseItem*& row : rows_) engine::safeRelease(row);
  engine::safeRelease(close_);
  engine::safeRelease(buyPowerUps_);
  engine::safeRelease(buyEnergy_);
  engine::safeRelease(earnFreeCoins_);
}

void PurchaseCoinView::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  // The art is loaded before the layout that uses it and stays until UnloadContent. The
  // notification goes out after the layout, so its observers find the buttons and rows in place.
  art_.Load();
  art_.LayOut(this, [] {});
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(kInCoinPurchaseCartScreen);
  RevealScreen();
}

void PurchaseCoinView::UnloadContent() { art_.Release(); }

// The slot takes over the reference from new, and the destructor gives it back. A button already
// in the slot is released first. The new one is made touchable but not added to the display list,
// so it appears only if Draw or the caller sees to that.
Button* PurchaseCoinView::makeButton(Button*& slot, engine::VoidHandler handler, const std::string& frameName,
                                     int x, int y) {
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  engine::safeRelease(slot);
  slot = button;
  return button;
}

quandor::QNDBasicObject* PurchaseCoinView::CreateCustomObject(const std::string& frameName,
                                                              const std::string& type, int x, int y, int,
                                                              int) {
  const std::string name = LayoutObjectName(frameName);
  if (type == "Title") {
    if (!storelayout::TitleShown(name, offerMode_, strikeSaleType_)) return nullptr;
    auto* title = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    addDisplayChild(title);
    return title;
  }
  if (type == "Button") {
    if (name == "Close") {
      Button* b = makeButton(close_, ENGINE_VOID_HANDLER(PurchaseCoinView::OnCloseClicked), frameName, x, y);
      b->SetTouchExtraOffsetX(15);
      b->SetTouchExtraOffsetY(15);
      return b;
    }
    if (name == "BuyPowerUps")
      return makeButton(buyPowerUps_, ENGINE_VOID_HANDLER(PurchaseCoinView::OnBuyPowerUpClicked), frameName,
                        x, y);
    if (name == "BuyEnergy")
      return makeButton(buyEnergy_, ENGINE_VOID_HANDLER(PurchaseCoinView::OnBuyEnergyClicked), frameName, x,
                        y);
    if (name == "EarnFreeCoins") {
      // When the session flag is off the slot stays null, which the destructor accepts.
      if (!GameUtil::GetInstance()->getShowTapjoyButton()) return nullptr;
      Button* b = makeButton(earnFreeCoins_, ENGINE_VOID_HANDLER(PurchaseCoinView::OnEarnFreeCoinClicked),
                             frameName, x, y);
      // The slot holds the reference from new. This second one is for the display list, so
      // releasing the slot in the destructor does not take the list's reference away.
      b->retain();
      addDisplayChild(b);
      return b;
    }
    // Zero means the name did not fit the pattern; "Buy03" gives 3. The row itself serves as the
    // button, so it is returned in place of a new object.
    if (const int n = storelayout::NumberedName(name, "Buy%02d")) {
      ButtonAllocation(rowOfNumber(n), frameName, x, y);
      return rowOfNumber(n);
    }
    return nullptr;
  }
  if (type == "Text") {
    // The patterns are tried in turn until one yields a number, which picks the row.
    if (int n = NumberedKey(name, "NormalText%d")) {
      PurchaseItem* row = rowOfNumber(n);
      // A struck row in offer mode gets its amount label from the "StrikeOldText" object instead.
      // Both would set the same label, so only one of them may run.
      if (!(offerMode_ && row->IsStruck())) TextAllocation(row, x, y);
    } else if ((n = NumberedKey(name, "priceTextbox_%02d"))) {
      PriceTextAllocation(rowOfNumber(n), x, y);
    } else if ((n = NumberedKey(name, "YouGetTextBox%02d"))) {
      TotalCoinTextAllocation(rowOfNumber(n), x, y);
    } else if ((n = NumberedKey(name, "BonusTextBox%02d"))) {
      // A row without a bonus shows no label, rather than "0%".
      if (rowOfNumber(n)->Bonus() > 0) BonusTextAllocation(rowOfNumber(n), x, y);
    }
    return nullptr;
  }
  if (type == "Strike") {
    // Outside offer mode strike objects are dropped, and a struck row falls back to its normal
    // text above.
    if (!offerMode_) return nullptr;
    if (int n = NumberedKey(name, "StrikeOldText%d")) {
      if (rowOfNumber(n)->IsStruck()) OldStrikeTextAllocation(rowOfNumber(n), x, y);
    } else if ((n = NumberedKey(name, "StrikeNewText%d"))) {
      if (rowOfNumber(n)->IsStruck()) NewStrikeTextAllocation(rowOfNumber(n), x, y);
    } else if ((n = NumberedKey(name, "Strike%d"))) {
      if (rowOfNumber(n)->IsStruck()) StrikeAllocation(rowOfNumber(n), frameName, x, y);
    }
    return nullptr;
  }
  return nullptr;
}

// Puts the frame on the row made in the constructor, which already carries its pack, and makes the
// row touchable.
void PurchaseCoinView::ButtonAllocation(PurchaseItem* row, const std::string& name, int x, int y) {
  ShowLayoutFrameOn(row, name, x, y);
  AddToInteractiveList(row);
}

void PurchaseCoinView::TextAllocation(PurchaseItem* row, int x, int y) {
  row->SetAmountLabel(Label(
      quandor::QNDUtils::FormatNumberWithComma(row->getStrikeOutVO()->getInitialValue()), 256, 0.4f, x, y));
  // The row keeps its own reference to the label, so the one from creation is dropped here. The
  // other label methods that hand over to a row do the same.
  row->GetAmountLabel()->release();
}

void PurchaseCoinView::PriceTextAllocation(PurchaseItem* row, int x, int y) {
  // A row whose pack was not found in the store keeps no price; the total below is guarded the
  // same way.
  if (!row->GetInappVO()) return;
  row->SetPriceLabel(Label(storelayout::Price(row->GetInappVO()->getPrice()), 256, 0.45f, x, y));
  row->GetPriceLabel()->release();
}

void PurchaseCoinView::TotalCoinTextAllocation(PurchaseItem* row, int x, int y) {
  if (!row->GetInappVO()) return;
  row->SetTotalLabel(
      Label(quandor::QNDUtils::FormatNumberWithComma(row->GetInappVO()->getValue()), 256, 0.45f, x, y));
  row->GetTotalLabel()->release();
}

void PurchaseCoinView::BonusTextAllocation(PurchaseItem* row, int x, int y) {
  // A bonus of 25 becomes "25%" in yellow, two units left of the layout position. It goes to the
  // display list, not to the row, so nothing is released here.
  auto* label = Label(std::to_string(row->Bonus()) + "%", 256, 0.4f, x - 2, y);
  label->SetColor(1, 1, 0, 1);
  addDisplayChild(label);
}

void PurchaseCoinView::StrikeAllocation(PurchaseItem* row, const std::string& name, int x, int y) {
  auto* image = ShowLayoutFrame(new quandor::QNDBasicObject(), name, x, y);
  image->SetVisible(true);
  row->SetStrikeImage(image);
  image->release();
}

// In a sale the struck-out value takes the amount label and the initial value moves to the strike
// label. With a strike-out value of 5000 and an initial value of 8000, the row shows "5,000" and
// "8,000"; in normal mode the amount label alone shows "8,000".
void PurchaseCoinView::OldStrikeTextAllocation(PurchaseItem* row, int x, int y) {
  row->SetAmountLabel(Label(
      quandor::QNDUtils::FormatNumberWithComma(row->getStrikeOutVO()->getStrikeOutValue()), 256, 0.4f, x, y));
  row->GetAmountLabel()->release();
}

void PurchaseCoinView::NewStrikeTextAllocation(PurchaseItem* row, int x, int y) {
  row->SetStrikeLabel(Label(
      quandor::QNDUtils::FormatNumberWithComma(row->getStrikeOutVO()->getInitialValue()), 256, 0.4f, x, y));
  row->GetStrikeLabel()->release();
}

// Draws what was kept off the display list. The free-coins button is on that list, so it is left
// out here. Buttons may be null if the layout lacks them; the rows exist from the constructor on.
void PurchaseCoinView::Draw() {
  InteractiveScreen::Draw();
  if (close_) close_->Draw();
  for (PurchaseItem* row : rows_) row->Draw();
  if (buyPowerUps_) buyPowerUps_->Draw();
  if (buyEnergy_) buyEnergy_->Draw();
}

void PurchaseCoinView::OnCloseClicked() {
  // Both follow-ups come before leaving the screen. The two store buttons also go through this
  // method, so switching stores brings up the same customisation and reward steps as closing.
  if (GameUtil::GetInstance()->getInventoryCustomizeActive()) OpenDauberCustomisation();
  ShowDueFirstTimeCoinReward();
  ExitScreen();
}

void PurchaseCoinView::OnBuyEnergyClicked() {
  OnCloseClicked();
  OpenEnergyStore();
}

void PurchaseCoinView::OnBuyPowerUpClicked() {
  OnCloseClicked();
  OpenPowerUpStore();
}

// Does not close the view, so the player is still in the coin store afterwards.
void PurchaseCoinView::OnEarnFreeCoinClicked() { ShowOfferWall(); }

}  // namespace gvb
