// The TrueType label: FreeType rasterisation into a premultiplied RGBA texture.
#include "engine/TTFLabel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/GLState.h"
#include "engine/Log.h"

namespace engine {

// Tried by render() whenever a label's own font file cannot be opened, so it is looked up in the
// same face cache under this path.
const char* const kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// Upper bound for either side of a raster. render() clamps sizes to one more than this, so that an
// oversize request still shows up as 4097 and can be logged before it is cut.
constexpr int kMaxTextureSide = 4096;

// FreeType and the faces opened so far, kept for the process (main thread).
struct Fonts {
  FT_Library library = nullptr;
  // Remembers a failed FreeType start, so it is tried and logged once only; after that openFace()
  // returns nullptr at once.
  bool initFailed = false;
  std::map<std::string, FT_Face> faces;
};

// The holder is allocated once and never deleted, so no static destructor can take the faces away
// from a label still alive at exit.
Fonts& fonts() {
  static auto* f = new Fonts();
  return *f;
}

// The face of the file (opened once), or nullptr.
FT_Face openFace(const std::string& path) {
  Fonts& f = fonts();
  if (!f.library && !f.initFailed) {
    if (FT_Init_FreeType(&f.library) != 0) {
      f.initFailed = true;
      f.library = nullptr;
      log("TTFLabel: FreeType cannot be initialised");
    }
  }
  if (!f.library) return nullptr;
  auto it = f.faces.find(path);
  if (it != f.faces.end()) return it->second;
  FT_Face face = nullptr;
  // An empty path is turned into an error without asking FreeType. Only successful opens reach the
  // map, so a cached entry is never null.
  FT_Error err = path.empty() ? 1 : FT_New_Face(f.library, path.c_str(), 0, &face);
  if (err != 0 || !face) return nullptr;  // tried again next time: the file may appear
  f.faces[path] = face;
  return face;
}

// Puts one rendered glyph bitmap into the image at (left, top), keeping the
// larger coverage where glyphs overlap.
void blit(const FT_Bitmap& bm, int left, int top, Image& img) {
  for (unsigned row = 0; row < bm.rows; ++row) {
    int y = top + static_cast<int>(row);
    if (y < 0 || y >= img.height) continue;
    // Rows are stepped by pitch, not width, because a bitmap row may carry padding bytes.
    const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col) {
      int x = left + static_cast<int>(col);
      if (x < 0 || x >= img.width) continue;
      // Monochrome bitmaps pack eight pixels to a byte, highest bit first: column 10 is byte 1,
      // mask 0x80 >> 2 = 0x20. Grey bitmaps hold one coverage byte per pixel, and other formats
      // are left out.
      unsigned char a;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        a = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
        a = src[col];
      else
        continue;
      uint8_t* px = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      // Equal values in all four channels are white premultiplied by the coverage. Taking the
      // maximum means a faint edge of 100 over an existing 180 leaves 180 instead of thinning the
      // earlier glyph.
      uint8_t v = std::max(px[3], a);
      px[0] = px[1] = px[2] = px[3] = v;
    }
  }
}

}  // namespace

TTFLabel* TTFLabel::create(const std::string& text, const std::string& fontFile, float fontSize,
                           const Size& dimensions, TextAlignment alignment,
                           VerticalTextAlignment verticalAlignment) {
  // The fields are assigned directly, not through the setters, since each setter would rasterise
  // the text again; one render() at the end covers them all.
  auto* label = new TTFLabel();
  label->setAnchorPoint(Point(0.5f, 0.5f));
  label->text_ = text;
  label->fontFile_ = fontFile;
  label->fontSize_ = fontSize;
  label->dimensions_ = dimensions;
  label->alignment_ = alignment;
  label->verticalAlignment_ = verticalAlignment;
  label->render();
  label->autorelease();
  return label;
}

TTFLabel::~TTFLabel() { safeRelease(texture_); }

// Like the other layout setters, rasterises at once but only when the value changes, so
// textureSize() is right on return while the GL upload waits for draw().
void TTFLabel::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

void TTFLabel::setFontName(const std::string& fontFile) {
  if (fontFile == fontFile_) return;
  fontFile_ = fontFile;
  render();
}

void TTFLabel::setFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  render();
}

void TTFLabel::setDimensions(const Size& dimensions) {
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  render();
}

void TTFLabel::setHorizontalAlignment(TextAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  render();
}

void TTFLabel::setVerticalAlignment(VerticalTextAlignment alignment) {
  if (alignment == verticalAlignment_) return;
  verticalAlignment_ = alignment;
  render();
}

Size TTFLabel::textureSize() const {
  return Size(static_cast<float>(raster_.width), static_cast<float>(raster_.height));
}

