/*
 * Groups the game's collectibles by world and shows one summary cell per world, two to a panel, in
 * a vertically scrolling list. Reading the screen layout fills a template of positions and frame
 * names; the slots are computed from it, and the cells are then built and placed in those slots. A
 * cell shows its world's picture, an owned/total count and a button that opens the set's details
 * screen. The cell and the summary are joined by the kCloseCollectibleScreen notification: the
 * cell posts it after adding the details screen, and the summary leaves when it arrives.
 */
#include "game/inventory/InventoryCollectablesScreen.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "game/inventory/CollectibleSet.h"
#include "game/inventory/InventoryCollectablesDetailsScreen.h"
#include "game/session/CollectibleVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

namespace {

constexpr const char* kPanelFrame = "InventoryCollectiblesSummary_00/basepanel";
constexpr const char* kViewAllFrame = "InventoryCollectiblesSummary_00/viewall";

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

}  // namespace

// Cells are counted from 1: odd ones take the left half of a panel, even ones the right half, 190
// points further on. From the template only the x values of icon, button and text are used, as
// their y follows the row. With panel.y 200 and panelHeight 100, three cells get rows 200, 200 and
// 150, and extent is 50 because it grows only when a pair is completed.
std::vector<CollectibleSummarySlot> LayOutCollectibleSummary(int cells, const CollectibleSummaryTemplate& t,
                                                             float* extent) {
  std::vector<CollectibleSummarySlot> out;
  float rowY = t.panel.y;
  float panelX = t.panel.x, iconX = t.icon.x, viewAllX = t.viewAll.x, textX = t.text.x;
  float acc = 0;
  for (int k = 1; k <= cells; ++k) {
    CollectibleSummarySlot s;
    s.centre = engine::Point(panelX, rowY);
    s.icon = engine::Point(iconX, rowY);
    s.viewAll = engine::Point(viewAllX, rowY - 10);
    s.text = engine::Point(textX, rowY + 12);
    // Both cells of a pair share one panel centre. If the right cell drew the panel too, it would
    // paint over the left cell's picture and count, since the cells are drawn in order.
    s.drawPanel = k % 2 == 1;
    out.push_back(s);
    if (k % 2 == 1) {
      iconX += 190;
      viewAllX += 190;
      textX += 190;
    } else {
      rowY -= t.panelHeight / 2;
      iconX = t.icon.x;
      viewAllX = t.viewAll.x;
      textX = t.text.x;
      panelX = t.panel.x;
      acc += t.panelHeight / 2;
    }
  }
  if (extent) *extent = acc;
  return out;
}

// ---- Cell.

InventoryCollectibleCell::InventoryCollectibleCell(engine::Array* set)
    : countLabel_(new quandor::QNDBMFontLabel("tahomaBD_56", 50, quandor::QNDBMFontLabel::kAlignCenter)),
      set_(set ? set : engine::Array::create()),
      viewAll_(
          new Button(this, ENGINE_VOID_HANDLER(InventoryCollectibleCell::ViewCollectibleSelected), true)) {
  // The cell holds its own reference, because the array may be a fresh one from create() or belong
  // to a dictionary that does not outlive LoadContent.
  set_->retain();
  ShowInventoryFrame(this, kPanelFrame);
  ShowInventoryFrame(viewAll_, kViewAllFrame);
  countLabel_->SetScaleFromCenter(0.4f);
  // Stays disabled until SetPossitionsAndValues has placed the button and written the count.
  viewAll_->DisableButton();
}

InventoryCollectibleCell::~InventoryCollectibleCell() {
  // Only a picture that came from its file is given back by path; a fallback frame leaves
  // pictureLoaded_ false.
  if (pictureLoaded_) ReleaseInventoryPicture(picturePath_);
  engine::safeRelease(picture_);
  countLabel_->release();
  viewAll_->release();
  set_->release();
}

// The icon point is unused here, as SetRoomImage places the picture. An empty panelName keeps the
// frame chosen in the constructor.
void InventoryCollectibleCell::SetPossitionsAndValues(const std::string& panelName, const engine::Point& icon,
                                                      const engine::Point& viewAll, const engine::Point& text,
                                                      int, bool drawPanel) {
  if (!panelName.empty()) ShowInventoryFrame(this, panelName);
  drawPanel_ = drawPanel;
  (void)icon;
  viewAll_->SetCenter(viewAll.x, viewAll.y);
  GVBUserData* record = GVBUserData::GetInstance();
  int owned = 0;
  for (engine::Object* o : *set_) {
    auto* c = static_cast<CollectibleVO*>(o);
    // Counts different collectibles, not copies: in a set of five, owning three of one and one of
    // another gives "2/5".
    if (CollectibleSet::OwnedCount(record ? record->collectibles : nullptr, c->getId()) >= 1) ++owned;
  }
  countLabel_->SetText(std::to_string(owned) + "/" + std::to_string(set_->count()));
  countLabel_->SetOrigin(text);
  viewAll_->EnableButton();
}

