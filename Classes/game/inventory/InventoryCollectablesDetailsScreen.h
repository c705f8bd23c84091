// One collectible set in detail: a grid of its collectibles (two per row,
// greyed when not owned), the details panel of the selected one with its Buy
// button, and the claim of the set's one-time reward ("r_61").
//
// The claim button is enabled and shown only while the set can be claimed
// (complete, not claimed, a reward to pay); a claim re-checks that, so a tap
// on an incomplete or claimed set pays nothing and uses up nothing. Without
// the reward record the claim is not offered and the collectibles stay.
//
// Also here: the grid button, the details panel and the popup that buys one
// collectible with coins. Main thread only.
#pragma once

#include <string>

#include "game/inventory/InventoryList.h"
#include "game/widgets/Button.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class CollectibleVO;
class CollectibleDetails;
class RewardVO;

// Where the i-th (0-based) grid button goes from the grid origin: two columns
// 65 points apart, rows (buttonHeight + 5) apart.
engine::Point CollectibleGridPosition(int index, const engine::Point& origin, float buttonHeight);
// The grid's scroll extent for n buttons: (buttonHeight + 5) per full row.
float CollectibleGridExtent(int buttons, float buttonHeight);

class InventoryCollectablesButton : public Button {
 public:
  // collectible retained; panel borrowed (the screen's).
  InventoryCollectablesButton(CollectibleVO* collectible, CollectibleDetails* panel, bool locked);
  ~InventoryCollectablesButton() override;
  // Loads path + ".png" as the picture (half pixel size, scale 0.6, grey when
  // locked); a file that does not load is deleted.
  void SetButtonImage(const std::string& path);
  // Tries the picture again while there is none.
  void Update();
  void OnIconSelected();
  // Unlocks the button when it holds that collectible.
  void CollectiblePurchased(CollectibleVO* collectible);
  // After a claim: locked again when its collectible left the record.
  void OnCollectibleSetComplete();
  void Draw() override;
  CollectibleVO* GetCollectible() const { return collectible_; }
  bool IsLocked() const { return locked_; }
  quandor::QNDBasicObject* GetPicture() const { return picture_; }

 private:
  void tint();
  CollectibleVO* collectible_;
  CollectibleDetails* panel_;
  bool locked_;
  quandor::QNDBasicObject* picture_ = nullptr;
  std::string picturePath_;
};

class CollectibleDetails : public quandor::QNDBasicObject {
 public:
  struct Positions {
    engine::Point description, name, count, price, buy, picture, panel;
  };
  CollectibleDetails(CollectibleVO* collectible, const Positions& at, bool locked);
  ~CollectibleDetails() override;
  void SetDetails(CollectibleVO* collectible, InventoryCollectablesButton* button, bool locked);
  void SetCollectibleImage();
  int GetCollectibleCount() const;
  void OnBuyButtonClicked();
  void OnPurchaseSuccess(CollectibleVO* collectible);
  void Draw() override;
  Button* GetBuyButton() const { return buy_; }
  CollectibleVO* GetCollectible() const { return collectible_; }
  bool IsLocked() const { return locked_; }
  // Whether the collectible's own picture is shown (not the built-in frame).
  bool HasPicture() const { return pictureLoaded_; }
  quandor::QNDBMFontLabel* GetCountLabel() const { return countLabel_; }
  quandor::QNDBMFontLabel* GetPriceLabel() const { return priceLabel_; }

 private:
  quandor::QNDBMFontLabel* nameLabel_;
  quandor::QNDBMFontLabel* descriptionLabel_;
  quandor::QNDBMFontLabel* countLabel_;
  quandor::QNDBMFontLabel* priceLabel_;
  quandor::QNDBasicObject* picture_ = nullptr;
  quandor::QNDBasicObject* countIcon_;
  CollectibleVO* collectible_ = nullptr;           // retained
  InventoryCollectablesButton* button_ = nullptr;  // borrowed
  bool locked_;
  std::string picturePath_;
  bool pictureLoaded_ = false;
  Positions at_;
  Button* buy_;
};

