// test-labels: gl
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "engine/GLState.h"
#include "engine/Image.h"
#include "engine/MatrixStack.h"
#include "engine/Primitives.h"
#include "engine/RenderTexture.h"
#include "engine/ShaderProgram.h"
#include "engine/Texture2D.h"

namespace {

using engine::Color4F;
using engine::Point;
using gltest::HeadlessGL;
using gltest::Rgba;
namespace matrix = engine::matrix;

// The probes in this file expect this where nothing was drawn. Its alpha is 255, so the background
// must read back as opaque black, not as transparent.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};

// One row of the table below: apply makes the matrix calls, in is the point sent through the
// result, and out is where it must land. Because apply is a plain function pointer, its lambdas
// cannot capture anything.
struct MatrixCase {
  const char* label;
  void (*apply)();
  float in[3];
  float out[3];
};

// Each case starts from a reset stack, makes its calls and sends one point through the model-view
// matrix. A later call acts on the point first, as in classic OpenGL. With translate(10, 0, 0)
// then rotate 90, the point (1, 0, 0) first turns to (0, 1, 0) and is then moved to (10, 1, 0).
TEST(MatrixStack, TransformsComposeInCallOrder) {
  const std::vector<MatrixCase> cases = {
      {"translate", [] { matrix::translate(10, 20, 5); }, {1, 2, 3}, {11, 22, 8}},
      {"rotate z 90 is counter-clockwise", [] { matrix::rotate(90, 0, 0, 1); }, {1, 0, 0}, {0, 1, 0}},
      {"rotate x 180 flips y", [] { matrix::rotate(180, 1, 0, 0); }, {0, 1, 0}, {0, -1, 0}},
      {"rotate y 90 sends x to -z", [] { matrix::rotate(90, 0, 1, 0); }, {1, 0, 0}, {0, 0, -1}},
      {"scale", [] { matrix::scale(2, 3, 0); }, {1, 1, 7}, {2, 3, 0}},
      {"translate then rotate turns about the moved origin",
       [] {
         matrix::translate(10, 0, 0);
         matrix::rotate(90, 0, 0, 1);
       },
       {1, 0, 0},
       {10, 1, 0}},
      {"rotate then translate moves along the turned axis",
       [] {
         // The same two calls in the other order: the origin is first moved to (10, 0, 0) and then
         // turned a quarter to (0, 10, 0).
         matrix::rotate(90, 0, 0, 1);
         matrix::translate(10, 0, 0);
       },
       {0, 0, 0},
       {0, 10, 0}},
      {"a zero axis changes nothing", [] { matrix::rotate(45, 0, 0, 0); }, {3, 4, 0}, {3, 4, 0}},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.label);
    matrix::reset();
    c.apply();
    float out[3];
    matrix::modelView().transformPoint(c.in[0], c.in[1], c.in[2], out);
    // The sine and cosine of 90 degrees are not exact in float, so the turned points are compared
    // with a tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-4f) << "component " << i;
  }
  // The stack is shared by the whole process, so the last case's matrix must not leak into the
  // next test.
  matrix::reset();
}

// The two pushes nest, so after both pops only the translation by 5 is left and (1, 1, 0) lands on
// (6, 1, 0). Had the scale by 2 survived, y would be 2.
TEST(MatrixStack, PushPopRestoresAndAnUnmatchedPopIsHarmless) {
  matrix::reset();
  matrix::translate(5, 0, 0);
  matrix::push();
  matrix::scale(2, 2, 2);
  matrix::push();
  matrix::rotate(30, 0, 0, 1);
  EXPECT_EQ(matrix::depth(), 2);
  matrix::pop();
  matrix::pop();
  EXPECT_EQ(matrix::depth(), 0);
  float out[3];
  matrix::modelView().transformPoint(1, 1, 0, out);
  EXPECT_FLOAT_EQ(out[0], 6);
  EXPECT_FLOAT_EQ(out[1], 1);
  testsupport::LogCapture logs;
  // With the depth already 0 this pop has nothing to restore. It must log and leave the current
  // matrix as it was, which the second look at x = 6 confirms.
  matrix::pop();
  EXPECT_TRUE(logs.contains("pop without a matching push"));
  matrix::modelView().transformPoint(1, 1, 0, out);
  EXPECT_FLOAT_EQ(out[0], 6);
  matrix::reset();
}

