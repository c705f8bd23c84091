/*
 * Breaks a Unix time into calendar fields once, at construction, and formats from the stored
 * breakdown. Ordinary dates use local time, while difference and the static StringWithFormat use
 * UTC. The time, the tm structure and the separate fields are independent after construction, so
 * which one a method reads decides whether a setter affects it.
 */
#include "framework/QNDDate.h"

#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace quandor {

namespace {

std::string format(const std::tm& timeInfo, const std::string& pattern) {
  // strftime returns 0 when the text does not fit, and the count then makes an empty string
  // whatever the buffer holds.
  std::vector<char> buffer(pattern.size() + 500);
  std::size_t n = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &timeInfo);
  return std::string(buffer.data(), n);
}

}  // namespace

QNDDate::QNDDate(long time) : time_(time) {
  const std::time_t t = static_cast<std::time_t>(time);
  localtime_r(&t, &timeInfo_);
  fillFields();
}

// Takes a ready breakdown, so difference can keep its UTC fields instead of having them converted
// to local time.
QNDDate::QNDDate(long time, const std::tm& timeInfo) : time_(time), timeInfo_(timeInfo) { fillFields(); }

void QNDDate::fillFields() {
  // tm counts years from 1900 and months from 0: 114 and 0 become 2014 and 1.
  year_ = timeInfo_.tm_year + 1900;
  month_ = timeInfo_.tm_mon + 1;
  day_ = timeInfo_.tm_mday;
  hour_ = timeInfo_.tm_hour;
  minute_ = timeInfo_.tm_min;
  seconds_ = timeInfo_.tm_sec;
  weekDay_ = timeInfo_.tm_wday;
  yearDay_ = timeInfo_.tm_yday;
  offsetGMT_ = static_cast<double>(timeInfo_.tm_gmtoff);
}

QNDDate* QNDDate::date() {
  return dateWithTimeIntervalSince1970(static_cast<long>(engine::clock().unixTime()));
}

QNDDate* QNDDate::dateWithTimeIntervalSinceNow(long seconds) {
  return dateWithTimeIntervalSince1970(static_cast<long>(engine::clock().unixTime()) + seconds);
}

QNDDate* QNDDate::dateWithTimeIntervalSince1970(long time) {
  auto* d = new QNDDate(time);
  d->autorelease();
  return d;
}

// Only the time counts; changed calendar fields make no difference.
bool QNDDate::isEqualToDate(const QNDDate* other) const { return other && other->time_ == time_; }

QNDDate* QNDDate::difference(const QNDDate* a, const QNDDate* b) {
  if (!a || !b) return nullptr;
  // The elapsed time broken down as a UTC time: its clock fields are the
  // elapsed hours, minutes and seconds whatever the local zone's offsets.
  const long elapsed = a->time_ - b->time_;
  // 3725 seconds reads as 01:02:05. From a day upward the hours wrap: 90000 seconds shows hour 1
  // on day 2. A negative result counts back from midnight, so -60 shows 23:59.
  const std::time_t t = static_cast<std::time_t>(elapsed);
  std::tm timeInfo{};
  gmtime_r(&t, &timeInfo);
  auto* d = new QNDDate(elapsed, timeInfo);
  d->autorelease();
  return d;
}

// Reads the tm structure, so setTimeInfo changes the text but setYear and the other field setters
// do not.
std::string QNDDate::stringWithFormat(const std::string& pattern) const { return format(timeInfo_, pattern); }

std::string QNDDate::StringWithFormat(long time, const std::string& pattern) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm timeInfo{};
  gmtime_r(&t, &timeInfo);
  return format(timeInfo, pattern);
}

void QNDDate::log() const {
  // Uses the time in the local zone, so it follows setTime and ignores the stored fields. The
  // ctime text brings its own newline.
  const std::time_t t = static_cast<std::time_t>(time_);
  char text[64] = {0};
  if (!ctime_r(&t, text)) text[0] = '\0';
  engine::log("%s", text);
}

}  // namespace quandor
