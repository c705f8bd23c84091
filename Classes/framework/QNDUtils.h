// Static helpers: plane geometry, a random float, HD file names and number
// formatting. Pure functions, except AppendSuffix (reads the display facts)
// and RandomFloatBetween (draws from the C library's 48-bit generator, which
// is process-wide and not thread-safe); those two belong to the main thread.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace quandor {

// The display facts that the framework's file-name rules depend on.
struct QNDDisplayFacts {
  bool hdDisplay = false;
  bool autoNonRetinaTextures = false;
};

class QNDUtils {
 public:
  // sqrt((x2 − x1)² + (y2 − y1)²).
  static float DistanceBetween(float x1, float y1, float x2, float y2);
  // x ≤ px ≤ x + width and y ≤ py ≤ y + height: edges included.
  static bool IsPointInsideRectangle(float px, float py, float x, float y, float width, float height);
  // x1 < px < x2 and y1 < py < y2: edges excluded.
  static bool IsPoint(float px, float py, float x1, float y1, float x2, float y2);
  // (px − cx)²/rx² + (py − cy)²/ry² ≤ 1.
  static bool IsPointInEllipse(float px, float py, float cx, float cy, float rx, float ry);
  // atan2(y2 − y1, x2 − x1), in radians.
  static float AngleBetween(float x1, float y1, float x2, float y2);
  // The target when |target − current| < 2, else current + (target − current) / divisor.
  static float FollowValue(float current, float target, float divisor);
  // A 48-bit-generator draw r (0 ≤ r < 2^31) scaled into [a, b).
  static float RandomFloatBetween(float a, float b);
  // point turned about centre by angle radians, counter-clockwise.
  static engine::Point RotatePoint(const engine::Point& point, const engine::Point& centre, float angle);
  // path + "-hd." + extension on HD displays, else path + "." + extension.
  static std::string AppendSuffix(const std::string& path, const std::string& extension);
  // The decimal digits of n with "," between groups of three from the right:
  // 1234567 gives "1,234,567", 0 gives "0"; a negative n gets a leading "-".
  static std::string FormatNumberWithComma(long long n);
  // From 10^9 up: the integer part in units of 10^15, 10^12 or 10^9 (with
  // commas), ".", the next five digits (truncated) and "Q", "T" or "B"
  // (1500000000 gives "1.50000B"). Smaller n as FormatNumberWithComma.
  static std::string FormatNumberWithSigns(long long n);

  // Where the display facts come from. The engine-wide state installs its
  // reader; until one is installed the display is not HD and automatic
  // non-retina textures are off. Main thread.
  using DisplayFactsReader = QNDDisplayFacts (*)();
  static void SetDisplayFactsReader(DisplayFactsReader reader);
  static QNDDisplayFacts GetDisplayFacts();
};

}  // namespace quandor
