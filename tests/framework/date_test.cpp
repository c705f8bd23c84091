/*
 * Checks calendar dates built from Unix times: their local fields, their formatting, the
 * difference of two dates and their equality. Most tests set a time zone for a scope, create dates
 * inside it and compare the getters with the formatted text, so both views of a date must agree.
 * The zone has to be set before a date is created, because a date keeps the local fields it was
 * given then. The static formatter works in UTC whatever the zone, and the tests of the current
 * time replace the wall clock.
 */
#include "framework/QNDDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZoneScope.h"
#include "engine/Engine.h"

namespace {

using quandor::QNDDate;

using testsupport::ZoneScope;

// London and Berlin have different offsets in the summer of 2014, and only London is at UTC in its
// winter, so a mix-up of zone or season shows in at least one of them.
const char* const kZones[] = {"UTC", "Europe/London", "Europe/Berlin"};

class Dates : public ::testing::Test {
 protected:
  void SetUp() override { engine::markMainThread(); }
  // The tests release none of the dates they get from the factory functions; the pool is emptied
  // after each test instead.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

TEST_F(Dates, LocalFieldsUnderSeveralZones) {
  // Weekdays count from Sunday as 0, so 4 is a Thursday. Days of the year count from 0 too: 10
  // July 2014 is the 191st day and reads 190. The offset is in seconds east of UTC.
  struct Case {
    const char* zone;
    long time;
    const char* local;  // "%Y-%m-%d %H:%M:%S" of the local time
    int weekDay;
    int yearDay;
    double offset;
  };
  const Case cases[] = {
      {"UTC", 1405000000, "2014-07-10 13:46:40", 4, 190, 0},
      {"Europe/London", 1405000000, "2014-07-10 14:46:40", 4, 190, 3600},
      {"Europe/Berlin", 1405000000, "2014-07-10 15:46:40", 4, 190, 7200},
      {"UTC", 1390000000, "2014-01-17 23:06:40", 5, 16, 0},
      {"Europe/London", 1390000000, "2014-01-17 23:06:40", 5, 16, 0},
      // Past midnight in Berlin: the next day, a Saturday.
      {"Europe/Berlin", 1390000000, "2014-01-18 00:06:40", 6, 17, 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.time));
    ZoneScope zone(c.zone);
    auto* d = QNDDate::dateWithTimeIntervalSince1970(c.time);
    EXPECT_EQ(d->getTime(), c.time);
    EXPECT_EQ(d->stringWithFormat("%Y-%m-%d %H:%M:%S"), c.local);
    char expected[32];
    // The getters give the year and month as people write them, 2014 and 7 for July, not the
    // shifted values of the C tm structure.
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", d->getYear(), d->getMonth(),
                  d->getDay(), d->getHour(), d->getMinute(), d->getSeconds());
    EXPECT_EQ(std::string(expected), c.local);
    EXPECT_EQ(d->getWeekDay(), c.weekDay);
    EXPECT_EQ(d->getYearDay(), c.yearDay);
    EXPECT_EQ(d->getOffsetGMT(), c.offset);
  }
}

TEST_F(Dates, EachDateKeepsItsOwnCalendarCopy) {
  ZoneScope berlin("Europe/Berlin");
  auto* first = QNDDate::dateWithTimeIntervalSince1970(1405000000);
  auto* second = QNDDate::dateWithTimeIntervalSince1970(1390000000);
  EXPECT_EQ(first->stringWithFormat("%d.%m.%Y %H:%M"), "10.07.2014 15:46");
  EXPECT_EQ(second->stringWithFormat("%d.%m.%Y %H:%M"), "18.01.2014 00:06");
  {
    // Other code converting times, under another zone, changes neither.
    ZoneScope utc("UTC");
    // localtime writes its result to storage shared by the whole process. A date that kept a
    // pointer to it would now read as 1970, and one converted again on each use would read 13:46
    // in UTC.
    std::time_t t = 0;
    (void)std::localtime(&t);
    EXPECT_EQ(first->stringWithFormat("%H:%M"), "15:46");
    EXPECT_EQ(first->getHour(), 15);
  }
}

TEST_F(Dates, UtcFormattingIgnoresTheZone) {
  for (const char* z : kZones) {
    SCOPED_TRACE(z);
    ZoneScope zone(z);
    EXPECT_EQ(QNDDate::StringWithFormat(0, "%H:%M"), "00:00");
    EXPECT_EQ(QNDDate::StringWithFormat(1405000000, "%Y-%m-%d %T"), "2014-07-10 13:46:40");
    // The countdown form: remaining seconds as hours, minutes and seconds.
    EXPECT_EQ(QNDDate::StringWithFormat(3725, "%T"), "01:02:05");
  }
}

