// test-labels: gl
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "display_test_support.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDCCTexture2D.h"
#include "framework/QNDMaskedObject.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"

namespace {

using displaytest::Canvas;
using displaytest::SheetFrame;
using gltest::Rgba;
using quandor::EngineUtils;
using quandor::GLUtils;
using quandor::QNDBasicObject;
using quandor::QNDTextureCache;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// The sheet image "Pix.png" (64 x 32):
//  - up: a 16 x 16 upright frame at (0, 0), quarters red, green / blue, white;
//  - turned: a 16 x 8 frame with the same quarters, stored rotated at (16, 0);
//  - white: 8 x 8 opaque white at (32, 0);
//  - half: 8 x 8 at (40, 0), left half red at alpha 128, right half white at alpha 0.
// The same frames are described twice: "Pix/..." in Pix.json for plain
// displays, "PixHD/..." in PixHD-hd.json, read on HD displays.
class DisplayPixels : public gltest::HeadlessGL {
 protected:
  static void SetUpTestSuite() {
    gltest::HeadlessGL::SetUpTestSuite();
    if (!view_) return;
    dir_ = new testsupport::TempDir();
    Canvas sheet(64, 32);
    displaytest::paintFrame(sheet, 0, 0, 16, 16, false);
    displaytest::paintFrame(sheet, 16, 0, 16, 8, true);
    sheet.fill(32, 0, 8, 8, displaytest::kWhite);
    sheet.fill(40, 0, 4, 8, {255, 0, 0, 128});
    sheet.fill(44, 0, 4, 8, {255, 255, 255, 0});
    ASSERT_TRUE(sheet.save(dir_->file("Pix.png")));
    for (const char* animation : {"Pix", "PixHD"}) {
      std::string a = animation;
      std::vector<SheetFrame> frames = {{a + "/up.png", 0, 0, 16, 16, 16, 16},
                                        {a + "/turned.png", 16, 0, 16, 8, 16, 8, 0, 0, true},
                                        {a + "/white.png", 32, 0, 8, 8, 8, 8},
                                        {a + "/half.png", 40, 0, 8, 8, 8, 8}};
      std::string file = a == "Pix" ? "Pix.json" : "PixHD-hd.json";
      ASSERT_TRUE(testsupport::writeFile(dir_->file(file), displaytest::sheetJson("Pix.png", frames)));
    }
    EngineUtils::GetInstance()->setIsHDDisplay(false);
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(dir_->file("Pix"), false);
    EngineUtils::GetInstance()->setIsHDDisplay(true);
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(dir_->file("PixHD"), false);
    EngineUtils::GetInstance()->setIsHDDisplay(false);
    texture_ = QNDTextureCache::LoadTexture(dir_->file("Pix"), false, "png");
  }
  static void TearDownTestSuite() {
    QNDTextureCache::forceRemoveAllTextures();
    quandor::QNDSpriteFrameCache::GetInstance()->PurgeCachedData();
    delete dir_;
    dir_ = nullptr;
    gltest::HeadlessGL::TearDownTestSuite();
  }
  void SetUp() override {
    gltest::HeadlessGL::SetUp();
    engine::matrix::setProjection(engine::Mat4::orthographic(0, kWidth, 0, kHeight, -1024, 1024));
    engine::matrix::loadIdentity();
    resetEngineState();
  }
  void TearDown() override {
    for (QNDBasicObject* o : objects_) o->release();
    objects_.clear();
    GLUtils::DisableClipping();
    resetEngineState();
    gltest::HeadlessGL::TearDown();
  }
  static void resetEngineState() {
    EngineUtils* e = EngineUtils::GetInstance();
    e->setIsHDDisplay(false);
    e->setResolutionHandler(1);
    e->setscreenWidthOffset(0);
    e->setscreenHeightOffset(0);
  }
  // A display object showing a sheet frame at (x, y), released by TearDown.
  QNDBasicObject* frame(const std::string& name, float x, float y) {
    auto* o = new QNDBasicObject();
    o->LoadFrameWithName(name);
    o->SetTexture(QNDTextureCache::GetTextureWithName(o->GetTextureName()->text()));
    o->SetPosition(x, y);
    objects_.push_back(o);
    return o;
  }
  // Probes the centres of the four quarters of the w x h rectangle at (x, y):
  // top-left, top-right, bottom-left, bottom-right.
  static void expectQuarters(int x, int y, int w, int h, const Rgba (&expected)[4],
                             const std::string& label) {
    const int probes[4][2] = {{x + w / 4, y + 3 * h / 4},
                              {x + 3 * w / 4, y + 3 * h / 4},
                              {x + w / 4, y + h / 4},
                              {x + 3 * w / 4, y + h / 4}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(label + " quarter " + std::to_string(i));
      EXPECT_PIXEL(probes[i][0], probes[i][1], expected[i], 2);
    }
  }
  // Whether any pixel of the 3 x 3 square around (x, y) is lit.
  static bool litNear(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        Rgba c = gltest::pixelAt(x + dx, y + dy);
        if (c[0] + c[1] + c[2] > 60) return true;
      }
    return false;
  }

