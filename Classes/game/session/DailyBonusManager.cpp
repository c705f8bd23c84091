/*
 * Decides by elapsed server time whether a login bonus is due and, on a grant, updates the streak,
 * the bonus time and the screen stack. CheckForDailyBonusActivation reconciles the record's time
 * with the settings copy, and DaysSince turns the gap into days. A player record must exist first.
 */
#include "game/session/DailyBonusManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Log.h"
#include "engine/ThreadCheck.h"
#include "framework/EngineUtils.h"
#include "framework/QNDDate.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/lobby/DailyLoginBonusView.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

using quandor::QNDUserDefaults;

namespace {

// The stored milliseconds, or 0 when absent or not a whole number.
int64_t storedMilliseconds() {
  const std::string text =
      QNDUserDefaults::standardUserDefaults()->getString(DailyBonusManager::kSettingsKey);
  if (text.empty()) return 0;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise reject a
  // good value.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be a number: "12ab" stops at 'a' and counts as absent.
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < 0) {
    engine::log("DailyBonusManager: stored bonus time \"%s\" is not a time; ignored", text.c_str());
    return 0;
  }
  return value;
}

}  // namespace

DailyBonusManager* DailyBonusManager::GetInstance() {
  QND_ASSERT_MAIN_THREAD();
  static DailyBonusManager* instance = new DailyBonusManager();
  return instance;
}

int64_t DailyBonusManager::DaysSince(int64_t lastSeconds, int64_t nowSeconds) {
  if (lastSeconds == 0) return 1;
  const int64_t diff = nowSeconds - lastSeconds;
  int64_t days = diff / kDaySeconds;
  // Division truncates toward zero, so -50 seconds would give 0 days; the remainder test makes it
  // -1.
  if (diff % kDaySeconds != 0 && diff < 0) --days;  // round down, also before the last bonus
  return days;
}

bool DailyBonusManager::CheckForDailyBonusActivation() {
  GVBUserData* record = GVBUserData::GetInstance();
  if (!record) {
    engine::log("DailyBonusManager: no player record; no bonus check");
    return false;
  }
  // Casting NaN or infinity to an integer is undefined, so such a time becomes 0 first.
  int64_t lastMs = std::isfinite(record->dailyBonusTime) && record->dailyBonusTime > 0
                       ? static_cast<int64_t>(record->dailyBonusTime)
                       : 0;
  const int64_t storedMs = storedMilliseconds();
  if (lastMs < storedMs) {
    lastMs = storedMs;
    record->dailyBonusTime = static_cast<double>(storedMs);
  }
  const int64_t last = lastMs / 1000;
  const int64_t now =
      static_cast<int64_t>(std::floor(zephrin::ZPUserDataManager::GetInstance()->GetCurrentServerTime()));
  for (int64_t seconds : {last, now, now - last}) {
    auto* date = new quandor::QNDDate(static_cast<long>(seconds));
    date->log();
    date->release();
  }

  const int64_t days = DaysSince(last, now);
  if (days <= 0) return false;
  // These are elapsed days, not calendar days: 90000 seconds give 1 and extend the streak, 172800
  // give 2 and restart it.
  record->dailyBonusStreak = days == 1 ? record->dailyBonusStreak + 1 : 1;

  const int64_t nowMs = now * 1000;
  record->dailyBonusTime = static_cast<double>(nowMs);
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setObject(quandor::QNDString::createWithLongLong(nowMs), kSettingsKey);
  settings->synchronize();

  GameUtil* session = GameUtil::GetInstance();
  if (session->getShowRateUs() || session->getShowLikeUs()) session->setQueueReviewPopups(true);
  if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager)
    manager->AddScreen(new DailyLoginBonusView());
  return true;
}

}  // namespace gvb
