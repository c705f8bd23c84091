/*
 * Checks tweens that make an object follow a target point, then the geometry, random and number
 * formatting helpers. AddTween registers an object, and each UpdateTweens call is one frame that
 * moves it by the remaining distance over the divisor, until it is close enough to be put exactly
 * on the target. Sprite records its moves and its destruction, and Listener records the update and
 * arrival callbacks. The tweener's list is global and keeps references to its objects, so the
 * fixture empties it around each test, and tests with unfinished tweens on local sprites empty it
 * themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDTweener.h"
#include "framework/QNDUtils.h"

namespace {

using quandor::QNDTweener;
using quandor::QNDUtils;

// A movable object that records where it was put and when it dies.
struct Sprite : engine::Object, quandor::QNDFollowable {
  // The optional flag lies outside the sprite, so a test can still read it after the sprite has
  // been destroyed.
  Sprite(float x, float y, bool* gone = nullptr) : cx(x), cy(y), destroyed(gone) {}
  ~Sprite() override {
    if (destroyed) *destroyed = true;
  }
  float GetCenterX() const override { return cx; }
  float GetCenterY() const override { return cy; }
  void SetCenter(float x, float y) override {
    cx = x;
    cy = y;
    // Counting calls, not comparing positions, also reveals a move that leaves the sprite where it
    // was.
    ++moves;
  }
  float cx, cy;
  int moves = 0;
  bool* destroyed;
};

// Receives the follow callbacks.
struct Listener : engine::Object {
  void updated(engine::Object* o) {
    updates.push_back(o);
    // The call is recorded before the hook runs, so the record stands even if the hook removes the
    // tween.
    if (onUpdate) onUpdate(o);
  }
  void arrived(engine::Object* o) {
    completions.push_back(o);
    if (onArrive) onArrive(o);
  }
  std::vector<engine::Object*> updates;
  std::vector<engine::Object*> completions;
  std::function<void(engine::Object*)> onUpdate;
  std::function<void(engine::Object*)> onArrive;
};

class FollowTween : public ::testing::Test {
 protected:
  void SetUp() override { QNDTweener::RemoveAllTweens(); }
  void TearDown() override { QNDTweener::RemoveAllTweens(); }
  void Follow(Sprite& s, float x, float y, int divisor, Listener* l) {
    // The arrival handler comes before the update handler in the argument list; both have the same
    // shape, so swapping them would go unnoticed by the compiler.
    QNDTweener::AddTween(&s, x, y, divisor, l, ENGINE_OBJECT_HANDLER(Listener::arrived),
                         ENGINE_OBJECT_HANDLER(Listener::updated), false);
  }
};

TEST_F(FollowTween, CoversATenthOfTheRestEachFrameAndLandsExactly) {
  Sprite s(0, 50);
  Listener l;
  Follow(s, 100, 50, 10, &l);
  ASSERT_TRUE(QNDTweener::IsTweenActiveForObject(&s));
  EXPECT_EQ(s.moves, 0);  // nothing moves before the first frame step

  QNDTweener::UpdateTweens();
  // The first step is 100 / 10 = 10; the next takes a tenth of the remaining 90, giving 10 + 9 =
  // 19.
  EXPECT_NEAR(s.cx, 10, 1e-4);
  QNDTweener::UpdateTweens();
  EXPECT_NEAR(s.cx, 19, 1e-4);

  // The rest after n frames is 100 · 0.9^n: 0.105 after 65 frames, 0.095 after 66.
  int frames = 2;
  // The limit of 1000 turns a tween that never arrives into a failed check instead of an endless
  // loop.
  while (QNDTweener::IsTweenActiveForObject(&s) && frames < 1000) {
    QNDTweener::UpdateTweens();
    ++frames;
  }
  EXPECT_EQ(frames, 66);
  EXPECT_EQ(s.cx, 100);  // exactly on the target
  EXPECT_EQ(s.cy, 50);
  // The arriving frame moves the sprite too, but calls the arrival handler in place of the update
  // handler, hence 66 moves and 65 updates.
  EXPECT_EQ(s.moves, 66);
  EXPECT_EQ(l.updates.size(), 65u);  // not on the arriving frame
  ASSERT_EQ(l.completions.size(), 1u);
  EXPECT_EQ(l.completions[0], &s);
  EXPECT_FALSE(QNDTweener::IsTweenerActive());  // removed in the same frame step
}

TEST_F(FollowTween, DivisorOneArrivesInOneFrame) {
  Sprite s(3, 4);
  Listener l;
  Follow(s, -7, 9, 1, &l);
  // A divisor of 1 covers the whole distance at once: 3 + (-7 - 3) / 1 = -7.
  QNDTweener::UpdateTweens();
  EXPECT_EQ(s.cx, -7);
  EXPECT_EQ(s.cy, 9);
  EXPECT_TRUE(l.updates.empty());
  EXPECT_EQ(l.completions.size(), 1u);
}

TEST_F(FollowTween, WithoutCallbacksItStillMoves) {
  // The drag release passes no callback target and no callbacks.
  Sprite s(0, 0);
  QNDTweener::AddTween(&s, 0, 1, 10, nullptr, nullptr, nullptr, true);
  // The rest after n frames is 0.9^n, which is below 0.09 after 23 frames, so 40 leaves ample room
  // to arrive.
  for (int i = 0; i < 40 && QNDTweener::IsTweenerActive(); ++i) QNDTweener::UpdateTweens();
  EXPECT_FALSE(QNDTweener::IsTweenerActive());
  EXPECT_EQ(s.cy, 1);
}

TEST_F(FollowTween, RefusedAddsLeaveTheRunningTweenAlone) {
  Sprite s(0, 0);
  Listener l;
  Follow(s, 100, 0, 10, &l);
  QNDTweener::UpdateTweens();

  struct Case {
    const char* what;
    std::function<void()> add;
    const char* message;
  };
  // A bare engine object lacks the QNDFollowable interface, so the tweener has no way to read or
  // set its centre.
  engine::Object plain;
  Sprite fresh(0, 0);
  const Case cases[] = {
      {"second tween for the object", [&] { Follow(s, -500, -500, 2, &l); },
       "\nError adding tween...already tweening object"},
      {"object that cannot be moved",
       [&] { QNDTweener::AddTween(&plain, 1, 1, 10, nullptr, nullptr, nullptr, false); },
       "\nError adding tween...object cannot be moved"},
      {"divisor 0", [&] { Follow(fresh, 1, 1, 0, &l); }, "\nError adding tween...divisor must be at least 1"},
      {"negative divisor", [&] { Follow(fresh, 1, 1, -3, &l); },
       "\nError adding tween...divisor must be at least 1"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.add();
    // The whole output is compared, so a refused add must print its one message and nothing else.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.what;
  }
  EXPECT_FALSE(QNDTweener::IsTweenActiveForObject(&fresh));
  EXPECT_FALSE(QNDTweener::IsTweenActiveForObject(&plain));

  QNDTweener::UpdateTweens();
  // The sprite stood at 10 before the refused adds; going on to 19 shows that neither the target
  // of -500 nor the divisor of 2 replaced the running values.
  EXPECT_NEAR(s.cx, 19, 1e-4);  // the first tween went on unchanged
  EXPECT_EQ(s.cy, 0);
  QNDTweener::RemoveAllTweens();  // before the sprites leave scope
}

TEST_F(FollowTween, RemovalAndQueries) {
  Sprite a(0, 0), b(0, 0);
  Listener l;
  EXPECT_FALSE(QNDTweener::IsTweenerActive());
  EXPECT_FALSE(QNDTweener::RemoveTweenOfObject(&a));
  Follow(a, 10, 10, 2, &l);
  Follow(b, 10, 10, 2, &l);
  EXPECT_TRUE(QNDTweener::IsTweenerActive());
  // The result tells whether there was a tween to remove, which is why the same call above, before
  // any add, gives false.
  EXPECT_TRUE(QNDTweener::RemoveTweenOfObject(&a));
  EXPECT_FALSE(QNDTweener::IsTweenActiveForObject(&a));
  QNDTweener::UpdateTweens();
  EXPECT_EQ(a.moves, 0);
  EXPECT_EQ(b.moves, 1);
  QNDTweener::RemoveAllTweens();
  EXPECT_FALSE(QNDTweener::IsTweenerActive());
  // With a divisor of 2, ten more frames would bring b within a hundredth of its target, so a
  // tween left behind would have moved it and called the listener. Removal itself reports no
  // arrival.
  for (int i = 0; i < 10; ++i) QNDTweener::UpdateTweens();
  EXPECT_EQ(b.moves, 1);
  EXPECT_TRUE(l.completions.empty());
}

TEST_F(FollowTween, PauseByCallbackTarget) {
  Sprite a(0, 0), b(0, 0);
  Listener screen, other;
  Follow(a, 100, 0, 10, &screen);
  Follow(b, 100, 0, 10, &other);
  // Pausing selects tweens by their callback target, not by the moving object, so only the sprite
  // that reports to this listener stops.
  QNDTweener::PauseTweensInAScreen(&screen);
  QNDTweener::UpdateTweens();
  QNDTweener::UpdateTweens();
  EXPECT_EQ(a.moves, 0);
  EXPECT_NEAR(b.cx, 19, 1e-4);
  QNDTweener::UnpauseTweensInAScreen(&screen);
  QNDTweener::UpdateTweens();
  EXPECT_NEAR(a.cx, 10, 1e-4);    // resumes from where it stopped
  QNDTweener::RemoveAllTweens();  // before the sprites leave scope
}

TEST_F(FollowTween, KeepsTheObjectAliveUntilItArrives) {
  bool gone = false;
  auto* s = new Sprite(0, 0, &gone);
  QNDTweener::AddTween(s, 0, 10, 1, nullptr, nullptr, nullptr, false);
  // The creator's reference is given up here, leaving the tween's as the only one.
  s->release();  // its screen lets go while it is moving
  EXPECT_FALSE(gone);
  QNDTweener::UpdateTweens();
  EXPECT_TRUE(gone);  // freed when its tween ended

  gone = false;
  s = new Sprite(0, 0, &gone);
  QNDTweener::AddTween(s, 0, 10, 10, nullptr, nullptr, nullptr, false);
  s->release();
  // Removing the tween drops the last reference, so s dangles from here on and only the flag may
  // be read.
  QNDTweener::RemoveTweenOfObject(s);
  EXPECT_TRUE(gone);
}

TEST_F(FollowTween, CallbacksMayRemoveAndAddTweens) {
  Sprite a(0, 0), b(0, 0), c(0, 0), late(0, 0);
  Listener l;
  // a arrives in the first frame; its completion removes b's tween (not yet
  // run in this walk) and starts one for late, which waits for the next frame.
  l.onArrive = [&](engine::Object* o) {
    // The listener is shared by a, b and c, so the hook has to pick out the one arrival it reacts
    // to.
    if (o != &a) return;
    QNDTweener::RemoveTweenOfObject(&b);
    QNDTweener::AddTween(&late, 5, 5, 1, nullptr, nullptr, nullptr, false);
  };
  // c's update removes its own tween: no completion follows.
  l.onUpdate = [&](engine::Object* o) {
    if (o == &c) QNDTweener::RemoveTweenOfObject(&c);
  };
  Follow(a, 1, 1, 1, &l);
  Follow(b, 1, 1, 1, &l);
  Follow(c, 100, 100, 10, &l);
  QNDTweener::UpdateTweens();
  EXPECT_EQ(a.cx, 1);
  EXPECT_EQ(b.moves, 0);
  EXPECT_EQ(c.moves, 1);
  // A tween added during a walk is registered at once but does not run in that same walk.
  EXPECT_EQ(late.moves, 0);
  EXPECT_TRUE(QNDTweener::IsTweenActiveForObject(&late));
  QNDTweener::UpdateTweens();
  EXPECT_EQ(late.cx, 5);
  EXPECT_EQ(c.moves, 1);
  // Only a is listed: b was removed before its turn, c removed itself, and late arrived without a
  // listener.
  EXPECT_EQ(l.completions, (std::vector<engine::Object*>{&a}));
  EXPECT_FALSE(QNDTweener::IsTweenerActive());
}

// ---- Geometry and number helpers

TEST(Utils, PointTestsTable) {
  struct Case {
    float px, py;
    bool inRectangle, strictlyInside;
  };
  // The rectangle (10, 20) to (40, 60).
  const Case cases[] = {
      {25, 40, true, true},  {10, 40, true, false},    {40, 60, true, false},
      {25, 20, true, false}, {9.9f, 40, false, false}, {25, 60.1f, false, false},
  };
  for (const Case& c : cases) {
    // Both calls describe the same rectangle, but this one takes a corner and a size (30 by 40)
    // and counts the edges as inside, while IsPoint takes two opposite corners and leaves the
    // edges out.
    EXPECT_EQ(QNDUtils::IsPointInsideRectangle(c.px, c.py, 10, 20, 30, 40), c.inRectangle)
        << c.px << "," << c.py;
    EXPECT_EQ(QNDUtils::IsPoint(c.px, c.py, 10, 20, 40, 60), c.strictlyInside) << c.px << "," << c.py;
  }
  // The centre is (10, 5) and the half-axes are 4 and 2. Here (4/4)² = 1 is just on the edge; the
  // last point gives 0.75² + 0.75² = 1.125 and is outside, although it lies within the bounding
  // box.
  EXPECT_TRUE(QNDUtils::IsPointInEllipse(14, 5, 10, 5, 4, 2));  // on the edge
  EXPECT_TRUE(QNDUtils::IsPointInEllipse(10, 6.9f, 10, 5, 4, 2));
  EXPECT_FALSE(QNDUtils::IsPointInEllipse(13, 6.5f, 10, 5, 4, 2));
}

TEST(Utils, DistancesAnglesAndRotation) {
  EXPECT_FLOAT_EQ(QNDUtils::DistanceBetween(1, 1, 4, 5), 5);
  // The angle is that of the direction from the first point to the second, in radians, and is
  // negative when the second point has the smaller y.
  EXPECT_FLOAT_EQ(QNDUtils::AngleBetween(0, 0, 0, 2), static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(QNDUtils::AngleBetween(1, 1, 0, 1), static_cast<float>(M_PI));
  EXPECT_FLOAT_EQ(QNDUtils::AngleBetween(0, 0, 1, -1), static_cast<float>(-M_PI / 4));

  // The offset from the pivot is (1, 0); a quarter turn makes it (0, 1), which added back to (1,
  // 1) gives (1, 2).
  engine::Point p = QNDUtils::RotatePoint({2, 1}, {1, 1}, static_cast<float>(M_PI / 2));
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 2, 1e-6);
  p = QNDUtils::RotatePoint({3, 1}, {1, 1}, static_cast<float>(M_PI));
  EXPECT_NEAR(p.x, -1, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);
  p = QNDUtils::RotatePoint({5, 5}, {5, 5}, 1.3f);
  EXPECT_EQ(p, engine::Point(5, 5));
}

TEST(Utils, FollowValueSnapsWithinTwo) {
  EXPECT_FLOAT_EQ(QNDUtils::FollowValue(10, 11.9f, 4), 11.9f);
  EXPECT_FLOAT_EQ(QNDUtils::FollowValue(10, 8.1f, 4), 8.1f);
  // The last argument divides the gap: 10 + 8 / 4 = 12. Gaps under 2 jump straight to the target.
  EXPECT_FLOAT_EQ(QNDUtils::FollowValue(10, 18, 4), 12);
  EXPECT_FLOAT_EQ(QNDUtils::FollowValue(10, 2, 4), 8);
  EXPECT_FLOAT_EQ(QNDUtils::FollowValue(10, 12, 4), 10.5f);  // exactly 2 away still steps
}

TEST(Utils, RandomFloatStaysInItsRange) {
  srand48(12345);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    float r = QNDUtils::RandomFloatBetween(-3, 5);
    ASSERT_GE(r, -3);
    ASSERT_LT(r, 5);
    // Each outer band is one eighth of the range, so 2000 draws that miss either one point to a
    // wrong spread. The upper bound itself is excluded, except when both bounds are equal.
    sawLow |= r < -2;
    sawHigh |= r > 4;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(QNDUtils::RandomFloatBetween(2, 2), 2);
}

quandor::QNDDisplayFacts HDFacts() { return {true, false}; }

TEST(Utils, AppendSuffixFollowsTheHDFlag) {
  EXPECT_EQ(QNDUtils::AppendSuffix("bg", "png"), "bg.png");  // no reader: not HD
  QNDUtils::SetDisplayFactsReader(HDFacts);
  EXPECT_EQ(QNDUtils::AppendSuffix("bg", "png"), "bg-hd.png");
  EXPECT_EQ(QNDUtils::AppendSuffix("Assets/icons/PI_42", "jpeg"), "Assets/icons/PI_42-hd.jpeg");
  // The reader is global, so it is taken out again to keep later tests on the plain names.
  QNDUtils::SetDisplayFactsReader(nullptr);
  EXPECT_EQ(QNDUtils::AppendSuffix("bg", "png"), "bg.png");
}

TEST(Utils, FormatNumberTable) {
  struct Case {
    long long n;
    const char* comma;
    const char* signs;
  };
  // Letters start at 1,000,000,000, and the five decimals are cut, not rounded: 1234567890123
  // gives 1.23456T, though the next digit is 7. Above Q the whole part grows and gets commas.
  // Negative numbers keep the comma form at any size, and LLONG_MIN is included because its
  // magnitude does not fit in a long long.
  const Case cases[] = {
      {0, "0", "0"},
      {7, "7", "7"},
      {100, "100", "100"},
      {999, "999", "999"},
      {1000, "1,000", "1,000"},
      {1234567, "1,234,567", "1,234,567"},
      {1000000, "1,000,000", "1,000,000"},
      {999999999, "999,999,999", "999,999,999"},
      {1000000000, "1,000,000,000", "1.00000B"},
      {1500000000, "1,500,000,000", "1.50000B"},
      {1234567890123LL, "1,234,567,890,123", "1.23456T"},
      {987654321987654LL, "987,654,321,987,654", "987.65432T"},
      {1000000000000000LL, "1,000,000,000,000,000", "1.00000Q"},
      {1234000000000000000LL, "1,234,000,000,000,000,000", "1,234.00000Q"},
      {LLONG_MAX, "9,223,372,036,854,775,807", "9,223.37203Q"},
      {-1234, "-1,234", "-1,234"},
      {-100, "-100", "-100"},
      {LLONG_MIN, "-9,223,372,036,854,775,808", "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QNDUtils::FormatNumberWithComma(c.n), c.comma) << c.n;
    EXPECT_EQ(QNDUtils::FormatNumberWithSigns(c.n), c.signs) << c.n;
  }
}

}  // namespace
