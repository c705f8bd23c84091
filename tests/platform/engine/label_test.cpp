// test-labels: gl
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "engine/BMFont.h"
#include "engine/BMFontLabel.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/TTFLabel.h"
#include "engine/TextLayout.h"
#include "engine/TextureCache.h"

namespace {

using engine::BMFont;
using engine::BMFontLabel;
using engine::Point;
using engine::Size;
using engine::TextAlignment;
using engine::TTFLabel;
using engine::VerticalTextAlignment;
using gltest::Rgba;

// Spelled out as UTF-8 bytes, so it does not depend on the encoding of this source. A cell without
// gaps lets the pixel tests sample anywhere inside it.
const char* const kBlock = "\xE2\x96\x88";  // U+2588, a solid cell in the fixture font

std::string fixtureFont() { return testsupport::sourceDir() + "/tests/fixtures/engine/fonts/sans20.fnt"; }

// A hand-made font with simple metrics: 'a' advances 10, 'b' 20, ' ' 5,
// kerning a->b -3, line height 16.
const char* const kTinyFont =
    "info face=\"Tiny\" size=16\n"
    "common lineHeight=16 base=12 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"tiny.png\"\n"
    "chars count=3\n"
    "char id=97 x=0 y=0 width=8 height=10 xoffset=1 yoffset=4 xadvance=10 page=0\n"
    "char id=98 x=10 y=0 width=18 height=12 xoffset=1 yoffset=2 xadvance=20 page=0\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n"
    "kernings count=1\n"
    "kerning first=97 second=98 amount=-3\n";

// Layout is tested without a GL view. The page image tiny.png is never written, because sizes and
// positions come from the .fnt text alone.
class LabelLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here keeps the test body from running with a font that is not there.
    ASSERT_TRUE(testsupport::writeFile(dir_.file("tiny.fnt"), kTinyFont));
    tiny_ = dir_.file("tiny.fnt");
  }
  void TearDown() override {
    // The cache gives up its fonts first, and the drain then frees what the pool still holds. Each
    // test so parses its font afresh.
    BMFont::purgeCache();
    engine::AutoreleasePool::instance().drain();
  }
  testsupport::TempDir dir_;
  std::string tiny_;
};

TEST_F(LabelLayout, ParsesTheFixtureFont) {
  BMFont* f = BMFont::createFromFile(fixtureFont());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->face(), "DejaVu Sans");
  EXPECT_FLOAT_EQ(f->size(), 20);
  EXPECT_FLOAT_EQ(f->lineHeight(), 23);
  EXPECT_EQ(f->glyphCount(), 96u);
  ASSERT_EQ(f->pages().size(), 1u);
  // The font file names its page relative to its own folder; the parser stores the joined path.
  EXPECT_EQ(f->pages()[0], testsupport::sourceDir() + "/tests/fixtures/engine/fonts/sans20.png");
  const engine::BMFontGlyph* block = f->glyph(0x2588);
  ASSERT_NE(block, nullptr);
  EXPECT_FLOAT_EQ(block->width, 10);
  EXPECT_FLOAT_EQ(block->height, 23);
  // Two blocks in a row overlap by 2 pixels, which the drawing test below relies on.
  EXPECT_FLOAT_EQ(f->kerning(0x2588, 0x2588), -2);
  EXPECT_FLOAT_EQ(f->kerning('A', 'V'), -1);
  // A pair without a kerning entry gives 0, while a character without a glyph gives null, so
  // callers need a null check only for glyphs.
  EXPECT_FLOAT_EQ(f->kerning('V', 'V'), 0);
  EXPECT_EQ(f->glyph(0x4E00), nullptr);
}

