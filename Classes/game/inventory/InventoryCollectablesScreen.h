// The inventory's collectibles tab, summary: one cell per set (a "world" of
// the "treasures" sheet, in the order the worlds first occur), two cells per
// row, each with the set's picture, "owned/total" and a view-all button that
// opens the set's details. The list scrolls only with more than six cells.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "game/inventory/InventoryList.h"
#include "game/widgets/Button.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

// Posted by a cell after it opened the details screen (no object).
inline constexpr const char* kCloseCollectibleScreen = "InventoryCollectibleCell::CloseCollectibleScreen";

// The template positions read from the summary's layout.
struct CollectibleSummaryTemplate {
  engine::Point panel, icon, viewAll, text;
  float panelHeight = 0;
};

// Where the k-th cell (0-based) of a summary goes.
struct CollectibleSummarySlot {
  engine::Point centre, icon, viewAll, text;
  bool drawPanel = false;
};

// The cells' places and the accumulated scroll extent (half a panel height
// per completed row of two).
std::vector<CollectibleSummarySlot> LayOutCollectibleSummary(int cells, const CollectibleSummaryTemplate& t,
                                                             float* extent);

class InventoryCollectibleCell : public quandor::QNDBasicObject {
 public:
  // set: the set's records (retained).
  explicit InventoryCollectibleCell(engine::Array* set);
  ~InventoryCollectibleCell() override;
  void SetPossitionsAndValues(const std::string& panelName, const engine::Point& icon,
                              const engine::Point& viewAll, const engine::Point& text, int gap,
                              bool drawPanel);
  // The set picture (path + ".png", half its pixel size) at point; a file
  // that does not load is deleted and, like a missing one, replaced by the
  // fallback frame.
  void SetRoomImage(const std::string& path, const engine::Point& point, const std::string& fallbackFrame);
  // Pushes the details screen for the set and posts kCloseCollectibleScreen.
  void ViewCollectibleSelected();
  void Draw() override;
  Button* GetViewAllButton() const { return viewAll_; }
  engine::Array* GetSet() const { return set_; }
  quandor::QNDBMFontLabel* GetCountLabel() const { return countLabel_; }

 private:
  quandor::QNDBasicObject* picture_ = nullptr;
  bool drawPanel_ = false;
  quandor::QNDBMFontLabel* countLabel_;
  std::string picturePath_;
  bool pictureLoaded_ = false;
  engine::Array* set_;
  Button* viewAll_;
};

class InventoryCollectablesScreen : public InteractiveScreen {
 public:
  InventoryCollectablesScreen();
  ~InventoryCollectablesScreen() override;
  void LoadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void OnCloseClicked();
  void HandleBackButton() override { OnCloseClicked(); }
  void OnCustomiseClicked();
  void OnAchievementsClicked();
  void OnOverviewClicked();
  // Stops observing the close notification and leaves the stack.
  void ExitThisScreen(engine::Object* = nullptr);
  bool CanSwipeAtPoint(int x, int y) override;
  bool CanEnableTouchAtPoint(int x, int y) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void setHdFactor() { scroll_.scaleFactor = InventoryScaleFactor(); }

  engine::Array* GetCells() const { return cells_; }
  const InventoryScroll& GetScroll() const { return scroll_; }
  InventoryScroll& Scroll() { return scroll_; }
  const engine::Rect& GetClipRect() const { return clip_; }
  // The list moves only with more than six cells.
  bool ListMoves() const { return cells_->count() > 6; }

 private:
  void tab(InventoryTab tab);
  InventoryScroll scroll_;
  engine::Rect clip_;
  engine::Array* cells_;
  CollectibleSummaryTemplate template_;
  std::string panelName_, iconName_;
  bool leaving_ = false;
  bool observing_ = false;
};

}  // namespace gvb