// May be called again: the earlier picture file and object are released first. If the file does
// not load, the fallback frame is shown at the same point.
void InventoryCollectibleCell::SetRoomImage(const std::string& path, const engine::Point& point,
                                            const std::string& fallbackFrame) {
  if (pictureLoaded_) ReleaseInventoryPicture(picturePath_);
  engine::safeRelease(picture_);
  picture_ = new quandor::QNDBasicObject();
  pictureLoaded_ = LoadInventoryPicture(picture_, path);
  picturePath_ = path;
  if (!pictureLoaded_ && !fallbackFrame.empty()) ShowInventoryFrame(picture_, fallbackFrame);
  picture_->SetCenter(point.x, point.y);
}

void InventoryCollectibleCell::ViewCollectibleSelected() {
  if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager)
    manager->AddScreen(new InventoryCollectablesDetailsScreen(set_));
  // Posted after the details screen has been added, so that screen is already on the manager when
  // the summary starts to exit.
  centre()->postNotification(kCloseCollectibleScreen, nullptr);
}

void InventoryCollectibleCell::Draw() {
  if (drawPanel_) quandor::QNDBasicObject::Draw();
  if (picture_) picture_->Draw();
  countLabel_->Draw();
  viewAll_->Draw();
}

// ---- Summary.

InventoryCollectablesScreen::InventoryCollectablesScreen() : cells_(engine::Array::createRetained()) {
  setHdFactor();
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(InventoryCollectablesScreen::ExitThisScreen),
                        kCloseCollectibleScreen);
  // Tracks the registration so that it is removed once, either on exit or in the destructor.
  observing_ = true;
}

InventoryCollectablesScreen::~InventoryCollectablesScreen() {
  if (observing_) centre()->removeObserver(this, kCloseCollectibleScreen);
  cells_->release();
}

// The layouts have to be read before the slots are computed, because CreateCustomObject fills
// template_, panelName_ and iconName_.
void InventoryCollectablesScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  EnableSwipeUpdate();
  LayoutScreen("FbIcon", 1);
  if (quandor::QNDBasicObject* fb = GetLayoutObjectByName("FbIcon")) fb->SetVisible(false);
  LayoutScreen("InventoryBg", 1);
  LayoutScreen("InventoryCollectiblesSummary", 1);
  quandor::QNDBasicObject* top = GetLayoutObjectByName("topline");
  quandor::QNDBasicObject* bottom = GetLayoutObjectByName("bottomline");

  // One cell per world, in the order the worlds first occur.
  std::vector<std::string> worlds;
  // The dictionary finds a world's set, while the vector keeps the order. Treasures from worlds A,
  // B, A give the list A, B, with two collectibles in A's set.
  engine::Dictionary* byWorld = engine::Dictionary::create();
  engine::Array* treasures =
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CollectibleVO>("treasures");
  for (engine::Object* o : *treasures) {
    auto* c = static_cast<CollectibleVO*>(o);
    auto* set = dynamic_cast<engine::Array*>(byWorld->objectForKey(c->getWorld()));
    if (!set) {
      set = engine::Array::create();
      byWorld->setObject(set, c->getWorld());
      worlds.push_back(c->getWorld());
    }
    set->addObject(c);
  }
  float extent = 0;
  const std::vector<CollectibleSummarySlot> slots =
      LayOutCollectibleSummary(static_cast<int>(worlds.size()), template_, &extent);
  for (std::size_t k = 0; k < worlds.size(); ++k) {
    auto* cell = new InventoryCollectibleCell(static_cast<engine::Array*>(byWorld->objectForKey(worlds[k])));
    const CollectibleSummarySlot& s = slots[k];
    cell->SetCenter(s.centre.x, s.centre.y);
    cell->SetPossitionsAndValues(panelName_, s.icon, s.viewAll, s.text, 10, s.drawPanel);
    cell->SetRoomImage(InventoryPicturePath("CollectibleRooms", worlds[k]), s.icon, iconName_);
    // The cells are not display children, so their buttons are registered for touch here and drawn
    // from this screen's Draw.
    AddToInteractiveList(cell->GetViewAllButton());
    cells_->addObject(cell);
    // cells_ now holds the reference that keeps the cell alive.
    cell->release();
  }
  if (top && bottom) {
    const float xp = template_.panel.x, yp = template_.panel.y;
    // The clip reaches as far to each side of the panel centre as that centre lies from the
    // origin. A centre of (30, 40) gives half = 50, so x runs from -20 to 80. Vertically it spans
    // bottomline to topline.
    const float half = std::sqrt(xp * xp + yp * yp);
    clip_ = engine::Rect(xp - half, bottom->GetCenterY(), 2 * half, top->GetCenterY() - bottom->GetCenterY());
  }
  // Needs clip_ to be set first. The limit is the part of the list that does not fit, times the
  // scale factor: extent 600, clip height 250 and factor 2 give 700. A list shorter than the clip
  // gives a negative limit.
  scroll_.limit = (extent - clip_.size.height) * scroll_.scaleFactor;
  RevealScreen();
}