TEST_F(LabelLayout, BadFontFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string log;
  };
  const std::string common = "common lineHeight=16 base=12 pages=1\n";
  const std::string page = "page id=0 file=\"p.png\"\n";
  // Values such as 1e20 are readable as numbers but do not fit an integer, so they need a range
  // check of their own, apart from the one for text that is no number.
  const std::vector<Case> cases = {
      {"empty", "", "no \"common\" line"},
      {"XML form", "<?xml version=\"1.0\"?><font/>", "not a BMFont text file"},
      {"no page", common, "no page"},
      {"zero line height", "common lineHeight=0\n" + page, "line 1: the line height is not positive"},
      {"bad number", common + page + "char id=65 x=1 y=zz\n", "line 3: \"y\" is not a number: \"zz\""},
      {"char without id", common + page + "char x=1\n", "line 3: a char without id"},
      {"char on a missing page", common + page + "char id=65 page=3\n",
       "line 3: char 65 is on page 3, which the font does not have"},
      {"negative size", common + page + "char id=65 width=-4\n", "line 3: negative glyph size"},
      {"unclosed quote", common + "page id=0 file=\"p.png\n", "line 2: unclosed quote"},
      {"page out of the folder", common + "page id=0 file=\"../../etc/p.png\"\n", "refused page file"},
      {"absolute page", common + "page id=0 file=\"/etc/p.png\"\n", "refused page file"},
      {"gap in pages", "common lineHeight=16 pages=2\npage id=1 file=\"p.png\"\n", "page 0 has no file"},
      {"huge page id", common + "page id=1e20 file=\"p.png\"\n", "line 2: page id out of range"},
      {"huge char page", common + page + "char id=65 page=1e20\n", "line 3: page id out of range"},
      {"huge char id", common + page + "char id=1e12\n", "line 3: char id out of range"},
      {"negative kerning code", common + page + "kerning first=-1 second=65 amount=2\n",
       "line 3: kerning code out of range"},
  };
  for (const auto& c : cases) {
    // A new capture for each case starts with no lines, so the count below belongs to this case
    // alone.
    testsupport::LogCapture logs;
    EXPECT_EQ(BMFont::createFromText(c.text, dir_.path(), "bad.fnt"), nullptr) << c.what;
    // Exactly one message means that parsing stops at the first error. The assertion also protects
    // the index 0 used next.
    ASSERT_EQ(logs.lines().size(), 1u) << c.what;
    EXPECT_NE(logs.lines()[0].find("BMFont: bad.fnt: "), std::string::npos) << logs.lines()[0];
    EXPECT_NE(logs.lines()[0].find(c.log), std::string::npos) << c.what << ": " << logs.lines()[0];
  }
}

TEST_F(LabelLayout, ByteOrderMarkAndWindowsLineEndsAreRead) {
  // The three bytes in front are the UTF-8 byte order mark. If they were taken as part of the
  // first word, the info line and its face name would be lost.
  std::string text = std::string("\xEF\xBB\xBF") + kTinyFont;
  std::string crlf;
  // Each line feed becomes a carriage return and a line feed. Numbers at the end of a line, such
  // as the kerning amount -3, must still be read with the extra character behind them.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  BMFont* f = BMFont::createFromText(crlf, dir_.path(), "bom.fnt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->face(), "Tiny");
  EXPECT_EQ(f->glyphCount(), 3u);
  EXPECT_EQ(f->pages()[0], dir_.file("tiny.png"));
  EXPECT_FLOAT_EQ(f->kerning('a', 'b'), -3);
}

TEST_F(LabelLayout, MissingOrBadFontGivesAnEmptyLabel) {
  testsupport::LogCapture logs;
  // A font that cannot be loaded still gives a label, so callers need no null check; hasFont tells
  // the two apart.
  BMFontLabel* l = BMFontLabel::create(dir_.file("missing.fnt"), "12", 100, TextAlignment::Center);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(logs.contains("BMFont: " + dir_.file("missing.fnt") + ": cannot open the file"));
  EXPECT_FALSE(l->hasFont());
  EXPECT_EQ(l->getContentSize(), Size(0, 0));
  l->setString("345");
  l->setWidth(20);
  l->setAlignment(TextAlignment::Right);
  // The setters keep their values without a font. Only the layout stays empty, with size 0 x 0.
  EXPECT_EQ(l->getString(), "345");
  EXPECT_EQ(l->getContentSize(), Size(0, 0));
  l->draw();  // draws nothing, needs no GL
}

