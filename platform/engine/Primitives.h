// Drawing primitives in the uniform-colour program, under the current
// model-view matrix, in window pixels. Colours are straight-alpha RGBA floats
// (0..1); they are premultiplied for the (ONE, ONE_MINUS_SRC_ALPHA) blend.
// Main thread only, with the GL view's context current.
#pragma once

#include <cstddef>

#include "engine/Geometry.h"

namespace engine {

struct Color4F {
  float r = 0, g = 0, b = 0, a = 1;
  Color4F() = default;
  Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
};

// Square points of size pixels.
void drawPoint(const Point& p, float size, const Color4F& color);
void drawPoints(const Point* points, size_t count, float size, const Color4F& color);
// A line of width pixels (clamped to the widths the GL supports).
void drawLine(const Point& from, const Point& to, float width, const Color4F& color);
// A polygon's outline (closed: the last point joins the first) or open path.
void drawPoly(const Point* points, size_t count, bool closed, const Color4F& color);
// A filled convex polygon (triangle fan from the first point).
void drawSolidPoly(const Point* points, size_t count, const Color4F& color);
// A circle outline of segments lines starting at angle (radians), optionally
// with the line from the start point to the centre.
void drawCircle(const Point& centre, float radius, float angle, unsigned segments, bool lineToCentre,
                const Color4F& color);

}  // namespace engine