class InventoryCollectablesDetailsScreen : public InteractiveScreen {
 public:
  // set: the set's collectibles (retained). Looks up the reward "r_61" and
  // reads whether the set was claimed.
  explicit InventoryCollectablesDetailsScreen(engine::Array* set);
  ~InventoryCollectablesDetailsScreen() override;
  void LoadContent() override;
  // Grid buttons without a picture and a panel showing the built-in frame try
  // their picture files again (the queued downloads may have finished); the
  // claim button follows the claim rule.
  void Update(long long milliseconds) override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // Pays the set's reward once (see the header note), tells the game server,
  // saves the record and posts the player-data update.
  void ClaimReward();
  // Queues every collectible's picture on the collectible download queue.
  void DownloadButtonImages();
  void OnBackToSummaryClicked();
  void OnCloseClicked();
  void HandleBackButton() override { OnCloseClicked(); }
  void OnCustomiseClicked();
  void OnAchievementsClicked();
  void OnOverviewClicked();
  bool CanSwipeAtPoint(int x, int y) override;
  bool CanEnableTouchAtPoint(int x, int y) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void setHdFactor() { scroll_.scaleFactor = InventoryScaleFactor(); }
  engine::Array* getTreasuresInRoom() const { return set_; }
  void setTreasuresInRoom(engine::Array* set);
  RewardVO* getReward() const { return reward_; }
  void setReward(RewardVO* reward);

  bool IsClaimed() const { return claimed_; }
  Button* GetClaimButton() const { return claimButton_; }
  engine::Array* GetGridButtons() const { return buttons_; }
  CollectibleDetails* GetPanel() const { return panel_; }
  const InventoryScroll& GetScroll() const { return scroll_; }
  const engine::Rect& GetClipRect() const { return clip_; }
  quandor::QNDBMFontLabel* GetDailyChipsLabel() const { return dailyChips_; }

 private:
  void tab(InventoryTab tab);
  // The claim button's state from the claim rule.
  void refreshClaimButton();
  bool claimed_ = false;
  engine::Array* buttons_;
  engine::Array* set_ = nullptr;  // retained
  RewardVO* reward_ = nullptr;    // retained
  CollectibleDetails* panel_ = nullptr;
  Button* claimButton_ = nullptr;  // retained, not in the display list
  quandor::QNDBasicObject* claimedImage_ = nullptr;
  quandor::QNDBMFontLabel* dailyChips_ = nullptr;
  quandor::QNDBMFontLabel* rewardLabel_ = nullptr;
  quandor::QNDBasicObject *energyIcon_ = nullptr, *rewards_ = nullptr, *task_ = nullptr;
  CollectibleDetails::Positions positions_;
  engine::Point gridOrigin_;
  float buttonHeight_ = 50;
  std::string gridFrame_;
  float startX_ = 0, endX_ = 0;
  InventoryScroll scroll_;
  engine::Rect clip_;
  bool leaving_ = false;
};

// Buys one collectible with coins: with enough coins the validating modal and
// the backend's purchase; with too few, the out-of-coins cart (the popup
// closes first).
class CollectiblePurchaseScreen : public InteractiveScreen {
 public:
  // collectible retained, panel borrowed (it outlives the popup on the stack).
  CollectiblePurchaseScreen(CollectibleVO* collectible, CollectibleDetails* panel);
  ~CollectiblePurchaseScreen() override;
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void OnBuyClicked();
  void OnCloseClicked();
  void HandleBackButton() override { OnCloseClicked(); }
  // The success of this popup's purchase (another item's is ignored).
  void OnPurchaseSuccess(engine::Object* item);
  CollectibleVO* getSelectedCollectible() const { return collectible_; }
  void setSelectedCollectible(CollectibleVO* collectible);

 private:
  void stopObserving();
  CollectibleVO* collectible_ = nullptr;
  CollectibleDetails* panel_;
  quandor::QNDBasicObject* picture_ = nullptr;
  std::string picturePath_;
  bool pictureLoaded_ = false;
  quandor::QNDBMFontLabel* priceLabel_ = nullptr;
  quandor::QNDBMFontLabel* coinsLabel_ = nullptr;
  bool observing_ = false;
};

}  // namespace gvb
