// The TrueType label: text rasterised with FreeType into one RGBA texture
// (white glyphs, coverage as alpha, premultiplied) that is tinted by the
// label's colour and opacity when drawn.
//
// Layout, in pixels with the texture's top row first:
//  - lines break at '\n' and, when the dimensions have a width, before a word
//    that would pass it (a word wider than the width alone is split between
//    characters);
//  - every line is the face's line height high (FreeType's size metrics);
//  - texture size: the dimensions where given (a 0 width or height takes the
//    text's own extent in that direction), so text beyond them is cut off;
//    an empty text gives 0 x 0 and draws nothing;
//  - lines are aligned horizontally within the texture width, the block of
//    lines vertically within its height.
// The content size is the texture size; the anchor point starts at (0.5, 0.5).
//
// A font file that cannot be opened is logged once and the default font
// (DejaVu Sans, kDefaultFontPath) is used instead; when that fails too, the
// label stays empty. A font size below 1 pixel is logged and renders nothing.
// Textures are capped at 4096 pixels a side (logged; the rest is cut off).
// Rasterising needs no GL (textureSize() and rasterImage() work without a
// context); the texture is made at the first draw after a change.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Image.h"
#include "engine/TextLayout.h"
#include "engine/Texture2D.h"
#include "engine/TransformNode.h"

namespace engine {

extern const char* const kDefaultFontPath;  // "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

class TTFLabel : public TransformNode {
 public:
  // A new, autoreleased label. fontFile is a path to a .ttf/.otf file;
  // fontSize and dimensions are in pixels.
  static TTFLabel* create(const std::string& text, const std::string& fontFile, float fontSize,
                          const Size& dimensions = Size(), TextAlignment alignment = TextAlignment::Center,
                          VerticalTextAlignment verticalAlignment = VerticalTextAlignment::Top);
  ~TTFLabel() override;

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setFontName(const std::string& fontFile);
  const std::string& getFontName() const { return fontFile_; }
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  void setDimensions(const Size& dimensions);
  const Size& getDimensions() const { return dimensions_; }
  void setHorizontalAlignment(TextAlignment alignment);
  TextAlignment getHorizontalAlignment() const { return alignment_; }
  void setVerticalAlignment(VerticalTextAlignment alignment);
  VerticalTextAlignment getVerticalAlignment() const { return verticalAlignment_; }

  void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }
  void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }

  // The rendered texture's size in pixels (0 x 0 for no text).
  Size textureSize() const;
  // The rendered pixels (premultiplied RGBA, top row first).
  const Image& rasterImage() const { return raster_; }
  // The font file in use (the default font after a fallback), "" when none.
  const std::string& fontInUse() const { return fontInUse_; }

  // The content size follows the texture; setting it by hand is ignored.
  void setContentSize(const Size&) override {}
  void draw() override;

 private:
  TTFLabel() = default;
  void render();

  std::string text_;
  std::string fontFile_;
  std::string fontInUse_;
  float fontSize_ = 12;
  Size dimensions_;
  TextAlignment alignment_ = TextAlignment::Center;
  VerticalTextAlignment verticalAlignment_ = VerticalTextAlignment::Top;
  Color3B color_;
  uint8_t opacity_ = 255;
  Image raster_;
  Texture2D* texture_ = nullptr;
  bool textureStale_ = true;
};

}  // namespace engine
