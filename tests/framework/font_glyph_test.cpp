// test-labels: gl
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FrameworkDrawing.h"
#include "TestSupport.h"
#include "display_test_support.h"
#include "engine/GLState.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFontGlyph.h"
#include "framework/QNDFontManager.h"
#include "framework/QNDTextureCache.h"

namespace {

using gltest::Rgba;
using quandor::EngineUtils;
using quandor::QNDFontManager;
using quandor::QNDTextureCache;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

std::string fontPath() { return testsupport::sourceDir() + "/tests/fixtures/framework/fonts/testfont"; }

// The glyph texture for the fixture font "testfont" (line height 30):
//  - 'A': 9 x 11 at (1, 2), advance 7, offsets (1, 3); its top 5 rows white,
//    the other 6 red, so that an upside-down or turned glyph shows;
//  - 'B': 9 x 11 at (15, 2), advance 8, offsets (0, 2); all green.
class FontGlyphDrawing : public gltest::HeadlessGL {
 protected:
  static void SetUpTestSuite() {
    gltest::HeadlessGL::SetUpTestSuite();
    if (!view_) return;
    dir_ = new testsupport::TempDir();
    displaytest::Canvas glyphs(32, 16);
    glyphs.fill(1, 2, 9, 5, displaytest::kWhite);
    glyphs.fill(1, 7, 9, 6, displaytest::kRed);
    glyphs.fill(15, 2, 9, 11, displaytest::kGreen);
    ASSERT_TRUE(glyphs.save(dir_->file("glyphs.png")));
  }
  static void TearDownTestSuite() {
    QNDTextureCache::forceRemoveAllTextures();
    delete dir_;
    dir_ = nullptr;
    gltest::HeadlessGL::TearDownTestSuite();
  }
  void SetUp() override {
    gltest::HeadlessGL::SetUp();
    EngineUtils* e = EngineUtils::GetInstance();
    e->setIsHDDisplay(false);
    e->setResolutionHandler(1);
  }
  void TearDown() override {
    for (QNDFontManager* f : fonts_) f->release();
    fonts_.clear();
    gltest::HeadlessGL::TearDown();
  }
  // A font manager over a texture of the test folder (none for an empty
  // name) with the maker in force.
  QNDFontManager* font(const std::string& texture, float spacing, int orientation) {
    auto* f = new QNDFontManager();
    f->InitializeWithFontTexture(
        texture.empty() ? nullptr : QNDTextureCache::LoadTexture(dir_->file(texture), false, "png"), 0, 0,
        fontPath(), spacing, orientation, false);
    fonts_.push_back(f);
    return f;
  }
  // Runs draw inside one director frame.
  static void frame(std::function<void()> draw) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(new fwdraw::DrawHook(std::move(draw)));
    engine::Director::instance().runWithScene(scene);
    engine::Director::instance().drawScene();
  }

  static testsupport::TempDir* dir_;
  std::vector<QNDFontManager*> fonts_;
};

testsupport::TempDir* FontGlyphDrawing::dir_ = nullptr;

TEST_F(FontGlyphDrawing, TextIsDrawnGlyphByGlyphThroughADisplayObject) {
  QNDFontManager* plain = font("glyphs", 10, QNDFontManager::kOrientationHorizontal);
  ASSERT_NE(plain->getGlyphObject(), nullptr);
  ASSERT_NE(dynamic_cast<quandor::QNDFontGlyph*>(plain->getGlyphObject()), nullptr);
  ASSERT_EQ(plain->GetLetterCount(), 2u);
  QNDFontManager* faded = font("glyphs", 10, QNDFontManager::kOrientationHorizontal);
  faded->setAlpha(0.5f);
  QNDFontManager* turned = font("glyphs", 10, QNDFontManager::kOrientationRotated);

  float plainEnd = 0, centredEnd = 0, turnedEnd = 0;
  std::uint64_t drawCalls = 0;
  frame([&] {
    const std::uint64_t before = engine::drawCallCount();
    // 'A' at (21, 56) 9 x 11, then 'B' at (37, 57): the pen moves by the
    // advance plus the spacing, the glyph sits at its offsets under the line.
    plainEnd = plain->DrawString(20, 40, "AB", -1);
    drawCalls = engine::drawCallCount() - before;
    // Centred on x 80: the line is 7 + 8 + 2 · 10 = 35 long, so 'A' at (63, 16).
    centredEnd = faded->DrawString(80, 0, "AB", 0);
    // Rotated −90 about the glyph's corner, running down from y 100: 'A' at
    // (76, 99) covers x 76..86, y 90..98, its top to the right.
    turnedEnd = turned->DrawString(60, 100, "A", -1);
  });
  saveFrame("framework_font_manager_glyphs");

  EXPECT_EQ(drawCalls, 2u);  // one quad per glyph
  EXPECT_FLOAT_EQ(plainEnd, 55);
  EXPECT_FLOAT_EQ(centredEnd, 97.5f);
  EXPECT_FLOAT_EQ(turnedEnd, 83);

  // Horizontal 'A': x 21..29, rows 56..61 red (bottom), 62..66 white (top).
  EXPECT_PIXEL(25, 58, kRed, 2);
  EXPECT_PIXEL(25, 64, kWhite, 2);
  EXPECT_PIXEL(20, 60, kBlack, 0);
  EXPECT_PIXEL(25, 55, kBlack, 0);
  EXPECT_PIXEL(25, 67, kBlack, 0);
  EXPECT_PIXEL(33, 60, kBlack, 0);  // between the glyphs
  // 'B': x 37..45, rows 57..67.
  EXPECT_PIXEL(41, 62, kGreen, 2);
  EXPECT_PIXEL(46, 62, kBlack, 0);

  // Half alpha reaches the glyph object: premultiplied red and white at half.
  EXPECT_PIXEL(67, 18, (Rgba{128, 0, 0, 255}), 3);
  EXPECT_PIXEL(67, 24, (Rgba{128, 128, 128, 255}), 3);
  EXPECT_PIXEL(62, 20, kBlack, 0);

  // Rotated 'A': the red bottom of the glyph on the left, the white top on
  // the right.
  EXPECT_PIXEL(78, 94, kRed, 2);
  EXPECT_PIXEL(85, 94, kWhite, 2);
  EXPECT_PIXEL(81, 100, kBlack, 0);
  EXPECT_PIXEL(81, 88, kBlack, 0);
}

// A texture whose image did not load, or no texture at all, leaves the glyph
// object with nothing to show: the text is still laid out, nothing is drawn
// and nothing fails.
TEST_F(FontGlyphDrawing, WithoutAUsableTextureNothingIsDrawn) {
  for (const char* texture : {"absent", ""}) {
    SCOPED_TRACE(texture);
    QNDFontManager* f = font(texture, 1, QNDFontManager::kOrientationHorizontal);
    ASSERT_NE(f->getGlyphObject(), nullptr);
    float end = 0;
    std::uint64_t drawCalls = 0;
    frame([&] {
      const std::uint64_t before = engine::drawCallCount();
      end = f->DrawString(20, 40, "ABBA", -1);
      drawCalls = engine::drawCallCount() - before;
    });
    EXPECT_FLOAT_EQ(end, 20 + 7 + 8 + 8 + 7 + 4 * 1);
    EXPECT_EQ(drawCalls, 0u);
    EXPECT_EQ(fwdraw::litPixels(0, 0, kWidth, kHeight), 0);
  }
}

}  // namespace
