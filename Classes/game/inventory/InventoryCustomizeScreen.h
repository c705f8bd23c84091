// The inventory's customise tab: a grid of the "CustomDaub" daubers, five per
// row (owned ones show "USE", the others their coin price and "BUY"), five
// colour boxes and a preview of the current dauber. Choosing a colour changes
// only the session's colour; choosing an owned dauber makes it the current one
// (the round's cards show it) and saves it in the record's
// "currentDaubSymbol" as { id: decimal 0xRRGGBB }; a locked one opens its
// purchase popup. A missing or empty "CustomDaub" sheet gives an empty grid
// and leaves the record's daubers as they are.
//
// While the screen is the inventory tab in use the session's
// InventoryCustomizeActive is set; leaving by a button or the back key clears
// it, the coin store opening ("PurchaseCoinView::InCoinPurchaseCartScreen")
// leaves it set so that closing the store brings the screen back.
// Main thread only.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "game/inventory/InventoryList.h"
#include "game/widgets/Button.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class CustomDaubVO;

// Posted with the dauber when an owned dauber is chosen.
inline constexpr const char* kCustomDaubSelected = "QNDGVBGamePlayEventsOnCustomDaubSelected";
// Posted by the coin store when it opens.
inline constexpr const char* kInCoinPurchaseCartScreen = "PurchaseCoinView::InCoinPurchaseCartScreen";

// The five colour boxes, top to bottom: red, green, orange, pink, blue.
inline constexpr int kDaubBoxColours[5] = {0xF92B50, 0x06EF3F, 0xFF9352, 0xD54BCF, 0x45D3FB};

// The grid place of dauber i from the origin: five columns 60 points apart,
// rows 60 points apart; the scroll extent is 60 per row begun.
engine::Point DaubGridPosition(int index, const engine::Point& origin);
float DaubGridExtent(int daubers);
// The colour as the record stores it: 0xRRGGBB of ⌊channel × 255⌋, in decimal.
std::string DaubColourText(const engine::Color4F& colour);

class InventoryCustomDaubCell : public Button {
 public:
  // dauber retained.
  InventoryCustomDaubCell(CustomDaubVO* dauber, const std::string& frameName, const engine::Point& at,
                          const engine::Color4F& colour, bool locked);
  ~InventoryCustomDaubCell() override;
  // Its click: a locked dauber opens its purchase popup, an owned one
  // becomes the current dauber (see the screen's note).
  void DaubCellSelected();
  void SetDaubIconColor(const engine::Color4F& colour);
  // A locked cell of that dauber's id becomes owned.
  void DaubPurchased(CustomDaubVO* dauber);
  void Draw() override;
  CustomDaubVO* getCustomDaub() const { return dauber_; }
  void setCustomDaub(CustomDaubVO* dauber);
  bool IsLocked() const { return locked_; }
  const engine::Color4F& GetColour() const { return colour_; }

 private:
  quandor::QNDBasicObject* coinBg_;
  quandor::QNDBasicObject* holder_;
  quandor::QNDBasicObject* coin_;
  quandor::QNDBMFontLabel* useLabel_;
  quandor::QNDBMFontLabel* buyLabel_;
  CustomDaubVO* dauber_ = nullptr;
  engine::Color4F colour_;
  bool locked_;
};

class InventoryCustomizeScreen : public InteractiveScreen {
 public:
  InventoryCustomizeScreen();
  ~InventoryCustomizeScreen() override;
  void LoadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void SetDaubIconColor(const engine::Color4F& colour);
  void OnColorBoxRedClicked() { chooseBox(0); }
  void OnColorBoxGreenClicked() { chooseBox(1); }
  void OnColorBoxOrangeClicked() { chooseBox(2); }
  void OnColorBoxPinkClicked() { chooseBox(3); }
  void OnColorBoxBlueClicked() { chooseBox(4); }
  void NewDaubSelected(engine::Object* dauber);
  void ExitInventoryPopup();
  void OnCloseClicked() { ExitInventoryPopup(); }
  void HandleBackButton() override { ExitInventoryPopup(); }
  void OnCollectablesClicked();
  void OnAchievementsClicked();
  void OnOverviewClicked();
  // The coin store opened: leave with the customise flag kept.
  void OnCoinStoreOpened(engine::Object*);
  bool CanSwipeAtPoint(int x, int y) override;
  bool CanEnableTouchAtPoint(int x, int y) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void setHdFactor() { scroll_.scaleFactor = InventoryScaleFactor(); }

  engine::Array* GetCells() const { return cells_; }
  const InventoryScroll& GetScroll() const { return scroll_; }
  const engine::Rect& GetClipRect() const { return clip_; }
  Button* GetColourBox(int i) const { return i >= 0 && i < 5 ? boxes_[i] : nullptr; }
  quandor::QNDBasicObject* GetPreview() const { return preview_; }
  float GetExtent() const { return extent_; }

 private:
  void chooseBox(int i);
  void leave(bool keepFlag);
  Button* boxes_[5] = {};
  quandor::QNDBasicObject* selectionFrame_ = nullptr;
  quandor::QNDBasicObject* preview_ = nullptr;
  engine::Rect clip_;
  engine::Array* cells_;
  engine::Point origin_;
  engine::Color4F colour_{1, 1, 1, 1};
  InventoryScroll scroll_;
  float extent_ = 0;
  bool leaving_ = false;
};

// Buys one dauber with coins (layouts "Popup" and "CustomDaubPurchaseScreen").
class CustomDaubPurchase : public InteractiveScreen {
 public:
  // dauber retained; cell borrowed (the customise screen below holds it).
  CustomDaubPurchase(CustomDaubVO* dauber, const engine::Color4F& colour, InventoryCustomDaubCell* cell);
  ~CustomDaubPurchase() override;
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // Enough coins: the validating modal and the backend's purchase. Too few:
  // the out-of-coins flags (unless coins were asked from friends), the popup
  // closes and the out-of-coins cart opens.
  void OnBuyClicked();
  void OnCloseClicked();
  void HandleBackButton() override { OnCloseClicked(); }
  // The success of this popup's purchase (another item's is ignored).
  void DaubPurchased(engine::Object* item);
  CustomDaubVO* getCustomDaubSelected() const { return dauber_; }
  void setCustomDaubSelected(CustomDaubVO* dauber);

 private:
  void stopObserving();
  CustomDaubVO* dauber_ = nullptr;
  engine::Color4F colour_;
  InventoryCustomDaubCell* cell_;
  quandor::QNDBMFontLabel* priceLabel_ = nullptr;
  quandor::QNDBMFontLabel* coinsLabel_ = nullptr;
  bool observing_ = false;
};

}  // namespace gvb
