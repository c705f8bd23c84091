/*
 * Draws smooth-edged shapes, masks and other canvases into float RGBA pixels with straight alpha,
 * and converts the result to 8 bits. Each fill or stroke gives paint a bounding box and an inside
 * test; paint samples the test within every pixel and passes the share of hits to blend as
 * coverage. Shapes use units that scale_ turns into pixels, while paintMask and copyFrom work in
 * whole pixels. Later drawing goes over earlier drawing, except that copyFrom replaces it.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assetgen {

namespace {
// Gives 16 samples a pixel, so edge coverage moves in steps of 1/16.
constexpr int kSamples = 4;  // per axis

float hexByte(const std::string& s, size_t at, size_t digits) {
  unsigned v = static_cast<unsigned>(std::strtoul(s.substr(at, digits).c_str(), nullptr, 16));
  // Doubles a single digit, as short colours need: 8 becomes 136, which is 0x88.
  if (digits == 1) v *= 17;
  return static_cast<float>(v) / 255.0f;
}

bool insideRoundedRect(const Box& b, float r, float x, float y) {
  if (x < b.x || y < b.y || x > b.x + b.w || y > b.y + b.h) return false;
  // A radius over half the shorter side would make the corner circles overlap.
  r = std::min(r, std::min(b.w, b.h) / 2);
  if (r <= 0) return true;
  // Distance to the rectangle inset by r, zero along an axis within it, so only corners are cut.
  // For a 10 x 10 box at 0 with r = 3, point (1, 1) gives 4 + 4 <= 9, inside; (0.5, 0.5) gives
  // 12.5, outside.
  float dx = std::max({b.x + r - x, 0.0f, x - (b.x + b.w - r)});
  float dy = std::max({b.y + r - y, 0.0f, y - (b.y + b.h - r)});
  return dx * dx + dy * dy <= r * r;
}

bool insideEllipse(const Box& b, float x, float y) {
  if (b.w <= 0 || b.h <= 0) return false;
  float nx = (x - (b.x + b.w / 2)) / (b.w / 2);
  float ny = (y - (b.y + b.h / 2)) / (b.h / 2);
  return nx * nx + ny * ny <= 1.0f;
}

// The size may turn negative; the inside tests then reject every point, and a very wide stroke
// becomes a solid shape.
Box shrink(const Box& b, float by) { return Box{b.x + by, b.y + by, b.w - 2 * by, b.h - 2 * by}; }
}  // namespace

bool parseColour(const std::string& text, Colour* out) {
  if (text.empty() || text[0] != '#') return false;
  // strtoul would accept signs and spaces, so other characters are refused first. On failure *out
  // is untouched.
  if (text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
  size_t n = text.size() - 1;
  if (n == 3) {
    *out = Colour{hexByte(text, 1, 1), hexByte(text, 2, 1), hexByte(text, 3, 1), 1.0f};
  } else if (n == 6 || n == 8) {
    *out = Colour{hexByte(text, 1, 2), hexByte(text, 3, 2), hexByte(text, 5, 2),
                  n == 8 ? hexByte(text, 7, 2) : 1.0f};
  } else {
    return false;
  }
  return true;
}

// Rounds to whole pixels, with at least one each way.
Canvas::Canvas(float width, float height, float scale)
    : w_(std::max(1, static_cast<int>(std::lround(width * scale)))),
      h_(std::max(1, static_cast<int>(std::lround(height * scale)))),
      scale_(scale),
      px_(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}

std::vector<uint8_t> Canvas::rgba8() const {
  std::vector<uint8_t> out(px_.size());
  for (size_t i = 0; i < px_.size(); ++i) {
    out[i] = static_cast<uint8_t>(std::lround(std::clamp(px_[i], 0.0f, 1.0f) * 255.0f));
  }
  return out;
}

void Canvas::blend(int x, int y, const Colour& c, float coverage) {
  float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  float a = c.a * coverage;
  // Also keeps outA above zero for the divisions below.
  if (a <= 0) return;
  // Over a transparent pixel keep is 0, so half-covered red stays pure red with alpha 0.5 and
  // edges do not darken.
  float keep = p[3] * (1 - a);
  float outA = a + keep;
  p[0] = (c.r * a + p[0] * keep) / outA;
  p[1] = (c.g * a + p[1] * keep) / outA;
  p[2] = (c.b * a + p[2] * keep) / outA;
  p[3] = outA;
}

template <typename Inside>
void Canvas::paint(const Box& bounds, Inside inside, const Colour& top, const Colour& bottom,
                   const Box& gradientBox) {
  // Rounds outwards to include partly covered pixels, then clips to the canvas.
  int x0 = std::max(0, static_cast<int>(std::floor(bounds.x * scale_)));
  int y0 = std::max(0, static_cast<int>(std::floor(bounds.y * scale_)));
  int x1 = std::min(w_, static_cast<int>(std::ceil((bounds.x + bounds.w) * scale_)));
  int y1 = std::min(h_, static_cast<int>(std::ceil((bounds.y + bounds.h) * scale_)));
  for (int y = y0; y < y1; ++y) {
    // The gradient is taken at the row's centre, so one colour serves the whole row.
    float t =
        gradientBox.h > 0 ? std::clamp(((y + 0.5f) / scale_ - gradientBox.y) / gradientBox.h, 0.0f, 1.0f) : 0;
    Colour c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
             top.a + (bottom.a - top.a) * t};
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          float ux = (x + (sx + 0.5f) / kSamples) / scale_;
          float uy = (y + (sy + 0.5f) / kSamples) / scale_;
          if (inside(ux, uy)) ++hits;
        }
      }
      if (hits) blend(x, y, c, static_cast<float>(hits) / (kSamples * kSamples));
    }
  }
}

void Canvas::fillRoundedRect(const Box& box, float radius, const Colour& top, const Colour& bottom) {
  paint(
      box, [&](float x, float y) { return insideRoundedRect(box, radius, x, y); }, top, bottom, box);
}

void Canvas::fillEllipse(const Box& box, const Colour& top, const Colour& bottom) {
  paint(
      box, [&](float x, float y) { return insideEllipse(box, x, y); }, top, bottom, box);
}

void Canvas::fillPolygon(const std::vector<float>& xy, const Colour& colour) {
  if (xy.size() < 6) return;
  float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    minX = std::min(minX, xy[i]);
    maxX = std::max(maxX, xy[i]);
    minY = std::min(minY, xy[i + 1]);
    maxY = std::max(maxY, xy[i + 1]);
  }
  size_t n = xy.size() / 2;
  auto inside = [&](float x, float y) {
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      // Even-odd rule: each edge crossed to the right of the point flips the result. The first
      // comparison skips horizontal edges, which also prevents a division by zero.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  Box bounds{minX, minY, maxX - minX, maxY - minY};
  paint(bounds, inside, colour, colour, Box{});
}

void Canvas::strokeRoundedRect(const Box& box, float radius, float width, const Colour& colour) {
  Box inner = shrink(box, width);
  // Reducing the radius by the width keeps the stroke even around corners.
  float innerRadius = std::max(0.0f, radius - width);
  paint(
      box,
      [&](float x, float y) {
        return insideRoundedRect(box, radius, x, y) && !insideRoundedRect(inner, innerRadius, x, y);
      },
      colour, colour, Box{});
}

void Canvas::strokeEllipse(const Box& box, float width, const Colour& colour) {
  Box inner = shrink(box, width);
  paint(
      box, [&](float x, float y) { return insideEllipse(box, x, y) && !insideEllipse(inner, x, y); }, colour,
      colour, Box{});
}

void Canvas::paintMask(const std::vector<uint8_t>& mask, int mw, int mh, int px, int py,
                       const Colour& colour) {
  for (int y = 0; y < mh; ++y) {
    int ty = py + y;
    if (ty < 0 || ty >= h_) continue;
    for (int x = 0; x < mw; ++x) {
      int tx = px + x;
      if (tx < 0 || tx >= w_) continue;
      // The mask holds mw bytes a row, top row first; 255 is full coverage.
      uint8_t m = mask[static_cast<size_t>(y) * mw + x];
      if (m) blend(tx, ty, colour, m / 255.0f);
    }
  }
}

void Canvas::copyFrom(const Canvas& src, int px, int py) {
  for (int y = 0; y < src.h_; ++y) {
    int ty = py + y;
    if (ty < 0 || ty >= h_) continue;
    for (int x = 0; x < src.w_; ++x) {
      int tx = px + x;
      if (tx < 0 || tx >= w_) continue;
      const float* from = &src.px_[(static_cast<size_t>(y) * src.w_ + x) * 4];
      // Copies alpha too, so transparent source pixels erase what was there.
      std::copy(from, from + 4, &px_[(static_cast<size_t>(ty) * w_ + tx) * 4]);
    }
  }
}

}  // namespace assetgen
