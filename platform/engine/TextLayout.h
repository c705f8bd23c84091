// What the two label kinds share: alignments, the byte colour, UTF-8 decoding
// and line breaking. Any thread; no GL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Horizontal alignment of each line within the label's width.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
// Vertical alignment of the text block within the label's height.
enum class VerticalTextAlignment { Top = 0, Center = 1, Bottom = 2 };

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  Color3B() = default;
  Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Decodes UTF-8 to code points. Each byte that does not start a well-formed
// character (overlong, surrogate, above U+10FFFF, cut short) becomes U+FFFD.
std::u32string decodeUtf8(const std::string& text);

struct TextLine {
  std::u32string text;
  float width = 0;  // sum of the characters' advances
};

// The advance of c after prev on the same line (prev is 0 at a line start),
// kerning included.
using AdvanceFunction = std::function<float(char32_t prev, char32_t c)>;

// Breaks text into lines: always at '\n'; and, when maxWidth > 0, before the
// word that would make the line wider than maxWidth (spaces at the break are
// dropped). A word wider than maxWidth on its own stays whole unless
// splitLongWords is set. With breakAnywhere, lines break before any character
// that would pass maxWidth, words or not. An empty text gives no lines.
std::vector<TextLine> breakLines(const std::u32string& text, float maxWidth, bool breakAnywhere,
                                 bool splitLongWords, const AdvanceFunction& advance);

// The x of a line of lineWidth inside a block of blockWidth, whole pixels.
float alignedLineX(TextAlignment alignment, float blockWidth, float lineWidth);

}  // namespace engine