TEST_F(LabelLayout, LinesSizesAndAlignment) {
  struct Case {
    const char* text;
    // A width of 0 turns wrapping off; the label is then as wide as its longest line.
    float width;
    bool breakAnywhere;
    TextAlignment align;
    size_t lines;
    Size size;
    // Spaces take up room but are not drawn, so they have no entry here.
    std::vector<float> glyphX;  // left edge of each drawn glyph
  };
  const auto L = TextAlignment::Left, C = TextAlignment::Center, R = TextAlignment::Right;
  // A left edge is the pen position plus the xoffset of 1. In "ab" the pen stands at 10 - 3 = 7
  // for b, which gives 8, and the line ends at 7 + 20 = 27. In a 25 wide box a line of "aa" has 5
  // to spare: right alignment starts at 5 + 1 = 6, while centring has 2.5, which becomes 2, and
  // starts at 3.
  const std::vector<Case> cases = {
      {"", 0, false, L, 0, {0, 0}, {}},
      {"a", 0, false, L, 1, {10, 16}, {1}},
      {"ab", 0, false, L, 1, {27, 16}, {1, 8}},  // kerning pulls b back by 3
      {"ba", 0, false, L, 1, {30, 16}, {1, 21}},
      {"a\na", 0, false, L, 2, {10, 32}, {1, 1}},
      {"a\n", 0, false, L, 2, {10, 32}, {1}},
      {"aa aa", 25, false, L, 2, {25, 32}, {1, 11, 1, 11}},
      {"aa aa", 45, false, L, 1, {45, 16}, {1, 11, 26, 36}},
      {"aa aa", 25, false, R, 2, {25, 32}, {6, 16, 6, 16}},
      {"aa aa", 25, false, C, 2, {25, 32}, {3, 13, 3, 13}},
      {"aaaa", 25, false, L, 1, {40, 16}, {1, 11, 21, 31}},  // one word overflows the width
      {"aaaa", 25, true, L, 2, {25, 32}, {1, 11, 1, 11}},    // unless it may break anywhere
      {"a  a", 12, false, L, 2, {12, 32}, {1, 1}},           // spaces at the break are dropped
      {"a?a", 0, false, L, 1, {20, 16}, {1, 11}},            // characters the font lacks are skipped
  };
  for (const auto& c : cases) {
    BMFontLabel* l = BMFontLabel::create(tiny_, c.text, c.width, c.align);
    // Changing the rule after creation must lay the text out again. At width 25, "aaaa" stays one
    // line of 40, or splits after two letters because a third would reach 30.
    l->setLineBreakWithoutSpace(c.breakAnywhere);
    std::string what = std::string("\"") + c.text + "\" width " + std::to_string(c.width);
    EXPECT_EQ(l->lineCount(), c.lines) << what;
    // When wrapping, the size reports the given width and not the longest line, as in 25 for lines
    // of 20. A word that cannot break still widens it.
    EXPECT_EQ(l->getContentSize(), c.size)
        << what << ": " << l->getContentSize().width << " x " << l->getContentSize().height;
    std::vector<float> xs;
    for (const auto& g : l->placedGlyphs()) xs.push_back(g.dest.minX());
    EXPECT_EQ(xs, c.glyphX) << what;
  }
}

