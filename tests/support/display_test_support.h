// Sheet fixtures for the display tests: sprite-sheet descriptions and sheet
// images made in the test, with a four-colour pattern that shows which way a
// frame is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Image.h"

namespace displaytest {

// One "frames" element of a sheet description (pixels, y from the top).
struct SheetFrame {
  std::string filename;
  int x, y, w, h;
  int sourceW, sourceH;
  int trimX = 0, trimY = 0;
  bool rotated = false;
};

inline std::string sheetJson(const std::string& image, const std::vector<SheetFrame>& frames) {
  std::string text = "{\"frames\": [";
  for (size_t i = 0; i < frames.size(); ++i) {
    const SheetFrame& f = frames[i];
    if (i) text += ",";
    text += "{\"filename\": \"" + f.filename + "\", \"frame\": {\"x\": " + std::to_string(f.x) +
            ", \"y\": " + std::to_string(f.y) + ", \"w\": " + std::to_string(f.w) +
            ", \"h\": " + std::to_string(f.h) + "}, \"rotated\": " + (f.rotated ? "true" : "false") +
            ", \"trimmed\": true, \"spriteSourceSize\": {\"x\": " + std::to_string(f.trimX) +
            ", \"y\": " + std::to_string(f.trimY) + ", \"w\": " + std::to_string(f.w) +
            ", \"h\": " + std::to_string(f.h) + "}, \"sourceSize\": {\"w\": " + std::to_string(f.sourceW) +
            ", \"h\": " + std::to_string(f.sourceH) + "}}";
  }
  text += "], \"meta\": {\"image\": \"" + image + "\", \"format\": \"RGBA8888\"}}";
  return text;
}

struct Colour {
  uint8_t r, g, b, a;
};
constexpr Colour kRed{255, 0, 0, 255};
constexpr Colour kGreen{0, 255, 0, 255};
constexpr Colour kBlue{0, 0, 255, 255};
constexpr Colour kWhite{255, 255, 255, 255};

// Straight-alpha RGBA pixels, top row first, transparent to begin with.
struct Canvas {
  Canvas(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width * height * 4), 0) {}
  void put(int x, int y, Colour c) {
    uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
  void fill(int x, int y, int fw, int fh, Colour c) {
    for (int j = y; j < y + fh; ++j)
      for (int i = x; i < x + fw; ++i) put(i, j, c);
  }
  bool save(const std::string& path) const { return engine::savePNG(path, rgba.data(), w, h); }
  int w, h;
  std::vector<uint8_t> rgba;
};

// The colour of an upright w x h frame's pixel (u from the left, v from the
// top): top-left quarter red, top-right green, bottom-left blue, bottom-right
// white.
inline Colour quadrantColour(int u, int v, int w, int h) {
  bool right = u >= w / 2, bottom = v >= h / 2;
  if (!bottom) return right ? kGreen : kRed;
  return right ? kWhite : kBlue;
}

// Paints the pattern of an upright w x h frame at (x, y); when rotated, as a
// sheet packer stores it: a quarter turn clockwise, h wide and w high.
inline void paintFrame(Canvas& canvas, int x, int y, int w, int h, bool rotated) {
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      Colour c = quadrantColour(u, v, w, h);
      if (rotated) {
        canvas.put(x + (h - 1 - v), y + u, c);
      } else {
        canvas.put(x + u, y + v, c);
      }
    }
}

}  // namespace displaytest
