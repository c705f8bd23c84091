/*
 * Builds the energy store: the constructor makes one row per pack and marks the session as being
 * in an energy purchase, and LoadContent settles offer mode before anything is laid out.
 * CreateCustomObject then receives the layout's objects one at a time and attaches buttons, texts
 * and strike images to the rows through the Allocation helpers, choosing by object type and by the
 * number in the name. Row labels belong to their row, while titles, bonus texts and the rows
 * themselves sit in the view's display list. Purchases are handled by the rows; the view handles
 * only closing and the links.
 */
#include "game/store/PurchaseEnergyView.h"

#include "framework/QNDBMFontLabel.h"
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

using storelayout::Label;
using storelayout::NumberedKey;
using storelayout::NumberedName;

namespace {

std::string chips(long long n) { return quandor::QNDUtils::FormatNumberWithComma(n) + " Chips"; }

}  // namespace

// In pack order, so index 0 is "chippack01"; straight() and reversed() both rely on that order.
const char* const PurchaseEnergyView::kPacks[kRows] = {"chippack01", "chippack02", "chippack03", "chippack04",
                                                       "chippack05"};

PurchaseEnergyView::PurchaseEnergyView() {
  for (int i = 0; i < kRows; ++i) {
    rows_[i] = new PurchaseItem();
    // The lookup may give null for an unknown pack. SetInappVO then disables the row but still
    // leaves it a strike-out record, so the row can go through layout like the others.
    rows_[i]->SetInappVO(zephrin::ZPInAppManager::GetInstance()->GetInAppVOWithOutPackName(kPacks[i]));
  }
  // The three purchase flags are set together so that just one is true. This happens on
  // construction, before loading, and the power-up store's constructor overwrites the same flags.
  GameUtil* session = GameUtil::GetInstance();
  session->setIsCoinPurchase(false);
  session->setIsEnergyPurchase(true);
  session->setIsPowerupPurchase(false);
  session->setInventoryCustomizeActive(false);
}

PurchaseEnergyView::~PurchaseEnergyView() {
  for (PurchaseItem*& row : rows_) engine::safeRelease(row);
  engine::safeRelease(close_);
  engine::safeRelease(buyPowerUps_);
  engine::safeRelease(buyCoins_);
  engine::safeRelease(earnFreeCoins_);
}

void PurchaseEnergyView::LoadContent() {
  // Must come before the base load and the art layout, because CreateCustomObject reads both
  // fields to decide which titles, texts and strike images to create.
  const StoreOffer offer = CurrentStoreOffer();
  offerMode_ = offer.present && (offer.popupType == 3 || offer.popupType == 5 || offer.popupType == 6);
  strikeSaleType_ = offer.strikeSaleType;
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  art_.Load();
  // The callback puts the rows into the display list between the common art and the view's own
  // objects. Each row is retained for the list, since rows_ keeps the creation reference that the
  // destructor releases.
  art_.LayOut(this, [this] {
    for (PurchaseItem* row : rows_) {
      row->retain();
      addDisplayChild(row);
    }
  });
  RevealScreen();
}

// Only the art goes here; rows and buttons live until the destructor.
void PurchaseEnergyView::UnloadContent() { art_.Release(); }

// The slot takes the creation reference and the extra retain is for the display list. A button
// already in the slot is released first, so building the same button again does not leak the old
// one.
Button* PurchaseEnergyView::makeButton(Button*& slot, engine::VoidHandler handler,
                                       const std::string& frameName, int x, int y) {
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  engine::safeRelease(slot);
  slot = button;
  button->retain();
  addDisplayChild(button);
  return button;
}

