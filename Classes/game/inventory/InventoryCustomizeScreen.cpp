/*
 * Builds the dauber grid, the colour boxes and the popup that buys a locked dauber. Layout entries
 * arrive through CreateCustomObject, which notes the grid origin and makes the preview before
 * LoadContent creates the cells from the game data. Pressing an owned cell updates the session and
 * the record, then posts a notification that the screen answers by changing the preview. Pressing
 * a locked cell opens the popup with a pointer back to that cell, so that a successful purchase
 * can turn it into an owned one. Colour travels from a box through the screen into the cells, and
 * a pressed cell saves its own copy.
 */
#include "game/inventory/InventoryCustomizeScreen.h"

#include <cmath>

#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/store/GVBInGamePurchases.h"
#include "game/store/StoreEntrances.h"
#include "game/store/StoreNotifications.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/startup/ZPNetworkManager.h"

namespace gvb {

namespace {

// Names the frame file and the texture alike, and is also the prefix of each dauber's frame name.
constexpr const char* kDaubSheet = "CustomDaubIcon_00";

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}
quandor::QNDScreenManager* screens() { return quandor::EngineUtils::GetInstance()->screenManager; }

// The caller owns the reference that new gives and has to release it.
quandor::QNDBMFontLabel* makeLabel(const char* font, float width, const std::string& text) {
  auto* l = new quandor::QNDBMFontLabel(font, width, quandor::QNDBMFontLabel::kAlignCenter);
  l->SetText(text);
  return l;
}

// A dauber named Star gives "CustomDaubIcon_00/Star"; a null one leaves the part after the slash
// empty.
std::string daubFrame(const CustomDaubVO* dauber) {
  return std::string(kDaubSheet) + "/" + (dauber ? dauber->getName() : "");
}

// Compares ids as text, whatever object type the list entries have. With no record or no
// daubSymbols list nothing counts as owned, so the grid then shows each dauber locked.
bool owns(const std::string& id) {
  GVBUserData* record = GVBUserData::GetInstance();
  if (!record || !record->daubSymbols) return false;
  for (engine::Object* o : *record->daubSymbols)
    if (zephrin::ZPBasicVO::TextValue(o) == id) return true;
  return false;
}

}  // namespace

// Index 7 is column 2 of row 1, so it lies 120 to the right of the origin and 60 below it. Rows go
// down by subtracting because y grows upwards here.
engine::Point DaubGridPosition(int index, const engine::Point& origin) {
  return engine::Point(origin.x + static_cast<float>(index % 5) * 60,
                       origin.y - static_cast<float>(index / 5) * 60);
}

// Adding 4 before the integer division rounds up to whole rows: 11 daubers give 15 / 5 = 3 rows
// and 180, 10 give 2 rows and 120, and none give 0.
float DaubGridExtent(int daubers) { return static_cast<float>((daubers + 4) / 5) * 60; }

// Alpha is dropped. Pure red (1, 0, 0) becomes 255, 0, 0 and is stored as "16711680"; a channel of
// 0.5 is 127.5 and floors to 127.
std::string DaubColourText(const engine::Color4F& c) {
  auto byte = [](float v) { return static_cast<int>(std::floor(v * 255)); };
  return std::to_string(GameUtil::GetColorValue(byte(c.r), byte(c.g), byte(c.b)));
}

// ---- Cell.

