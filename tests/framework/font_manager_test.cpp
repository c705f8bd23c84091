/*
 * Checks how a font manager chooses and parses a .fnt file, lays text out and drives its glyph
 * object, and how the speech manager loads JSON dictionaries. The fixture installs a reader for
 * the display facts and a maker whose glyph object records each draw, and the tests compare those
 * records with positions worked out by hand. Both hooks are static, so they must be in place
 * before a manager is initialised, and TearDown clears them. The speech test runs all its cases on
 * one singleton, whose first loaded data must survive every refused load.
 */
#include "framework/QNDFontManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDSpeechManager.h"
#include "framework/QNDUtils.h"

namespace {

using quandor::QNDFontManager;
using quandor::QNDUtils;

// Records every glyph drawn: the texture rectangle and the position.
struct GlyphDraw {
  float rx, ry, rw, rh, x, y;
};

// Each setter only stores its value, and Draw copies the rectangle and position in force at that
// moment, so a record is right only if the manager sets both before it calls Draw. Alpha, scale
// and rotation are not in the record; tests read them from the fields.
struct RecordingGlyph : quandor::QNDFontGlyphObject {
  void SetGlyphRect(float x, float y, float w, float h) override { rect = {x, y, w, h}; }
  void SetPosition(float x, float y) override {
    px = x;
    py = y;
  }
  void SetRotationCenter(float x, float y) override {
    centreX = x;
    centreY = y;
  }
  void SetRotation(float degrees) override { rotation = degrees; }
  float GetYScale() const override { return yScale; }
  void SetAlpha(float a) override { alpha = a; }
  float GetAlpha() const override { return alpha; }
  void Draw() override { draws.push_back({rect[0], rect[1], rect[2], rect[3], px, py}); }

  // Must keep four elements, since Draw reads rect[0] to rect[3]; SetGlyphRect replaces all four
  // at once.
  std::vector<float> rect = {0, 0, 0, 0};
  float px = 0, py = 0;
  // The centre starts at −1 so that the rotation test can tell a call with (0, 0) from no call at
  // all.
  float centreX = -1, centreY = -1, rotation = 0;
  float yScale = 1, alpha = 1;
  std::vector<GlyphDraw> draws;
};

// A made-up address, good only for comparing: nothing may dereference it.
quandor::QNDTexture2D* const kTexture = reinterpret_cast<quandor::QNDTexture2D*>(0x1234);
quandor::QNDTexture2D* gTextureSeen = nullptr;

quandor::QNDFontGlyphObject* MakeGlyph(quandor::QNDTexture2D* texture) {
  gTextureSeen = texture;
  return new RecordingGlyph();
}

// ReadFacts returns whatever this holds when it is called, so a test changes the display by
// assigning it before it initialises a manager.
quandor::QNDDisplayFacts gFacts;
quandor::QNDDisplayFacts ReadFacts() { return gFacts; }

// The path carries neither "-hd" nor ".fnt": the manager adds them once it has chosen the file.
std::string FontPath(const std::string& name) {
  return testsupport::sourceDir() + "/tests/fixtures/framework/fonts/" + name;
}

class FontManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set anew for each test, because some tests assign other facts.
    gFacts = {true, false};  // the game always runs with an HD display
    QNDUtils::SetDisplayFactsReader(ReadFacts);
    QNDFontManager::SetGlyphObjectMaker(MakeGlyph);
  }
  void TearDown() override {
    // The hooks are static and would otherwise outlive the fixture and reach tests that expect the
    // defaults.
    QNDUtils::SetDisplayFactsReader(nullptr);
    QNDFontManager::SetGlyphObjectMaker(nullptr);
    if (font) font->release();
  }
  // Overwrites font without releasing the old one, so a test that loads twice must release the
  // first manager itself; TearDown releases only the last. The origin (3, 7) is added to every
  // glyph rectangle, which is why 'A' at (1, 2) is drawn from (4, 9).
  QNDFontManager* Load(const std::string& name, float spacing = 1,
                       int orientation = QNDFontManager::kOrientationHorizontal, bool keepPlain = false) {
    font = new QNDFontManager();
    font->InitializeWithFontTexture(kTexture, 3, 7, FontPath(name), spacing, orientation, keepPlain);
    return font;
  }
  // The cast holds only for managers built while MakeGlyph is installed; with no maker there is no
  // object to refer to.
  RecordingGlyph& glyph() { return *static_cast<RecordingGlyph*>(font->getGlyphObject()); }
  QNDFontManager* font = nullptr;
};