TEST_F(LabelLayout, GlyphsSitOnTheirLines) {
  BMFontLabel* l = BMFontLabel::create(tiny_, "b\na");
  // Both glyphs start at x 1 although b's line is twice as wide, so the default alignment is left:
  // centred, a would start at 6.
  ASSERT_EQ(l->placedGlyphs().size(), 2u);
  // Top line: b is 12 high, 2 below the top (32).
  EXPECT_EQ(l->placedGlyphs()[0].dest, engine::Rect(1, 18, 18, 12));
  // The source rectangle is copied from the font's char line, in pixels of the page. The
  // destination is measured upwards from the bottom of the label: 32 - 2 - 12 = 18 for b and 16 -
  // 4 - 10 = 2 for a.
  EXPECT_EQ(l->placedGlyphs()[0].source, engine::Rect(10, 0, 18, 12));
  // Second line: a is 10 high, 4 below its line's top (16).
  EXPECT_EQ(l->placedGlyphs()[1].dest, engine::Rect(1, 2, 8, 10));
  EXPECT_EQ(l->getAnchorPoint(), Point(0.5f, 0.5f));
}

TEST_F(LabelLayout, SettersRelayout) {
  BMFontLabel* l = BMFontLabel::create(tiny_, "a a", 0, TextAlignment::Left);
  // Two letters and a space make 10 + 5 + 10 = 25. At width 12 only one letter fits on a line,
  // hence two lines.
  EXPECT_EQ(l->getContentSize(), Size(25, 16));
  l->setWidth(12);
  EXPECT_EQ(l->lineCount(), 2u);
  l->setWidth(-5);  // no wrapping
  // A negative width is stored as 0 and not kept, so the getter never hands it back.
  EXPECT_FLOAT_EQ(l->getWidth(), 0);
  EXPECT_EQ(l->lineCount(), 1u);
  l->setString("aaaaa");
  EXPECT_EQ(l->getContentSize(), Size(50, 16));
  l->setContentSize(Size(1, 1));  // ignored: the text decides
  EXPECT_EQ(l->getContentSize(), Size(50, 16));
  l->setOpacity(7);
  l->setColor(engine::Color3B(1, 2, 3));
  EXPECT_EQ(l->getOpacity(), 7);
  EXPECT_EQ(l->getColor(), engine::Color3B(1, 2, 3));
}

TEST(TextLayout, Utf8Decoding) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  // A valid sequence joins the payload bits: C3 A9 is 3 * 64 + 0x29 = 0xE9. For a bad one, a
  // single replacement character stands for the first byte and reading goes on at the next, so the
  // bracket after a lone C3 survives and a surrogate of three bytes gives three replacements.
  const std::vector<Case> cases = {
      {"abc", U"abc"},
      {"caf\xC3\xA9", U"caf\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x8E\xB1", U"\U0001F3B1"},
      {"\xC3", U"\uFFFD"},                                // cut short
      {"\xC3(", U"\uFFFD("},                              // bad continuation
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::decodeUtf8(c.in), c.out) << c.in;
}

TEST(TTFLabelLayout, SizesFollowTextAndDimensions) {
  TTFLabel* one = TTFLabel::create("Bingo", engine::kDefaultFontPath, 20);
  Size s = one->textureSize();
  // The bounds are loose, because the exact width depends on how the font is rasterised. The later
  // checks measure against this label and not against fixed numbers.
  EXPECT_GT(s.width, 40);
  EXPECT_LT(s.width, 80);
  EXPECT_EQ(one->getContentSize(), s);
  EXPECT_EQ(one->fontInUse(), engine::kDefaultFontPath);
  // The height of one line serves as the unit for the checks with several lines.
  float lineHeight = s.height;

  TTFLabel* two = TTFLabel::create("Bingo\nBingo", engine::kDefaultFontPath, 20);
  EXPECT_EQ(two->textureSize(), Size(s.width, 2 * lineHeight));

  TTFLabel* boxed = TTFLabel::create("Bingo", engine::kDefaultFontPath, 20, Size(64, 32));
  // With both sides given, the texture is exactly the box, whatever the text would need.
  EXPECT_EQ(boxed->textureSize(), Size(64, 32));

  // A width narrower than the words wraps them; a long word is split.
  TTFLabel* wrapped = TTFLabel::create("Bingo Bingo", engine::kDefaultFontPath, 20, Size(s.width + 2, 0));
  // The box has room for one "Bingo" plus 2 pixels, so the second word moves down. A height of 0
  // leaves the height to the number of lines.
  EXPECT_EQ(wrapped->textureSize(), Size(s.width + 2, 2 * lineHeight));
  TTFLabel* split = TTFLabel::create("BingoBingo", engine::kDefaultFontPath, 20, Size(s.width + 2, 0));
  EXPECT_EQ(split->textureSize().height, 2 * lineHeight);

  TTFLabel* empty = TTFLabel::create("", engine::kDefaultFontPath, 20, Size(64, 32));
  // Empty text gives no texture at all, even when a box was asked for.
  EXPECT_EQ(empty->textureSize(), Size(0, 0));

  // Bigger size, bigger texture; setters re-render.
  one->setFontSize(40);
  // Doubling the font size should about double the width; 1.8 leaves room for rounding in the
  // glyph widths.
  EXPECT_GT(one->textureSize().width, s.width * 1.8f);
  one->setString("");
  EXPECT_EQ(one->textureSize(), Size(0, 0));
  engine::AutoreleasePool::instance().drain();
}

