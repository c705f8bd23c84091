// Glyphs of one TrueType font at one pixel size, rendered by FreeType as
// 8-bit coverage masks; and text drawn with them onto a canvas.
// Single-threaded; one FreeType library per object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

struct Glyph {
  std::vector<uint8_t> mask;  // w * h coverage, top row first
  int w = 0, h = 0;
  int left = 0, top = 0;  // from the pen to the mask's left edge / up to its top edge
  int advance = 0;        // pixels
};

class Glyphs {
 public:
  // Opens the font file at pixelSize pixels per em. ok() is false (and error()
  // says why) when FreeType cannot read it.
  Glyphs(const std::string& fontPath, int pixelSize);
  ~Glyphs();
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;

  bool ok() const { return face_ != nullptr; }
  const std::string& error() const { return error_; }
  int pixelSize() const { return size_; }
  // Line metrics in pixels: ascender above the baseline, line height.
  int ascender() const;
  int lineHeight() const;

  // The rendered glyph of a code point; false when the font cannot render it.
  bool render(uint32_t code, Glyph* out) const;
  // Horizontal kerning between two code points, in pixels (0 without).
  int kerning(uint32_t first, uint32_t second) const;

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
  int size_;
  std::string error_;
};

// The code points of UTF-8 text; invalid bytes are skipped.
std::vector<uint32_t> decodeUtf8(const std::string& text);

// Draws one line of text with its ink centred on (cx, cy) in pixels. With an
// outline width above 0 the text is first drawn in the outline colour at
// offsets around a circle of that radius (pixels).
void drawText(Canvas& canvas, const Glyphs& glyphs, const std::string& text, float cx, float cy,
              const Colour& colour, float outlineWidth, const Colour& outline);

}  // namespace assetgen
