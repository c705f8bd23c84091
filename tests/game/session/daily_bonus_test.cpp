// The daily login bonus by the server time on a moved clock: the day windows
// and the streak, the settings copy that guards a lagging record, what a
// granted bonus stores, the review prompts queued behind it, and bad input.
#include "game/session/DailyBonusManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "SessionTestSupport.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"

namespace {

using gvb::DailyBonusManager;
using quandor::QNDUserDefaults;

// Server time is in seconds, while the record and the settings hold milliseconds, hence the factor
// of 1000 throughout. Values of this size fit a double exactly, so the tests can compare them with
// plain equality.
constexpr long long kNow = 1700000000;  // server seconds
constexpr long long kHour = 3600;

class DailyBonus : public sessiontest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    record = installRecord();
    setServerTime(kNow);
  }
  // The settings keep the time as text, so a test can store a valid time as well as one that
  // cannot be read.
  static void storeSettingsTime(const std::string& text) {
    QNDUserDefaults::standardUserDefaults()->setString(text, DailyBonusManager::kSettingsKey);
  }
  static std::string settingsTime() {
    return QNDUserDefaults::standardUserDefaults()->getString(DailyBonusManager::kSettingsKey);
  }
  gvb::GVBUserData* record = nullptr;
};

// Whole days decide: 0 or fewer gives nothing, 1 extends the streak, 2 or more starts it again at
// 1. So 47 hours still count as one day and take 3 to 4, while 49 hours count as two. A player
// without an earlier bonus is treated as one day on, and a time ahead of the server gives nothing.
TEST_F(DailyBonus, TheWholeDaysSinceTheLastBonusDecideTheStreak) {
  struct Case {
    const char* what;
    long long lastMs;  // the record's last bonus time
    bool granted;
    int streak;  // from 3
  };
  const Case cases[] = {
      {"23 h ago", (kNow - 23 * kHour) * 1000, false, 3},
      {"exactly a day", (kNow - 24 * kHour) * 1000, true, 4},
      {"25 h ago", (kNow - 25 * kHour) * 1000, true, 4},
      {"47 h ago: still one whole day", (kNow - 47 * kHour) * 1000, true, 4},
      {"49 h ago", (kNow - 49 * kHour) * 1000, true, 1},
      {"40 days ago", (kNow - 40 * 24 * kHour) * 1000, true, 1},
      {"never", 0, true, 4},
      {"2 h ahead of the server", (kNow + 2 * kHour) * 1000, false, 3},
      {"a day and a half ahead", (kNow + 36 * kHour) * 1000, false, 3},
  };
  for (const Case& c : cases) {
    // A granted case leaves the present time in the settings. The later of the two times wins, so
    // without this removal the next case would be refused whatever its record says.
    QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey(DailyBonusManager::kSettingsKey);
    record->dailyBonusTime = static_cast<double>(c.lastMs);
    record->dailyBonusStreak = 3;
    EXPECT_EQ(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation(), c.granted) << c.what;
    EXPECT_EQ(record->dailyBonusStreak, c.streak) << c.what;
    if (c.granted) {
      EXPECT_EQ(record->dailyBonusTime, static_cast<double>(kNow * 1000)) << c.what;
      EXPECT_EQ(settingsTime(), std::to_string(kNow * 1000)) << c.what;
    } else {
      // A refusal must leave no trace: moving the stored time forward here would push the next
      // bonus further away with each check.
      EXPECT_EQ(record->dailyBonusTime, static_cast<double>(c.lastMs)) << c.what;
      EXPECT_EQ(settingsTime(), "") << c.what;
    }
  }
}

TEST_F(DailyBonus, AGrantedBonusIsStoredAndTheNextComesADayLater) {
  record->dailyBonusTime = static_cast<double>((kNow - 30 * kHour) * 1000);
  record->dailyBonusStreak = 1;
  ASSERT_TRUE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  // Looking in the settings file, not just in memory, proves that the bonus survives a restart
  // right after it was granted.
  EXPECT_NE(docs.settingsFile().find(std::to_string(kNow * 1000)), std::string::npos);  // written to the file
  auto* stored = dynamic_cast<quandor::QNDString*>(
      QNDUserDefaults::standardUserDefaults()->getObject(DailyBonusManager::kSettingsKey));
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->isLongLong());
  EXPECT_FALSE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());  // same day
  // The two steps are 23 and 2 hours, counted from the grant. The first check falls short of a
  // day, the second comes at 25 hours, and the streak goes from 1 to 2 to 3 over both grants.
  clock.clock().advanceSeconds(23 * kHour);
  EXPECT_FALSE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  clock.clock().advanceSeconds(2 * kHour);
  EXPECT_TRUE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_EQ(record->dailyBonusStreak, 3);
  EXPECT_EQ(record->dailyBonusTime, static_cast<double>((kNow + 25 * kHour) * 1000));
}