InventoryCustomDaubCell::InventoryCustomDaubCell(CustomDaubVO* dauber, const std::string& frameName,
                                                 const engine::Point& at, const engine::Color4F& colour,
                                                 bool locked)
    : Button(nullptr, nullptr, true),
      coinBg_(NewInventoryFrameObject("InventoryCustomize_00/CoinBg")),
      holder_(NewInventoryFrameObject("InventoryCustomize_00/DaubHolder")),
      coin_(NewInventoryFrameObject("InventoryCustomize_00/Coin")),
      useLabel_(makeLabel("tahomaBDoutlined_56", 100, "USE")),
      buyLabel_(makeLabel("tahomaBDoutlined_56", 100, "BUY")),
      colour_(colour),
      locked_(locked) {
  // The base class was built without a target, so the press handler is attached here.
  SetCallback(this, ENGINE_VOID_HANDLER(InventoryCustomDaubCell::DaubCellSelected));
  setCustomDaub(dauber);
  ShowInventoryFrame(this, frameName);
  SetCenter(at.x, at.y);
  SetScaleFromCenter(0.9f);
  useLabel_->SetScaleFromCenter(0.4f);
  buyLabel_->SetScaleFromCenter(0.4f);
  // The parts are placed from the icon's centre, not relative to each other. For a cell at (100,
  // 200) the holder is at (100, 196), the coin at (86, 180) and the BUY text at (104, 180), moved
  // right to leave room for the coin; USE stays centred at (100, 180).
  holder_->SetCenter(at.x, at.y - 4);
  coinBg_->SetCenter(at.x, at.y - 20);
  coin_->SetCenter(at.x - 14, at.y - 20);
  useLabel_->SetOrigin(engine::Point(at.x, at.y - 20));
  buyLabel_->SetOrigin(engine::Point(at.x + 4, at.y - 20));
  SetDaubIconColor(colour);
}

InventoryCustomDaubCell::~InventoryCustomDaubCell() {
  for (quandor::QNDBasicObject* o : {coinBg_, holder_, coin_}) o->release();
  useLabel_->release();
  buyLabel_->release();
  engine::safeRelease(dauber_);
}

// Retains before releasing, so that passing the dauber already held cannot drop its last reference
// in between.
void InventoryCustomDaubCell::setCustomDaub(CustomDaubVO* dauber) {
  engine::safeRetain(dauber);
  engine::safeRelease(dauber_);
  dauber_ = dauber;
}

// The cell keeps the colour as well as applying it, because DaubCellSelected saves this copy and
// hands it to the popup.
void InventoryCustomDaubCell::SetDaubIconColor(const engine::Color4F& colour) {
  colour_ = colour;
  SetColor(colour.r, colour.g, colour.b, colour.a);
}

// A locked cell changes neither session nor record; it only opens the popup, passing itself so
// that the popup can unlock it later. An owned cell sets the session's dauber first, then the
// record, and posts the notification last, so observers find the new choice already in place.
void InventoryCustomDaubCell::DaubCellSelected() {
  if (!dauber_) return;
  if (locked_) {
    if (screens()) screens()->AddScreen(new CustomDaubPurchase(dauber_, colour_, this));
    return;
  }
  GameUtil::GetInstance()->setCurrentDauber(dauber_);
  if (GVBUserData* record = GVBUserData::GetInstance()) {
    // The dictionary is made on first use and retained, because the record goes on holding it
    // after this call.
    if (!record->currentDaubSymbol) {
      record->currentDaubSymbol = engine::Dictionary::create();
      record->currentDaubSymbol->retain();
    }
    // Emptied first so that the record holds one choice at a time; otherwise the previous dauber's
    // id would stay beside the new one.
    record->currentDaubSymbol->removeAllObjects();
    record->currentDaubSymbol->setObject(quandor::QNDString::createWithString(DaubColourText(colour_)),
                                         dauber_->getId());
    record->SaveUserDataToServer();
  }
  centre()->postNotification(kCustomDaubSelected, dauber_);
}

// Only unlocks. The dauber does not become the current one until the cell is pressed again, now
// through the owned path. Ids are compared rather than pointers, so another object for the same
// dauber also matches.
void InventoryCustomDaubCell::DaubPurchased(CustomDaubVO* dauber) {
  if (locked_ && dauber && dauber_ && dauber->getId() == dauber_->getId()) locked_ = false;
}

// Drawn back to front: the holder lies under the icon, and the strip with the coin or text lies
// over it. locked_ is read on each draw, so a purchase shows at once without rebuilding the cell.
void InventoryCustomDaubCell::Draw() {
  holder_->Draw();
  Button::Draw();
  coinBg_->Draw();
  if (locked_) {
    coin_->Draw();
    buyLabel_->Draw();
  } else {
    useLabel_->Draw();
  }
}

