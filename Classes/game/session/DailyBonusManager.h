// The daily login bonus: whether the player has earned today's bonus, and the
// streak of days in a row.
//
// The last bonus time is the player record's "dailyBonusTime" (milliseconds),
// or the settings copy "DailyLoginBonusTime" when that is later (a record
// whose last save lagged). The whole days since then, by the server time
// (ZPUserDataManager::GetCurrentServerTime), decide: one day continues the
// streak, two or more start it again at 1, none gives no bonus; a player
// with no bonus ever recorded continues the streak. A granted bonus stores
// the server time as the new bonus time in the record and in the settings
// (written to the file), queues the review prompts behind the bonus view and
// pushes a DailyLoginBonusView, which credits and sends the bonus. The record
// is not saved here.
//
// All arithmetic is in 64-bit whole seconds; a settings value that is not a
// number counts as absent. Main thread only.
#pragma once

#include <cstdint>

#include "engine/Object.h"

namespace gvb {

class DailyBonusManager : public engine::Object {
 public:
  static constexpr const char* kSettingsKey = "DailyLoginBonusTime";
  static constexpr int64_t kDaySeconds = 86400;

  // The process-wide object, created on first use; never destroyed.
  static DailyBonusManager* GetInstance();

  // True when a bonus is due now (streak and bonus time updated as above);
  // false when not, or when there is no player record.
  bool CheckForDailyBonusActivation();

  // Whole days from last to now, rounded down (negative when now is
  // earlier); 1 when last is 0.
  static int64_t DaysSince(int64_t lastSeconds, int64_t nowSeconds);

 private:
  DailyBonusManager() = default;
};

}  // namespace gvb