// The bounds are left, right, bottom, top, near and far. The window corner (0, 0) must map to (-1,
// -1) and the opposite corner (200, 100) to (1, 1).
TEST(MatrixStack, OrthographicMapsWindowPixelsToClipSpace) {
  engine::Mat4 p = engine::Mat4::orthographic(0, 200, 0, 100, -1024, 1024);
  float out[3];
  p.transformPoint(0, 0, 0, out);
  EXPECT_FLOAT_EQ(out[0], -1);
  EXPECT_FLOAT_EQ(out[1], -1);
  // In the OpenGL convention a z of 1000 in a range of 1024 either way becomes -1000/1024, about
  // -0.977, just inside the limit of -1.
  p.transformPoint(200, 100, 1000, out);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], 1);
  EXPECT_GT(out[2], -1);  // depth 1000 stays inside the clip volume
}

// The fixture for the drawing tests. After the base class has set itself up, it clears the
// model-view matrix, so the coordinates given to the primitives are window pixels.
class RenderGL : public HeadlessGL {
 protected:
  void SetUp() override {
    HeadlessGL::SetUp();
    matrix::loadIdentity();
  }
  // Fills the whole window with a colour through the primitives.
  static void fill(const Color4F& c) {
    const Point quad[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    engine::drawSolidPoly(quad, 4, c);
  }
};

// Pixel centres lie at half coordinates, so a point of size 1 at (10.5, 20.5) covers pixel (10,
// 20) and no other. The second probe is the same row counted from the top and would light up if y
// ran downwards.
TEST_F(RenderGL, ProjectionHasItsOriginBottomLeftWithYUp) {
  engine::drawPoint(Point(10.5f, 20.5f), 1, Color4F(1, 1, 1, 1));
  saveFrame("render_projection");
  EXPECT_PIXEL(10, 20, kWhite, 0);
  EXPECT_PIXEL(10, kHeight - 1 - 20, kBlack, 0);
  EXPECT_PIXEL(11, 20, kBlack, 0);
}

TEST_F(RenderGL, DepthAndTiltDoNotClip) {
  // A layer depth far from 0 and a tilt about x (a flipping button) stay visible.
  matrix::push();
  // The tilt turns the half height of 20 into 10 on screen and about 17.3 in depth, so the quad
  // spans depths of roughly 883 to 917. The projection has to hold that whole range or part of the
  // quad is cut away.
  matrix::translate(40, 60, 900);
  matrix::rotate(60, 1, 0, 0);
  const Point quad[4] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  engine::drawSolidPoly(quad, 4, Color4F(0, 1, 0, 1));
  matrix::pop();
  saveFrame("render_depth_tilt");
  EXPECT_PIXEL(40, 60, kGreen, 0);
  // cos 60 halves the height: y 60 +- 10 is drawn, 60 + 15 is not.
  EXPECT_PIXEL(40, 68, kGreen, 0);
  EXPECT_PIXEL(40, 75, kBlack, 0);
  // A turn about x leaves widths alone: the right edge stays at 60, so column 58 is still inside.
  EXPECT_PIXEL(58, 60, kGreen, 0);
}

// A pixel, counted from the bottom left of the window, and whether it must be white or still
// black.
struct ProbeCase {
  int x, y;
  bool lit;
};

// Each shape is drawn in white on a cleared frame, then probed just inside and just outside its
// edge. A point of size 5 at 50.5 reaches from 48 to 53, which is pixels 48 to 52, and its lit
// corners show it is a square. A line of width 3 at y 30.5 covers rows 29 to 31.
TEST_F(RenderGL, PrimitivesLightExactlyTheirPixels) {
  struct Case {
    const char* label;
    void (*draw)();
    std::vector<ProbeCase> probes;
  };
  const std::vector<Case> cases = {
      {"point of size 5",
       [] { engine::drawPoint(Point(50.5f, 50.5f), 5, Color4F(1, 1, 1, 1)); },
       {{50, 50, true}, {48, 52, true}, {52, 48, true}, {54, 50, false}, {50, 45, false}}},
      {"batched points",
       [] {
         const Point pts[3] = {{10.5f, 10.5f}, {20.5f, 10.5f}, {30.5f, 40.5f}};
         engine::drawPoints(pts, 3, 1, Color4F(1, 1, 1, 1));
       },
       {{10, 10, true}, {20, 10, true}, {30, 40, true}, {15, 10, false}}},
      {"line of width 3",
       [] { engine::drawLine(Point(10, 30.5f), Point(100, 30.5f), 3, Color4F(1, 1, 1, 1)); },
       {{50, 30, true}, {50, 31, true}, {50, 29, true}, {50, 33, false}, {105, 30, false}}},
      {"filled polygon",
       [] {
         // Corners on whole numbers lie between pixels, so this square fills columns and rows 20
         // to 59.
         const Point quad[4] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
         engine::drawSolidPoly(quad, 4, Color4F(1, 1, 1, 1));
       },
       {{40, 40, true}, {21, 21, true}, {59, 59, true}, {61, 40, false}, {40, 61, false}}},
      {"closed outline",
       [] {
         // Corners at pixel centres put the one-pixel outline squarely on rows and columns 20 and
         // 60. The probes sit halfway along the edges, and (40, 40) shows that the inside stays
         // empty.
         const Point quad[4] = {{20.5f, 20.5f}, {60.5f, 20.5f}, {60.5f, 60.5f}, {20.5f, 60.5f}};
         engine::drawPoly(quad, 4, true, Color4F(1, 1, 1, 1));
       },
       {{40, 20, true}, {60, 40, true}, {40, 60, true}, {20, 40, true}, {40, 40, false}}},
      {"open outline leaves the closing edge out",
       [] {
         const Point quad[4] = {{20.5f, 20.5f}, {60.5f, 20.5f}, {60.5f, 60.5f}, {20.5f, 60.5f}};
         // Without closing, the edge from the last corner back to the first is not drawn, so
         // column 20 stays dark.
         engine::drawPoly(quad, 4, false, Color4F(1, 1, 1, 1));
       },
       {{40, 20, true}, {40, 60, true}, {20, 40, false}}},
      {"circle outline",
       [] { engine::drawCircle(Point(80.5f, 60.5f), 30, 0, 64, false, Color4F(1, 1, 1, 1)); },
       {{110, 60, true}, {50, 60, true}, {80, 90, true}, {80, 30, true}, {80, 60, false}, {95, 60, false}}},
      {"circle with the line to its centre",
       [] { engine::drawCircle(Point(80.5f, 60.5f), 30, 0, 64, true, Color4F(1, 1, 1, 1)); },
       {{95, 60, true}, {82, 60, true}, {80, 75, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases overlap on screen, so white left by one would break the black probes of the next.
    glClear(GL_COLOR_BUFFER_BIT);
    c.draw();
    std::string name = std::string("render_primitive_") + c.label;
    // The label becomes part of the name of the saved frame, so its spaces are replaced.
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    saveFrame(name);
    for (const ProbeCase& p : c.probes) EXPECT_PIXEL(p.x, p.y, p.lit ? kWhite : kBlack, 0);
  }
}

// Colours are given with straight alpha and must be multiplied by it before they are blended. Half
// black over white leaves 255 * 0.5 = 127.5, hence 128 with a tolerance of 1. Transparent white
// must add nothing to the blue, which it would if its colour were added unmultiplied. The alpha
// stays 255 because 0.5 + 1 * 0.5 = 1.
TEST_F(RenderGL, StraightColoursBlendAsPremultipliedOverWhatIsThere) {
  struct Case {
    const char* label;
    Color4F under, over;
    Rgba expected;
  };
  const std::vector<Case> cases = {
      {"half black over white (a fader)", {1, 1, 1, 1}, {0, 0, 0, 0.5f}, {128, 128, 128, 255}},
      {"half red over black", {0, 0, 0, 1}, {1, 0, 0, 0.5f}, {128, 0, 0, 255}},
      {"transparent changes nothing", {0, 0, 1, 1}, {1, 1, 1, 0}, {0, 0, 255, 255}},
      {"opaque replaces", {0, 0, 1, 1}, {0, 1, 0, 1}, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // There is no clear between cases: each under colour is opaque, so it replaces whatever the
    // last case left.
    fill(c.under);
    fill(c.over);
    EXPECT_PIXEL(kWidth / 2, kHeight / 2, c.expected, 1);
  }
}

TEST_F(RenderGL, ScissorClipsToItsPixelRectangle) {
  // The arguments are x, y, width and height from the bottom left, so columns 10 to 39 and rows 20
  // to 59 may be drawn. The probes take the last pixels inside and the first ones outside.
  engine::enableScissor(10, 20, 30, 40);
  EXPECT_TRUE(engine::isScissorEnabled());
  fill(Color4F(1, 1, 1, 1));
  engine::disableScissor();
  EXPECT_FALSE(engine::isScissorEnabled());
  saveFrame("render_scissor");
  const std::vector<ProbeCase> probes = {{10, 20, true},  {39, 59, true},  {25, 40, true}, {9, 20, false},
                                         {10, 19, false}, {40, 40, false}, {25, 60, false}};
  for (const ProbeCase& p : probes) EXPECT_PIXEL(p.x, p.y, p.lit ? kWhite : kBlack, 0);
  // A second fill must reach (100, 100), outside the old rectangle, which proves that the clipping
  // itself is off and not just the flag.
  fill(Color4F(0, 1, 0, 1));
  EXPECT_PIXEL(100, 100, kGreen, 0);
}

TEST_F(RenderGL, RenderTextureCapturesDrawingAndRestoresTheWindow) {
  // Kept to compare with later: drawing into the texture needs a projection of its own, and end
  // must put the window's back.
  const engine::Mat4 projectionBefore = matrix::projection();
  auto* rt = engine::RenderTexture::create(32, 16);
  ASSERT_NE(rt, nullptr);
  ASSERT_NE(rt->texture(), nullptr);
  EXPECT_EQ(rt->texture()->pixelsWide(), 32);
  EXPECT_EQ(rt->texture()->pixelsHigh(), 16);
  rt->beginWithClear(0, 0, 0, 0);
  // While the texture is the target, its own 32 x 16 pixels are the coordinate space. This quad
  // fills the lower 8 of its 16 rows.
  const Point lower[4] = {{0, 0}, {32, 0}, {32, 8}, {0, 8}};
  engine::drawSolidPoly(lower, 4, Color4F(1, 0, 0, 1));
  rt->end();
  // The window was left alone and is drawn to again.
  EXPECT_PIXEL(5, 5, kBlack, 0);
  // The viewport is x, y, width and height, so entries 2 and 3 are the size, which must be the
  // window's again and not 32 x 16.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(matrix::projection().m[i], projectionBefore.m[i]);
  EXPECT_EQ(matrix::depth(), 0);

  std::vector<uint8_t> px;
  ASSERT_TRUE(rt->readPixels(px));
  ASSERT_EQ(px.size(), 32u * 16 * 4);
  // Pixels come back with the top row first, four bytes each. The lambda refers to px itself, so
  // after the second readPixels at the end it reads the new contents.
  auto at = [&](int x, int rowFromTop) {
    size_t i = (static_cast<size_t>(rowFromTop) * 32 + x) * 4;
    return Rgba{px[i], px[i + 1], px[i + 2], px[i + 3]};
  };
  EXPECT_EQ(at(3, 15), kRed);               // bottom row drawn
  EXPECT_EQ(at(3, 0), (Rgba{0, 0, 0, 0}));  // top row still clear

  std::string path = testsupport::testOutputDir() + "/render_texture.png";
  ASSERT_TRUE(rt->saveToFile(path));
  engine::Image saved;
  ASSERT_TRUE(engine::loadPNG(path, saved));
  ASSERT_EQ(saved.width, 32);
  ASSERT_EQ(saved.height, 16);
  // Byte 15 * 32 * 4 = 1920 is the red of the first pixel in the last row, and byte 3 below is the
  // alpha of the very first pixel.
  EXPECT_EQ(saved.rgba[(15 * 32) * 4], 255);  // bottom row red
  EXPECT_EQ(saved.rgba[3], 0);                // top row transparent
  {
    testsupport::LogCapture logs;
    EXPECT_FALSE(rt->saveToFile("/nonexistent-folder/x.png"));
    EXPECT_TRUE(logs.contains("cannot write"));
  }
  // A second begin keeps what was drawn.
  rt->begin();
  rt->end();
  ASSERT_TRUE(rt->readPixels(px));
  EXPECT_EQ(at(3, 15), kRed);
}

// One zero side is enough for a refusal, which comes as a null pointer and a log line.
TEST_F(RenderGL, RenderTextureRefusesAnEmptySize) {
  testsupport::LogCapture logs;
  EXPECT_EQ(engine::RenderTexture::create(0, 10), nullptr);
  EXPECT_TRUE(logs.contains("invalid size"));
}

// A red strip at the bottom and a green one at the top tell the two row orders apart: a picture
// saved upside down would swap them.
TEST_F(RenderGL, ScreenshotIsTheFrameTopRowFirst) {
  const Point bottom[4] = {{0, 0}, {kWidth, 0}, {kWidth, 10}, {0, 10}};
  const Point top[4] = {{0, kHeight - 10}, {kWidth, kHeight - 10}, {kWidth, kHeight}, {0, kHeight}};
  engine::drawSolidPoly(bottom, 4, Color4F(1, 0, 0, 1));
  engine::drawSolidPoly(top, 4, Color4F(0, 1, 0, 1));
  std::string path = testsupport::testOutputDir() + "/render_screenshot.png";
  ASSERT_TRUE(engine::Director::instance().saveScreenshot(path));
  engine::Image shot;
  ASSERT_TRUE(engine::loadPNG(path, shot));
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  // Gives the leftmost pixel of a row counted from the top, which is enough as both strips span
  // the whole width.
  auto row = [&](int fromTop) {
    size_t i = static_cast<size_t>(fromTop) * kWidth * 4;
    return Rgba{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2], shot.rgba[i + 3]};
  };
  EXPECT_EQ(row(0), kGreen);
  EXPECT_EQ(row(kHeight - 1), kRed);
  EXPECT_EQ(row(kHeight / 2), kBlack);
  testsupport::LogCapture logs;
  EXPECT_FALSE(engine::Director::instance().saveScreenshot("/nonexistent-folder/shot.png"));
  EXPECT_TRUE(logs.contains("cannot write"));
}

// The compiles column separates failures of a single shader from failures of the pair. In the last
// case both shaders are valid alone, and only linking finds that v_missing has no source in the
// vertex shader. In each case the program must stay unlinked and answer -1 for a uniform.
TEST_F(RenderGL, ProgramBuildFailuresAreReportedNotFatal) {
  struct Case {
    const char* label;
    const char* vert;
    const char* frag;
    bool compiles;
    const char* logFragment;
  };
  const std::vector<Case> cases = {
      {"vertex syntax error", "void main() { gl_Position = ; }", engine::kPositionUColorFrag, false,
       "vertex shader failed to compile"},
      {"fragment syntax error", engine::kPositionUColorVert, "void main() { nonsense }", false,
       "fragment shader failed to compile"},
      {"varying the vertex shader lacks", engine::kPositionUColorVert,
       "precision lowp float; varying vec4 v_missing; void main() { gl_FragColor = v_missing; }", true,
       "link failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh capture for each case, so that a message from an earlier one cannot satisfy the
    // check.
    testsupport::LogCapture logs;
    auto* p = new engine::GLProgram();
    EXPECT_EQ(p->initWithSources(c.vert, c.frag), c.compiles);
    if (c.compiles) {
      EXPECT_FALSE(p->link());
    }
    EXPECT_FALSE(p->isLinked());
    EXPECT_EQ(p->getUniformLocationForName("u_MVPMatrix"), -1);
    EXPECT_TRUE(logs.contains(c.logFragment)) << c.logFragment;
    p->release();
  }
  testsupport::LogCapture logs;
  EXPECT_EQ(engine::ShaderCache::instance().programForKey("NoSuchProgram"), nullptr);
  EXPECT_TRUE(logs.contains("no program \"NoSuchProgram\""));
}

// A custom program made from the built-in vertex shader and a fragment shader
// that multiplies by a second texture's alpha on unit 1: a masked picture.
TEST_F(RenderGL, CustomProgramOnTheBuiltInVertexShaderMasksThroughUnitOne) {
  engine::GLProgram* builtin =
      engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor);
  ASSERT_NE(builtin, nullptr);
  EXPECT_EQ(builtin->vertexShaderSource(), engine::kPositionTextureColorVert);
  const char* maskFrag = R"(precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_clearTexture;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor * texture2D(u_clearTexture, v_texCoord).a;
}
)";
  auto* program = new engine::GLProgram();
  ASSERT_TRUE(program->initWithSources(builtin->vertexShaderSource(), maskFrag));
  // OpenGL applies attribute bindings at link time, so the names get their slots before link is
  // called.
  program->addAttribute(engine::kAttributeNamePosition, engine::kVertexAttribPosition);
  program->addAttribute(engine::kAttributeNameColor, engine::kVertexAttribColor);
  program->addAttribute(engine::kAttributeNameTexCoord, engine::kVertexAttribTexCoords);
  ASSERT_TRUE(program->link());
  // Uniform locations exist only once the program is linked, so this has to follow it.
  program->updateUniforms();
  GLint maskLocation = program->getUniformLocationForName("u_clearTexture");
  ASSERT_GE(maskLocation, 0);
  // A uniform is set on the program in use, so this one is made current first. The value 1 is the
  // texture unit the sampler reads, not the name of a texture.
  program->use();
  program->setUniformLocationWith1i(maskLocation, 1);

  std::vector<uint8_t> white(4 * 4 * 4, 255);
  // Mask: left half transparent, right half opaque.
  std::vector<uint8_t> mask(4 * 4 * 4, 0);
  // Sets only the alpha bytes of columns 2 and 3. For x = 2, y = 0 that is byte (0 * 4 + 2) * 4 +
  // 3 = 11.
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 4; ++x) mask[(y * 4 + x) * 4 + 3] = 255;
  auto* picture = engine::Texture2D::createWithRGBA(white.data(), 4, 4);
  auto* maskTexture = engine::Texture2D::createWithRGBA(mask.data(), 4, 4);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(maskTexture, nullptr);
  picture->setShaderProgram(program);
  // The texture holds its own reference to the program, so the one from new can go before the
  // draw.
  program->release();
  // The draw call is handed only the picture, so the mask must already be on unit 1. It is taken
  // off again afterwards so that no later draw finds it there.
  engine::bindTexture2DN(1, maskTexture->name());
  engine::drawTextureInRect(picture, engine::Rect(0, 0, 80, 80));
  engine::bindTexture2DN(1, 0);
  saveFrame("render_masked_quad");
  EXPECT_PIXEL(10, 40, kBlack, 0);
  EXPECT_PIXEL(70, 40, kWhite, 0);
  // Unit 0 must be the active one again, or later code that binds a texture without choosing a
  // unit would change unit 1.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
}

TEST_F(RenderGL, QuadWithoutTextureDrawsNothing) {
  engine::QuadVertex v[4] = {};
  engine::drawTexturedQuad(nullptr, v);
  // The rectangle covers (5, 5), so a draw that went ahead without a texture could show up in the
  // probe.
  engine::drawTextureInRect(nullptr, engine::Rect(0, 0, 10, 10));
  EXPECT_PIXEL(5, 5, kBlack, 0);
}

}  // namespace
