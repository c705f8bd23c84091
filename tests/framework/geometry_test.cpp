#include "framework/QNDGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

using quandor::QNDPolygon;
using quandor::QNDRectangle;
using quandor::QNDVector2;

constexpr float kTol = 1e-4f;

TEST(Vector2, DefaultsAndSetters) {
  QNDVector2 v;
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  v.SetX(3);
  v.SetY(-4);
  QNDVector2 w;
  w.CopyFromQNDVector2(&v);
  EXPECT_EQ(w.x, 3);
  EXPECT_EQ(w.y, -4);
  EXPECT_FLOAT_EQ(w.GetMagnitude(), 5);
}

TEST(Vector2, NormalizeKeepsZeroAndScalesOthers) {
  QNDVector2 zero;
  zero.DoNormalize();
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);

  QNDVector2 v(3, 4);
  EXPECT_EQ(v.GetNormalized(), &v);  // in place
  EXPECT_NEAR(v.x, 0.6f, kTol);
  EXPECT_NEAR(v.y, 0.8f, kTol);

  QNDVector2 m(0, -2);
  m.SetMagnitude(7);
  EXPECT_NEAR(m.x, 0, kTol);
  EXPECT_NEAR(m.y, -7, kTol);
}

TEST(Vector2, ArithmeticChangesInPlace) {
  QNDVector2 a(1, 2), b(10, 20);
  EXPECT_FLOAT_EQ(a.Dot(&b), 50);
  EXPECT_FLOAT_EQ(QNDVector2::DotProduct(&a, &b), 50);
  EXPECT_EQ(a.Add(&b)->Multiply(2)->Subtract(&b), &a);
  EXPECT_FLOAT_EQ(a.x, 12);
  EXPECT_FLOAT_EQ(a.y, 24);
  EXPECT_FLOAT_EQ(QNDVector2::GetDistance(&b, &a), std::sqrt(4.f + 16.f));
}

TEST(Vector2, MoveVectorAndPointAtDistance) {
  QNDVector2 v(0, 0), target(30, 40);
  QNDVector2::MoveVector(&v, &target, 10);
  EXPECT_NEAR(v.x, 6, kTol);
  EXPECT_NEAR(v.y, 8, kTol);
  EXPECT_EQ(target.x, 30);  // the target is left alone

  QNDVector2 out, dir(0, 1), from(2, 3);
  from.GetPointAtDistance(&out, &dir, 5);
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 8);
}

TEST(Vector2, RotationIsCounterClockwise) {
  struct Case {
    float x, y, degrees, ex, ey;
  };
  const Case cases[] = {
      {1, 0, 90, 0, 1},
      {1, 0, 180, -1, 0},
      {1, 0, -90, 0, -1},
      {0, 2, 90, -2, 0},
      {1, 1, 45, 0, std::sqrt(2.f)},
  };
  for (const Case& c : cases) {
    QNDVector2 v(c.x, c.y);
    QNDVector2::MultiplyRotateMatrix(&v, c.degrees);
    EXPECT_NEAR(v.x, c.ex, kTol) << c.degrees;
    EXPECT_NEAR(v.y, c.ey, kTol) << c.degrees;
    QNDVector2 w(c.x, c.y);
    w.RotateVector(c.degrees);
    EXPECT_EQ(w.x, v.x);
    EXPECT_EQ(w.y, v.y);
  }
}

TEST(Vector2, GetRotationTable) {
  struct Case {
    float ax, ay, bx, by;
    int expected;
  };
  const Case cases[] = {
      {1, 0, 0, -1, 270},     // this y ≥ 0, v below: the long way round
      {1, 0, 0, 1, 270},      // this y = 0 counts as y ≤ 0 with v above: 360 − 90
      {0, -1, 1, 0, 90},      // this below, v on the axis
      {0, -1, 0, 1, 180},     // this y ≤ 0, v above: 360 − 180
      {1, 0, 1, 0, 0},        // same direction
      {2, 0, 5, 0, 0},        // lengths do not matter
      {1, 0, -1, 0, 180},     // opposite
      {1, 1, 1, -1, 270},     // 90 degrees apart, crossing the axis
      {0, 3, 0, -3, 180},     // 360 − 180
      {1, 0, 1, 1e-4f, 360},  // nearly parallel, v just above: 360 − 0, no NaN
      {1, 4, 1, 4, 0},        // equal vectors whose normalised dot is 1.00000012 in float
      {1, 4, -1, -4, 180},    // opposite ones: a dot of −1.00000012, still 180
  };
  for (const Case& c : cases) {
    QNDVector2 a(c.ax, c.ay), b(c.bx, c.by);
    EXPECT_EQ(a.GetRotation(&b), c.expected) << c.ax << "," << c.ay << " vs " << c.bx << "," << c.by;
    // Both vectors were normalised in place.
    EXPECT_NEAR(a.GetMagnitude(), 1, kTol);
    EXPECT_NEAR(b.GetMagnitude(), 1, kTol);
  }
}

