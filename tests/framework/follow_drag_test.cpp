#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDTweener.h"

namespace {

using quandor::EngineUtils;
using quandor::QNDBasicObject;
using quandor::QNDTweener;

class FollowDrag : public ::testing::Test {
 protected:
  void SetUp() override { QNDTweener::RemoveAllTweens(); }
  void TearDown() override {
    QNDTweener::RemoveAllTweens();
    EngineUtils::GetInstance()->draggedObject = nullptr;
  }
  // A still object of the given unscaled size at (x, y).
  static QNDBasicObject* object(float x, float y, float w, float h, float scale = 1) {
    auto* o = new QNDBasicObject();
    o->Initialize(w, h, false, 0, 1, 0, 1);
    o->SetScalingFactor(scale);
    o->SetPosition(x, y);
    return o;
  }
  // Frame steps until the object's tween ends (at most limit); the count.
  static int runUntilArrived(const QNDBasicObject* o, int limit = 500) {
    int frames = 0;
    while (QNDTweener::IsTweenActiveForObject(o) && frames < limit) {
      QNDTweener::UpdateTweens();
      ++frames;
    }
    return frames;
  }
};

// A dragged object that is let go follows back to where its drag began: its
// whole-number centre then, a tenth of the remaining way each frame, and it
// lands exactly on it.
TEST_F(FollowDrag, ADroppedObjectTweensBackToItsDragReturnPoint) {
  struct Case {
    const char* name;
    float x, y, w, h, scale;
    float dropX, dropY;  // where the finger left it (lower-left corner)
    int returnX, returnY;
  } cases[] = {
      {"plain", 100, 50, 40, 20, 1, 300, 150, 120, 60},
      {"half size", 100, 50, 40, 20, 0.5f, 20, 200, 110, 55},
      {"fractional centre is cut to whole points", 10.25f, 20.75f, 11, 7, 1, 200, 30, 15, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNDBasicObject* o = object(c.x, c.y, c.w, c.h, c.scale);
    o->StartDrag();
    EngineUtils* e = EngineUtils::GetInstance();
    EXPECT_EQ(e->draggedObject, o);
    EXPECT_EQ(e->dragReturnX, c.returnX);
    EXPECT_EQ(e->dragReturnY, c.returnY);

    o->SetPosition(c.dropX, c.dropY);
    const float fromX = o->GetCenterX(), fromY = o->GetCenterY();
    o->StopDrag();
    EXPECT_EQ(e->draggedObject, nullptr);
    EXPECT_EQ(e->dragReturnX, 0);
    EXPECT_EQ(e->dragReturnY, 0);
    ASSERT_TRUE(QNDTweener::IsTweenActiveForObject(o));
    // Nothing moves until the frame step.
    EXPECT_FLOAT_EQ(o->GetCenterX(), fromX);

    QNDTweener::UpdateTweens();
    EXPECT_NEAR(o->GetCenterX(), fromX + (c.returnX - fromX) / 10, 1e-3);
    EXPECT_NEAR(o->GetCenterY(), fromY + (c.returnY - fromY) / 10, 1e-3);

    const int frames = runUntilArrived(o);
    EXPECT_LT(frames, 500);
    EXPECT_GT(frames, 10);
    EXPECT_FALSE(QNDTweener::IsTweenActiveForObject(o));
    EXPECT_FLOAT_EQ(o->GetCenterX(), static_cast<float>(c.returnX));
    EXPECT_FLOAT_EQ(o->GetCenterY(), static_cast<float>(c.returnY));
    // The size and scale are untouched; only the position follows.
    EXPECT_FLOAT_EQ(o->GetWidth(), c.w);
    EXPECT_FLOAT_EQ(o->GetXScale(), c.scale);
    EXPECT_NEAR(o->GetX(), c.returnX - c.w * c.scale / 2, 1e-4);
    o->release();
  }
}

// Starting a second drag lets the first object go: it follows home while the
// new one is dragged. An object released by its owner while it follows stays
// alive until it arrives.
TEST_F(FollowDrag, ASecondDragSendsTheFirstObjectHome) {
  QNDBasicObject* first = object(0, 0, 20, 20);
  QNDBasicObject* second = object(200, 100, 10, 10);
  first->StartDrag();
  first->SetPosition(80, 40);
  second->StartDrag();
  EngineUtils* e = EngineUtils::GetInstance();
  EXPECT_EQ(e->draggedObject, second);
  EXPECT_EQ(e->dragReturnX, 205);
  EXPECT_EQ(e->dragReturnY, 105);
  EXPECT_TRUE(QNDTweener::IsTweenActiveForObject(first));
  EXPECT_FALSE(QNDTweener::IsTweenActiveForObject(second));

  EXPECT_EQ(first->retainCount(), 2u);  // its owner and the tween
  first->release();                     // the owner lets it go while it follows
  QNDTweener::UpdateTweens();
  EXPECT_NEAR(first->GetCenterX(), 90 - 80.0f / 10, 1e-3);
  runUntilArrived(first);  // freed on arrival
  EXPECT_FALSE(QNDTweener::IsTweenerActive());

  // Letting the second go a second time changes nothing.
  second->StopDrag();
  second->StopDrag();
  runUntilArrived(second);
  EXPECT_FLOAT_EQ(second->GetCenterX(), 205);
  second->release();
}

}  // namespace
