// Point, size and rectangle values (plain structs, copied by value).
#pragma once

namespace engine {

// Plain float values for positions and areas, where a Rect stores an origin and a size and derives
// its far edges on each call.
struct Point {
  float x = 0, y = 0;
  Point() = default;
  Point(float px, float py) : x(px), y(py) {}
  // Exact comparison without tolerance: values that differ only by rounding are unequal.
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
  float width = 0, height = 0;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  // Edges included.
  bool containsPoint(const Point& p) const {
    // A negative width puts maxX below minX, so no point is inside; the same goes for height.
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  bool intersectsRect(const Rect& r) const {
    // Looks for a gap on either axis. Touching edges leave none: x ranges 0 to 10 and 10 to 20
    // intersect if the y ranges do too.
    return !(r.minX() > maxX() || r.maxX() < minX() || r.minY() > maxY() || r.maxY() < minY());
  }
  bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

}  // namespace engine