// ---- Screen.

InventoryCustomizeScreen::InventoryCustomizeScreen() : cells_(engine::Array::createRetained()) {
  GameUtil::GetInstance()->setInventoryCustomizeActive(true);
  // Has to run before LoadContent, which multiplies the scroll limit by this factor.
  setHdFactor();
}

// Removes the observers here too, since the screen can be destroyed without having gone through
// leave.
InventoryCustomizeScreen::~InventoryCustomizeScreen() {
  centre()->removeObserver(this, kCustomDaubSelected);
  centre()->removeObserver(this, kInCoinPurchaseCartScreen);
  cells_->release();
  for (Button* b : boxes_) engine::safeRelease(b);
}

// The order matters: the sheet is loaded before anything uses its frames, the layouts run before
// the grid because they set origin_ and the red lines, and the colour is applied once the cells
// and the preview exist.
void InventoryCustomizeScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  EnableSwipeUpdate();
  quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(kDaubSheet, false);
  quandor::QNDTextureCache::LoadTexture(kDaubSheet, false, "png");
  LayoutScreen("InventoryBg", 1);
  LayoutScreen("InventoryCustomize", 1);
  engine::Array* daubers = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CustomDaubVO>("CustomDaub");
  int i = 0;
  for (engine::Object* o : *daubers) {
    auto* dauber = static_cast<CustomDaubVO*>(o);
    // Cells start with the screen's default white; the SetDaubIconColor call at the end of this
    // method gives them the session's colour.
    auto* cell = new InventoryCustomDaubCell(dauber, daubFrame(dauber), DaubGridPosition(i++, origin_),
                                             colour_, !owns(dauber->getId()));
    cell->setIndicateTouch(false);
    cell->SetTouchExtraOffsetX(10);
    cell->SetTouchExtraOffsetY(10);
    cells_->addObject(cell);
    AddToInteractiveList(cell);
    // Gives up the creating reference; cells_ keeps the cell from here on.
    cell->release();
  }
  extent_ = DaubGridExtent(i);
  quandor::QNDBasicObject* top = GetLayoutObjectByName("RedlineTop");
  quandor::QNDBasicObject* bottom = GetLayoutObjectByName("RedlineBottam");
  quandor::QNDBasicObject* right = GetLayoutObjectByName("RightRedLine");
  // The clip runs from the bottom line's left edge to the right line, and from the centre of the
  // bottom line up to the centre of the top one. If a line is absent from the layout, clip_ keeps
  // its default.
  if (top && bottom && right)
    clip_ = engine::Rect(bottom->GetX(), bottom->GetCenterY(), right->GetX() - bottom->GetX(),
                         top->GetCenterY() - bottom->GetCenterY());
  // The distance the grid can travel: 12 daubers give an extent of 180, and with a clip 130 high
  // and a factor of 2 the limit is 100. A grid shorter than the clip gives a negative limit, which
  // Step treats as 0.
  scroll_.limit = (extent_ - clip_.size.height) * scroll_.scaleFactor;
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InventoryCustomizeScreen::NewDaubSelected),
                        kCustomDaubSelected);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InventoryCustomizeScreen::OnCoinStoreOpened),
                        kInCoinPurchaseCartScreen);
  SetDaubIconColor(GameUtil::GetInstance()->getCurrentDaubColor());
  RevealScreen();
}

void InventoryCustomizeScreen::Draw() {
  zephrin::ZPNetworkManager::GetInstance()->CheckNetworkWithDelay(0);
  InteractiveScreen::Draw();
  // The boxes are not display children, so the base Draw does not reach them. An entry is null
  // until the layout has created it.
  for (Button* b : boxes_)
    if (b) b->Draw();
  // The clip is set before the matrix moves, so the window stays still while the grid slides
  // beneath it. Push and pop keep the scroll offset away from whatever is drawn next.
  GameUtil::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  scroll_.Step();
  engine::matrix::push();
  engine::matrix::translate(0, scroll_.offset, 0);
  for (engine::Object* o : *cells_) static_cast<InventoryCustomDaubCell*>(o)->Draw();
  engine::matrix::pop();
  GameUtil::DisableClipping();
}

