/*
 * Opens one font through FreeType, turns characters into 8-bit coverage masks and lays a line of
 * them out on a canvas. The constructor sets up library and face, and the metric, render and
 * kerning methods use that face without checking it, so ok() must be true before they are called.
 * drawText decodes the text, places each glyph relative to a baseline origin, and paints only once
 * the ink bounds of the whole line are known. FreeType's 26.6 fixed-point values become whole
 * pixels by >> 6.
 */
#include "Glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace assetgen {

namespace {
FT_Face faceOf(void* f) { return static_cast<FT_Face>(f); }
}  // namespace

Glyphs::Glyphs(const std::string& fontPath, int pixelSize) : size_(pixelSize) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    error_ = "FreeType cannot start";
    return;
  }
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fontPath.c_str(), 0, &face) != 0) {
    error_ = "cannot read font " + fontPath;
    return;
  }
  // A width of 0 means "same as the height". On failure the face is released here and face_ stays
  // null, so ok() reports false; the destructor still releases the library.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    error_ = "font " + fontPath + " has no size " + std::to_string(pixelSize);
    return;
  }
  face_ = face;
}

Glyphs::~Glyphs() {
  // The face must go first: FT_Done_FreeType also destroys the library's remaining faces.
  if (face_) FT_Done_Face(faceOf(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int Glyphs::ascender() const { return static_cast<int>(faceOf(face_)->size->metrics.ascender >> 6); }

int Glyphs::lineHeight() const { return static_cast<int>(faceOf(face_)->size->metrics.height >> 6); }

bool Glyphs::render(uint32_t code, Glyph* out) const {
  FT_Face face = faceOf(face_);
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 means the font does not map this character; loading it would draw the missing-glyph
  // shape.
  if (index == 0 && code != ' ') return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
  // The bitmap belongs to the face's single glyph slot and the next load overwrites it, hence the
  // copy into out.
  const FT_Bitmap& bm = face->glyph->bitmap;
  out->w = static_cast<int>(bm.width);
  out->h = static_cast<int>(bm.rows);
  out->left = face->glyph->bitmap_left;
  out->top = face->glyph->bitmap_top;
  out->advance = static_cast<int>(face->glyph->advance.x >> 6);
  out->mask.assign(static_cast<size_t>(out->w) * out->h, 0);
  for (int y = 0; y < out->h; ++y) {
    // Rows are pitch bytes apart, which can be more than the width, so each is copied on its own
    // into the tightly packed mask.
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + out->w, out->mask.begin() + static_cast<ptrdiff_t>(y) * out->w);
  }
  return true;
}

int Glyphs::kerning(uint32_t first, uint32_t second) const {
  FT_Face face = faceOf(face_);
  if (!FT_HAS_KERNING(face)) return 0;
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second),
                     FT_KERNING_DEFAULT, &k) != 0)
    return 0;
  return static_cast<int>(k.x >> 6);
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of continuation bytes; a stray continuation byte
    // gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: for C3 A9, C3 & 1F = 3, then 3 << 6 | 29 (hex) = E9.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (n & 0x3F);
    }
    if (valid) out.push_back(code);
    // After a bad sequence only one byte is skipped, so a character starting inside it is still
    // found.
    i += valid ? extra + 1 : 1;
  }
  return out;
}

void drawText(Canvas& canvas, const Glyphs& glyphs, const std::string& text, float cx, float cy,
              const Colour& colour, float outlineWidth, const Colour& outline) {
  struct Placed {
    Glyph g;
    int x, y;  // mask's top-left relative to the baseline origin
  };
  std::vector<Placed> placed;
  int pen = 0;
  // Reversed bounds: if no glyph has pixels, minX stays above maxX.
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  uint32_t previous = 0;
  for (uint32_t code : decodeUtf8(text)) {
    Placed p;
    if (!glyphs.render(code, &p.g)) continue;
    if (previous) pen += glyphs.kerning(previous, code);
    previous = code;
    p.x = pen + p.g.left;
    p.y = -p.g.top;
    pen += p.g.advance;
    // A glyph without pixels, such as a space, moves the pen but not the bounds.
    if (p.g.w > 0 && p.g.h > 0) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x + p.g.w);
      maxY = std::max(maxY, p.y + p.g.h);
    }
    placed.push_back(std::move(p));
  }
  if (minX > maxX) return;  // no ink
  // With ink from 2 to 32 and cx = 100, ox is 83 and the ink spans 85 to 115.
  int ox = static_cast<int>(std::lround(cx - (minX + maxX) / 2.0f));
  int oy = static_cast<int>(std::lround(cy - (minY + maxY) / 2.0f));
  // Sixteen shifted copies, 22.5 degrees apart, go down before the fill so that the fill stays on
  // top.
  if (outlineWidth > 0) {
    const int steps = 16;
    for (int s = 0; s < steps; ++s) {
      double angle = 2 * M_PI * s / steps;
      int dx = static_cast<int>(std::lround(std::cos(angle) * outlineWidth));
      int dy = static_cast<int>(std::lround(std::sin(angle) * outlineWidth));
      for (const Placed& p : placed)
        canvas.paintMask(p.g.mask, p.g.w, p.g.h, ox + p.x + dx, oy + p.y + dy, outline);
    }
  }
  for (const Placed& p : placed) canvas.paintMask(p.g.mask, p.g.w, p.g.h, ox + p.x, oy + p.y, colour);
}

}  // namespace assetgen
