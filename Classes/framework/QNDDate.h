// A date: a Unix time in whole seconds with its own copy of the local calendar
// fields, formatting with strftime patterns, and the elapsed time between two
// dates read as hours, minutes and seconds.
//
// A date is filled from one local-time conversion when it is made and keeps its
// own copy, so later conversions (by any code, or under another time zone) do
// not change it. Setting a field changes only that field; nothing is recomputed.
// Dates are values of one thread at a time; the static makers that autorelease
// belong to the main thread.
#pragma once

#include <ctime>
#include <string>

#include "engine/Object.h"

namespace quandor {

class QNDDate : public engine::Object {
 public:
  // Converts time (seconds since 1970, UTC) to local time and fills every field.
  explicit QNDDate(long time);

  // Autoreleased dates: now (the wall clock), now + seconds, or the given time.
  static QNDDate* date();
  static QNDDate* dateWithTimeIntervalSinceNow(long seconds);
  static QNDDate* dateWithTimeIntervalSince1970(long time);

  // True when other has the same time in whole seconds; false for null.
  bool isEqualToDate(const QNDDate* other) const;

  // Autoreleased: the elapsed time from b to a. Its time is a's time minus b's,
  // and its hour, minute and second fields (and its formatting) read as that
  // elapsed time in every time zone, for differences under a day. Its GMT
  // offset is 0. Null when either date is null.
  static QNDDate* difference(const QNDDate* a, const QNDDate* b);

  // The date's own local calendar fields formatted with strftime; "" when the
  // result does not fit in the format's length + 500 bytes.
  std::string stringWithFormat(const std::string& format) const;
  // time converted to UTC and formatted with strftime; "" as above.
  static std::string StringWithFormat(long time, const std::string& format);

  // Logs the time as the C library's ctime text.
  void log() const;

  virtual long getTime() const { return time_; }
  virtual void setTime(long time) { time_ = time; }
  virtual const std::tm& getTimeInfo() const { return timeInfo_; }
  virtual void setTimeInfo(const std::tm& timeInfo) { timeInfo_ = timeInfo; }
  // e.g. 2014
  virtual int getYear() const { return year_; }
  virtual void setYear(int year) { year_ = year; }
  // 1-12
  virtual int getMonth() const { return month_; }
  virtual void setMonth(int month) { month_ = month; }
  // 1-31
  virtual int getDay() const { return day_; }
  virtual void setDay(int day) { day_ = day; }
  // 0-23
  virtual int getHour() const { return hour_; }
  virtual void setHour(int hour) { hour_ = hour; }
  virtual int getMinute() const { return minute_; }
  virtual void setMinute(int minute) { minute_ = minute; }
  virtual int getSeconds() const { return seconds_; }
  virtual void setSeconds(int seconds) { seconds_ = seconds; }
  // 0-6, Sunday 0
  virtual int getWeekDay() const { return weekDay_; }
  virtual void setWeekDay(int weekDay) { weekDay_ = weekDay; }
  // 0-365
  virtual int getYearDay() const { return yearDay_; }
  virtual void setYearDay(int yearDay) { yearDay_ = yearDay; }
  // Seconds east of UTC.
  virtual double getOffsetGMT() const { return offsetGMT_; }
  virtual void setOffsetGMT(double offset) { offsetGMT_ = offset; }

 private:
  QNDDate(long time, const std::tm& timeInfo);
  void fillFields();

  long time_ = 0;
  std::tm timeInfo_{};
  int year_ = 0;
  int month_ = 0;
  int day_ = 0;
  int hour_ = 0;
  int minute_ = 0;
  int seconds_ = 0;
  int weekDay_ = 0;
  int yearDay_ = 0;
  double offsetGMT_ = 0;
};

}  // namespace quandor