TEST_F(FontManager, ReadsTheHDFileHalved) {
  Load("testfont");
  EXPECT_EQ(gTextureSeen, kTexture);
  EXPECT_EQ(font->GetLetterCount(), 4u);
  EXPECT_EQ(font->getLineHeight(), 20);
  quandor::QNDFontLetter* a = font->GetLetterForIndex('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->id, 65);  // codes are not halved
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(a->y, 2);
  EXPECT_EQ(a->width, 10);
  EXPECT_EQ(a->height, 12);
  EXPECT_EQ(a->xOffset, 1);
  EXPECT_EQ(a->yOffset, 3);
  EXPECT_EQ(a->xAdvance, 11);
  // Halving keeps the fraction, so later positions can end in .5 and have to be truncated when
  // drawn.
  EXPECT_EQ(font->GetLetterForIndex('C')->xOffset, 0.5f);
  EXPECT_EQ(font->GetLetterForIndex('B')->xOffset, -1);

  ASSERT_EQ(font->getKernings()->count(), 1u);
  auto* k = static_cast<quandor::QNDFontKerning*>(font->getKernings()->objectAtIndex(0));
  EXPECT_EQ(k->first, 65);
  EXPECT_EQ(k->second, 66);
  EXPECT_EQ(k->amount, -2);
  EXPECT_EQ(font->GetKerningForIndex(65), 0);
}

TEST_F(FontManager, FileChoiceTable) {
  // An HD display takes the -hd file whatever keepPlain says. Without HD, the -hd file is used
  // only if autoNonRetina is set and keepPlain is not. The line height tells which file was read.
  struct Case {
    bool hd, autoNonRetina, keepPlain;
    float lineHeight;  // 20 from testfont-hd.fnt, 30 from testfont.fnt
  };
  const Case cases[] = {
      {true, false, false, 20}, {true, false, true, 20}, {false, false, false, 30},
      {false, true, false, 20}, {false, true, true, 30},
  };
  for (const Case& c : cases) {
    gFacts = {c.hd, c.autoNonRetina};
    auto* f = new QNDFontManager();
    f->InitializeWithFontTexture(kTexture, 0, 0, FontPath("testfont"), 0,
                                 QNDFontManager::kOrientationHorizontal, c.keepPlain);
    EXPECT_EQ(f->getLineHeight(), c.lineHeight) << c.hd << c.autoNonRetina << c.keepPlain;
    f->release();
  }
}

TEST_F(FontManager, UnknownCodesUseTheLastGlyph) {
  Load("testfont");
  EXPECT_EQ(font->GetLetterForIndex('Z'), font->GetLetterForIndex('C'));
  // A negative code falls back to the last glyph too, here 'C' with code 67.
  EXPECT_EQ(font->GetLetterForIndex(-1)->id, 67);
  // Measured the same way: "AZ" is A (11) and C (9), each plus spacing 1.
  EXPECT_EQ(font->getWidthOfString("AZ"), 22);
  EXPECT_EQ(font->getWidthOfString(""), 0);
}

TEST_F(FontManager, HeightFollowsTheGlyphScale) {
  Load("testfont");
  EXPECT_EQ(font->getHeightOfString(), 20);
  glyph().yScale = 1.5f;
  EXPECT_EQ(font->getHeightOfString(), 30);
}

TEST_F(FontManager, HorizontalDrawTable) {
  Load("testfont");
  // The end is the pen position after the last advance and spacing, and unlike the glyph positions
  // it is not truncated. Centred on 100, "AB" starts at 100 − 11.5 = 88.5, so 'A' lands at
  // trunc(89.5) = 89 and the end is 111.5. Alignment 1 makes the line end at x, and 7 gives the
  // same result.
  struct Case {
    float x, y;
    const char* text;
    int alignment;
    std::vector<GlyphDraw> draws;
    float end;
  };
  // A: rect (1, 2, 10, 12) + origin (3, 7), offsets (1, 3), advance 11;
  // B: rect (15, 2, 9, 12), offsets (−1, 2), advance 10; C: offsets (0.5, 4.5).
  // Spacing 1. The line "AB" is 21 + 2 · 1 = 23 long.
  const Case cases[] = {
      {100, 50, "AB", -1, {{4, 9, 10, 12, 101, 55}, {18, 9, 9, 12, 111, 56}}, 123},
      {100, 50, "AB", 0, {{4, 9, 10, 12, 89, 55}, {18, 9, 9, 12, 99, 56}}, 111.5f},
      {100, 50, "AB", 1, {{4, 9, 10, 12, 78, 55}, {18, 9, 9, 12, 88, 56}}, 100},
      {100, 50, "AB", 7, {{4, 9, 10, 12, 78, 55}, {18, 9, 9, 12, 88, 56}}, 100},
      // Positions are truncated toward zero, also below zero.
      {100, 50, "C", -1, {{28, 11, 8, 10, 100, 55}}, 110},
      {-20, 0, "C", -1, {{28, 11, 8, 10, -19, 5}}, -10},
      {5, 5, "", 0, {}, 5},
  };
  for (const Case& c : cases) {
    // One glyph object serves all cases and keeps adding to its list, so the list is emptied
    // before each draw.
    glyph().draws.clear();
    EXPECT_EQ(font->DrawString(c.x, c.y, c.text, c.alignment), c.end) << c.text << " " << c.alignment;
    ASSERT_EQ(glyph().draws.size(), c.draws.size()) << c.text << " " << c.alignment;
    for (std::size_t i = 0; i < c.draws.size(); ++i) {
      const GlyphDraw &got = glyph().draws[i], &want = c.draws[i];
      EXPECT_EQ(got.rx, want.rx);
      EXPECT_EQ(got.ry, want.ry);
      EXPECT_EQ(got.rw, want.rw);
      EXPECT_EQ(got.rh, want.rh);
      EXPECT_EQ(got.x, want.x) << c.text << " " << c.alignment << " glyph " << i;
      EXPECT_EQ(got.y, want.y) << c.text << " " << c.alignment << " glyph " << i;
    }
  }
}

TEST_F(FontManager, RotatedTextRunsDownward) {
  Load("testfont", 1, QNDFontManager::kOrientationRotated);
  EXPECT_EQ(glyph().centreX, 0);
  EXPECT_EQ(glyph().centreY, 0);
  EXPECT_EQ(glyph().rotation, -90);
  // The pen starts at y and moves down by advance plus spacing, with the x offset subtracted. For
  // alignment −1, 'A' is at 50 − 1 = 49, the pen drops 12 to 38, 'B' is at 38 + 1 = 39, and the
  // end is 50 − 23 = 27. Centring starts 11.5 higher, at 61.5.
  struct Case {
    int alignment;
    float firstY, secondY, end;
  };
  // x of each glyph: trunc(x − height + line height − y offset): 105 for A, 106 for B.
  const Case cases[] = {{-1, 49, 39, 27}, {0, 60, 50, 38.5f}, {1, 72, 62, 50}};
  for (const Case& c : cases) {
    glyph().draws.clear();
    EXPECT_EQ(font->DrawString(100, 50, "AB", c.alignment), c.end) << c.alignment;
    ASSERT_EQ(glyph().draws.size(), 2u);
    EXPECT_EQ(glyph().draws[0].x, 105);
    EXPECT_EQ(glyph().draws[1].x, 106);
    EXPECT_EQ(glyph().draws[0].y, c.firstY) << c.alignment;
    EXPECT_EQ(glyph().draws[1].y, c.secondY) << c.alignment;
  }
}

// The lines a multi-line draw produced, as "@<baseline>/<pen x>:<glyphs>":
// each glyph named by its texture rectangle, the line's baseline and starting
// pen position recovered from the first glyph's position and offsets.
std::vector<std::string> Lines(const std::vector<GlyphDraw>& draws) {
  struct Known {
    char name;
    float rx, xOffset, yShift;  // yShift: − height + line height − y offset
  };
  // rx includes the origin's 3, so 'A' is 1 + 3 = 4, and yShift for 'A' is −12 + 20 − 3 = 5. These
  // numbers hold only for the HD "testfont" loaded through Load with the horizontal orientation.
  // '_' stands for the space.
  const Known known[] = {{'A', 4, 1, 5}, {'B', 18, -1, 6}, {'_', 3, 0, 20}};
  std::vector<std::string> lines;
  // Lies far from any baseline used here, so the first known glyph opens a line and lines.back()
  // has something to refer to.
  float lastBase = 1e9f;
  for (const GlyphDraw& d : draws) {
    const Known* k = nullptr;
    for (const Known& candidate : known)
      if (candidate.rx == d.rx) k = &candidate;
    if (!k) {
      lines.push_back("?");
      continue;
    }
    float base = d.y - k->yShift;
    if (base != lastBase)
      lines.push_back("@" + std::to_string(static_cast<int>(base)) + "/" +
                      std::to_string(static_cast<int>(d.x - k->xOffset)) + ":");
    lines.back() += k->name;
    lastBase = base;
  }
  return lines;
}

TEST_F(FontManager, MultipleLinesBreakAtTheFirstSpaceAfterTheWrap) {
  Load("testfont");
  // A space ends the line once the line, counting that space, has at least wrap characters; the
  // space stays on the old line. The next baseline is one line height, 20, lower. Wrap 0 never
  // breaks.
  struct Case {
    int wrap;
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, "AB AB", {"@100/10:AB_AB"}},
      {3, "AB AAB B", {"@100/10:AB_", "@80/10:AAB_", "@60/10:B"}},
      {4, "A B AB", {"@100/10:A_B_", "@80/10:AB"}},  // the first space comes too early
      {2, "AAAA B", {"@100/10:AAAA_", "@80/10:B"}},
      {3, "AB ", {"@100/10:AB_"}},  // nothing left over
  };
  for (const Case& c : cases) {
    glyph().draws.clear();
    font->DrawMultipleLineString(c.wrap, 10, 100, c.text, -1);
    EXPECT_EQ(Lines(glyph().draws), c.lines) << c.wrap << " " << c.text;
  }
  // Each line is aligned on its own: centred, "AB " (29 long) starts at 85.5
  // and "B" (11 long) at 94.5; glyph positions are truncated.
  glyph().draws.clear();
  font->DrawMultipleLineString(3, 100, 100, "AB B", 0);
  EXPECT_EQ(Lines(glyph().draws), (std::vector<std::string>{"@100/85:AB_", "@80/94:B"}));
}

