// A bitmap font in the BMFont text format (.fnt): one line per record, a tag
// followed by key=value pairs (values may be quoted):
//   info face="Tahoma" size=56 ...      (face and size kept; the rest ignored)
//   common lineHeight=68 base=54 scaleW=512 scaleH=512 pages=1
//   page id=0 file="tahoma_0.png"
//   char id=65 x=2 y=3 width=30 height=40 xoffset=1 yoffset=8 xadvance=32 page=0
//   kerning first=65 second=86 amount=-3
// Other tags ("chars", "kernings", unknown ones) are ignored. Page files are
// found beside the .fnt file; a page path that is absolute or climbs out of
// that folder ("..") is refused.
//
// Parsing needs no GL; the page textures are loaded by the labels that draw.
// Fonts are immutable once made, so any thread may read one; the cache is for
// the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

struct BMFontGlyph {
  uint32_t id = 0;
  float x = 0, y = 0, width = 0, height = 0;  // the glyph's rectangle in its page, pixels
  float xOffset = 0, yOffset = 0;             // from the pen and the line's top
  float xAdvance = 0;
  int page = 0;
};

class BMFont : public Object {
 public:
  // Parses the file. nullptr, with one log line naming the file, the line and
  // the reason, when it cannot be read or is not a usable BMFont text file
  // (no "common" line, a line height that is not positive, no page, a char on
  // a page that does not exist, a number that does not parse, a refused page
  // path). Autoreleased.
  static BMFont* createFromFile(const std::string& path);
  // The same for text in memory; pages are looked up under folder, and name
  // stands for the file in log lines.
  static BMFont* createFromText(const std::string& text, const std::string& folder, const std::string& name);

  // The font parsed from path, parsed once and kept by the cache (the caller
  // borrows), or nullptr as createFromFile. Failures are not cached.
  static BMFont* cached(const std::string& path);
  static void purgeCache();

  const std::string& face() const { return face_; }
  float size() const { return size_; }
  float lineHeight() const { return lineHeight_; }
  float base() const { return base_; }
  // Full paths of the page images, by page id.
  const std::vector<std::string>& pages() const { return pages_; }
  // The glyph of a code point, or nullptr when the font has none.
  const BMFontGlyph* glyph(uint32_t code) const;
  std::size_t glyphCount() const { return glyphs_.size(); }
  // The kerning amount between two code points (0 when none).
  float kerning(uint32_t first, uint32_t second) const;

 private:
  BMFont() = default;
  bool parse(const std::string& text, const std::string& folder, const std::string& name);

  std::string face_;
  float size_ = 0;
  float lineHeight_ = 0;
  float base_ = 0;
  std::vector<std::string> pages_;
  std::map<uint32_t, BMFontGlyph> glyphs_;
  std::map<std::pair<uint32_t, uint32_t>, float> kernings_;
};

}  // namespace engine
