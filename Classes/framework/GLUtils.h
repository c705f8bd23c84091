// Drawing primitives and scissor clipping for display objects and screens.
// Positions are window pixels under the current model-view matrix (each call
// pushes and pops the matrix around its primitive); colours are straight
// red, green, blue, alpha floats. Main thread only (GL).
#pragma once

#include "engine/Array.h"
#include "engine/Geometry.h"

namespace quandor {

class QNDRectangle;
class QNDVector2;

class GLUtils {
 public:
  static void DrawPoint(float x, float y, float size, float r, float g, float b, float a);
  // The positions of the first count vectors as points.
  static void DrawBatchedPoints(QNDVector2* const* vectors, int count, float size, float r, float g, float b,
                                float a);
  static void DrawLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a,
                       float width);
  // A filled (convex) polygon or its closed outline. Fewer than count points
  // given means the points given; under 2 draws nothing.
  static void DrawPolygon(const engine::Point* points, int count, float r, float g, float b, float a,
                          bool filled);
  // The same for an engine array of QNDVector2 (other objects are skipped).
  static void DrawPolygon(const engine::Array* vectors, int count, float r, float g, float b, float a,
                          bool filled);
  // A circle's outline from angle 0, without the line to the centre.
  static void DrawCircle(float x, float y, float radius, float r, float g, float b, float a);

  // Scissor test on the design-point rectangle: (x·k + width offset,
  // y·k + height offset, width·k, height·k) in window pixels, with k the
  // resolution scale, doubled on HD displays.
  static void EnableClippingInRect(float x, float y, float width, float height);
  static void EnableClippingInRect(const QNDRectangle& rect);
  static void DisableClipping();

  // Segments of DrawCircle's outline.
  static constexpr unsigned kCircleSegments = 32;
};

}  // namespace quandor