void TTFLabel::render() {
  // Everything is reset before the first check, so each early return below leaves an empty label
  // with a 0 x 0 content size and no pixels from the previous text.
  raster_ = Image();
  textureStale_ = true;
  // The base version is called by name because the label's own override ignores its argument.
  TransformNode::setContentSize(Size());
  fontInUse_.clear();

  FT_Face face = openFace(fontFile_);
  if (face) {
    fontInUse_ = fontFile_;
  } else {
    // Log the fallback once per missing font, not at every change of text.
    static std::set<std::string> reported;
    if (reported.insert(fontFile_).second)
      log("TTFLabel: cannot load font \"%s\"; using the default font %s", fontFile_.c_str(),
          kDefaultFontPath);
    face = openFace(kDefaultFontPath);
    if (!face) {
      if (reported.insert(kDefaultFontPath).second)
        log("TTFLabel: cannot load the default font %s; labels stay empty", kDefaultFontPath);
      return;
    }
    fontInUse_ = kDefaultFontPath;
  }
  if (text_.empty()) return;
  // Written as a negated comparison so that a NaN size is turned away as well.
  if (!(fontSize_ >= 1)) {
    log("TTFLabel: font size %g is below 1 pixel; nothing is rendered", fontSize_);
    return;
  }
  float size = std::min(fontSize_, 2048.0f);
  // The face is shared by all labels using the file, so its size has to be set again on each
  // render. FreeType takes 1/64 units, and at 72 dpi a point equals a pixel: 20 pixels becomes
  // 1280.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
    log("TTFLabel: the font %s cannot be set to %g pixels", fontInUse_.c_str(), size);
    return;
  }
  const FT_Size_Metrics& m = face->size->metrics;
  // The metrics are in 1/64 pixel and are rounded up to whole pixels: an ascender of 1190 is
  // 18.59, giving 19.
  const int ascender = static_cast<int>(std::ceil(m.ascender / 64.0));
  const int lineHeight = std::max(1, static_cast<int>(std::ceil(m.height / 64.0)));
  const bool kerning = FT_HAS_KERNING(face);

  std::unordered_map<char32_t, float> advances;
  // Kerning between two neighbours in pixels. A prev of 0 marks the start of a line, where there
  // is no pair.
  auto kern = [&](char32_t prev, char32_t c) -> float {
    if (!kerning || !prev) return 0;
    FT_Vector k;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, prev), FT_Get_Char_Index(face, c), FT_KERNING_DEFAULT,
                       &k) != 0)
      return 0;
    return k.x / 64.0f;
  };
  // Width a character adds after prev, as measured by the line breaker. The glyph's own advance is
  // cached per character, but kerning depends on the pair and is added each time. The drawing loop
  // below adds the same two parts, so lines come out as wide as they were measured.
  auto advance = [&](char32_t prev, char32_t c) -> float {
    auto it = advances.find(c);
    if (it == advances.end()) {
      float a = 0;
      if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) a = face->glyph->advance.x / 64.0f;
      it = advances.emplace(c, a).first;
    }
    return it->second + kern(prev, c);
  };

  std::vector<TextLine> lines = breakLines(decodeUtf8(text_), dimensions_.width, false, true, advance);
  float widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.width);
  int textW = static_cast<int>(std::ceil(std::min(widest, kMaxTextureSide + 1.0f)));
  // Multiplied as long long, because a very long text could overflow an int before the clamp
  // applies.
  int textH = static_cast<int>(std::min<long long>(
      static_cast<long long>(lineHeight) * static_cast<long long>(lines.size()), kMaxTextureSide + 1));
  // Sizes are clamped before they become ints, so absurd dimensions stay defined.
  auto side = [](float dimension, int own) {
    // Zero, negative and NaN dimensions all fall back to the text's own extent; a fraction rounds
    // up, so 100.2 gives 101.
    if (!(dimension > 0)) return own;
    return static_cast<int>(std::ceil(std::min(dimension, kMaxTextureSide + 1.0f)));
  };
  int w = side(dimensions_.width, textW);
  int h = side(dimensions_.height, textH);
  if (w > kMaxTextureSide || h > kMaxTextureSide) {
    log("TTFLabel: a %d x %d texture is too large; cut to %d pixels a side", w, h, kMaxTextureSide);
    w = std::min(w, kMaxTextureSide);
    h = std::min(h, kMaxTextureSide);
  }
  if (w <= 0 || h <= 0) return;
  raster_.width = w;
  raster_.height = h;
  // Zero bytes are fully transparent, so pixels no glyph touches need no further work.
  raster_.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);

  int y0 = 0;
  // The offset goes negative when the block is taller than the texture: 80 pixels of text in 50,
  // bottom aligned, starts at -30, and blit() drops the rows above the top edge.
  if (verticalAlignment_ == VerticalTextAlignment::Center)
    y0 = (h - textH) / 2;
  else if (verticalAlignment_ == VerticalTextAlignment::Bottom)
    y0 = h - textH;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int baseline = y0 + static_cast<int>(i) * lineHeight + ascender;
    // Lines go downwards, so once one starts below the texture the rest do too.
    if (baseline - ascender >= h) break;
    float pen = alignedLineX(alignment_, static_cast<float>(w), lines[i].width);
    char32_t prev = 0;
    for (char32_t c : lines[i].text) {
      pen += kern(prev, c);
      prev = c;
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      FT_GlyphSlot g = face->glyph;
      // The glyph lands on a whole pixel while pen keeps its fraction, so rounding does not add up
      // along the line. bitmap_top counts upwards from the baseline and is therefore subtracted.
      blit(g->bitmap, static_cast<int>(std::floor(pen)) + g->bitmap_left, baseline - g->bitmap_top, raster_);
      pen += g->advance.x / 64.0f;
    }
  }
  TransformNode::setContentSize(textureSize());
}

void TTFLabel::draw() {
  if (textureStale_) {
    textureStale_ = false;
    // The old texture is let go even if the new raster is empty, so a cleared label stops drawing.
    // The reference taken on the new one is given back here or in the destructor.
    safeRelease(texture_);
    texture_ = nullptr;
    if (raster_.width > 0 && raster_.height > 0) {
      texture_ = Texture2D::createWithRGBA(raster_.rgba.data(), raster_.width, raster_.height);
      safeRetain(texture_);
    }
  }
  if (!texture_) return;
  // The texels are premultiplied, so the tint must be too: at opacity 128, a is about 0.502 and a
  // full red channel is passed as 0.502, not 1.
  float a = opacity_ / 255.0f;
  drawTextureInRect(texture_,
                    Rect(0, 0, static_cast<float>(raster_.width), static_cast<float>(raster_.height)),
                    color_.r / 255.0f * a, color_.g / 255.0f * a, color_.b / 255.0f * a, a);
}

}  // namespace engine
