// UTF-8 decoding and line breaking for the labels.
#include "engine/TextLayout.h"

#include <cmath>

namespace engine {

// Decodes UTF-8 bytes to code points and splits code points into measured lines; a small helper
// gives a line's x within its block. breakLines cuts the text at line feeds and hands each
// non-empty paragraph to breakParagraph when there is a width limit, and both append to the same
// vector, so lines stay in reading order. Widths are measured again from the line's start through
// the caller's advance function, because an advance depends on the character before it. No state
// is kept between calls.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char b = s[i];
    int extra;
    char32_t cp;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07;
    } else {
      // A continuation byte on its own, C0, C1 and F5 to FF cannot start a character.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
               cp > 0x10FFFF))
      ok = false;
    // Only the first byte is given up, so decoding resumes at the very next one: E2 82 41 gives
    // U+FFFD, U+FFFD and "A".
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

float measure(const std::u32string& s, const AdvanceFunction& advance) {
  float w = 0;
  char32_t prev = 0;
  for (char32_t c : s) {
    w += advance(prev, c);
    prev = c;
  }
  return w;
}

void trimTrailingSpaces(std::u32string& s) {
  while (!s.empty() && s.back() == U' ') s.pop_back();
}

// Breaks one paragraph (no '\n') into lines no wider than maxWidth.
void breakParagraph(const std::u32string& para, float maxWidth, bool breakAnywhere, bool splitLongWords,
                    const AdvanceFunction& advance, std::vector<TextLine>& lines) {
  std::u32string cur;
  bool wrapped = false;  // cur starts after a break made here (drop its leading spaces)
  // Trailing spaces go before measuring, so the stored width matches the stored text.
  auto push = [&]() {
    trimTrailingSpaces(cur);
    lines.push_back({cur, measure(cur, advance)});
    cur.clear();
    wrapped = true;
  };
  // Appends text character by character, breaking before one that passes.
  auto appendByCharacter = [&](const std::u32string& piece) {
    for (char32_t c : piece) {
      if (wrapped && cur.empty() && c == U' ') continue;
      std::u32string candidate = cur + c;
      // The test for an empty line lets a single character wider than maxWidth stand alone instead
      // of pushing an empty line before it.
      if (!cur.empty() && measure(candidate, advance) > maxWidth) {
        push();
        if (c == U' ') continue;
        candidate = std::u32string(1, c);
      }
      cur = candidate;
    }
  };
  if (breakAnywhere) {
    appendByCharacter(para);
  } else {
    std::size_t i = 0;
    while (i < para.size()) {
      // One run of spaces and the word after it.
      std::size_t j = i;
      while (j < para.size() && para[j] == U' ') ++j;
      std::size_t k = j;
      while (k < para.size() && para[k] != U' ') ++k;
      std::u32string spaces = para.substr(i, j - i), word = para.substr(j, k - j);
      i = k;
      if (wrapped && cur.empty()) spaces.clear();
      std::u32string candidate = cur + spaces + word;
      if (cur.empty() || measure(candidate, advance) <= maxWidth) {
        if (cur.empty() && splitLongWords && measure(candidate, advance) > maxWidth) {
          appendByCharacter(candidate);
        } else {
          cur = candidate;
        }
        continue;
      }
      // With advances of 10 and maxWidth 50, "ab cdef" would be 70 wide, so "ab" is pushed and
      // "cdef" (40) starts the next line without the space.
      push();
      if (splitLongWords && measure(word, advance) > maxWidth)
        appendByCharacter(word);
      else
        cur = word;
    }
  }
  trimTrailingSpaces(cur);
  // Spaces after the last break would otherwise add an empty line. A paragraph of spaces that
  // never wraps still gives one.
  if (wrapped && cur.empty()) return;  // nothing left after the last break
  lines.push_back({cur, measure(cur, advance)});
}

}  // namespace

std::vector<TextLine> breakLines(const std::u32string& text, float maxWidth, bool breakAnywhere,
                                 bool splitLongWords, const AdvanceFunction& advance) {
  std::vector<TextLine> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find(U'\n', start);
    std::u32string para = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    // Without a limit the paragraph keeps its trailing spaces. An empty paragraph gives an empty
    // line, so "a\n" yields two lines.
    if (maxWidth > 0 && !para.empty())
      breakParagraph(para, maxWidth, breakAnywhere, splitLongWords, advance, lines);
    else
      lines.push_back({para, measure(para, advance)});
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  return lines;
}

float alignedLineX(TextAlignment alignment, float blockWidth, float lineWidth) {
  switch (alignment) {
    case TextAlignment::Center:
      // floor rounds down for negative values too: a line of 61 in a block of 50 starts at -6.
      return std::floor((blockWidth - lineWidth) / 2);
    case TextAlignment::Right:
      return std::floor(blockWidth - lineWidth);
    case TextAlignment::Left:
    default:
      return 0;
  }
}

}  // namespace engine