quandor::QNDBasicObject* InventoryCustomizeScreen::CreateCustomObject(const std::string& frameName,
                                                                      const std::string& type, int x, int y,
                                                                      int, int) {
  const std::string name = LayoutObjectName(frameName);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (type == "Button" && name == "ColorBox") {
    const engine::VoidHandler handlers[5] = {
        ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnColorBoxRedClicked),
        ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnColorBoxGreenClicked),
        ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnColorBoxOrangeClicked),
        ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnColorBoxPinkClicked),
        ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnColorBoxBlueClicked)};
    // One layout entry makes all five boxes, each 30 below the last: for y = 200 they stand at
    // 200, 170, 140, 110 and 80. The handler order has to match kDaubBoxColours, because each
    // handler passes its index to chooseBox.
    for (int i = 0; i < 5; ++i) {
      engine::safeRelease(boxes_[i]);
      boxes_[i] = ShowLayoutFrame(new Button(this, handlers[i], false), frameName, x, y - 30 * i);
      boxes_[i]->setIndicateTouch(false);
      const engine::Color4F c = GameUtil::GetRGBvalues(kDaubBoxColours[i]);
      boxes_[i]->SetColor(c.r, c.g, c.b, c.a);
      AddToInteractiveList(boxes_[i]);
    }
    // Null because the screen itself holds, draws and releases the boxes.
    return nullptr;
  }
  if (type == "Button") {
    engine::VoidHandler handler = nullptr;
    if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(InventoryCustomizeScreen::ExitInventoryPopup);
    if (name == "OverViewBtn") handler = ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnOverviewClicked);
    if (name == "CollectiblesBtn")
      handler = ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnCollectablesClicked);
    if (name == "Achievements")
      handler = ENGINE_VOID_HANDLER(InventoryCustomizeScreen::OnAchievementsClicked);
    // A button whose name has no handler here is not created.
    if (!handler) return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "dummy") {
    // This entry draws nothing; it only marks where the first cell goes.
    origin_ = engine::Point(fx, fy + 3);
  } else if (type == "Frame" && name == "ColorSelectionFrame") {
    selectionFrame_ = CreateBasicObject(frameName, fx, fy, false);
    // Hidden until chooseBox has a box to put it around.
    selectionFrame_->SetVisible(false);
    return selectionFrame_;
  } else if (type == "Daub" && name == "SelectedDaub" && GameUtil::GetInstance()->getCurrentDauber()) {
    preview_ = CreateBasicObject(daubFrame(GameUtil::GetInstance()->getCurrentDauber()), fx, fy - 2, false);
    preview_->SetScaleFromCenter(0.6f);
    const engine::Color4F c = GameUtil::GetInstance()->getCurrentDaubColor();
    preview_->SetColor(c.r, c.g, c.b, c.a);
    return preview_;
  }
  return nullptr;
}

// Changes only what this screen shows. The session's colour is set in chooseBox, so LoadContent
// can call this without writing anything back.
void InventoryCustomizeScreen::SetDaubIconColor(const engine::Color4F& colour) {
  colour_ = colour;
  for (engine::Object* o : *cells_) static_cast<InventoryCustomDaubCell*>(o)->SetDaubIconColor(colour);
  if (preview_) preview_->SetColor(colour.r, colour.g, colour.b, colour.a);
}

// The record is not touched here; the new colour reaches it when an owned cell is next pressed.
void InventoryCustomizeScreen::chooseBox(int i) {
  const engine::Color4F c = GameUtil::GetRGBvalues(kDaubBoxColours[i]);
  SetDaubIconColor(c);
  GameUtil::GetInstance()->setCurrentDaubColor(c);
  if (selectionFrame_ && boxes_[i]) {
    selectionFrame_->SetCenter(boxes_[i]->GetCenterX(), boxes_[i]->GetCenterY());
    selectionFrame_->SetVisible(true);
  }
}

