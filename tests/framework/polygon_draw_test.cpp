// test-labels: gl
#include <gtest/gtest.h>

#include <cstdint>

#include "GLTestSupport.h"
#include "engine/GLState.h"
#include "engine/MatrixStack.h"
#include "framework/QNDGeometry.h"

namespace {

using gltest::Rgba;
using quandor::QNDPolygon;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

// Polygons drawn on white in window pixels; vertices sit on pixel centres so
// that each edge covers one row or column of pixels.
class PolygonDrawing : public gltest::HeadlessGL {
 protected:
  void SetUp() override {
    gltest::HeadlessGL::SetUp();
    engine::matrix::setProjection(engine::Mat4::orthographic(0, kWidth, 0, kHeight, -1024, 1024));
    engine::matrix::loadIdentity();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    glClearColor(0, 0, 0, 1);
    gltest::HeadlessGL::TearDown();
  }
  // Draws the polygon and returns the draw calls it took.
  static std::uint64_t draw(const QNDPolygon& polygon) {
    const std::uint64_t before = engine::drawCallCount();
    polygon.DrawPolygon();
    return engine::drawCallCount() - before;
  }
};

TEST_F(PolygonDrawing, OutlineOfTheCurrentVerticesInOpaqueBlack) {
  auto* square = new QNDPolygon();
  square->AddVertex(20.5f, 20.5f);
  square->AddVertex(60.5f, 20.5f);
  square->AddVertex(60.5f, 60.5f);
  square->AddVertex(20.5f, 60.5f);
  // A 40 x 10 bar turned a quarter about its centre: drawn standing, 10 x 40.
  auto* bar = new QNDPolygon();
  bar->AddVertex(90.5f, 50.5f);
  bar->AddVertex(130.5f, 50.5f);
  bar->AddVertex(130.5f, 60.5f);
  bar->AddVertex(90.5f, 60.5f);
  bar->SetOrigin(110.5f, 55.5f);
  bar->RotatePolygon(90);

  EXPECT_EQ(draw(*square), 1u);  // one closed line loop
  EXPECT_EQ(draw(*bar), 1u);
  saveFrame("framework_polygon_outline");

  struct Probe {
    const char* where;
    int x, y;
    Rgba colour;
  } probes[] = {
      {"square bottom edge", 40, 20, kBlack},
      {"square right edge", 60, 40, kBlack},
      {"square top edge", 40, 60, kBlack},
      {"square left edge", 20, 40, kBlack},
      {"square inside: an outline, not filled", 40, 40, kWhite},
      {"square outside", 10, 10, kWhite},
      {"bar left edge, turned", 105, 70, kBlack},
      {"bar right edge, turned", 115, 40, kBlack},
      {"bar top edge, turned", 110, 75, kBlack},
      {"bar inside", 110, 55, kWhite},
      {"bar's unturned bottom edge", 95, 50, kWhite},
      {"bar's unturned right edge", 130, 55, kWhite},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    EXPECT_PIXEL(p.x, p.y, p.colour, 0);
  }
  square->release();
  bar->release();
}

TEST_F(PolygonDrawing, TooFewVerticesDrawNothing) {
  auto* polygon = new QNDPolygon();
  EXPECT_EQ(draw(*polygon), 0u);
  polygon->AddVertex(30.5f, 30.5f);
  EXPECT_EQ(draw(*polygon), 0u);
  polygon->AddVertex(50.5f, 30.5f);
  EXPECT_EQ(draw(*polygon), 1u);  // two vertices: a line there and back
  EXPECT_PIXEL(40, 30, kBlack, 0);
  polygon->Dealloc();
  EXPECT_EQ(draw(*polygon), 0u);
  polygon->release();
}

}  // namespace
