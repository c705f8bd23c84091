// The bitmap-font label: layout and drawing.
#include "engine/BMFontLabel.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/QuadBatch.h"
#include "engine/TextureCache.h"

namespace engine {

// Lays out UTF-8 text as glyph quads from a bitmap font and draws them in one batch per font page.
// create() and the setters for text, width, alignment and line breaking run layout(), which
// rebuilds the placed glyphs, line count and content size from scratch. draw() only reads those
// glyphs, so colour and opacity, applied to its vertices, need no new layout. Page textures wait
// for the first draw(), so a label can be created and measured without them.
BMFontLabel* BMFontLabel::create(const std::string& fntPath, const std::string& text, float width,
                                 TextAlignment alignment) {
  auto* label = new BMFontLabel();
  label->setAnchorPoint(Point(0.5f, 0.5f));
  label->font_ = BMFont::cached(fntPath);
  // The cache only lends the font; this reference keeps it alive for the label's lifetime, even
  // after purgeCache().
  safeRetain(label->font_);
  label->text_ = text;
  label->width_ = std::max(0.0f, width);
  label->alignment_ = alignment;
  label->layout();
  label->autorelease();
  return label;
}

BMFontLabel::~BMFontLabel() {
  for (Texture2D* t : textures_) safeRelease(t);
  safeRelease(font_);
}

void BMFontLabel::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  layout();
}

void BMFontLabel::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  layout();
}

void BMFontLabel::setWidth(float width) {
  width_ = std::max(0.0f, width);
  layout();
}

void BMFontLabel::setLineBreakWithoutSpace(bool on) {
  breakAnywhere_ = on;
  layout();
}

void BMFontLabel::layout() {
  glyphs_.clear();
  lineCount_ = 0;
  if (!font_) {
    // The call is qualified because this class overrides setContentSize() to do nothing.
    TransformNode::setContentSize(Size());
    return;
  }
  const BMFont& font = *font_;
  // Width one character adds to a line, including kerning with the one before it. A prev of 0
  // means there is no pair to kern. With xadvance 32 and kerning -3, it adds 29.
  auto advance = [&font](char32_t prev, char32_t c) -> float {
    const BMFontGlyph* g = font.glyph(c);
    if (!g) return 0;
    return g->xAdvance + (prev ? font.kerning(prev, c) : 0);
  };
  std::vector<TextLine> lines = breakLines(decodeUtf8(text_), width_, breakAnywhere_, false, advance);
  float widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.width);
  float contentWidth = std::max(width_, widest);
  // Without lines the content is 0 wide even when a wrapping width is set.
  if (lines.empty()) contentWidth = 0;
  float lineHeight = font.lineHeight();
  float contentHeight = lineHeight * static_cast<float>(lines.size());
  TransformNode::setContentSize(Size(contentWidth, contentHeight));
  lineCount_ = lines.size();

  for (std::size_t i = 0; i < lines.size(); ++i) {
    float top = contentHeight - lineHeight * static_cast<float>(i);
    float pen = alignedLineX(alignment_, contentWidth, lines[i].width);
    char32_t prev = 0;
    for (char32_t c : lines[i].text) {
      const BMFontGlyph* g = font.glyph(c);
      // prev stays unchanged, so the glyphs on either side of a missing one are kerned as a pair.
      if (!g) continue;
      if (prev) pen += font.kerning(prev, c);
      // A glyph without area, as a space may be, only moves the pen.
      if (g->width > 0 && g->height > 0) {
        PlacedGlyph p;
        p.page = g->page;
        // Rect takes the bottom edge: with top 136, yoffset 8 and height 40 it is 88.
        p.dest = Rect(pen + g->xOffset, top - g->yOffset - g->height, g->width, g->height);
        p.source = Rect(g->x, g->y, g->width, g->height);
        glyphs_.push_back(p);
      }
      pen += g->xAdvance;
      prev = c;
    }
  }
}

void BMFontLabel::draw() {
  if (!font_ || glyphs_.empty()) return;
  if (!texturesLoaded_) {
    // Set before loading, so a page that fails is not tried again at each draw.
    texturesLoaded_ = true;
    for (const std::string& page : font_->pages()) {
      Texture2D* t = TextureCache::instance().addImage(page);
      if (!t) log("BMFontLabel: page image %s cannot be loaded; its glyphs are not drawn", page.c_str());
      safeRetain(t);
      // A failed page is stored as null too, which keeps the index equal to the page id.
      textures_.push_back(t);
    }
  }
  float a = opacity_ / 255.0f;
  // Premultiplied: opacity 128 gives a of about 0.5, and a colour value of 255 then also becomes
  // about 0.5.
  float r = color_.r / 255.0f * a, g = color_.g / 255.0f * a, b = color_.b / 255.0f * a;
  for (std::size_t page = 0; page < textures_.size(); ++page) {
    Texture2D* tex = textures_[page];
    if (!tex || tex->pixelsWide() <= 0 || tex->pixelsHigh() <= 0) continue;
    // Texture coordinate per image pixel; scaling by maxS and maxT covers images that fill only
    // part of their texture.
    float sw = tex->maxS() / static_cast<float>(tex->pixelsWide());
    float th = tex->maxT() / static_cast<float>(tex->pixelsHigh());
    std::vector<QuadVertex> v;
    for (const PlacedGlyph& p : glyphs_) {
      if (p.page != static_cast<int>(page)) continue;
      float x0 = p.dest.minX(), y0 = p.dest.minY(), x1 = p.dest.maxX(), y1 = p.dest.maxY();
      float s0 = p.source.minX() * sw, s1 = p.source.maxX() * sw;
      float t0 = p.source.minY() * th, t1 = p.source.maxY() * th;  // t0 is the glyph's top
      // Corners go bottom-left, bottom-right, top-left, top-right. The lower ones take t1 because
      // image rows run downwards.
      v.push_back({x0, y0, 0, r, g, b, a, s0, t1});
      v.push_back({x1, y0, 0, r, g, b, a, s1, t1});
      v.push_back({x0, y1, 0, r, g, b, a, s0, t0});
      v.push_back({x1, y1, 0, r, g, b, a, s1, t0});
    }
    drawQuads(tex, v);
  }
}

}  // namespace engine