// The cast turns away null and objects of other types.
void InventoryCustomizeScreen::NewDaubSelected(engine::Object* object) {
  auto* dauber = dynamic_cast<CustomDaubVO*>(object);
  if (!dauber || !preview_) return;
  // Loading another frame can change the object's size and place, so centre and scale are noted
  // first and put back afterwards, scale before centre.
  const float cx = preview_->GetCenterX(), cy = preview_->GetCenterY();
  const float scale = preview_->GetScale();
  ShowInventoryFrame(preview_, daubFrame(dauber));
  preview_->SetScalingFactor(scale);
  preview_->SetCenter(cx, cy);
  preview_->SetColor(colour_.r, colour_.g, colour_.b, colour_.a);
}

// The common way out. leaving_ lets it run once, so a second press or a coin store notification
// during the exit does not call ExitScreen again. The observers go now rather than in the
// destructor, so the screen stops reacting as soon as it starts to leave.
void InventoryCustomizeScreen::leave(bool keepFlag) {
  if (leaving_) return;
  leaving_ = true;
  if (!keepFlag) GameUtil::GetInstance()->setInventoryCustomizeActive(false);
  centre()->removeObserver(this, kCustomDaubSelected);
  centre()->removeObserver(this, kInCoinPurchaseCartScreen);
  ExitScreen();
}

void InventoryCustomizeScreen::ExitInventoryPopup() { leave(false); }

// The guard comes before OpenInventoryTab, since leave's own check would be too late to stop a
// second press from adding another screen. The flag is cleared before the next tab is built, and
// the new screen is added before this one exits.
void InventoryCustomizeScreen::OnCollectablesClicked() {
  if (leaving_) return;
  GameUtil::GetInstance()->setInventoryCustomizeActive(false);
  OpenInventoryTab(InventoryTab::Collectibles);
  leave(false);
}

void InventoryCustomizeScreen::OnAchievementsClicked() {
  if (leaving_) return;
  GameUtil::GetInstance()->setInventoryCustomizeActive(false);
  OpenInventoryTab(InventoryTab::Achievements);
  leave(false);
}

void InventoryCustomizeScreen::OnOverviewClicked() {
  if (leaving_) return;
  GameUtil::GetInstance()->setInventoryCustomizeActive(false);
  OpenInventoryTab(InventoryTab::Overview);
  leave(false);
}

void InventoryCustomizeScreen::OnCoinStoreOpened(engine::Object*) { leave(true); }

bool InventoryCustomizeScreen::CanSwipeAtPoint(int x, int y) { return InventoryRectContains(clip_, x, y); }

// Not a pure query. Draw moves the cells only through the matrix, so their own positions never
// change; the current offset is copied into each cell here so that touches match what is on the
// screen.
bool InventoryCustomizeScreen::CanEnableTouchAtPoint(int x, int y) {
  if (!InventoryRectContains(clip_, x, y)) return false;
  for (engine::Object* o : *cells_) static_cast<Button*>(o)->SetTranslationY(scroll_.offset);
  return true;
}

void InventoryCustomizeScreen::UpdateSwipeSpeed(int, int dy) { scroll_.Swipe(dy); }

// ---- Purchase popup.

CustomDaubPurchase::CustomDaubPurchase(CustomDaubVO* dauber, const engine::Color4F& colour,
                                       InventoryCustomDaubCell* cell)
    : colour_(colour), cell_(cell) {
  setCustomDaubSelected(dauber);
}

// The cell is borrowed and so not released; the labels and the dauber each hold a reference of
// their own.
CustomDaubPurchase::~CustomDaubPurchase() {
  stopObserving();
  engine::safeRelease(priceLabel_);
  engine::safeRelease(coinsLabel_);
  engine::safeRelease(dauber_);
}