  static testsupport::TempDir* dir_;
  static quandor::QNDTexture2D* texture_;
  std::vector<QNDBasicObject*> objects_;
};

testsupport::TempDir* DisplayPixels::dir_ = nullptr;
quandor::QNDTexture2D* DisplayPixels::texture_ = nullptr;

TEST_F(DisplayPixels, UprightFramesAndTheirFlipsKeepTheirFootprint) {
  ASSERT_NE(texture_->getTexture(), nullptr);
  struct Case {
    const char* label;
    bool flipX, flipY;
    Rgba quarters[4];
  } cases[] = {
      {"upright", false, false, {kRed, kGreen, kBlue, kWhite}},
      {"flip x", true, false, {kGreen, kRed, kWhite, kBlue}},
      {"flip y", false, true, {kBlue, kWhite, kRed, kGreen}},
      {"flip x and y", true, true, {kWhite, kBlue, kGreen, kRed}},
  };
  int x = 4;
  for (const Case& c : cases) {
    QNDBasicObject* o = frame("Pix/up", static_cast<float>(x), 10);
    o->SetFlipHorizontal(c.flipX);
    o->SetFlipVertical(c.flipY);
    o->Draw();
    x += 24;
  }
  saveFrame("display_frames_flips");
  x = 4;
  for (const Case& c : cases) {
    expectQuarters(x, 10, 16, 16, c.quarters, c.label);
    EXPECT_PIXEL(x - 1, 18, kBlack, 0);
    EXPECT_PIXEL(x + 16, 18, kBlack, 0);
    EXPECT_PIXEL(x + 8, 9, kBlack, 0);
    EXPECT_PIXEL(x + 8, 26, kBlack, 0);
    EXPECT_FALSE(gltest::near(gltest::pixelAt(x, 10), kBlack));
    EXPECT_FALSE(gltest::near(gltest::pixelAt(x + 15, 25), kBlack));
    x += 24;
  }
}

// A frame stored a quarter turn clockwise in its sheet is shown upright, 16
// wide and 8 high, on plain and on HD displays (where design points double).
TEST_F(DisplayPixels, RotatedFramesAreShownUpright) {
  frame("Pix/turned", 10, 10)->Draw();
  QNDBasicObject* flipped = frame("Pix/turned", 40, 10);
  flipped->SetFlipHorizontal(true);
  flipped->Draw();
  EngineUtils::GetInstance()->setIsHDDisplay(true);
  // HD sheets hold window pixels: 8 x 4 design points, drawn 16 x 8 at (70, 60).
  QNDBasicObject* hd = frame("PixHD/turned", 35, 30);
  EXPECT_FLOAT_EQ(hd->GetWidth(), 8);
  hd->Draw();
  frame("PixHD/up", 35, 45)->Draw();  // 16 x 16 at (70, 90)
  saveFrame("display_frames_rotated");

  expectQuarters(10, 10, 16, 8, {kRed, kGreen, kBlue, kWhite}, "rotated");
  EXPECT_PIXEL(26, 14, kBlack, 0);
  EXPECT_PIXEL(18, 18, kBlack, 0);
  expectQuarters(40, 10, 16, 8, {kGreen, kRed, kWhite, kBlue}, "rotated, flip x");
  expectQuarters(70, 60, 16, 8, {kRed, kGreen, kBlue, kWhite}, "rotated on HD");
  EXPECT_PIXEL(86, 64, kBlack, 0);
  EXPECT_PIXEL(69, 64, kBlack, 0);
  expectQuarters(70, 90, 16, 16, {kRed, kGreen, kBlue, kWhite}, "upright on HD");
}

