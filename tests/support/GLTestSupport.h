// A headless GL view for rendering tests, shared by the tests of one suite,
// and pixel probes. A suite whose machine cannot create any EGL context is
// skipped with a message.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/MatrixStack.h"
#include "engine/ShaderProgram.h"

namespace gltest {

using Rgba = std::array<int, 4>;

inline std::string rgbaText(const Rgba& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
         std::to_string(c[3]) + ")";
}

// The pixel at (x, y) of the bound framebuffer, y from the bottom.
inline Rgba pixelAt(int x, int y) {
  std::vector<uint8_t> px;
  if (!engine::GLView::readPixels(x, y, 1, 1, px)) return {-1, -1, -1, -1};
  return {px[0], px[1], px[2], px[3]};
}

// True when every channel is within tolerance.
inline bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

#define EXPECT_PIXEL(x, y, expected, tol)                                                       \
  do {                                                                                          \
    gltest::Rgba got_ = gltest::pixelAt((x), (y));                                              \
    EXPECT_TRUE(gltest::near(got_, (expected), (tol)))                                          \
        << "pixel (" << (x) << "," << (y) << ") is " << gltest::rgbaText(got_) << ", expected " \
        << gltest::rgbaText(expected);                                                          \
  } while (0)

// Fixture: one headless view of kWidth x kHeight per suite, given to the
// director; each test starts with a black frame and identity matrices.
class HeadlessGL : public ::testing::Test {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  static void SetUpTestSuite() {
    view_ = engine::HeadlessGLView::create(kWidth, kHeight);
    if (view_) view_->retain();
    engine::AutoreleasePool::instance().drain();
  }
  static void TearDownTestSuite() {
    engine::Director::instance().reset();
    if (view_) view_->release();
    view_ = nullptr;
    engine::AutoreleasePool::instance().drain();
  }

 protected:
  void SetUp() override {
    if (!view_) GTEST_SKIP() << "no EGL device could be created on this machine";
    engine::Director::instance().setOpenGLView(view_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    engine::AutoreleasePool::instance().drain();
    if (view_) {
      engine::Director::instance().reset();
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
  }
  // Writes the current frame into the test output folder for a person to see.
  static void saveFrame(const std::string& name) {
    engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/" + name + ".png");
  }

  static engine::HeadlessGLView* view_;
};

inline engine::HeadlessGLView* HeadlessGL::view_ = nullptr;

// A PNG written from pixel rows given top first; returns its path.
inline std::string writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  EXPECT_TRUE(engine::savePNG(path, rgba.data(), w, h)) << path;
  return path;
}

}  // namespace gltest