TEST_F(FontManager, AlphaGoesToTheGlyphObject) {
  Load("testfont");
  font->setAlpha(0.25f);
  EXPECT_EQ(glyph().alpha, 0.25f);
  EXPECT_EQ(font->getAlpha(), 0.25f);
}

TEST_F(FontManager, SecondInitializeChangesNothing) {
  Load("testfont");
  testsupport::LogCapture log;
  // Every argument and fact differs from the first call, so a value taken over would show: the
  // plain file has line height 30, spacing 5 would make "A" 16 wide, and the rotated orientation
  // would set −90.
  gFacts = {false, false};
  font->InitializeWithFontTexture(nullptr, 0, 0, FontPath("testfont"), 5, QNDFontManager::kOrientationRotated,
                                  true);
  EXPECT_TRUE(log.contains("ERROR: Trying to re-initialize the font system!!!"));
  EXPECT_EQ(font->getLineHeight(), 20);
  EXPECT_EQ(font->GetLetterCount(), 4u);
  EXPECT_EQ(font->getWidthOfString("A"), 12);  // spacing still 1
  EXPECT_EQ(glyph().rotation, 0);
}

TEST_F(FontManager, UnreadableFontsAreReportedAndDrawNothing) {
  {
    testsupport::LogCapture log;
    Load("missing");
    EXPECT_TRUE(log.contains("Parsing failed in FontManager! Something went wrong!"));
    EXPECT_EQ(font->GetLetterCount(), 0u);
    EXPECT_EQ(font->GetLetterForIndex('A'), nullptr);
    EXPECT_EQ(font->DrawString(10, 10, "AB", -1), 12);  // only the spacing
    EXPECT_TRUE(glyph().draws.empty());
    font->DrawMultipleLineString(1, 10, 10, "A B", 0);
    EXPECT_TRUE(glyph().draws.empty());
    // Released here because the next Load overwrites the pointer.
    font->release();
    font = nullptr;
  }
  testsupport::LogCapture log;
  Load("broken");
  EXPECT_TRUE(log.contains("Parsing failed in FontManager! Something went wrong!"));
  EXPECT_EQ(font->GetLetterCount(), 1u);  // what came before the fault stays
  EXPECT_EQ(font->getLineHeight(), 20);
}