// Where the ink of a raster lies: the bounding box of pixels with alpha > 0.
engine::Rect inkBox(const engine::Image& img) {
  // The bounds start inside out, so the first inked pixel sets all four. A maxX still at -1 after
  // the loops means that there was no ink.
  int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
  // The alpha of pixel (x, y) is byte (y * width + x) * 4 + 3. In a raster 200 wide, pixel (2, 1)
  // gives (200 + 2) * 4 + 3 = 811.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] > 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  if (maxX < 0) return engine::Rect();
  // Both ends are inclusive, hence the + 1: ink in columns 3 to 5 is 3 wide.
  return engine::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST(TTFLabelLayout, AlignmentPlacesTheInk) {
  struct Case {
    TextAlignment h;
    VerticalTextAlignment v;
    const char* where;  // expected side of the ink in a 200 x 100 box
  };
  // Each horizontal and each vertical setting appears once, instead of every pair being tried.
  const std::vector<Case> cases = {
      {TextAlignment::Left, VerticalTextAlignment::Top, "left top"},
      {TextAlignment::Right, VerticalTextAlignment::Bottom, "right bottom"},
      {TextAlignment::Center, VerticalTextAlignment::Center, "centre centre"},
  };
  for (const auto& c : cases) {
    TTFLabel* l = TTFLabel::create("Hi", engine::kDefaultFontPath, 20, Size(200, 100), c.h, c.v);
    engine::Rect ink = inkBox(l->rasterImage());
    // An empty raster gives a box of width 0. Stopping here keeps the side checks from passing or
    // failing on a box that means nothing.
    ASSERT_GT(ink.size.width, 0) << c.where;
    float midX = ink.origin.x + ink.size.width / 2, midY = ink.origin.y + ink.size.height / 2;
    std::string w = c.where;
    if (c.h == TextAlignment::Left) {
      EXPECT_LT(ink.origin.x, 5) << w;
    }
    if (c.h == TextAlignment::Right) {
      EXPECT_GT(ink.maxX(), 194) << w;
    }
    if (c.h == TextAlignment::Center) {
      EXPECT_NEAR(midX, 100, 3) << w;
    }
    // Raster rows run top first.
    if (c.v == VerticalTextAlignment::Top) {
      EXPECT_LT(ink.origin.y, 8) << w;
    }
    if (c.v == VerticalTextAlignment::Bottom) {
      EXPECT_GT(ink.maxY(), 92) << w;
    }
    if (c.v == VerticalTextAlignment::Center) {
      // The tolerance is wider than the horizontal one, because the line is centred and not its
      // ink: "Hi" has nothing below the baseline, so its ink need not sit in the middle.
      EXPECT_NEAR(midY, 50, 6) << w;
    }
    // Premultiplied white: every channel equals alpha.
    const auto& px = l->rasterImage().rgba;
    for (size_t i = 0; i < px.size(); i += 4) {
      // An assertion and not an expectation, so one wrong raster does not report thousands of
      // pixels.
      ASSERT_EQ(px[i], px[i + 3]);
      ASSERT_EQ(px[i + 2], px[i + 3]);
    }
  }
  engine::AutoreleasePool::instance().drain();
}

TEST(TTFLabelLayout, BadFontAndSizeFallBackSafely) {
  testsupport::LogCapture logs;
  TTFLabel* l = TTFLabel::create("Chat", "/nonexistent/MarkerFelt.ttf", 20);
  EXPECT_TRUE(
      logs.contains("TTFLabel: cannot load font \"/nonexistent/MarkerFelt.ttf\"; using the default font"));
  EXPECT_EQ(l->fontInUse(), engine::kDefaultFontPath);
  EXPECT_GT(l->textureSize().width, 0);
  // The label keeps the name it was asked for; fontInUse tells which font was really loaded.
  EXPECT_EQ(l->getFontName(), "/nonexistent/MarkerFelt.ttf");
  logs.clear();
  l->setString("Chat!");  // the fallback is logged once per font
  EXPECT_FALSE(logs.contains("cannot load font"));

  TTFLabel* zero = TTFLabel::create("x", engine::kDefaultFontPath, 0);
  // A size below one pixel gives an empty label and a message instead of falling back to another
  // size.
  EXPECT_EQ(zero->textureSize(), Size(0, 0));
  EXPECT_TRUE(logs.contains("font size 0 is below 1 pixel"));

  TTFLabel* huge = TTFLabel::create("x", engine::kDefaultFontPath, 12, Size(100000, 10));
  // Each side is capped by itself at 4096, so the height of 10 is kept.
  EXPECT_EQ(huge->textureSize(), Size(4096, 10));
  EXPECT_TRUE(logs.contains("too large"));
  // Such a value does not fit an integer, so it has to be limited before it is converted.
  TTFLabel* absurd = TTFLabel::create("x", engine::kDefaultFontPath, 12, Size(1e30f, 1e30f));
  EXPECT_EQ(absurd->textureSize(), Size(4096, 4096));

  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeFile(dir.file("junk.ttf"), "not a font at all"));
  // A file that exists but is no font takes the same path as a missing one.
  TTFLabel* junk = TTFLabel::create("x", dir.file("junk.ttf"), 12);
  EXPECT_EQ(junk->fontInUse(), engine::kDefaultFontPath);
  engine::AutoreleasePool::instance().drain();
}

