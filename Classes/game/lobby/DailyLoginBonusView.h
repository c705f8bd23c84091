// The daily login bonus popup: the energy of the current day of the login
// streak (days 1 to 5, from the game-data sheet "loginBonus"), credited when
// the popup loads, before any tap, and sent to the backend at once as an
// offset (GVBUserData::UpdateOffsetData, which also carries the record's
// changed daily-bonus time and streak). Collect (with sharing on, a social
// login when the player is not logged in) and Close both post
// "QNDGVBGamePlayEventsOnPlayerDataUpdate", clear the queued-review flag and
// close; closing without collecting keeps the reward.
//
// The larger "bonusReward" column applies when the record's
// "collectibleSetComplete" holds "plinda" = 1. A sheet with fewer than five
// records gives 0 for the missing days and credits nothing for a missing
// today (logged).
//
// Main thread only. Pushed by DailyBonusManager; the screen manager owns it.
#pragma once

#include <string>

#include "engine/Array.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class Button;
class Switch;

class DailyLoginBonusView : public InteractiveScreen {
 public:
  static constexpr int kDays = 5;

  DailyLoginBonusView();
  ~DailyLoginBonusView() override;

  virtual engine::Array* getLoginBonusVOs() const { return loginBonusVOs_; }
  // Retains the new records and releases the old.
  virtual void setLoginBonusVOs(engine::Array* records);

  void LoadContent() override;
  void Update(long long) override {}
  void Draw() override;
  // Closes as Close does.
  void HandleBackButton() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  void onCollectClicked();
  void onCloseClicked();
  void onShareClicked();
  // The day card shows day's frame, centred on that day's slot.
  void showDailyLoginBonusBg(int day);
  void UpdateEnergy() {}

  // The streak clamped to 1..5 (above 5 gives 5, 0 or less gives 1).
  static int DayOfStreak(int streak);

  int GetDay() const { return day_; }
  int GetCredited() const { return credited_; }
  bool GetShareFlag() const { return share_; }
  bool GetBonusTable() const { return bonusTable_; }
  Button* GetCollectButton() const { return collectButton_; }
  Button* GetCloseButton() const { return closeButton_; }
  Switch* GetShareSwitch() const { return shareSwitch_; }
  // Today's label, the five day labels, the second today's label (null
  // until laid out).
  quandor::QNDBMFontLabel* GetLabel(int index) const { return labels_[index]; }

 private:
  // The amount of day (1..5) by the bonus-table flag; 0 when the sheet lacks it.
  int amountOfDay(int day) const;
  void close();

  bool bonusTable_ = false;
  quandor::QNDBasicObject* dayCard_ = nullptr;       // a display child
  quandor::QNDBasicObject* dayTarget_ = nullptr;     // a display child
  quandor::QNDBasicObject* back_ = nullptr;          // a display child
  quandor::QNDBMFontLabel* labels_[kDays + 2] = {};  // retained
  Button* collectButton_ = nullptr;                  // retained
  Button* closeButton_ = nullptr;                    // retained
  Switch* shareSwitch_ = nullptr;                    // retained
  int day_ = 1;
  int credited_ = 0;
  bool share_ = false;
  engine::Array* loginBonusVOs_ = nullptr;
};

}  // namespace gvb