TEST_F(FontManager, FontsWithManyGlyphsKeepThemAll) {
  testsupport::TempDir dir;
  std::string xml = "<font><common lineHeight=\"64\"/><chars>";
  // The advances are written doubled because the -hd file is halved on reading: id 250 has 2 ·
  // (250 % 7 + 1) = 12 in the file and 6 once loaded. They vary with the id, so mixed-up glyphs
  // would show.
  for (int id = 0; id < 300; ++id)
    xml += "<char id=\"" + std::to_string(id) +
           "\" x=\"0\" y=\"0\" width=\"2\" height=\"2\" xoffset=\"0\" "
           "yoffset=\"0\" xadvance=\"" +
           std::to_string(2 * (id % 7 + 1)) + "\"/>";
  xml += "</chars></font>";
  ASSERT_TRUE(testsupport::writeFile(dir.file("big-hd.fnt"), xml));
  font = new QNDFontManager();
  font->InitializeWithFontTexture(kTexture, 0, 0, dir.file("big"), 0, QNDFontManager::kOrientationHorizontal,
                                  false);
  EXPECT_EQ(font->GetLetterCount(), 300u);
  EXPECT_EQ(font->GetLetterForIndex(250)->id, 250);
  EXPECT_EQ(font->GetLetterForIndex(250)->xAdvance, 250 % 7 + 1);
}