// The texture coordinates of a rotated frame: the quad's left edge reads the
// stored region's top row, its bottom edge the region's left column.
TEST(QuadGeometry, RotatedFramesSwapTheAxesAndSkewOfOneIsThePlainQuad) {
  quandor::QNDRectangle rect(16, 0, 16, 8);
  quandor::QNDVector2 origin(10, 20);
  engine::QuadVertex v[4];
  quandor::QNDSkewParams plain;
  quandor::QNDCCTexture2D::BuildQuad(64, 32, 1, 1, rect, origin, 2, 2, false, false, false, plain, true,
                                     engine::Color4F(1, 1, 1, 1), v);
  const float expected[4][4] = {// x, y, s, t
                                {10, 20, 16 / 64.f, 0},
                                {42, 20, 16 / 64.f, 16 / 32.f},
                                {10, 36, 24 / 64.f, 0},
                                {42, 36, 24 / 64.f, 16 / 32.f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].s, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(v[i].t, expected[i][3]) << i;
  }
  engine::QuadVertex skewed[4];
  quandor::QNDCCTexture2D::BuildQuad(64, 32, 1, 1, rect, origin, 2, 2, false, false, true, plain, false,
                                     engine::Color4F(1, 1, 1, 1), v);
  quandor::QNDCCTexture2D::BuildQuad(64, 32, 1, 1, rect, origin, 2, 2, false, false, false, plain, false,
                                     engine::Color4F(1, 1, 1, 1), skewed);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, skewed[i].x);
    EXPECT_FLOAT_EQ(v[i].y, skewed[i].y);
  }
}

// Cutting a rotated frame's draw rectangle along its stored width, as a meter
// does: the part kept is the image's left part when the cut keeps the start
// of the rectangle (y, the top of the stored region), and its right part when
// it keeps the end. So for rotated frames the "keep the start" cut shows what
// the upright "keep the left part" cut shows, and the "keep the end" cut what
// the upright "keep the right part" cut shows.
TEST_F(DisplayPixels, CuttingARotatedFrameAlongItsWidth) {
  const float f = 0.5f;
  // Rotated frame at (16, 0, 16, 8).
  QNDBasicObject* keepStart = frame("Pix/turned", 10, 10);
  keepStart->GetDrawRect()->CreateFrom(16, 0, 16 * f, 8);
  keepStart->Draw();
  QNDBasicObject* keepEnd = frame("Pix/turned", 40, 10);
  keepEnd->GetDrawRect()->CreateFrom(16, 0 + 16 - 16 * f, 16 * f, 8);
  keepEnd->SetQuadOffset(16 - 16 * f, 0);
  keepEnd->Draw();
  // The same cuts of the upright frame (0, 0, 16, 16), along x.
  QNDBasicObject* uprightLeft = frame("Pix/up", 70, 10);
  uprightLeft->GetDrawRect()->CreateFrom(0, 0, 16 * f, 16);
  uprightLeft->Draw();
  QNDBasicObject* uprightRight = frame("Pix/up", 100, 10);
  uprightRight->GetDrawRect()->CreateFrom(16 - 16 * f, 0, 16 * f, 16);
  uprightRight->SetQuadOffset(16 - 16 * f, 0);
  uprightRight->Draw();
  // And the rotated cut along the stored height (the bottom part, at the bottom).
  QNDBasicObject* keepBottom = frame("Pix/turned", 10, 40);
  keepBottom->GetDrawRect()->CreateFrom(16, 0, 16, 8 * f);
  keepBottom->Draw();
  saveFrame("display_rotated_cuts");

  // Keep the start: red over blue at x 10..17, nothing right of it.
  EXPECT_PIXEL(12, 16, kRed, 2);
  EXPECT_PIXEL(12, 12, kBlue, 2);
  EXPECT_PIXEL(22, 14, kBlack, 0);
  // Keep the end: green over white at x 48..55, nothing left of it.
  EXPECT_PIXEL(44, 14, kBlack, 0);
  EXPECT_PIXEL(52, 16, kGreen, 2);
  EXPECT_PIXEL(52, 12, kWhite, 2);
  // Upright: the left cut shows red over blue at the left, the right cut
  // green over white at the right.
  EXPECT_PIXEL(72, 22, kRed, 2);
  EXPECT_PIXEL(72, 14, kBlue, 2);
  EXPECT_PIXEL(82, 18, kBlack, 0);
  EXPECT_PIXEL(104, 18, kBlack, 0);
  EXPECT_PIXEL(112, 22, kGreen, 2);
  EXPECT_PIXEL(112, 14, kWhite, 2);
  // Rotated, stored height halved: the bottom half (blue, white) at the bottom.
  EXPECT_PIXEL(12, 41, kBlue, 2);
  EXPECT_PIXEL(22, 41, kWhite, 2);
  EXPECT_PIXEL(12, 45, kBlack, 0);
}