quandor::QNDBasicObject* PurchaseEnergyView::CreateCustomObject(const std::string& frameName,
                                                                const std::string& type, int x, int y, int,
                                                                int) {
  const std::string name = LayoutObjectName(frameName);
  if (type == "Title") {
    // Null leaves the title out: which title appears depends on offer mode and the sale type
    // stored by LoadContent.
    if (!storelayout::TitleShown(name, offerMode_, strikeSaleType_)) return nullptr;
    auto* title = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    addDisplayChild(title);
    return title;
  }
  if (type == "Button") {
    if (name == "Close") {
      Button* b =
          makeButton(close_, ENGINE_VOID_HANDLER(PurchaseEnergyView::OnCloseClicked), frameName, x, y);
      b->SetTouchExtraOffsetX(15);
      b->SetTouchExtraOffsetY(15);
      return b;
    }
    if (name == "BuyPowerUps")
      return makeButton(buyPowerUps_, ENGINE_VOID_HANDLER(PurchaseEnergyView::OnBuyPowerUpClicked), frameName,
                        x, y);
    if (name == "BuyCoins")
      return makeButton(buyCoins_, ENGINE_VOID_HANDLER(PurchaseEnergyView::OnBuyCoinClicked), frameName, x,
                        y);
    if (name == "EarnFreeCoins") {
      if (!GameUtil::GetInstance()->getShowTapjoyButton()) return nullptr;
      return makeButton(earnFreeCoins_, ENGINE_VOID_HANDLER(PurchaseEnergyView::OnEarnFreeCoinClicked),
                        frameName, x, y);
    }
    // NumberedName gives 0 for no match. "EnergyButton02" gives 2, and reversed(2) is rows_[3],
    // "chippack04". The row itself is the button, so it is returned as the layout object.
    if (const int n = NumberedName(name, "EnergyButton%02d")) {
      ButtonAllocation(reversed(n), frameName, x, y);
      return reversed(n);
    }
    return nullptr;
  }
  if (type == "Text") {
    // Each step acts on its first matching key.
    if (offerMode_) {
      // Offer mode shows the sale value by straight number and the initial value by reversed
      // number: "EnergyTextBox01" belongs to "chippack01", "InitialTextbox1" to "chippack05". A
      // matching box whose row is not struck stays empty.
      if (int n = NumberedKey(name, "EnergyTextBox%02d")) {
        if (straight(n)->IsStruck()) StrikeTextAllocation(straight(n), x, y);
      } else if ((n = NumberedKey(name, "InitialTextbox%d"))) {
        TextAllocation(reversed(n), x, y);
      }
    } else if (int n = NumberedKey(name, "NormalText%d")) {
      TextAllocation(reversed(n), x, y);
    }
    // Boxes 6 to 10 hold the totals in both modes. Subtracting 5 brings them back to 1 to 5:
    // "EnergyTextBox06" becomes 1, the "chippack05" row, and 10 becomes 5, "chippack01".
    if (int n = NumberedKey(name, "EnergyTextBox%02d", 6, 10)) OfferTextAllocation(reversed(n - 5), x, y);
    if (int n = NumberedKey(name, "PriceTextbox%02d")) PriceTextAllocation(straight(n), x, y);
    if (int n = NumberedKey(name, "FreeTextBox%d")) {
      PurchaseItem* row = reversed(n);
      if (row->Bonus() > 0) {
        BonusTextAllocation(row, x, y);
      } else {
        // Without a bonus the plus sign of the same number would stand alone, so it is hidden; a
        // layout without that object is accepted.
        quandor::QNDBasicObject* plus = GetLayoutObjectByName("Plus" + std::to_string(n));
        if (plus) plus->SetVisible(false);
        row->SetPlusImage(plus);
      }
    }
    // Null although a label may have been made: labels are owned by the row or the display list,
    // not handed back to the layout.
    return nullptr;
  }
  if (type == "Strike") {
    if (!offerMode_) return nullptr;
    if (int n = NumberedKey(name, "Strike%d"))
      if (reversed(n)->IsStruck()) StrikeOutAllocation(reversed(n), frameName, x, y);
    return nullptr;
  }
  return nullptr;
}

void PurchaseEnergyView::ButtonAllocation(PurchaseItem* row, const std::string& name, int x, int y) {
  ShowLayoutFrameOn(row, name, x, y);
  AddToInteractiveList(row);
}

// Reads the strike-out record, which exists even for a row without a pack. The setter retains the
// label, so the release gives up the creation reference and leaves the row as owner; the other row
// labels follow the same pattern.
void PurchaseEnergyView::TextAllocation(PurchaseItem* row, int x, int y) {
  row->SetAmountLabel(Label(chips(row->getStrikeOutVO()->getInitialValue()), 256, 0.4f, x, y));
  row->GetAmountLabel()->release();
}

void PurchaseEnergyView::StrikeTextAllocation(PurchaseItem* row, int x, int y) {
  row->SetStrikeLabel(Label(chips(row->getStrikeOutVO()->getStrikeOutValue()), 256, 0.4f, x, y));
  row->GetStrikeLabel()->release();
}

void PurchaseEnergyView::OfferTextAllocation(PurchaseItem* row, int x, int y) {
  // The total comes from the pack itself, so without one no label is set and the row's Draw skips
  // it.
  if (!row->GetInappVO()) return;
  row->SetTotalLabel(Label("=" + chips(row->GetInappVO()->getValue()), 256, 0.4f, x, y));
  row->GetTotalLabel()->release();
}

void PurchaseEnergyView::PriceTextAllocation(PurchaseItem* row, int x, int y) {
  if (!row->GetInappVO()) return;
  row->SetPriceLabel(Label(storelayout::Price(row->GetInappVO()->getPrice()), 200, 0.5f, x, y));
  row->GetPriceLabel()->release();
}

// The row has no slot for this label, so it goes to the view's display list, which takes over the
// creation reference; hence no release here.
void PurchaseEnergyView::BonusTextAllocation(PurchaseItem* row, int x, int y) {
  auto* label = Label(std::to_string(row->Bonus()) + "%", 256, 0.4f, x, y);
  label->SetColor(1, 1, 0, 1);
  addDisplayChild(label);
}

void PurchaseEnergyView::StrikeOutAllocation(PurchaseItem* row, const std::string& name, int x, int y) {
  auto* image = ShowLayoutFrame(new quandor::QNDBasicObject(), name, x, y);
  row->SetStrikeImage(image);
  image->release();
}

// Every way out that this class handles, including the back key and both links, passes through
// here, so the gift check runs before the screen exits.
void PurchaseEnergyView::OnCloseClicked() {
  ShowDueFirstTimeEnergyReward();
  ExitScreen();
}

void PurchaseEnergyView::OnBuyCoinClicked() {
  OnCloseClicked();
  OpenCoinStore();
}

void PurchaseEnergyView::OnBuyPowerUpClicked() {
  OnCloseClicked();
  OpenPowerUpStore();
}

// Unlike the two store links, this leaves the store open.
void PurchaseEnergyView::OnEarnFreeCoinClicked() { ShowOfferWall(); }

}  // namespace gvb
