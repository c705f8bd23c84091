// The one-off gifts offered the first time the player runs out of energy or
// coins: "r_50"'s energy or "r_53"'s coins. Close and Collect both pay, once:
// the record's "requestedFriendsForEnergy" or "requestedCoinsFromFriends" is
// set and saved, so the gift is never offered again. A gift whose reward
// record is missing pays nothing and marks nothing. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class Button;
class RewardVO;

class FirstTimeRewardPopup : public InteractiveScreen {
 public:
  ~FirstTimeRewardPopup() override;

  virtual RewardVO* getReward() const { return reward_; }
  // Retains the new record, releases the old.
  virtual void setReward(RewardVO* reward);
  virtual bool getIsOutOfCoins() const { return outOfCoins_; }
  virtual void setIsOutOfCoins(bool v) { outOfCoins_ = v; }

  // Fader, "PopupBgRed" then the gift's layout, revealed.
  void LoadContent() override;
  // "CloseBtn" and "Collect" buttons; the amount label.
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void Draw() override;

  void OnCloseClicked() { pay(true); }
  void OnCollectButtonClicked() { pay(false); }
  bool HasPaid() const { return paid_; }
  Button* GetCloseButton() const { return closeButton_; }
  Button* GetCollectButton() const { return collectButton_; }
  quandor::QNDBMFontLabel* GetAmountLabel() const { return amountLabel_; }

 protected:
  FirstTimeRewardPopup(const char* rewardId, const char* layout, const char* amountBox);
  virtual int amount() const = 0;
  virtual void credit() = 0;
  virtual void finish() = 0;
  // The analytics event of the close button.
  virtual void logClosed() = 0;

 private:
  void pay(bool closed);

  Button* closeButton_ = nullptr;
  Button* collectButton_ = nullptr;
  quandor::QNDBMFontLabel* amountLabel_ = nullptr;
  RewardVO* reward_ = nullptr;
  bool outOfCoins_ = false;
  bool paid_ = false;
  const char* layout_;
  const char* amountBox_;
};

// Energy: record flag, game server "add energy", record energy, save, the
// player-data notification, then out-of-energy state off.
class FirstTimeRewardOutOfEnergy : public FirstTimeRewardPopup {
 public:
  FirstTimeRewardOutOfEnergy();

 protected:
  int amount() const override;
  void credit() override;
  void finish() override;
  void logClosed() override;
};

// Coins: record flag, record coins, game server "add coins", save, the
// player-data notification, then out-of-coins state off.
class FirstTimeRewardOutOfCoin : public FirstTimeRewardPopup {
 public:
  FirstTimeRewardOutOfCoin();

 protected:
  int amount() const override;
  void credit() override;
  void finish() override;
  void logClosed() override;
};

}  // namespace gvb
