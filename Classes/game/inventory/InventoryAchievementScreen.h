// The inventory's achievements tab: every record of the "achievements" sheet
// as a row in a scrolling list (icon, title, description, coin and energy
// reward, a lock or a "completed" mark), under the player header. An
// achievement is earned when the record's "achievements" count for its id is
// at least 1. A row whose "rewardId" names no "rewards" record shows no
// reward (its reward icon and amounts stay hidden). Main thread only.
#pragma once

#include <string>

#include "game/inventory/InventoryList.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class RewardVO;

class InventoryAchievementCell : public quandor::QNDBasicObject {
 public:
  // reward may be null (no reward shown). Frames may be "" (nothing made).
  InventoryAchievementCell(RewardVO* reward, const std::string& baseFrame, const std::string& lockFrame,
                           const std::string& completedFrame, const std::string& title,
                           const std::string& description, const std::string& rewardsIconFrame);
  ~InventoryAchievementCell() override;
  struct Template {
    engine::Point title, details, coin, energy, lock, completed, rewardsIcon;
  };
  void UpdatePositions(float dy, const Template& at);
  // Loads path + ".png" (a documents file) as the icon, centred on point; a
  // file that does not load is deleted; a missing file gives no icon.
  void SetAchievementIcon(const std::string& path, const engine::Point& point);
  bool getAchievementLocked() const { return locked_; }
  // Lock, rewards icon and amounts shown when locked (and a reward exists);
  // the completed mark when earned.
  void setAchievementLocked(bool locked);
  void Draw() override;

  quandor::QNDBasicObject* GetIcon() const { return icon_; }
  quandor::QNDBasicObject* GetLock() const { return lock_; }
  quandor::QNDBasicObject* GetCompletedMark() const { return completed_; }
  quandor::QNDBasicObject* GetRewardsIcon() const { return rewardsIcon_; }
  quandor::QNDBMFontLabel* GetCoinLabel() const { return coinLabel_; }
  quandor::QNDBMFontLabel* GetEnergyLabel() const { return energyLabel_; }
  quandor::QNDBMFontLabel* GetTitleLabel() const { return titleLabel_; }
  bool HasReward() const { return hasReward_; }

 private:
  std::string iconPath_;
  quandor::QNDBasicObject* icon_ = nullptr;
  quandor::QNDBasicObject* lock_ = nullptr;
  quandor::QNDBasicObject* completed_ = nullptr;
  quandor::QNDBasicObject* rewardsIcon_ = nullptr;
  quandor::QNDBMFontLabel* titleLabel_;
  quandor::QNDBMFontLabel* descriptionLabel_;
  quandor::QNDBMFontLabel* coinLabel_;
  quandor::QNDBMFontLabel* energyLabel_;
  bool locked_ = true;
  bool hasReward_ = false;
};

class InventoryAchievementScreen : public InteractiveScreen {
 public:
  // Reads the "achievements" sheet.
  InventoryAchievementScreen();
  ~InventoryAchievementScreen() override;
  void LoadContent() override;
  void ArrangeAchievementList();
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void OnCloseClicked();
  void HandleBackButton() override { OnCloseClicked(); }
  void OnCustomiseClicked();
  void OnCollectablesClicked();
  void OnOverviewClicked();
  bool CanSwipeAtPoint(int x, int y) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void setHdFactor() { scroll_.scaleFactor = InventoryScaleFactor(); }
  engine::Array* getAchievementsArray() const { return achievements_; }
  void setAchievementsArray(engine::Array* achievements);

  engine::Array* GetRows() const { return rows_; }
  const InventoryScroll& GetScroll() const { return scroll_; }
  InventoryScroll& Scroll() { return scroll_; }
  const engine::Rect& GetClipRect() const { return clip_; }
  InventoryPlayerHeader& Header() { return header_; }

 private:
  void tab(InventoryTab tab);
  InventoryScroll scroll_;
  engine::Rect clip_;
  engine::Array* rows_;
  engine::Array* achievements_ = nullptr;  // retained
  InventoryPlayerHeader header_;
  quandor::QNDBasicObject* star_ = nullptr;  // a display child, drawn again on top
  std::string baseFrame_, lockFrame_, completedFrame_, rewardsIconFrame_;
  engine::Point basePos_;
  InventoryAchievementCell::Template template_;
  bool leaving_ = false;
};

}  // namespace gvb
