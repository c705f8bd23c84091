/*
 * Loads glyph metrics from a font's XML file and uses them to measure and draw text one byte at a
 * time. Initialisation picks the file and its divisor, then the parser calls back into
 * startElement, which fills the glyph and kerning lists. Measuring and drawing look glyphs up in
 * that list, and drawing re-aims a single glyph object for each of them. Without a glyph object
 * the layout still runs and the pen still moves.
 */
#include "framework/QNDFontManager.h"

#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDFontGlyph.h"
#include "framework/QNDUtils.h"

namespace quandor {

namespace {

QNDFontManager::GlyphObjectMaker gGlyphObjectMaker = &QNDFontGlyph::Make;

// An attribute's leading integer, 0 when absent or not a number.
long IntegerOf(const engine::XmlAttributes& attributes, const char* name) {
  // strtol stops at the first character that is not part of the number, so "12.7" gives 12.
  const std::string* text = attributes.find(name);
  return text ? std::strtol(text->c_str(), nullptr, 10) : 0;
}

}  // namespace

void QNDFontManager::SetGlyphObjectMaker(GlyphObjectMaker maker) { gGlyphObjectMaker = maker; }

QNDFontManager::QNDFontManager() : kernings_(engine::Array::createRetained()) {}

QNDFontManager::~QNDFontManager() {
  // The vector holds plain pointers, each with the count from its new, so they must be released
  // one by one.
  for (QNDFontLetter* letter : letters_) letter->release();
  kernings_->release();
  engine::safeRelease(glyph_);
}

void QNDFontManager::InitializeWithFontTexture(QNDTexture2D* texture, float originX, float originY,
                                               const std::string& fontName, float spacing, int orientation,
                                               bool keepPlain) {
  if (initialized_) {
    engine::log("ERROR: Trying to re-initialize the font system!!!");
    return;
  }
  // Set before the file is read, so a failed read also uses up the one initialisation.
  initialized_ = true;
  texture_ = texture;
  if (gGlyphObjectMaker) glyph_ = gGlyphObjectMaker(texture);
  // Rotation is set once here because DrawString changes only the rectangle and the position.
  if (glyph_ && orientation == kOrientationRotated) {
    glyph_->SetRotationCenter(0, 0);
    glyph_->SetRotation(-90);
  }
  originX_ = originX;
  originY_ = originY;
  spacing_ = spacing;
  orientation_ = orientation;
  keepPlain_ = keepPlain;

  QNDDisplayFacts facts = QNDUtils::GetDisplayFacts();
  // keepPlain matters only on displays that are not HD; an HD display takes the "-hd" file
  // regardless.
  bool halfSize = facts.hdDisplay || (facts.autoNonRetinaTextures && !keepPlain);
  // Must be set before parsing, because startElement divides by it through Scaled.
  divisor_ = halfSize ? 2 : 1;
  std::string path = fontName + (halfSize ? "-hd.fnt" : ".fnt");
  std::string xml = QNDFileSaverAdapter::GetFileFileContent(path);
  engine::XmlParser parser;
  if (xml.empty() || !parser.parseBuffer(xml, *this))
    engine::log("Parsing failed in FontManager! Something went wrong!");
}

float QNDFontManager::Scaled(const engine::XmlAttributes& attributes, const char* name) const {
  // The division is in floating point, so 13 in an "-hd" file becomes 6.5 and loses nothing.
  return static_cast<float>(IntegerOf(attributes, name)) / divisor_;
}

// Called by the parser during parseBuffer. Glyphs are appended in file order, which decides both
// which duplicate code wins and which glyph stands in for unknown codes.
void QNDFontManager::startElement(const std::string& name, const engine::XmlAttributes& attributes) {
  if (name == "common") {
    lineHeight_ = Scaled(attributes, "lineHeight");
  } else if (name == "char") {
    auto* letter = new QNDFontLetter();
    letter->id = static_cast<int>(IntegerOf(attributes, "id"));
    letter->x = Scaled(attributes, "x");
    letter->y = Scaled(attributes, "y");
    letter->width = Scaled(attributes, "width");
    letter->height = Scaled(attributes, "height");
    letter->xOffset = Scaled(attributes, "xoffset");
    letter->yOffset = Scaled(attributes, "yoffset");
    letter->xAdvance = Scaled(attributes, "xadvance");
    letters_.push_back(letter);
  } else if (name == "kerning") {
    auto* kerning = new QNDFontKerning();
    // The pair's character codes are codes, like a glyph's id: not scaled.
    kerning->first = static_cast<int>(IntegerOf(attributes, "first"));
    kerning->second = static_cast<int>(IntegerOf(attributes, "second"));
    kerning->amount = Scaled(attributes, "amount");
    kernings_->addObject(kerning);
    // Drops the count from new, leaving the array as the pair's holder.
    kerning->release();
  }
}

QNDFontLetter* QNDFontManager::GetLetterForIndex(int code) const {
  for (QNDFontLetter* letter : letters_)
    if (letter->id == code) return letter;
  // Once one glyph has been read the result is never null, so an unknown code still takes up width
  // and is drawn as the last glyph.
  return letters_.empty() ? nullptr : letters_.back();
}

float QNDFontManager::GetKerningForIndex(int) const { return 0; }

float QNDFontManager::getWidthOfString(const std::string& text) const {
  float width = 0;
  // The unsigned type keeps bytes above 127 positive, so they can match codes 128 to 255. A
  // character encoded as several UTF-8 bytes is looked up, and counted, once per byte.
  for (unsigned char byte : text) {
    QNDFontLetter* letter = GetLetterForIndex(byte);
    width += (letter ? letter->xAdvance : 0) + spacing_;
  }
  return width;
}

float QNDFontManager::getHeightOfString() const { return lineHeight_ * (glyph_ ? glyph_->GetYScale() : 1); }

float QNDFontManager::DrawString(float x, float y, const std::string& text, int alignment) {
  bool rotated = orientation_ == kOrientationRotated;
  float advances = 0;
  for (unsigned char byte : text) {
    QNDFontLetter* letter = GetLetterForIndex(byte);
    if (letter) advances += letter->xAdvance;
  }
  // Spacing is counted after the last glyph too. Three glyphs with advance 10 and spacing 2 give
  // 36, so centring on x = 100 starts at 82 and returns 118.
  float length = advances + static_cast<float>(text.size()) * spacing_;
  float shift = alignment == -1 ? 0 : alignment == 0 ? length / 2 : length;
  float start = rotated ? y : x;
  // Rotated text runs towards smaller y, so the shift is added and the steps are subtracted. The
  // same line centred on y = 100 runs from 118 down to 82.
  float cursor = rotated ? start + shift : start - shift;

  for (unsigned char byte : text) {
    QNDFontLetter* letter = GetLetterForIndex(byte);
    if (!letter) {
      // No glyph was read at all: nothing to draw, only the spacing.
      cursor += rotated ? -spacing_ : spacing_;
      continue;
    }
    if (glyph_) {
      glyph_->SetGlyphRect(originX_ + letter->x, originY_ + letter->y, letter->width, letter->height);
      // The vertical term places the glyph by its height and its offset from the top of the line:
      // line height 20, height 12 and offset 5 put it 3 above y. Only the drawn position is
      // truncated; the cursor keeps its fraction, so rounding does not build up along the line.
      if (rotated)
        glyph_->SetPosition(std::trunc(x - letter->height + lineHeight_ - letter->yOffset),
                            std::trunc(cursor - letter->xOffset));
      else
        glyph_->SetPosition(std::trunc(cursor + letter->xOffset),
                            std::trunc(y - letter->height + lineHeight_ - letter->yOffset));
      glyph_->Draw();
    }
    float step = letter->xAdvance + spacing_;
    cursor += rotated ? -step : step;
  }
  return cursor;
}

void QNDFontManager::DrawMultipleLineString(int wrap, float x, float y, const std::string& text,
                                            int alignment) {
  if (wrap == 0) {
    DrawString(x, y, text, alignment);
    return;
  }
  std::string line;
  for (char c : text) {
    line += c;
    // Length is counted in bytes, and a line breaks only at a space, so a long word is never
    // split. With wrap 5, "ab cd ef" is drawn as "ab cd " and then "ef".
    if (c == ' ' && static_cast<long>(line.size()) >= wrap) {
      DrawString(x, y, line, alignment);
      y -= getHeightOfString();
      line.clear();
    }
  }
  // Nothing is left over when the text ended with the space that closed the last line.
  if (!line.empty()) DrawString(x, y, line, alignment);
}

void QNDFontManager::setAlpha(float alpha) {
  if (glyph_) glyph_->SetAlpha(alpha);
}

float QNDFontManager::getAlpha() const { return glyph_ ? glyph_->GetAlpha() : 1; }

}  // namespace quandor
