// The bitmap-font label: text drawn from a BMFont (.fnt) font's page images.
//
// Layout, in pixels of the font, with the origin at the bottom-left of the
// content and y up:
//  - lines break at '\n' and, with a width above 0, before a word that would
//    pass the width (with line breaks without space: before any character that
//    would pass it); a word wider than the width alone overflows;
//  - every line is lineHeight high, the first at the top;
//  - content size: width = the larger of the width and the widest line
//    (the widest line when the width is 0), height = lines x lineHeight;
//    an empty text is 0 x 0;
//  - each line is aligned left, centred or right within the content width;
//  - characters the font lacks are skipped.
// The anchor point starts at (0.5, 0.5). Opacity (0..255) and the colour tint
// the glyphs; colours are premultiplied for the engine's blending.
//
// A font file that cannot be read or parsed is logged (by BMFont) and gives an
// empty label that draws nothing and measures 0 x 0; hasFont() tells. Page
// images are loaded through the texture cache at the first draw; a page that
// cannot be loaded is logged once and its glyphs are not drawn.
// Main thread only; drawing needs the GL view's context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BMFont.h"
#include "engine/Geometry.h"
#include "engine/TextLayout.h"
#include "engine/Texture2D.h"
#include "engine/TransformNode.h"

namespace engine {

class BMFontLabel : public TransformNode {
 public:
  // One glyph as laid out: its page, its rectangle in the label (pixels) and
  // its rectangle in the page image (pixels, y down from the image top).
  struct PlacedGlyph {
    int page;
    Rect dest;
    Rect source;
  };

  // A new, autoreleased label of text in the font at fntPath (through the
  // font cache), wrapping at width pixels (0: no wrapping).
  static BMFontLabel* create(const std::string& fntPath, const std::string& text = "", float width = 0,
                             TextAlignment alignment = TextAlignment::Left);
  ~BMFontLabel() override;

  bool hasFont() const { return font_ != nullptr; }
  BMFont* font() const { return font_; }

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setAlignment(TextAlignment alignment);
  TextAlignment getAlignment() const { return alignment_; }
  // The wrapping width in pixels; 0 (or less) turns wrapping off.
  void setWidth(float width);
  float getWidth() const { return width_; }
  void setLineBreakWithoutSpace(bool on);
  bool getLineBreakWithoutSpace() const { return breakAnywhere_; }

  void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }

  // The laid-out lines and glyphs (for measuring and tests).
  std::size_t lineCount() const { return lineCount_; }
  const std::vector<PlacedGlyph>& placedGlyphs() const { return glyphs_; }

  // The content size follows the text; setting it by hand is ignored.
  void setContentSize(const Size&) override {}
  void draw() override;

 private:
  BMFontLabel() = default;
  void layout();

  BMFont* font_ = nullptr;
  std::string text_;
  float width_ = 0;
  TextAlignment alignment_ = TextAlignment::Left;
  bool breakAnywhere_ = false;
  uint8_t opacity_ = 255;
  Color3B color_;
  std::size_t lineCount_ = 0;
  std::vector<PlacedGlyph> glyphs_;
  std::vector<Texture2D*> textures_;  // retained, by page; loaded at first draw
  bool texturesLoaded_ = false;
};

}  // namespace engine