TEST_F(DisplayPixels, TintAndAlphaArePremultipliedIntoTheVertexColour) {
  struct Case {
    const char* label;
    float r, g, b, a;
    Rgba expected;  // over opaque black
  } cases[] = {
      {"untinted", 1, 1, 1, 1, kWhite},
      {"blue tint", 0, 0, 1, 1, kBlue},
      {"orange at half alpha", 1, 0.5f, 0, 0.5f, {128, 64, 0, 255}},
      {"white at a quarter", 1, 1, 1, 0.25f, {64, 64, 64, 255}},
  };
  float x = 10;
  for (const Case& c : cases) {
    QNDBasicObject* o = frame("Pix/white", x, 50);
    o->SetColor(c.r, c.g, c.b, c.a);
    o->Draw();
    x += 20;
  }
  saveFrame("display_tint_alpha");
  int px = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_PIXEL(px, 54, c.expected, 2);
    px += 20;
  }
}

TEST_F(DisplayPixels, PremultipliedImagesBlendWithoutFringes) {
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  frame("Pix/half", 20, 20)->Draw();
  saveFrame("display_premultiplied");
  // Red at alpha 128 over green: 128 red + half the green.
  EXPECT_PIXEL(21, 24, (Rgba{128, 127, 0, 255}), 2);
  // White at alpha 0 leaves the green as it was.
  EXPECT_PIXEL(26, 24, kGreen, 0);
}

TEST_F(DisplayPixels, MaskedQuadsTakeTheMasksAlpha) {
  Canvas photo(16, 16);
  photo.fill(0, 0, 16, 16, displaytest::kWhite);
  ASSERT_TRUE(photo.save(dir_->file("Photo.png")));
  Canvas mask(16, 16);
  mask.fill(0, 0, 8, 16, {255, 255, 255, 255});
  mask.fill(8, 0, 4, 16, {0, 0, 0, 128});
  mask.fill(12, 0, 4, 16, {255, 255, 255, 0});
  ASSERT_TRUE(mask.save(dir_->file("ProfileMask.png")));

  quandor::QNDTexture2D* picture = QNDTextureCache::LoadTexture(dir_->file("Photo"), false, "png");
  auto* masked = new quandor::QNDMaskedObject();
  masked->InitializeSimple(0, 0, 16, 16, picture);
  masked->LoadMask(dir_->file("ProfileMask"), picture);
  EXPECT_EQ(QNDTextureCache::GetTextureCount("ProfileMask"), 1);
  masked->SetPosition(100, 20);
  masked->Draw();
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  EXPECT_EQ(unit, GL_TEXTURE0);
  saveFrame("display_masked");
  EXPECT_PIXEL(103, 28, kWhite, 2);
  EXPECT_PIXEL(109, 28, (Rgba{128, 128, 128, 255}), 3);
  EXPECT_PIXEL(114, 28, kBlack, 1);

  masked->release();
  EXPECT_EQ(QNDTextureCache::GetTextureCount("ProfileMask"), 0);
  QNDTextureCache::ResetShader();  // the mask program leaves the shared picture texture

  // A picture whose image failed to load gets no program and draws nothing.
  testsupport::LogCapture log;
  quandor::QNDTexture2D* missing = QNDTextureCache::LoadTexture(dir_->file("NoPhoto"), false, "png");
  auto* broken = new quandor::QNDMaskedObject();
  broken->LoadMask(dir_->file("ProfileMask"), missing);
  broken->SetVisible(true);
  broken->Draw();
  EXPECT_TRUE(log.contains("has no texture to mask"));
  broken->release();
  // A mask that failed to load leaves the picture drawn plainly.
  quandor::QNDTexture2D* shown = QNDTextureCache::LoadTexture(dir_->file("Photo"), false, "png");
  auto* unmasked = new quandor::QNDMaskedObject();
  unmasked->InitializeSimple(0, 0, 16, 16, shown);
  unmasked->LoadMask(dir_->file("NoMask"), shown);
  EXPECT_TRUE(log.contains("did not load; the picture is drawn unmasked"));
  unmasked->SetPosition(100, 60);
  unmasked->Draw();
  EXPECT_PIXEL(114, 68, kWhite, 2);
  unmasked->release();
  QNDTextureCache::UnloadTexture("Photo");
  QNDTextureCache::UnloadTexture("Photo");
  QNDTextureCache::UnloadTexture("NoMask");
  QNDTextureCache::UnloadTexture("NoPhoto");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Photo"), nullptr);
}

