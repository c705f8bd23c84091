/*
 * Small stateless calculations on points, numbers and file names, plus one process-wide hook, the
 * display facts reader, which AppendSuffix consults on each call through GetDisplayFacts.
 */
#include "framework/QNDUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quandor {

namespace {
QNDUtils::DisplayFactsReader gDisplayFactsReader = nullptr;
}  // namespace

float QNDUtils::DistanceBetween(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

bool QNDUtils::IsPointInsideRectangle(float px, float py, float x, float y, float width, float height) {
  return px >= x && px <= x + width && py >= y && py <= y + height;
}

// Takes two corners, not a corner and a size, and they must be ordered: with x1 >= x2 or y1 >= y2
// no point matches.
bool QNDUtils::IsPoint(float px, float py, float x1, float y1, float x2, float y2) {
  return px > x1 && px < x2 && py > y1 && py < y2;
}

bool QNDUtils::IsPointInEllipse(float px, float py, float cx, float cy, float rx, float ry) {
  float dx = px - cx, dy = py - cy;
  // With a zero radius the division gives infinity or NaN, and the comparison is false even at the
  // centre.
  return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1;
}

float QNDUtils::AngleBetween(float x1, float y1, float x2, float y2) { return std::atan2(y2 - y1, x2 - x1); }

float QNDUtils::FollowValue(float current, float target, float divisor) {
  // The snap ends an approach that would otherwise only keep shrinking the gap. From 0 to 10 with
  // divisor 2 the steps are 5, 7.5, 8.75, then 10. The divisor must not be 0.
  if (std::fabs(target - current) < 2) return target;
  return current + (target - current) / divisor;
}

float QNDUtils::RandomFloatBetween(float a, float b) {
  // Scales by 2^-31, so a draw of 2^30 gives 0.5, and between 2 and 6 the result is 4.
  double r = static_cast<double>(lrand48()) * (1.0 / 2147483648.0);
  return static_cast<float>(r * (b - a) + a);
}

engine::Point QNDUtils::RotatePoint(const engine::Point& point, const engine::Point& centre, float angle) {
  double c = std::cos(angle), s = std::sin(angle);
  double dx = point.x - centre.x, dy = point.y - centre.y;
  return engine::Point(static_cast<float>(centre.x + dx * c - dy * s),
                       static_cast<float>(centre.y + dx * s + dy * c));
}

std::string QNDUtils::AppendSuffix(const std::string& path, const std::string& extension) {
  return path + (GetDisplayFacts().hdDisplay ? "-hd." : ".") + extension;
}

std::string QNDUtils::FormatNumberWithComma(long long n) {
  // The magnitude as unsigned, so that the most negative value has one too.
  unsigned long long m =
      n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(m);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits left are a multiple of three: for 1234567 before the 2 (6
    // left) and before the 5 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string QNDUtils::FormatNumberWithSigns(long long n) {
  struct Unit {
    long long size;
    char letter;
  };
  static const Unit kUnits[] = {{1000000000000000LL, 'Q'}, {1000000000000LL, 'T'}, {1000000000LL, 'B'}};
  for (const Unit& u : kUnits) {
    // Units run from largest to smallest, so the first that fits wins. A negative n fits none and
    // is written out in full with commas.
    if (n < u.size) continue;
    char fraction[24];
    // Zero padding keeps the places right: 1000050000 leaves 50000, divided by 10000 is 5, printed
    // as "00005", giving "1.00005B".
    std::snprintf(fraction, sizeof fraction, "%05lld", (n % u.size) / (u.size / 100000));
    return FormatNumberWithComma(n / u.size) + "." + fraction + u.letter;
  }
  return FormatNumberWithComma(n);
}

void QNDUtils::SetDisplayFactsReader(DisplayFactsReader reader) { gDisplayFactsReader = reader; }

QNDDisplayFacts QNDUtils::GetDisplayFacts() {
  return gDisplayFactsReader ? gDisplayFactsReader() : QNDDisplayFacts{};
}

}  // namespace quandor