// Pixel tests: labels drawn by the director in a headless view.
class LabelDrawing : public gltest::HeadlessGL {
 protected:
  void TearDown() override {
    // Cached textures are GL objects, so they are dropped while the fixture's view still stands;
    // the base teardown comes last.
    engine::TextureCache::instance().removeAllTextures();
    BMFont::purgeCache();
    gltest::HeadlessGL::TearDown();
  }
  // Runs one frame of a scene holding the nodes.
  void drawFrame(const std::vector<engine::Node*>& nodes) {
    // Each call queues a new scene and draws one frame. That frame drains the pool, so afterwards
    // the running scene keeps the nodes alive, and a test may use them until the scene is
    // replaced. An empty list just gives a cleared frame.
    engine::Scene* scene = engine::Scene::create();
    for (auto* n : nodes) scene->addChild(n);
    auto& d = engine::Director::instance();
    d.runWithScene(scene);
    d.drawScene();
  }
};

const Rgba kBlack{0, 0, 0, 255};

TEST_F(LabelDrawing, BitmapFontBlocksTakeColourOpacityScaleAndAnchor) {
  BMFontLabel* red = BMFontLabel::create(fixtureFont(), std::string(kBlock) + kBlock);
  red->setColor(engine::Color3B(255, 0, 0));
  red->setAnchorPoint(Point(0, 0));
  red->setPosition(Point(10, 10));  // blocks cover x 10..28 (kerning -2), y 10..33

  BMFontLabel* dim = BMFontLabel::create(fixtureFont(), kBlock);
  dim->setColor(engine::Color3B(0, 255, 0));
  // An opacity of 128 over black leaves 128 of the full green 255, with a tolerance of 3 in the
  // check for rounding.
  dim->setOpacity(128);
  dim->setPosition(Point(60, 30));  // centred: x 55..65, y 18.5..41.5

  BMFontLabel* wide = BMFontLabel::create(fixtureFont(), kBlock);
  wide->setAnchorPoint(Point(0, 0));
  wide->setScaleX(3);
  wide->setPosition(Point(90, 10));  // x 90..120

  BMFontLabel* hidden = BMFontLabel::create(fixtureFont(), kBlock);
  hidden->setAnchorPoint(Point(0, 0));
  hidden->setPosition(Point(130, 10));
  // Apart from this flag the label would paint white over x 130 to 140, where the check expects
  // black.
  hidden->setVisible(false);

  BMFontLabel* text = BMFontLabel::create(fixtureFont(), "Bingo 75!\nAVATAR Tool", 0, TextAlignment::Center);
  text->setPosition(Point(80, 85));

  drawFrame({red, dim, wide, hidden, text});
  saveFrame("bmfont_label");

  EXPECT_PIXEL(12, 20, (Rgba{255, 0, 0, 255}), 2);
  // The first block ends at x 20 and the second starts at 18, so this pixel is painted twice. Both
  // are opaque, so the colour stays plain red.
  EXPECT_PIXEL(19, 20, (Rgba{255, 0, 0, 255}), 2);  // the kerned overlap
  EXPECT_PIXEL(26, 30, (Rgba{255, 0, 0, 255}), 2);
  EXPECT_PIXEL(31, 20, kBlack, 0);
  EXPECT_PIXEL(20, 36, kBlack, 0);
  EXPECT_PIXEL(60, 30, (Rgba{0, 128, 0, 255}), 3);
  EXPECT_PIXEL(52, 30, kBlack, 0);
  EXPECT_PIXEL(92, 20, (Rgba{255, 255, 255, 255}), 2);
  EXPECT_PIXEL(117, 20, (Rgba{255, 255, 255, 255}), 2);
  EXPECT_PIXEL(123, 20, kBlack, 0);
  EXPECT_PIXEL(135, 20, kBlack, 0);

  // The text label puts some light around its centre and none far away.
  std::vector<uint8_t> px;
  // The area is the label's two lines of 23 pixels around its centre at y 85: 85 - 23 = 62, with a
  // height of 46.
  ASSERT_TRUE(engine::GLView::readPixels(20, 62, 120, 46, px));
  int lit = 0;
  // Counts pixels whose red is above 100. The exact glyph shapes are left open, and only a fair
  // amount of light is required.
  for (size_t i = 0; i < px.size(); i += 4) lit += px[i] > 100;
  EXPECT_GT(lit, 200);
  EXPECT_PIXEL(2, 110, kBlack, 0);
}