TEST_F(FontManager, WithoutAGlyphObjectTextIsStillMeasured) {
  // Must come before Load, since the glyph object is made during initialisation.
  QNDFontManager::SetGlyphObjectMaker(nullptr);
  Load("testfont");
  EXPECT_EQ(font->getGlyphObject(), nullptr);
  EXPECT_EQ(font->DrawString(100, 50, "AB", -1), 123);
  EXPECT_EQ(font->getHeightOfString(), 20);
  EXPECT_EQ(font->getAlpha(), 1);
}

// ---- Speech data

TEST(SpeechManager, LoadsADictionaryAndRefusesAnythingElse) {
  testsupport::TempDir dir;
  auto* speech = quandor::QNDSpeechManager::GetInstance();
  EXPECT_EQ(speech, quandor::QNDSpeechManager::GetInstance());
  ASSERT_TRUE(testsupport::writeFile(dir.file("intro.json"), R"({"welcome": "Hello there", "n": 3})"));
  {
    testsupport::LogCapture log;
    EXPECT_TRUE(speech->LoadSpeechDataFromJSON(dir.file("intro")));
    EXPECT_TRUE(log.contains("[QND]Load speech data, filename = " + dir.file("intro")));
  }
  ASSERT_NE(speech->getSpeechData(), nullptr);
  auto* welcome = dynamic_cast<engine::String*>(speech->getSpeechData()->objectForKey("welcome"));
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->text(), "Hello there");
  // Frees whatever only the autorelease pool was keeping, so the lookup below works only if the
  // manager retained the dictionary.
  engine::AutoreleasePool::instance().drain();  // the manager holds its data
  EXPECT_NE(speech->getSpeechData()->objectForKey("welcome"), nullptr);

  struct Case {
    const char* file;
    const char* content;  // null: no file
  };
  // "list" and "text" are valid JSON, but their top level is not a dictionary, so they are refused
  // just like a missing, empty or cut-off file.
  const Case cases[] = {
      {"missing", nullptr}, {"empty", ""}, {"broken", "{\"a\": "}, {"list", "[1, 2]"}, {"text", "\"hi\""}};
  for (const Case& c : cases) {
    if (c.content) {
      ASSERT_TRUE(testsupport::writeFile(dir.file(std::string(c.file) + ".json"), c.content));
    }
    testsupport::LogCapture log;
    EXPECT_FALSE(speech->LoadSpeechDataFromJSON(dir.file(c.file))) << c.file;
    EXPECT_TRUE(log.contains("Speech data JSON : " + dir.file(c.file) + " Not loaded.....")) << c.file;
    // The data loaded before stays.
    EXPECT_NE(speech->getSpeechData()->objectForKey("welcome"), nullptr) << c.file;
  }
  engine::AutoreleasePool::instance().drain();
}

}  // namespace