TEST_F(DisplayPixels, ClippingScissorsTheDesignRectangleInWindowPixels) {
  EngineUtils* e = EngineUtils::GetInstance();
  struct Case {
    const char* label;
    bool hd;
    float scale;
    int offsetX, offsetY;
    float x, y, w, h;
    GLint box[4];
  } cases[] = {
      {"HD 1920 x 1280", true, 2, 0, 0, 0, 0, 480, 320, {0, 0, 1920, 1280}},
      {"HD 2048 x 1536, letterboxed", true, 2048.f / 960.f, 0, 85, 0, 0, 480, 320, {0, 85, 2048, 1365}},
      {"plain, offsets", false, 1.5f, 10, 4, 20, 10, 40, 30, {40, 19, 60, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    e->setIsHDDisplay(c.hd);
    e->setResolutionHandler(c.scale);
    e->setscreenWidthOffset(c.offsetX);
    e->setscreenHeightOffset(c.offsetY);
    GLUtils::EnableClippingInRect(quandor::QNDRectangle(c.x, c.y, c.w, c.h));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]) << i;
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLUtils::DisableClipping();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  }

  resetEngineState();
  GLUtils::EnableClippingInRect(10, 10, 20, 20);
  const engine::Point all[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
  GLUtils::DrawPolygon(all, 4, 1, 1, 1, 1, true);
  frame("Pix/up", 25, 25)->Draw();  // only its bottom-left 5 x 5 pixels are inside
  GLUtils::DisableClipping();
  saveFrame("display_scissor");
  EXPECT_PIXEL(15, 15, kWhite, 0);
  EXPECT_PIXEL(27, 27, kBlue, 2);
  EXPECT_PIXEL(9, 15, kBlack, 0);
  EXPECT_PIXEL(30, 15, kBlack, 0);
  EXPECT_PIXEL(32, 32, kBlack, 0);
}

TEST_F(DisplayPixels, PrimitivesDrawWhereTheyAreToldAndRestoreTheMatrix) {
  const int depth = engine::matrix::depth();
  GLUtils::DrawLine(10, 60, 150, 60, 1, 0, 0, 1, 3);
  GLUtils::DrawPoint(20.5f, 100.5f, 6, 0, 1, 0, 1);
  const engine::Point triangle[3] = {{40, 70}, {80, 70}, {60, 110}};
  GLUtils::DrawPolygon(triangle, 3, 0, 0, 1, 1, true);
  engine::Array* square = engine::Array::create();
  for (const engine::Point& p :
       {engine::Point(100, 80), engine::Point(140, 80), engine::Point(140, 110), engine::Point(100, 110)}) {
    auto* v = new quandor::QNDVector2(p.x, p.y);
    square->addObject(v);
    v->release();
  }
  GLUtils::DrawPolygon(square, 4, 1, 1, 1, 1, false);
  GLUtils::DrawCircle(60, 30, 15, 1, 1, 0, 1);
  quandor::QNDVector2 a(120, 20), b(130, 20), c(140, 20);
  quandor::QNDVector2* points[3] = {&a, &b, &c};
  GLUtils::DrawBatchedPoints(points, 3, 4, 0, 1, 1, 1);
  EXPECT_EQ(engine::matrix::depth(), depth);
  saveFrame("display_primitives");

  EXPECT_PIXEL(80, 60, kRed, 0);
  EXPECT_PIXEL(80, 64, kBlack, 0);
  EXPECT_PIXEL(20, 100, kGreen, 0);
  EXPECT_PIXEL(26, 100, kBlack, 0);
  EXPECT_PIXEL(60, 85, kBlue, 0);
  EXPECT_PIXEL(45, 105, kBlack, 0);
  EXPECT_TRUE(litNear(100, 95));  // outline edge
  EXPECT_PIXEL(120, 95, kBlack, 0);
  EXPECT_TRUE(litNear(75, 30));  // on the circle
  EXPECT_TRUE(litNear(60, 45));
  EXPECT_PIXEL(60, 30, kBlack, 0);
  EXPECT_PIXEL(130, 20, (Rgba{0, 255, 255, 255}), 0);
  EXPECT_PIXEL(125, 20, kBlack, 0);
}

}  // namespace
