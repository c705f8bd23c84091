// The inventory's overview tab and entry: the player's name and user id, the
// player header and five statistics rows in a scrolling list (bingos won,
// rounds played, high score, best tournament rank, achievements). The values
// are computed once at load; loading also stores the bingos-won count in the
// record (in memory). Opened by the top HUD's achievement button and by the
// other tabs. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/inventory/InventoryList.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

// One statistics row: the row-base frame, its label and its value.
class InventoryOverviewCell : public quandor::QNDBasicObject {
 public:
  InventoryOverviewCell(const std::string& label, const std::string& value, const std::string& baseFrame);
  ~InventoryOverviewCell() override;
  void UpdatePositions(float dy, const engine::Point& label, const engine::Point& value);
  void Draw() override;
  quandor::QNDBMFontLabel* GetLabel() const { return label_; }
  quandor::QNDBMFontLabel* GetValue() const { return value_; }

 private:
  quandor::QNDBMFontLabel* label_;
  quandor::QNDBMFontLabel* value_;
};

class InventoryOverviewScreen : public InteractiveScreen {
 public:
  InventoryOverviewScreen();
  ~InventoryOverviewScreen() override;
  // The five (label, value) pairs as the record and quests hold them now.
  static std::vector<std::pair<std::string, std::string>> StatisticsRows();

  void LoadContent() override;
  void ArrangeOverviewList();
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void OnCloseClicked();
  void HandleBackButton() override { OnCloseClicked(); }
  void OnCustomiseClicked();
  void OnCollectablesClicked();
  void OnAchievementsClicked();
  bool CanSwipeAtPoint(int x, int y) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void setHdFactor() { scroll_.scaleFactor = InventoryScaleFactor(); }

  engine::Array* GetRows() const { return rows_; }
  const InventoryScroll& GetScroll() const { return scroll_; }
  const engine::Rect& GetClipRect() const { return clip_; }
  quandor::QNDBMFontLabel* GetNameLabel() const { return nameLabel_; }
  quandor::QNDBMFontLabel* GetUserIdLabel() const { return userIdLabel_; }

 private:
  void tab(InventoryTab tab);
  InventoryScroll scroll_;
  engine::Rect clip_;
  engine::Array* rows_;
  InventoryPlayerHeader header_;
  std::string baseFrame_;
  engine::Point basePos_, valuePos_, labelPos_;
  quandor::QNDBMFontLabel* nameLabel_ = nullptr;
  quandor::QNDBMFontLabel* userIdLabel_ = nullptr;
  bool leaving_ = false;
};

}  // namespace gvb