TEST_F(LabelDrawing, VisitDrawsUnderTheCurrentMatrix) {
  BMFontLabel* block = BMFontLabel::create(fixtureFont(), kBlock);
  block->setAnchorPoint(Point(0, 0));
  block->setColor(engine::Color3B(255, 0, 0));
  block->retain();  // the frame drains the pool
  drawFrame({});    // a cleared frame with the director's projection
  // The owner moves and scales, then the label applies its own place.
  engine::matrix::push();
  engine::matrix::translate(100, 50, 0);
  engine::matrix::scale(2, 1, 1);
  // The owner's scale applies to the label's position as well as its size: 100 + 2 * 5 = 110 on
  // the left and 110 + 2 * 10 = 130 on the right.
  block->setPosition(Point(5, 0));  // x 110..130, y 50..73
  // The label is visited outside any scene, straight into the finished frame, so it depends on the
  // projection that the empty frame left set.
  block->visit();
  engine::matrix::pop();
  EXPECT_PIXEL(112, 60, (Rgba{255, 0, 0, 255}), 2);
  EXPECT_PIXEL(127, 70, (Rgba{255, 0, 0, 255}), 2);
  EXPECT_PIXEL(107, 60, kBlack, 0);
  EXPECT_PIXEL(133, 60, kBlack, 0);
  // The test pops its own push, so depth 0 shows that visit left the stack as it found it.
  EXPECT_EQ(engine::matrix::depth(), 0);
  block->release();
}