// The later of the two stored times counts. At 49 hours the record alone would grant a bonus and
// reset the streak to 1; the copy at 23 hours refuses it, keeps the streak at 5 and is written
// back into the record.
TEST_F(DailyBonus, ALaterSettingsCopyWinsOverALaggingRecord) {
  // The record's last save lagged: its time says 49 h, the settings say 23 h.
  record->dailyBonusTime = static_cast<double>((kNow - 49 * kHour) * 1000);
  record->dailyBonusStreak = 5;
  storeSettingsTime(std::to_string((kNow - 23 * kHour) * 1000));
  EXPECT_FALSE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_EQ(record->dailyBonusTime, static_cast<double>((kNow - 23 * kHour) * 1000));
  EXPECT_EQ(record->dailyBonusStreak, 5);

  // A record that never had a bonus, with a settings copy 25 h old: the streak goes on.
  record->dailyBonusTime = 0;
  storeSettingsTime(std::to_string((kNow - 25 * kHour) * 1000));
  EXPECT_TRUE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_EQ(record->dailyBonusStreak, 6);

  // An earlier settings copy changes nothing.
  record->dailyBonusTime = static_cast<double>((kNow - 1 * kHour) * 1000);
  // This copy is 100 hours old and the record 1 hour. If the copy were preferred just for being
  // there, a second bonus would be paid on the same day.
  storeSettingsTime(std::to_string((kNow - 100 * kHour) * 1000));
  EXPECT_FALSE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_EQ(record->dailyBonusTime, static_cast<double>((kNow - 1 * kHour) * 1000));
}

TEST_F(DailyBonus, BadStoredTimesAreIgnored) {
  // The texts are not a number, a number with letters behind it, a negative one and one too large
  // for 64 bits. For each the record's own 25 hours decide, so the streak goes from 1 to 2.
  for (const char* bad : {"abc", "12abc", "-5", "99999999999999999999999"}) {
    // The record is set again on each pass because the previous grant moved its time to the
    // present.
    record->dailyBonusTime = static_cast<double>((kNow - 25 * kHour) * 1000);
    record->dailyBonusStreak = 1;
    storeSettingsTime(bad);
    EXPECT_TRUE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation()) << bad;
    EXPECT_EQ(record->dailyBonusStreak, 2) << bad;
  }
  // A record time that is not a number counts as no bonus ever.
  QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey(DailyBonusManager::kSettingsKey);
  // Comparisons with NaN are false, so a plain check for a later or earlier time would not catch
  // it. It is handled like a time of 0, which counts as one day and extends the streak.
  record->dailyBonusTime = std::nan("");
  record->dailyBonusStreak = 1;
  EXPECT_TRUE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_EQ(record->dailyBonusStreak, 2);
}

TEST_F(DailyBonus, ReviewPromptsWaitForTheBonusView) {
  gvb::GameUtil* session = gvb::GameUtil::GetInstance();
  // The prompt is due from the start, so the queue flag depends on the bonus alone: a refusal at 2
  // hours leaves it off and a grant at 26 hours turns it on.
  session->setShowRateUs(true);
  record->dailyBonusTime = static_cast<double>((kNow - 2 * kHour) * 1000);
  EXPECT_FALSE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_FALSE(session->getQueueReviewPopups());  // no bonus, nothing to wait for
  record->dailyBonusTime = static_cast<double>((kNow - 26 * kHour) * 1000);
  EXPECT_TRUE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_TRUE(session->getQueueReviewPopups());
}

TEST_F(DailyBonus, NoPlayerRecordNoBonus) {
  // Without a record there is no streak to extend, so the check has to return false before it
  // writes a time to the settings.
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
  EXPECT_FALSE(DailyBonusManager::GetInstance()->CheckForDailyBonusActivation());
  EXPECT_EQ(settingsTime(), "");
}

// The division rounds down, not towards zero as C++ does by itself. One second ahead of the server
// gives -1 and not 0, and 86401 seconds ahead gives -2. A last time of 0 means no bonus yet and
// gives 1 whatever the present time is.
TEST(DailyBonusDays, WholeDaysRoundDown) {
  const std::vector<std::tuple<long long, long long, long long>> cases = {
      {0, 5, 1},  // never: one day
      {1000, 1000, 0}, {1000, 1000 + 86399, 0},  {1000, 1000 + 86400, 1},  {1000, 1000 + 172800, 2},
      {1000, 999, -1}, {1000, 1000 - 86400, -1}, {1000, 1000 - 86401, -2},
  };
  for (const auto& [last, now, days] : cases)
    EXPECT_EQ(DailyBonusManager::DaysSince(last, now), days) << last << " " << now;
}

}  // namespace
