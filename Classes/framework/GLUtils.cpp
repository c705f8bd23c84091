/*
 * Draws points, lines, polygons and circle outlines through the engine's primitives, and sets the
 * scissor rectangle. The primitives run inside withMatrix, so the push and pop stay paired around
 * them. Both polygon overloads turn their input into a vector of points and meet in drawPoints,
 * which makes the size check and picks fill or outline. Clipping takes another route: it scales
 * design points with values from EngineUtils, ignores the model-view matrix, and stays in force
 * until DisableClipping.
 */
#include "framework/GLUtils.h"

#include <vector>

#include "engine/GLState.h"
#include "engine/MatrixStack.h"
#include "engine/Primitives.h"
#include "framework/EngineUtils.h"
#include "framework/QNDGeometry.h"

namespace quandor {

namespace {
// Runs draw between a push and a pop of the model-view matrix.
template <class F>
void withMatrix(F draw) {
  engine::matrix::push();
  draw();
  engine::matrix::pop();
}

void drawPoints(const std::vector<engine::Point>& points, float r, float g, float b, float a, bool filled) {
  if (points.size() < 2) return;
  const engine::Color4F colour(r, g, b, a);
  withMatrix([&] {
    if (filled) {
      engine::drawSolidPoly(points.data(), points.size(), colour);
    } else {
      engine::drawPoly(points.data(), points.size(), true, colour);
    }
  });
}
}  // namespace

void GLUtils::DrawPoint(float x, float y, float size, float r, float g, float b, float a) {
  withMatrix([&] { engine::drawPoint(engine::Point(x, y), size, engine::Color4F(r, g, b, a)); });
}

void GLUtils::DrawBatchedPoints(QNDVector2* const* vectors, int count, float size, float r, float g, float b,
                                float a) {
  if (!vectors || count <= 0) return;
  std::vector<engine::Point> points;
  // A null entry is skipped but still uses up one of count: with count 3 and one null, two points
  // are drawn.
  for (int i = 0; i < count; ++i)
    if (vectors[i]) points.emplace_back(vectors[i]->x, vectors[i]->y);
  withMatrix([&] { engine::drawPoints(points.data(), points.size(), size, engine::Color4F(r, g, b, a)); });
}

void GLUtils::DrawLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a,
                       float width) {
  withMatrix([&] {
    engine::drawLine(engine::Point(x1, y1), engine::Point(x2, y2), width, engine::Color4F(r, g, b, a));
  });
}

void GLUtils::DrawPolygon(const engine::Point* points, int count, float r, float g, float b, float a,
                          bool filled) {
  if (!points || count <= 0) return;
  // The copy reads exactly count points, so the caller's buffer must hold at least that many.
  drawPoints(std::vector<engine::Point>(points, points + count), r, g, b, a, filled);
}

void GLUtils::DrawPolygon(const engine::Array* vectors, int count, float r, float g, float b, float a,
                          bool filled) {
  if (!vectors || count <= 0) return;
  std::vector<engine::Point> points;
  for (engine::Object* o : *vectors) {
    // The limit applies to vectors accepted, not array positions, so skipped objects do not use up
    // count.
    if (static_cast<int>(points.size()) == count) break;
    if (auto* v = dynamic_cast<QNDVector2*>(o)) points.emplace_back(v->x, v->y);
  }
  drawPoints(points, r, g, b, a, filled);
}

void GLUtils::DrawCircle(float x, float y, float radius, float r, float g, float b, float a) {
  withMatrix([&] {
    engine::drawCircle(engine::Point(x, y), radius, 0, kCircleSegments, false, engine::Color4F(r, g, b, a));
  });
}

void GLUtils::EnableClippingInRect(float x, float y, float width, float height) {
  EngineUtils* e = EngineUtils::GetInstance();
  // With a resolution scale of 1.5 on an HD display k is 3: x = 10 with a width offset of 20 gives
  // 50, and a width of 100 gives 300. The offsets move the origin and never the size.
  const float k = e->getResolutionHandler() * (e->getIsHDDisplay() ? 2.0f : 1.0f);
  engine::enableScissor(static_cast<int>(x * k + static_cast<float>(e->getscreenWidthOffset())),
                        static_cast<int>(y * k + static_cast<float>(e->getscreenHeightOffset())),
                        static_cast<int>(width * k), static_cast<int>(height * k));
}

void GLUtils::EnableClippingInRect(const QNDRectangle& rect) {
  EnableClippingInRect(rect.x, rect.y, rect.width, rect.height);
}

void GLUtils::DisableClipping() { engine::disableScissor(); }

}  // namespace quandor