void CustomDaubPurchase::setCustomDaubSelected(CustomDaubVO* dauber) {
  engine::safeRetain(dauber);
  engine::safeRelease(dauber_);
  dauber_ = dauber;
}

// May be called repeatedly: observing_ records whether there is an observer to remove, and
// clearing it also lets OnBuyClicked run again.
void CustomDaubPurchase::stopObserving() {
  if (observing_) centre()->removeObserver(this, StoreNotifications::kInGamePurchaseSuccess);
  observing_ = false;
}

void CustomDaubPurchase::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("Popup", 1);
  LayoutScreen("CustomDaubPurchaseScreen", 1);
  // The holder's layout object only supplies the centre for the larger, tinted icon.
  if (quandor::QNDBasicObject* holder = GetLayoutObjectByName("DaubHolder")) {
    quandor::QNDBasicObject* picture =
        CreateBasicObject(daubFrame(dauber_), holder->GetCenterX(), holder->GetCenterY(), false);
    picture->SetScaleFromCenter(1.25f);
    picture->SetColor(colour_.r, colour_.g, colour_.b, colour_.a);
  }
  if (priceLabel_) {
    priceLabel_->retain();
    addDisplayChild(priceLabel_);
    coinsLabel_ = makeLabel("tahomaBD_56", 145, "coins");
    coinsLabel_->SetOrigin(engine::Point(priceLabel_->GetCenterX(), priceLabel_->GetCenterY() - 30));
    coinsLabel_->retain();
    addDisplayChild(coinsLabel_);
  }
  RevealScreen();
}

quandor::QNDBasicObject* CustomDaubPurchase::CreateCustomObject(const std::string& frameName,
                                                                const std::string& type, int x, int y, int,
                                                                int) {
  const std::string name = LayoutObjectName(frameName);
  if (type == "Text") {
    // A second Text entry would replace the label, so the earlier one is released first.
    engine::safeRelease(priceLabel_);
    priceLabel_ = makeLabel("tahomaBD_56", 145,
                            dauber_ ? quandor::QNDUtils::FormatNumberWithComma(dauber_->getValue()) : "");
    priceLabel_->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y + 8)));
    return nullptr;
  }
  if (type != "Button") return nullptr;
  engine::VoidHandler handler = nullptr;
  if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(CustomDaubPurchase::OnCloseClicked);
  if (name == "BuyBtn") handler = ENGINE_VOID_HANDLER(CustomDaubPurchase::OnBuyClicked);
  if (!handler) return nullptr;
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  addDisplayChild(button);
  return button;
}

// observing_ stays true from the start of a purchase until its success or the closing of the
// popup, so further presses in between do not buy twice.
void CustomDaubPurchase::OnBuyClicked() {
  GVBUserData* record = GVBUserData::GetInstance();
  if (!dauber_ || !record || observing_) return;
  // With a price of 500 and 499 coins the popup leaves first; exactly 500 is enough. BuyWithCoins
  // is called in both cases.
  if (record->coins < static_cast<double>(dauber_->getValue())) ExitScreen();
  BuyWithCoins(static_cast<double>(dauber_->getValue()), [this] {
    // The observer is added before the purchase starts, so even an immediate answer is heard.
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(CustomDaubPurchase::DaubPurchased),
                          StoreNotifications::kInGamePurchaseSuccess);
    observing_ = true;
    GVBInGamePurchases::GetInstance()->PurchaseCustomDaub(dauber_);
  });
}

void CustomDaubPurchase::OnCloseClicked() {
  stopObserving();
  ExitScreen();
}

// The notification is shared by the store's purchases, so the item's type and id are checked
// before the popup reacts. The cell is then unlocked before the popup closes.
void CustomDaubPurchase::DaubPurchased(engine::Object* item) {
  auto* bought = dynamic_cast<CustomDaubVO*>(item);
  if (!bought || !dauber_ || bought->getId() != dauber_->getId()) return;
  stopObserving();
  if (cell_) cell_->DaubPurchased(bought);
  ExitScreen();
}

}  // namespace gvb