// The result must fit in the format's length + 500 bytes (one of them the
// terminating zero): each "%Y" (2 bytes) writes 4, so n of them fit while 2n <= 499.
TEST_F(Dates, OverlongResultGivesEmptyText) {
  ZoneScope utc("UTC");
  auto* d = QNDDate::dateWithTimeIntervalSince1970(1405000000);
  struct Case {
    int years;
    const char* padding;
    bool fits;
  };
  // With 249 years the format has 498 bytes and the limit is 998; the result needs 996 and the
  // zero, 997, and fits. With 250 the limit is 1000 and 1001 are needed. Padding lengthens format
  // and result alike, so it changes nothing. An empty format gives empty text without being too
  // long.
  const Case cases[] = {
      {249, "", true}, {250, "", false}, {249, "xyz", true}, {250, "xyz", false}, {0, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.years) + c.padding);
    std::string format = c.padding;
    std::string expected = c.padding;
    for (int i = 0; i < c.years; ++i) {
      format += "%Y";
      expected += "2014";
    }
    EXPECT_EQ(d->stringWithFormat(format), c.fits ? expected : "");
    EXPECT_EQ(QNDDate::StringWithFormat(1405000000, format), c.fits ? expected : "");
  }
}

// The elapsed time reads as hours, minutes and seconds in every zone, also
// where the zone's offset today differs from its offset in 1970 (London kept
// summer time all through 1970; Berlin did not).
TEST_F(Dates, DifferenceReadsAsElapsedTimeInEveryZone) {
  struct Case {
    long later;
    long elapsed;
    const char* reads;
  };
  // 86399 is the last second before the hours would start again at 00.
  const Case cases[] = {
      {1390000000, 3725, "01:02:05"},  // winter
      {1405000000, 3725, "01:02:05"},  // summer
      {1405000000, 125, "00:02:05"},  {1405000000, 0, "00:00:00"}, {1405000000, 86399, "23:59:59"},
  };
  for (const char* z : kZones) {
    ZoneScope zone(z);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(z) + " " + std::to_string(c.later) + " - " + std::to_string(c.elapsed));
      auto* a = QNDDate::dateWithTimeIntervalSince1970(c.later);
      auto* b = QNDDate::dateWithTimeIntervalSince1970(c.later - c.elapsed);
      // The result is a date whose time is the elapsed seconds but whose fields must ignore the
      // zone. Read as London time in 1970, an hour ahead, 3725 seconds would show 02:02:05.
      QNDDate* d = QNDDate::difference(a, b);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->getTime(), c.elapsed);
      char fields[16];
      std::snprintf(fields, sizeof fields, "%02d:%02d:%02d", d->getHour(), d->getMinute(), d->getSeconds());
      EXPECT_EQ(std::string(fields), c.reads);
      EXPECT_EQ(d->stringWithFormat("%H:%M:%S"), c.reads);
    }
  }
  auto* a = QNDDate::dateWithTimeIntervalSince1970(10);
  // A missing date on either side gives null, not a difference from zero.
  EXPECT_EQ(QNDDate::difference(a, nullptr), nullptr);
  EXPECT_EQ(QNDDate::difference(nullptr, a), nullptr);
}

TEST_F(Dates, EqualityByWholeSeconds) {
  auto* a = QNDDate::dateWithTimeIntervalSince1970(1405000000);
  EXPECT_TRUE(a->isEqualToDate(QNDDate::dateWithTimeIntervalSince1970(1405000000)));
  EXPECT_TRUE(a->isEqualToDate(a));
  EXPECT_FALSE(a->isEqualToDate(QNDDate::dateWithTimeIntervalSince1970(1405000001)));
  EXPECT_FALSE(a->isEqualToDate(nullptr));
}

TEST_F(Dates, NowComesFromTheWallClock) {
  testsupport::ClockScope clock(1405000000);
  EXPECT_EQ(QNDDate::date()->getTime(), 1405000000);
  EXPECT_EQ(QNDDate::dateWithTimeIntervalSinceNow(90)->getTime(), 1405000090);
  EXPECT_EQ(QNDDate::dateWithTimeIntervalSinceNow(-3600)->getTime(), 1404996400);
  // The time may go backwards: date() reads the clock anew on each call and does not hold on to
  // the later value.
  clock.clock().setUnixTime(1390000000);  // the user sets the clock back
  EXPECT_EQ(QNDDate::date()->getTime(), 1390000000);
}

TEST_F(Dates, LogWritesTheCtimeText) {
  ZoneScope utc("UTC");
  testsupport::LogCapture capture;
  QNDDate(0).log();
  QNDDate(1405000000).log();
  // The ctime form pads a one-digit day with a space, hence the two spaces before the 1. The
  // newline that ctime puts at the end is not part of the logged lines.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"Thu Jan  1 00:00:00 1970", "Thu Jul 10 13:46:40 2014"}));
}

}  // namespace
