// The congratulation for an achievement a completed quest earned. Loading it
// pays the reward named by the achievement's "rewardId" (coins and energy to
// the record and the game server) and marks the achievement earned ("1" in
// the record's "achievements") and writes the record's local copy, so that a
// start after a lost save still finds it earned; the record is saved to the
// backend by card selection once its queue is empty. It closes on Close or by itself on the 401st update.
// The session state's DisplayingAchievementReward is true while it lives.
// A missing reward record pays nothing but still marks the achievement.
// Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class AchievementsVO;
class Button;
class ProfilePicLoader;
class RewardVO;

class AchievementRewarded : public InteractiveScreen {
 public:
  static constexpr int kCloseAfterUpdates = 400;

  // Retains the achievement.
  explicit AchievementRewarded(AchievementsVO* achievement);
  ~AchievementRewarded() override;

  virtual AchievementsVO* getAchievement() const { return achievement_; }
  virtual void setAchievement(AchievementsVO* a);
  virtual RewardVO* getReward() const { return reward_; }
  virtual void setReward(RewardVO* r);
  virtual engine::Array* getAchievementsArray() const { return achievements_; }
  virtual void setAchievementsArray(engine::Array* a);
  virtual int getCounter() const { return counter_; }
  virtual void setCounter(int v) { counter_ = v; }
  virtual bool getIsExitScreenTrue() const { return exitRequested_; }
  virtual void setIsExitScreenTrue(bool v) { exitRequested_ = v; }

  // "Popup" then "AchievementRewarded", the icon when its file is there, then the credit.
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void Update(long long milliseconds) override;
  void Draw() override;

  void OnCloseClicked();
  bool IsIconLoaded() const { return iconLoaded_; }
  Button* GetCloseButton() const { return closeButton_; }
  Button* GetShareButton() const { return shareButton_; }

 private:
  quandor::QNDBMFontLabel* descriptionLabel_ = nullptr;
  quandor::QNDBMFontLabel* titleLabel_ = nullptr;
  quandor::QNDBMFontLabel* coinLabel_ = nullptr;
  quandor::QNDBMFontLabel* energyLabel_ = nullptr;
  Button* shareButton_ = nullptr;
  Button* closeButton_ = nullptr;
  ProfilePicLoader* icon_ = nullptr;
  AchievementsVO* achievement_ = nullptr;
  RewardVO* reward_ = nullptr;
  engine::Array* achievements_ = nullptr;
  int counter_ = 0;
  bool exitRequested_ = false;
  bool iconLoaded_ = false;
};

}  // namespace gvb