// The base screen is drawn before clipping starts, so only the cells are cut at the clip edges.
// The scroll steps before the translation, so the cells use this frame's offset, and the pop keeps
// that offset from shifting later drawing.
void InventoryCollectablesScreen::Draw() {
  InteractiveScreen::Draw();
  GameUtil::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  if (ListMoves()) scroll_.Step();
  engine::matrix::push();
  engine::matrix::translate(0, scroll_.offset, 0);
  for (engine::Object* o : *cells_) static_cast<InventoryCollectibleCell*>(o)->Draw();
  engine::matrix::pop();
  GameUtil::DisableClipping();
}

// Creates the close and tab buttons; the other recognised entries only record where a cell's parts
// go and return null, so nothing is shown for them.
quandor::QNDBasicObject* InventoryCollectablesScreen::CreateCustomObject(const std::string& frameName,
                                                                         const std::string& type, int x,
                                                                         int y, int, int h) {
  const std::string name = LayoutObjectName(frameName);
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (type == "Button") {
    engine::VoidHandler handler = nullptr;
    if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(InventoryCollectablesScreen::OnCloseClicked);
    if (name == "CustomizeBtn")
      handler = ENGINE_VOID_HANDLER(InventoryCollectablesScreen::OnCustomiseClicked);
    if (name == "AchievementsBtn")
      handler = ENGINE_VOID_HANDLER(InventoryCollectablesScreen::OnAchievementsClicked);
    if (name == "OverViewBtn") handler = ENGINE_VOID_HANDLER(InventoryCollectablesScreen::OnOverviewClicked);
    // No handler is set for this name, so only its position is kept; each cell makes its own
    // button.
    if (name == "viewall") template_.viewAll = at;
    if (!handler) return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "icon" && name == "icon") {
    template_.icon = at;
    iconName_ = frameName;
  } else if (type == "text" && name == "textfield") {
    template_.text = at;
  } else if (type == "base" && name == "basepanel") {
    template_.panel = at;
    // Half of this height becomes the distance between rows in LayOutCollectibleSummary.
    template_.panelHeight = static_cast<float>(h);
    panelName_ = frameName;
  }
  return nullptr;
}

// Runs for the notification as well as for direct calls. Unregistering first means a later post no
// longer reaches this screen.
void InventoryCollectablesScreen::ExitThisScreen(engine::Object*) {
  if (observing_) centre()->removeObserver(this, kCloseCollectibleScreen);
  observing_ = false;
  leaving_ = true;
  ExitScreen();
}

void InventoryCollectablesScreen::tab(InventoryTab t) {
  // Once the screen is leaving, a second tap on a tab must not open another one.
  if (leaving_) return;
  OpenInventoryTab(t);
  ExitThisScreen();
}

void InventoryCollectablesScreen::OnCloseClicked() { ExitThisScreen(); }
void InventoryCollectablesScreen::OnCustomiseClicked() { tab(InventoryTab::Customize); }
void InventoryCollectablesScreen::OnAchievementsClicked() { tab(InventoryTab::Achievements); }
void InventoryCollectablesScreen::OnOverviewClicked() { tab(InventoryTab::Overview); }

bool InventoryCollectablesScreen::CanSwipeAtPoint(int x, int y) { return InventoryRectContains(clip_, x, y); }

// Draw scrolls the cells through the matrix, which leaves the buttons' own positions unchanged.
// The same offset is therefore given to the buttons before a touch is tested, or taps would match
// their unscrolled places. Points outside the clip are refused, so a button scrolled out of view
// cannot be hit there.
bool InventoryCollectablesScreen::CanEnableTouchAtPoint(int x, int y) {
  if (!InventoryRectContains(clip_, x, y)) return false;
  for (engine::Object* o : *cells_)
    static_cast<InventoryCollectibleCell*>(o)->GetViewAllButton()->SetTranslationY(scroll_.offset);
  return true;
}

void InventoryCollectablesScreen::UpdateSwipeSpeed(int, int dy) { scroll_.Swipe(dy); }

}  // namespace gvb
