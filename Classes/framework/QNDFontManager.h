// A bitmap-font text drawer: reads a font's glyph metrics from the XML form
// of its BMFont file and draws text glyph by glyph with one reusable display
// object showing the font texture. No screen of the game uses it; text on
// screen goes through the text labels.
//
// Font file: the font name + "-hd.fnt" on HD displays (and with automatic
// non-retina textures unless "keep plain" is asked for), else + ".fnt"; a
// name starting with "/" is a file on disk, any other a packaged asset. Every
// value read from it is divided by 2 in the "-hd" case:
//   <common lineHeight=…/>                                 the line height
//   <char id x y width height xoffset yoffset xadvance/>  one glyph (id kept)
//   <kerning first second amount/>                         one pair (codes kept)
// Other elements are ignored.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Object.h"
#include "engine/XmlParser.h"

namespace quandor {

class QNDTexture2D;

// One glyph: its place in the texture and how it sits on the line.
class QNDFontLetter : public engine::Object {
 public:
  int id = 0;
  float width = 0, height = 0;
  float x = 0, y = 0;
  float xOffset = 0, yOffset = 0;
  float xAdvance = 0;
};

class QNDFontKerning : public engine::Object {
 public:
  int first = 0, second = 0;
  float amount = 0;
};

// What the font manager needs of the display object that draws every glyph.
class QNDFontGlyphObject : public engine::Object {
 public:
  // The rectangle of the texture to show, in design texels.
  virtual void SetGlyphRect(float x, float y, float width, float height) = 0;
  virtual void SetPosition(float x, float y) = 0;
  virtual void SetRotationCenter(float x, float y) = 0;
  virtual void SetRotation(float degrees) = 0;
  virtual float GetYScale() const = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual float GetAlpha() const = 0;
  virtual void Draw() = 0;
};

class QNDFontManager : public engine::Object, private engine::XmlDelegate {
 public:
  static constexpr int kOrientationHorizontal = 251;
  // Text rotated by −90 degrees: it runs downward.
  static constexpr int kOrientationRotated = 252;

  // Makes the glyph object for a font texture: a still image of the texture
  // at 10 x 10, with a count of one that the font manager takes over. The
  // maker in force when a font manager is initialised is used; it is
  // QNDFontGlyph::Make (a display object over the texture) until another is
  // set. With null, text is measured and laid out but nothing is drawn.
  using GlyphObjectMaker = QNDFontGlyphObject* (*)(QNDTexture2D* texture);
  static void SetGlyphObjectMaker(GlyphObjectMaker maker);

  QNDFontManager();
  ~QNDFontManager() override;

  // Sets the font up once: the glyph object from texture (rotated −90 about
  // its corner for kOrientationRotated), the texture origin of the glyph
  // rectangles, the letter spacing, the orientation and the flag, then reads
  // the font file (above). A failed read logs "Parsing failed in FontManager!
  // Something went wrong!" and leaves the glyphs read so far. A second call
  // logs "ERROR: Trying to re-initialize the font system!!!" and changes
  // nothing.
  void InitializeWithFontTexture(QNDTexture2D* texture, float originX, float originY,
                                 const std::string& fontName, float spacing, int orientation, bool keepPlain);

  // The first glyph of that code; else the last glyph read; null when none was.
  QNDFontLetter* GetLetterForIndex(int code) const;
  // Always 0: kerning is not applied.
  float GetKerningForIndex(int index) const;
  // The sum over the text's bytes of x advance + spacing.
  float getWidthOfString(const std::string& text) const;
  // The line height times the glyph object's y scale.
  float getHeightOfString() const;

  // Draws one line and returns the pen position after its last glyph.
  // alignment −1 starts at x (y for rotated text), 0 centres the line on it,
  // any other value ends the line there.
  float DrawString(float x, float y, const std::string& text, int alignment);
  // wrap 0 draws one line. Otherwise a line ends at the first space at or
  // after its wrap-th character (the space stays on it), and each next line
  // is drawn one string height lower; the rest is drawn last.
  void DrawMultipleLineString(int wrap, float x, float y, const std::string& text, int alignment);

  // The glyph object's alpha (1 without a glyph object).
  void setAlpha(float alpha);
  float getAlpha() const;

  float getLineHeight() const { return lineHeight_; }
  std::size_t GetLetterCount() const { return letters_.size(); }
  // The kerning pairs read (QNDFontKerning), in file order.
  engine::Array* getKernings() const { return kernings_; }
  QNDFontGlyphObject* getGlyphObject() const { return glyph_; }

 private:
  void startElement(const std::string& name, const engine::XmlAttributes& attributes) override;
  // One attribute's integer value divided by the HD divisor.
  float Scaled(const engine::XmlAttributes& attributes, const char* name) const;

  bool initialized_ = false;
  QNDTexture2D* texture_ = nullptr;
  QNDFontGlyphObject* glyph_ = nullptr;
  std::vector<QNDFontLetter*> letters_;
  engine::Array* kernings_;
  float originX_ = 0, originY_ = 0;
  float lineHeight_ = 0;
  float spacing_ = 0;
  int orientation_ = kOrientationHorizontal;
  bool keepPlain_ = false;
  float divisor_ = 1;
};

}  // namespace quandor
