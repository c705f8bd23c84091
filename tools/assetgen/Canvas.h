// A straight-alpha RGBA picture that the asset generator paints on: shapes
// (rectangles with optional rounded corners, ellipses, polygons) filled with a
// colour or a vertical gradient, strokes, and text drawn by a Glyphs source.
// Coordinates are in the description's units (design points for sheets),
// origin top-left, y down; units * scale = pixels. Edges are antialiased by
// 4 x 4 supersampling. Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Colour {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight alpha
};

// "#rgb", "#rrggbb" or "#rrggbbaa"; false (out untouched) for anything else.
bool parseColour(const std::string& text, Colour* out);

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

class Canvas {
 public:
  // width x height units at scale pixels per unit, fully transparent.
  Canvas(float width, float height, float scale);

  int pixelWidth() const { return w_; }
  int pixelHeight() const { return h_; }
  float scale() const { return scale_; }
  // w * h RGBA8 pixels, top row first, straight alpha.
  std::vector<uint8_t> rgba8() const;

  // Paints colour over the pixels covered by the shape. top/bottom give a
  // vertical gradient across the shape's box (equal for a flat fill).
  void fillRoundedRect(const Box& box, float radius, const Colour& top, const Colour& bottom);
  void fillEllipse(const Box& box, const Colour& top, const Colour& bottom);
  // Even-odd fill of the polygon (points in units).
  void fillPolygon(const std::vector<float>& xy, const Colour& colour);
  // The band of the given width inside the shape's edge.
  void strokeRoundedRect(const Box& box, float radius, float width, const Colour& colour);
  void strokeEllipse(const Box& box, float width, const Colour& colour);

  // Paints colour through a coverage mask (8-bit, mw x mh, top row first) at
  // pixel position (px, py).
  void paintMask(const std::vector<uint8_t>& mask, int mw, int mh, int px, int py, const Colour& colour);
  // Replaces the pixels under src, placed with its top-left at pixel (px, py),
  // by src's pixels (the part that fits).
  void copyFrom(const Canvas& src, int px, int py);

 private:
  template <typename Inside>
  void paint(const Box& bounds, Inside inside, const Colour& top, const Colour& bottom,
             const Box& gradientBox);
  void blend(int x, int y, const Colour& c, float coverage);

  int w_, h_;
  float scale_;
  std::vector<float> px_;  // straight-alpha RGBA floats
};

}  // namespace assetgen