TEST_F(LabelDrawing, MissingPageImageDrawsNothingAndSaysSo) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeFile(dir.file("tiny.fnt"), kTinyFont));  // its tiny.png is absent
  testsupport::LogCapture logs;
  // The font text loads, so the label has glyphs and a size. The missing image only matters when
  // it is drawn.
  BMFontLabel* l = BMFontLabel::create(dir.file("tiny.fnt"), "ab");
  l->setPosition(Point(80, 60));
  drawFrame({l});
  drawFrame({l});
  EXPECT_PIXEL(80, 60, kBlack, 0);
  int said = 0;
  for (const auto& line : logs.lines()) said += line.find("BMFontLabel: page image") != std::string::npos;
  // Two frames were drawn but the message is counted once: a failed page must not fill the log at
  // every frame.
  EXPECT_EQ(said, 1);
}

TEST_F(LabelDrawing, TrueTypeLabelDrawsItsColouredTexture) {
  TTFLabel* l = TTFLabel::create("\xE2\x96\x88\xE2\x96\x88", engine::kDefaultFontPath, 40);
  l->setColor(engine::Color3B(0, 0, 255));
  l->setAnchorPoint(Point(0, 0));
  l->setPosition(Point(10, 10));
  // The glyph size depends on the font, so the sample points are worked out from the measured
  // texture and not fixed.
  Size ts = l->textureSize();
  ASSERT_GT(ts.width, 20);

  TTFLabel* faded = TTFLabel::create("\xE2\x96\x88", engine::kDefaultFontPath, 40);
  faded->setColor(engine::Color3B(255, 255, 0));
  faded->setOpacity(64);
  faded->setAnchorPoint(Point(0, 0));
  faded->setPosition(Point(100, 10));

  TTFLabel* hello = TTFLabel::create("Hello, bingo", engine::kDefaultFontPath, 18, Size(150, 30),
                                     TextAlignment::Center, VerticalTextAlignment::Center);
  hello->setPosition(Point(80, 90));

  TTFLabel* hidden = TTFLabel::create("\xE2\x96\x88", engine::kDefaultFontPath, 40);
  hidden->setAnchorPoint(Point(0, 0));
  hidden->setPosition(Point(130, 10));
  hidden->setVisible(false);

  drawFrame({l, faded, hello, hidden});
  saveFrame("ttf_label");

  // The middle of the full-block glyphs is solid.
  int cx = 10 + static_cast<int>(ts.width / 2), cy = 10 + static_cast<int>(ts.height / 2);
  EXPECT_PIXEL(cx, cy, (Rgba{0, 0, 255, 255}), 2);
  // The row measured for the first label also fits this one, since both use the same font size and
  // the same y. Yellow at opacity 64 over black gives 64 in red and green.
  EXPECT_PIXEL(100 + static_cast<int>(faded->textureSize().width / 2), cy, (Rgba{64, 64, 0, 255}), 3);
  EXPECT_PIXEL(10 + static_cast<int>(ts.width) + 3, cy, kBlack, 0);
  EXPECT_PIXEL(140, cy, kBlack, 0);

  // Changing the text re-renders: one block instead of two is narrower.
  l->setString("\xE2\x96\x88");
  EXPECT_LT(l->textureSize().width, ts.width);
  drawFrame({l});
  // This point lay inside the second block before. Black here needs both the narrower texture and
  // a frame cleared of the old text.
  EXPECT_PIXEL(10 + static_cast<int>(ts.width) - 3, cy, kBlack, 0);
}

}  // namespace
