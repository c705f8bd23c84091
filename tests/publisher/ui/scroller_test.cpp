// The kit's scroller, stepped frame by frame with its clock held by the test:
// the glide after a flick and its friction, the stop after a slow release, the
// rubber band past an end and the spring back, paged releases snapping exactly
// onto a page, the tween to the first page, the limits of each type, and the
// progress of a scroller whose limits meet.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AutoreleasePool.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/Tweener.h"
#include "publisher/ui/ZPScroller.h"

namespace {

using zephrin::ZPScroller;
using zephrin::ZPScrollerType;

// A scroller whose clock the test moves.
class TestScroller : public ZPScroller {
 public:
  int64_t GetCurrentTime() const override { return now; }
  int64_t now = 1000;
};

class Scroller : public ::testing::Test {
 protected:
  void SetUp() override {
    quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    e->designWidth = 480;
    e->designHeight = 320;
    quandor::Tweener::RemoveAllTweens();
  }
  void TearDown() override {
    quandor::Tweener::RemoveAllTweens();
    engine::AutoreleasePool::instance().drain();
  }

  // A scroller of that type, n pages of size d, over the design area.
  static TestScroller* make(ZPScrollerType type, int n, int d) {
    auto* s = new TestScroller();
    s->setTotalScreens(n);
    s->setDistanceBetweenScreens(d);
    s->SetScrollerType(type);
    return s;
  }
  // A drag along the scroller's axis from a to b in steps, taking ms, then a
  // release at b. Other axis at the middle of the area.
  static void drag(TestScroller* s, bool horizontal, float a, float b, int64_t ms, int steps = 4) {
    auto touch = [&](int kind, float v) {
      const float x = horizontal ? v : 240, y = horizontal ? 160 : v;
      if (kind == 0) s->HandleTouchAtX(x, y);
      if (kind == 1) s->HandleTouchMoveAtX(x, y);
      if (kind == 2) s->HandleTouchEndAtX(x, y);
    };
    touch(0, a);
    for (int i = 1; i <= steps; ++i) {
      s->now += ms / steps;
      touch(1, a + (b - a) * static_cast<float>(i) / static_cast<float>(steps));
    }
    touch(2, b);
  }
  // Updates until the glide ends (at most limit frames); the frames it took.
  static int settle(ZPScroller* s, int limit = 1000) {
    int frames = 0;
    while (s->IsGliding() && frames < limit) {
      s->Update();
      ++frames;
    }
    return frames;
  }
};

TEST_F(Scroller, AFlickGlidesOnAndSlowsByThreePercentAFrameUntilBelowHalfAPoint) {
  TestScroller* s = make(zephrin::ZPScrollerKineticVertical, 20, 320);
  // 200 points in 100 ms: 200 / 100 · 15 = 30 points a frame.
  drag(s, false, 40, 240, 100);
  ASSERT_TRUE(s->IsGliding());
  EXPECT_FLOAT_EQ(s->GetSpeed(), 30.0f);
  EXPECT_FLOAT_EQ(s->getPosY(), 200.0f);
  float speed = s->GetSpeed(), y = s->getPosY();
  for (int i = 0; i < 5; ++i) {
    s->Update();
    EXPECT_NEAR(s->GetSpeed(), speed * 0.97f, 1e-4f);
    EXPECT_NEAR(s->getPosY() - y, speed * 0.97f, 1e-3f);
    speed = s->GetSpeed();
    y = s->getPosY();
  }
  const int frames = settle(s);
  EXPECT_FALSE(s->IsGliding());
  EXPECT_EQ(s->GetSpeed(), 0.0f);
  // 30 · 0.97^k stays at or above 0.5 up to k = 134: 5 + 129 more steps and
  // the frame that stops it.
  EXPECT_EQ(frames, 130);
  const float resting = s->getPosY();
  s->Update();
  EXPECT_EQ(s->getPosY(), resting);
  s->release();
}

TEST_F(Scroller, ASlowReleaseOnAKineticScrollerStopsAtOnce) {
  for (ZPScrollerType type : {zephrin::ZPScrollerKineticHorizontal, zephrin::ZPScrollerKineticVertical}) {
    SCOPED_TRACE(type);
    const bool horizontal = type == zephrin::ZPScrollerKineticHorizontal;
    TestScroller* s = make(type, 5, 480);
    // 10 points in a second: 0.15, at most the smallest fling speed.
    drag(s, horizontal, 200, horizontal ? 190 : 210, 1000);
    const engine::Point at = s->GetPosition();
    s->Update();
    EXPECT_FALSE(s->IsGliding());
    s->Update();
    EXPECT_EQ(s->GetPosition(), at);
    s->release();
  }
}

TEST_F(Scroller, PastAnEndTheContentMovesAFifthNeverMoreThanTheExtraLimitAndSpringsBack) {
  TestScroller* s = make(zephrin::ZPScrollerKineticVertical, 3, 320);
  auto* child = new quandor::QNDBasicObject();
  child->Initialize(20, 20, false, 0, 1, 0, 1);
  child->SetCenter(100, 100);
  child->retain();
  s->AddChild(child);

  s->HandleTouchAtX(240, 200);
  s->HandleTouchMoveAtX(240, 150);  // 50 down, past the lower limit 0
  EXPECT_FLOAT_EQ(s->getPosY(), -10.0f);
  EXPECT_FLOAT_EQ(child->GetCenterY(), 90.0f);
  s->HandleTouchMoveAtX(240, 0);  // 150 more: 30 more
  EXPECT_FLOAT_EQ(s->getPosY(), -40.0f);
  s->HandleTouchAtX(240, 315);
  for (int i = 1; i <= 31; ++i) s->HandleTouchMoveAtX(240, 315 - 10.0f * static_cast<float>(i));
  EXPECT_FLOAT_EQ(s->getPosY(), -100.0f);  // 62 more, clamped 100 past the end
  s->now += 500;
  s->HandleTouchEndAtX(240, 5);  // where the last move was
  EXPECT_TRUE(s->IsBouncing());
  EXPECT_FLOAT_EQ(s->GetGlideTarget(), 0.0f);
  EXPECT_FLOAT_EQ(s->GetSpeed(), 20.0f);
  EXPECT_LT(settle(s), 100);
  EXPECT_EQ(s->getPosY(), 0.0f);
  EXPECT_FLOAT_EQ(child->GetCenterY(), 100.0f);
  s->release();
  EXPECT_EQ(child->retainCount(), 1u);
  child->release();
}

TEST_F(Scroller, AHorizontalDragPastTheUpperEndIsDampedToo) {
  TestScroller* s = make(zephrin::ZPScrollerKineticHorizontal, 3, 480);
  s->HandleTouchAtX(100, 160);
  s->HandleTouchMoveAtX(150, 160);
  EXPECT_FLOAT_EQ(s->getPosX(), 10.0f);
  s->release();
}

TEST_F(Scroller, APagedReleaseBetweenPagesStopsExactlyOnAPage) {
  struct Case {
    ZPScrollerType type;
    int startPage;
    float from, to;
    int page;
  } cases[] = {
      {zephrin::ZPScrollerPagedHorizontal, 0, 400, 200, 1},  // backward: next page
      {zephrin::ZPScrollerPagedHorizontal, 1, 100, 250, 0},  // forward: the page under it
      {zephrin::ZPScrollerPagedHorizontal, 1, 300, 290, 2},
      {zephrin::ZPScrollerPagedHorizontal, 1, 200, 200, 1},  // a tap: stays
      {zephrin::ZPScrollerPagedVertical, 0, 50, 200, 1},     // forward: next page
      {zephrin::ZPScrollerPagedVertical, 2, 250, 100, 1},    // backward: the page under it
      {zephrin::ZPScrollerPagedVertical, 1, 160, 160, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << c.type << " page " << c.startPage << " " << c.from << "->" << c.to);
    const bool horizontal = c.type == zephrin::ZPScrollerPagedHorizontal;
    TestScroller* s = make(c.type, 3, horizontal ? 480 : 320);
    const float start = s->GetScreenPosition(c.startPage);
    s->SetPosition(horizontal ? start : 0, horizontal ? 0 : start);
    drag(s, horizontal, c.from, c.to, 400);
    EXPECT_LT(settle(s), 200);
    EXPECT_FALSE(s->IsGliding());
    EXPECT_EQ(s->GetScrollerPos(), s->GetScreenPosition(c.page));
    s->Update();
    EXPECT_EQ(s->GetCurrentScreenNumber(), c.page);
    EXPECT_EQ(s->getCurrentScreen(), c.page);
    s->release();
  }
}

TEST_F(Scroller, TweenToFirstReachesTheFirstPageInThirtyFrames) {
  TestScroller* s = make(zephrin::ZPScrollerPagedHorizontal, 4, 480);
  s->SetPosition(s->GetScreenPosition(3), 0);
  s->setTargetScreenIndex(3);
  s->TweenTo(zephrin::ZPTweenToFirstScreen);
  EXPECT_FALSE(s->IsTweenXCompleted());
  EXPECT_TRUE(s->IsTweenYCompleted());  // y does not move
  for (int i = 0; i < 29; ++i) quandor::Tweener::UpdateTweens();
  EXPECT_NE(s->getPosX(), 0.0f);
  quandor::Tweener::UpdateTweens();
  EXPECT_EQ(s->getPosX(), 0.0f);
  quandor::Tweener::UpdateTweens();
  EXPECT_TRUE(s->IsTweenXCompleted());
  EXPECT_EQ(s->getTargetScreenIndex(), 0);

  // Next from the first page, last, and then past the last: clamped.
  s->TweenTo(zephrin::ZPTweenToNextScreen);
  EXPECT_EQ(s->getTargetScreenIndex(), 1);
  s->TweenTo(zephrin::ZPTweenToLastScreen);
  s->TweenTo(zephrin::ZPTweenToNextScreen);
  EXPECT_EQ(s->getTargetScreenIndex(), 3);
  for (int i = 0; i < 31; ++i) quandor::Tweener::UpdateTweens();
  EXPECT_EQ(s->getPosX(), s->GetScreenPosition(3));

  // A page outside the limits starts nothing.
  s->TweenTo(7);
  EXPECT_TRUE(s->IsTweenXCompleted());
  EXPECT_FALSE(quandor::Tweener::IsTweenerActive());
  s->release();
}

TEST_F(Scroller, EachTypeSetsItsLimitsFromThePagesAndTheArea) {
  struct Case {
    ZPScrollerType type;
    int upper, lower;
  } cases[] = {
      {zephrin::ZPScrollerKineticHorizontal, 0, 400 * -2 + 480},
      {zephrin::ZPScrollerKineticVertical, 400 * 2 - 320, 0},
      {zephrin::ZPScrollerPagedHorizontal, 0, -800},
      {zephrin::ZPScrollerPagedVertical, 800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TestScroller* s = make(c.type, 3, 400);
    EXPECT_EQ(s->getUpperLimit(), c.upper);
    EXPECT_EQ(s->getLowerLimit(), c.lower);
    s->release();
  }
}

TEST_F(Scroller, ProgressRunsFromZeroToOneAndIsZeroWhenTheLimitsMeet) {
  TestScroller* v = make(zephrin::ZPScrollerPagedVertical, 3, 320);  // 0 .. 640
  v->SetPosition(0, 320);
  v->Update();
  EXPECT_FLOAT_EQ(v->getCurrentPercentage(), 0.5f);
  v->SetPosition(0, 700);
  v->Update();
  EXPECT_FLOAT_EQ(v->getCurrentPercentage(), 1.0f);
  v->release();

  TestScroller* h = make(zephrin::ZPScrollerPagedHorizontal, 3, 480);  // -960 .. 0
  h->SetPosition(-1000, 0);
  h->Update();
  EXPECT_FLOAT_EQ(h->getCurrentPercentage(), 1.0f);
  h->SetPosition(-240, 0);
  h->Update();
  EXPECT_FLOAT_EQ(h->getCurrentPercentage(), 0.25f);
  h->release();

  // One page: upper and lower limit are both 0.
  for (ZPScrollerType type : {zephrin::ZPScrollerPagedHorizontal, zephrin::ZPScrollerPagedVertical}) {
    SCOPED_TRACE(type);
    TestScroller* s = make(type, 1, 320);
    ASSERT_EQ(s->getUpperLimit(), s->getLowerLimit());
    s->HandleTouchAtX(240, 160);
    s->HandleTouchEndAtX(240, 160);
    settle(s);
    s->Update();
    EXPECT_FALSE(std::isnan(s->getCurrentPercentage()));
    EXPECT_EQ(s->getCurrentPercentage(), 0.0f);
    s->release();
  }
}

}  // namespace