TEST(Rectangle, CreateAndCopy) {
  QNDRectangle r;
  EXPECT_EQ(r.width, 0);
  r.CreateFrom(1, 2, 3, 4);
  QNDRectangle c;
  c.CopyFromRectangle(&r);
  EXPECT_EQ(c.x, 1);
  EXPECT_EQ(c.y, 2);
  EXPECT_EQ(c.width, 3);
  EXPECT_EQ(c.height, 4);
}

// A polygon from a list of points, owned by the test.
std::unique_ptr<QNDPolygon, void (*)(QNDPolygon*)> make(std::vector<std::pair<float, float>> points) {
  auto* p = new QNDPolygon();
  for (auto& pt : points) p->AddVertex(pt.first, pt.second);
  return {p, [](QNDPolygon* q) { q->release(); }};
}

TEST(Polygon, VertexEditingTouchesBothLists) {
  auto p = make({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(p->GetVertexCount(), 3u);
  p->Set(1, 20, 5);
  p->SetX(2, 7);
  p->SetY(2, 8);
  // Rotating by 0 rebuilds the current vertices from the base ones: they
  // must carry the same edits.
  p->SetOrigin(0, 0);
  p->RotatePolygon(0);
  EXPECT_EQ(p->GetX(1), 20);
  EXPECT_EQ(p->GetY(1), 5);
  EXPECT_EQ(p->GetX(2), 7);
  EXPECT_EQ(p->GetY(2), 8);
  p->RemoveVertex(0);
  p->RotatePolygon(0);
  ASSERT_EQ(p->GetVertexCount(), 2u);
  EXPECT_EQ(p->GetX(0), 20);
  // Out of range: ignored, reads 0 or null.
  p->RemoveVertex(9);
  p->Set(9, 1, 1);
  EXPECT_EQ(p->GetVertexCount(), 2u);
  EXPECT_EQ(p->GetX(9), 0);
  EXPECT_EQ(p->Get(9), nullptr);
}

TEST(Polygon, MoveAndFlipAffectBothLists) {
  auto p = make({{1, 2}, {3, 4}});
  p->MoveX(10);
  p->MoveY(-1);
  p->MovePosition(1, 1);
  p->FlipHorizontal();
  p->FlipVertical();
  p->RotatePolygon(0);  // current = base again
  EXPECT_EQ(p->GetX(0), -12);
  EXPECT_EQ(p->GetY(0), -2);
  EXPECT_EQ(p->GetX(1), -14);
  EXPECT_EQ(p->GetY(1), -4);
}

TEST(Polygon, RotationTurnsTheBaseShapeAboutTheOrigin) {
  auto p = make({{2, 1}, {3, 1}});
  p->SetOrigin(0, -1, 0);  // base vertex 0 plus (−1, 0): the pivot (1, 1)
  p->RotatePolygon(90);
  EXPECT_EQ(p->GetRotation(), 90);
  EXPECT_NEAR(p->GetX(0), 1, kTol);
  EXPECT_NEAR(p->GetY(0), 2, kTol);
  EXPECT_NEAR(p->GetX(1), 1, kTol);
  EXPECT_NEAR(p->GetY(1), 3, kTol);
  // Not cumulative: a second 90 gives the same, 180 turns the base by 180.
  p->RotatePolygon(90);
  EXPECT_NEAR(p->GetY(1), 3, kTol);
  p->RotatePolygon(180);
  EXPECT_NEAR(p->GetX(1), -1, kTol);
  EXPECT_NEAR(p->GetY(1), 1, kTol);
}

TEST(Polygon, CloneCopiesCurrentVertices) {
  auto p = make({{1, 0}, {2, 0}});
  p->RotatePolygon(90);
  QNDPolygon* c = p->Clone();
  EXPECT_EQ(c->retainCount(), 1u);
  ASSERT_EQ(c->GetVertexCount(), 2u);
  EXPECT_NEAR(c->GetX(1), 0, kTol);
  EXPECT_NEAR(c->GetY(1), 2, kTol);
  // The clone's base is the rotated shape.
  c->RotatePolygon(0);
  EXPECT_NEAR(c->GetY(1), 2, kTol);
  EXPECT_EQ(c->GetRotation(), 0);
  c->release();
}

TEST(Polygon, PointInPolygonTable) {
  // A square and a triangle whose apex (5, 10) is the upper end of two edges.
  auto square = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto triangle = make({{0, 0}, {10, 0}, {5, 10}});
  struct Case {
    const QNDPolygon* poly;
    float x, y;
    bool inside;
    const char* why;
  };
  const Case cases[] = {
      {square.get(), 5, 5, true, "centre"},
      {square.get(), -1, 5, false, "left of it"},
      {square.get(), 11, 5, false, "right of it"},
      {square.get(), 5, 11, false, "above"},
      {square.get(), 5, 10, true, "on the top edge (upper end of both sides)"},
      {square.get(), 5, 0, false, "on the bottom edge (lower end of both sides)"},
      {triangle.get(), 5, 5, true, "inside the triangle"},
      {triangle.get(), 1, 9, false, "outside the slanted side"},
      {triangle.get(), 6, 10, false, "right of the apex, crossing both upper ends"},
      {triangle.get(), 4, 10, false, "left of the apex"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.poly->IsPointInPolygon(c.x, c.y), c.inside) << c.why;

  auto empty = make({});
  EXPECT_FALSE(empty->IsPointInPolygon(0, 0));
}

TEST(Polygon, OverlapAndContainment) {
  auto big = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto small = make({{2, 2}, {4, 2}, {4, 4}});
  auto crossing = make({{8, 5}, {15, 5}, {15, 6}});
  auto far = make({{20, 20}, {30, 20}, {30, 30}});
  auto empty = make({});

  EXPECT_TRUE(small->IsPolygonInPolygon(big.get()));
  EXPECT_FALSE(big->IsPolygonInPolygon(small.get()));
  EXPECT_FALSE(crossing->IsPolygonInPolygon(big.get()));
  EXPECT_TRUE(empty->IsPolygonInPolygon(big.get()));

  EXPECT_TRUE(small->IsPolygonColliding(big.get()));  // this in the other
  EXPECT_TRUE(big->IsPolygonColliding(small.get()));  // the other in this
  EXPECT_TRUE(crossing->IsPolygonColliding(big.get()));
  EXPECT_FALSE(far->IsPolygonColliding(big.get()));
  EXPECT_FALSE(empty->IsPolygonColliding(big.get()));
}

TEST(Polygon, PointInsideRadiusIsStrict) {
  auto p = make({{10, 10}});
  EXPECT_TRUE(p->IsPointInsideRadius(12, 8, 3));
  EXPECT_FALSE(p->IsPointInsideRadius(13, 10, 3));  // on the square's side
  EXPECT_FALSE(p->IsPointInsideRadius(10, 6, 3));
}

TEST(Polygon, DeallocEmptiesAndCanRefill) {
  auto p = make({{1, 1}, {2, 2}});
  p->SetOrigin(5, 5);
  p->Dealloc();
  EXPECT_EQ(p->GetVertexCount(), 0u);
  EXPECT_FALSE(p->IsPointInPolygon(1, 1));
  p->AddVertex(3, 4);
  EXPECT_EQ(p->GetVertexCount(), 1u);
  EXPECT_EQ(p->GetOrigin()->x, 0);
}

TEST(Polygon, VerticesLiveInEngineArrays) {
  auto p = make({{1, 1}});
  QNDVector2* v = p->Get(0);
  ASSERT_NE(v, nullptr);
  // Only the polygon's list holds it.
  EXPECT_EQ(v->retainCount(), 1u);
}

}  // namespace
