/*
 * Checks the drawable base object with a small sprite sheet that is written to a temporary
 * directory and loaded once for the suite. An object takes its frames from the shared sprite frame
 * cache, steps its animation or motion tween, and on Draw turns its position into window pixels,
 * using the scale, camera and offsets held by EngineUtils. A probe subclass reads the results from
 * inside Draw and from inherited members. The engine settings, the tween list and the motion
 * lookup are shared state, so the fixture resets them between tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "display_test_support.h"
#include "engine/AutoreleasePool.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTweener.h"

namespace {

using displaytest::SheetFrame;
using quandor::EngineUtils;
using quandor::QNDBasicObject;
using quandor::QNDSpriteFrameCache;

// Exposes what Draw computes, and counts the drawing hooks.
struct Probe : QNDBasicObject {
  // The matrix has to be read inside Draw, which leaves the stack at the depth it found. The
  // layout is column-major, so elements 12, 13 and 14 hold the x, y and z translation.
  void PreDraw() override {
    ++preDraws;
    const engine::Mat4& m = engine::matrix::modelView();
    translation[0] = m.m[12], translation[1] = m.m[13], translation[2] = m.m[14];
  }
  void PostDraw() override { ++postDraws; }
  float quadLeft() const { return screenPosition_->x + quadOrigin_->x; }
  float quadBottom() const { return screenPosition_->y + quadOrigin_->y; }
  float screenX() const { return screenPosition_->x; }
  float screenY() const { return screenPosition_->y; }
  int preDraws = 0, postDraws = 0;
  float translation[3] = {0, 0, 0};
};

std::string captureStdout(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  // Text still in the C buffer has to reach the redirected output before the capture is read.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

class DisplayObject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Animations: Run (28 frames), Three (3), Trim (one trimmed frame), the
    // still frames button_play and /root_btn, all on a plain display.
    testsupport::TempDir dir;
    std::vector<SheetFrame> frames;
    // The frames lie side by side, so a frame's x tells its number: frame 20 of Run starts at 20 *
    // 4 = 80.
    for (int i = 0; i < 28; ++i)
      frames.push_back({"Run/f" + std::to_string(i) + ".png", i * 4, 0, 4, 6, 4, 6});
    for (int i = 0; i < 3; ++i)
      frames.push_back({"Three/t" + std::to_string(i) + ".png", i * 10, 10, 10, 10, 10, 10});
    // A 20 x 10 cut-out of a 24 x 15 picture, placed 2 from its left and 1 from its top.
    frames.push_back({"Trim/t.png", 100, 50, 20, 10, 24, 15, 2, 1});
    frames.push_back({"button_play.png", 0, 40, 30, 12, 30, 12});
    frames.push_back({"/root_btn.png", 0, 60, 16, 16, 16, 16});
    ASSERT_TRUE(
        testsupport::writeFile(dir.file("objects.json"), displaytest::sheetJson("Objects.png", frames)));
    EngineUtils::GetInstance()->setIsHDDisplay(false);
    QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(dir.file("objects"), false);
  }
  void SetUp() override { resetEngineState(); }
  // Tweens and the motion lookup are static and would otherwise reach into the next test. Draining
  // comes last, so objects autoreleased by the steps before it are let go too.
  void TearDown() override {
    resetEngineState();
    quandor::QNDTweener::RemoveAllTweens();
    QNDBasicObject::SetMotionTweenLookup(nullptr);
    engine::AutoreleasePool::instance().drain();
  }
  static void resetEngineState() {
    EngineUtils* e = EngineUtils::GetInstance();
    e->setIsHDDisplay(false);
    e->setResolutionHandler(1);
    e->setscreenWidthOffset(0);
    e->setscreenHeightOffset(0);
    e->ResetScreenToOriginalSize();
    e->draggedObject = nullptr;
    e->dragReturnX = e->dragReturnY = 0;
  }
};

TEST_F(DisplayObject, ARangeOfASheetAnimationWrapsWithoutReachingItsEnd) {
  Probe o;
  // The range is half-open: frames 12 to 27 are shown, 28 is the wrap point, and -1 sets no loop
  // limit.
  o.PlayAnimationWithName("Run", 0.5f, 12, 28, -1);
  EXPECT_FLOAT_EQ(o.GetFrame(), 12);
  std::vector<int> shown;
  int wraps = 0;
  for (int step = 0; step < 64; ++step) {
    float before = o.GetFrame();
    o.NextFrame();
    EXPECT_LT(o.GetFrame(), 28.0f);
    EXPECT_GE(o.GetFrame(), 12.0f);
    if (o.GetFrame() < before) ++wraps;
    shown.push_back(static_cast<int>(o.GetFrame()));
  }
  std::set<int> distinct(shown.begin(), shown.end());
  EXPECT_EQ(distinct.size(), 16u);
  EXPECT_EQ(*distinct.begin(), 12);
  EXPECT_EQ(*distinct.rbegin(), 27);
  // 32 steps of 0.5 make one pass of 16 frames.
  EXPECT_EQ(shown[30], 27);
  // The 31st step stands at 12 + 15.5 = 27.5 and still shows 27; the 32nd reaches 28 and wraps to
  // 12.
  EXPECT_EQ(shown[31], 12);
  EXPECT_EQ(wraps, 2);
  EXPECT_EQ(o.GetLoopsDone(), 2);
  EXPECT_TRUE(o.IsAnimated());
  // The draw rectangle follows the frame shown.
  o.SetCurrentFrame(20.5f);
  EXPECT_FLOAT_EQ(o.GetDrawRect()->x, 80);
}

// The limit is the number of wraps allowed, so limit 2 plays three passes: steps 3 and 6 wrap,
// step 9 stops. In reverse with limit 1, the first step wraps from 0 to 2, two more reach 0 and
// the fourth stops. A stop leaves the last frame of the range showing in both directions and sets
// the loop counter back to 0.
TEST_F(DisplayObject, LoopLimitsAndReversePlay) {
  struct Case {
    const char* label;
    int first, end, limit;
    bool reverse;
    float start;
    int stepsUntilStop;  // -1: still running after 50 steps
    float restingFrame;
  } cases[] = {
      {"two loops of three frames stop after the third pass", 0, 3, 2, false, 0, 9, 2},
      {"no loop limit runs on", 0, 3, -1, false, 0, -1, 0},
      {"zero loops stop at the first wrap", 0, 3, 0, false, 0, 3, 2},
      {"reverse wraps below the first frame", 0, 3, 1, true, 0, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Probe o;
    o.PlayAnimationWithName("Three", 1, c.first, c.end, c.limit);
    o.SetAnimReverse(c.reverse);
    int steps = 0;
    while (o.IsAnimated() && steps < 50) {
      o.NextFrame();
      ++steps;
    }
    if (c.stepsUntilStop < 0) {
      EXPECT_TRUE(o.IsAnimated());
      continue;
    }
    EXPECT_EQ(steps, c.stepsUntilStop);
    EXPECT_FLOAT_EQ(o.GetFrame(), c.restingFrame);
    EXPECT_EQ(o.GetLoopsDone(), 0);
  }
  // The first reverse step from frame 0 lands on the last frame, one loop counted.
  Probe r;
  r.PlayAnimationWithName("Three", 1, -1);
  r.SetAnimReverse(true);
  r.NextFrame();
  EXPECT_FLOAT_EQ(r.GetFrame(), 2);
  EXPECT_EQ(r.GetLoopsDone(), 1);
  // A paused animation does not move.
  r.Pause();
  r.NextFrame();
  EXPECT_FLOAT_EQ(r.GetFrame(), 2);
}

// Both side margins are 2 wide, so a horizontal flip keeps x; the margins above and below are 1
// and 4, so a vertical flip swaps them. Size and rotation centre come from the untrimmed 24 x 15.
TEST_F(DisplayObject, SheetFramesSetSizeOffsetAndFlippedOffsets) {
  struct Case {
    bool flipX, flipY;
    float offsetX, offsetY;
  } cases[] = {{false, false, 2, 4}, {true, false, 2, 4}, {false, true, 2, 1}, {true, true, 2, 1}};
  // Trim/t: rect (100, 50, 20, 10), source 24 x 15, offset (2, 15 − (10 + 1)) = (2, 4).
  // Flipped: x = 24 − (20 + 2) = 2, y = 15 − (10 + 4) = 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flipX) + std::to_string(c.flipY));
    Probe o;
    o.SetFlipHorizontal(c.flipX);
    o.SetFlipVertical(c.flipY);
    o.LoadFrameWithName("Trim/t");
    EXPECT_FLOAT_EQ(o.GetDrawRect()->x, 100);
    EXPECT_FLOAT_EQ(o.GetDrawRect()->width, 20);
    EXPECT_FLOAT_EQ(o.GetWidth(), 24);
    EXPECT_FLOAT_EQ(o.GetHeight(), 15);
    EXPECT_FLOAT_EQ(o.GetQuadOffset().x, c.offsetX);
    EXPECT_FLOAT_EQ(o.GetQuadOffset().y, c.offsetY);
    EXPECT_FLOAT_EQ(o.GetRotationCenter()->x, 12);
    EXPECT_FLOAT_EQ(o.GetRotationCenter()->y, 7.5f);
    EXPECT_FALSE(o.IsAnimated());
  }
}

TEST_F(DisplayObject, GridAnimationCells) {
  Probe o;
  // The animation starts one cell into a grid of three 10 x 20 cells per row from (4, 8), and
  // fractions of a frame are dropped. Frame 4.9 is frame 4, cell 5: column 2, row 1, so x = 4 + 20
  // and y = 8 + 20.
  o.InitializeAnimationWithbaseX(4, 8, 10, 20, 1, 6, 1, 3, nullptr);
  struct Case {
    float frame;
    float x, y;
  } cases[] = {{0, 14, 8}, {1, 24, 8}, {2, 4, 28}, {4.9f, 24, 28}};
  for (const Case& c : cases) {
    o.SetFrame(c.frame);
    EXPECT_FLOAT_EQ(o.GetDrawRect()->x, c.x) << c.frame;
    EXPECT_FLOAT_EQ(o.GetDrawRect()->y, c.y) << c.frame;
  }
}

// The two failures differ: a missing frame keeps the old picture, while a missing animation drops
// animation and texture but keeps the frame number. Both print a message.
TEST_F(DisplayObject, FrameNamesAndMissingFramesOrAnimations) {
  Probe plain;
  plain.LoadFrameWithName("button_play");
  EXPECT_FLOAT_EQ(plain.GetDrawRect()->y, 40);
  Probe root;
  root.LoadFrameWithName("/root_btn");
  EXPECT_FLOAT_EQ(root.GetDrawRect()->y, 60);
  EXPECT_EQ(root.GetTextureName()->text(), "Objects");

  // A missing frame leaves the object as it was.
  std::string out = captureStdout([&] { plain.LoadFrameWithName("button_play/nothing"); });
  EXPECT_NE(out.find("\nframe not found button_play/nothing"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(plain.GetDrawRect()->y, 40);
  EXPECT_NE(plain.GetCurrentSpriteAnimation(), nullptr);

  // A missing animation only clears the animation.
  Probe running;
  running.PlayAnimationWithName("Run", 1);
  running.SetCurrentFrame(3);
  out = captureStdout([&] { running.PlayAnimationWithName("Walk", 1); });
  EXPECT_NE(out.find("\nanimation not found Walk"), std::string::npos) << out;
  EXPECT_EQ(running.GetCurrentSpriteAnimation(), nullptr);
  EXPECT_EQ(running.GetTextureName(), nullptr);
  EXPECT_FLOAT_EQ(running.GetFrame(), 3);

  // A range past the animation's end keeps the last frame shown.
  Probe past;
  // Three has frames 0 to 2, but the range runs to 5. Six steps cross the part without frames, and
  // the rectangle must not go beyond the last one at x = 20.
  past.PlayAnimationWithName("Three", 1, 0, 5, -1);
  for (int i = 0; i < 6; ++i) past.NextFrame();
  EXPECT_LE(past.GetDrawRect()->x, 20);
}

// Visibility and alpha hold back the animation, not the hooks: PreDraw and PostDraw still run once
// per Draw, and the matrix stack returns to its earlier depth in each case.
TEST_F(DisplayObject, HiddenOrTransparentObjectsDoNotAdvanceButRunTheirHooks) {
  struct Case {
    const char* label;
    bool visible;
    float alpha;
    bool advances;
  } cases[] = {{"shown", true, 1, true}, {"hidden", false, 1, false}, {"transparent", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Probe o;
    o.PlayAnimationWithName("Run", 1);
    o.SetVisible(c.visible);
    o.SetAlpha(c.alpha);
    int depth = engine::matrix::depth();
    o.Draw();
    EXPECT_EQ(engine::matrix::depth(), depth);
    EXPECT_EQ(o.preDraws, 1);
    EXPECT_EQ(o.postDraws, 1);
    EXPECT_FLOAT_EQ(o.GetFrame(), c.advances ? 1 : 0);
  }
}

// In the letterboxed row x gives (100 + 2) * 1.2 * 2 = 244.8 and y gives (50 + 4) * 1.2 * 2 =
// 129.6. The offsets 16 and 9 are not scaled by either factor and show up only in the translation.
TEST_F(DisplayObject, DrawPlacesTheQuadInWindowPixels) {
  EngineUtils* e = EngineUtils::GetInstance();
  struct Case {
    const char* label;
    bool hd;
    float resolution;
    int offsetX, offsetY;
    float scale;
    float left, bottom;  // the quad's lower-left corner, before the offsets
  } cases[] = {
      // (x + quad offset · scale) · resolution · HD factor.
      {"HD 960 x 640", true, 1, 0, 0, 1, 200 + 4, 100 + 8},
      {"HD, half scale", true, 1, 0, 0, 0.5f, 200 + 2, 100 + 4},
      {"letterboxed", true, 1.2f, 16, 9, 1, 240 + 4.8f, 120 + 9.6f},
      {"plain", false, 1, 0, 0, 1, 100 + 2, 50 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    e->setIsHDDisplay(c.hd);
    e->setResolutionHandler(c.resolution);
    e->setscreenWidthOffset(c.offsetX);
    e->setscreenHeightOffset(c.offsetY);
    Probe o;
    o.LoadFrameWithName("Trim/t");  // offset (2, 4)
    o.SetScalingFactor(c.scale);
    o.SetPosition(100, 50);
    o.Draw();
    EXPECT_NEAR(o.quadLeft(), c.left, 1e-3);
    EXPECT_NEAR(o.quadBottom(), c.bottom, 1e-3);
    EXPECT_NEAR(o.translation[0], o.screenX() + c.offsetX, 1e-3);
    EXPECT_NEAR(o.translation[1], o.screenY() + c.offsetY, 1e-3);
    EXPECT_FLOAT_EQ(o.translation[2], 1);  // layer depth
  }
}

// The screen position is that of the object's centre, (10 + 5, 20 + 5). Layer 2 zooms it and then
// takes off half the camera: 15 * 1.5 - 100 / 2 = -27.5, so the camera part is not zoomed. Layer 0
// must skip the division, as its divisor would be zero.
TEST_F(DisplayObject, ParallaxLayersFollowTheCameraByTheirDivisor) {
  EngineUtils* e = EngineUtils::GetInstance();
  e->setCameraX(100);
  e->setCameraY(40);
  e->setScreenZoomFactor(1.5f);
  struct Case {
    float layer;
    float x, y;
  } cases[] = {
      {0, 10 + 5, 20 + 5},                  // fixed: no camera, no zoom
      {2, 15 * 1.5f - 50, 25 * 1.5f - 20},  // half the camera offset, zoomed
      {1, 15 * 1.5f - 100, 25 * 1.5f - 40},
  };
  for (const Case& c : cases) {
    Probe o;
    o.Initialize(10, 10, false, 0, 1, 0, 1);
    o.SetPosition(10, 20);
    o.SetObjectLayer(c.layer);
    o.Draw();
    EXPECT_FLOAT_EQ(o.screenX(), c.x) << c.layer;
    EXPECT_FLOAT_EQ(o.screenY(), c.y) << c.layer;
  }
}

// The box is 100..140 by 100..120 with its edges inside. Unrotated, an extra of 5 is added on both
// sides, giving 95..145 in x; after a full turn the box starts at 100 and is 40 + 2 * 5 wide, so
// it ends at 150.
TEST_F(DisplayObject, HitTestsIncludeEdgesAndFollowRotation) {
  Probe o;
  o.Initialize(40, 20, false, 0, 1, 0, 1);
  o.SetPosition(100, 100);
  struct Case {
    const char* label;
    float rotation, extraX, extraY;
    float x, y;
    bool inside;
  } cases[] = {
      {"left edge", 0, 0, 0, 100, 100, true},
      {"top-right corner", 0, 0, 0, 140, 120, true},
      {"just right", 0, 0, 0, 140.01f, 110, false},
      {"extra widens the left", 0, 5, 3, 95, 97, true},
      {"extra widens the right", 0, 5, 3, 145, 123, true},
      {"beyond the extra", 0, 5, 3, 94.9f, 110, false},
      // A quarter turn about the centre (120, 110): x 110..130, y 90..130.
      {"turned: above the upright box", 90, 0, 0, 120, 128, true},
      {"turned: right of the turned box", 90, 0, 0, 135, 110, false},
      {"turned: centre", 90, 0, 0, 120, 110, true},
      // A full turn takes the rotated path: the box starts at the position
      // without the extra offsets, so they widen it to the right only.
      {"full turn: extra not on the left", 360, 5, 0, 97, 110, false},
      {"full turn: twice the extra on the right", 360, 5, 0, 149, 110, true},
  };
  for (const Case& c : cases) {
    o.SetRotation(c.rotation);
    o.SetTouchExtraOffsetX(c.extraX);
    o.SetTouchExtraOffsetY(c.extraY);
    EXPECT_EQ(o.ContainsPoint(c.x, c.y), c.inside) << c.label;
  }
}

// Setting a centre works back from the scaled size. At scale 0.5 the object is 20 x 15, so centre
// 100 gives x = 90 and centre 60 gives y = 52.5. SetScaleFromCenter moves the position to hold the
// centre: width 80 puts x at 50 - 40 = 10.
TEST_F(DisplayObject, CentresAndScalingFromTheCentre) {
  Probe o;
  o.Initialize(40, 30, false, 0, 1, 0, 1);
  o.SetScalingFactor(0.5f);
  o.SetCenterX(100);
  EXPECT_FLOAT_EQ(o.GetX(), 90);
  o.SetCenter(50, 60);
  EXPECT_FLOAT_EQ(o.GetY(), 52.5f);
  o.SetScaleFromCenter(2);
  EXPECT_FLOAT_EQ(o.GetCenterX(), 50);
  EXPECT_FLOAT_EQ(o.GetCenterY(), 60);
  EXPECT_FLOAT_EQ(o.GetX(), 10);
  EXPECT_FLOAT_EQ(o.GetDrawRectWidth(), 80);
  EXPECT_FLOAT_EQ(o.GetScale(), 2);
  EXPECT_TRUE(QNDBasicObject::IsRectangleOutsideScreen(321, 0, 10, 10));
  EXPECT_FALSE(QNDBasicObject::IsRectangleOutsideScreen(300, 400, 10, 10));
}

// A motion tween of four keyframes for the motion step.
struct FourFrames : quandor::QNDMotionTweenSource {
  int GetMotionFrameCount() const override { return 4; }
  quandor::QNDMotionKeyframe GetMotionKeyframe(int i) const override {
    quandor::QNDMotionKeyframe k;
    k.x = 10.0f * static_cast<float>(i);
    k.y = 100 + static_cast<float>(i);
    k.scaleX = 1 + 0.5f * static_cast<float>(i);
    k.scaleY = 1;
    k.rotation = 5.0f * static_cast<float>(i);
    k.alpha = 1 - 0.25f * static_cast<float>(i);
    return k;
  }
};
const FourFrames kFourFrames;

TEST_F(DisplayObject, MotionStepsApplyKeyframesFromOneAndWrapToZero) {
  QNDBasicObject::SetMotionTweenLookup([](const std::string& name) -> const quandor::QNDMotionTweenSource* {
    return name == "fly" ? &kFourFrames : nullptr;
  });
  Probe o;
  o.Initialize(20, 10, false, 0, 1, 0, 1);
  o.SetRotation(30);
  o.PlayMotionTweenWithName("missing", -1);
  EXPECT_FALSE(o.IsMotionTweening());

  // Limit 2 ends a motion tween at the second wrap, one pass earlier than the same limit ends a
  // sheet animation. The target becomes a shift of (50, -40) added to the keyframes.
  o.PlayMotionTweenWithName("fly", 2, 50.0f, 60.0f);  // keyframe 0 (0, 100) lands on (50, 60)
  ASSERT_TRUE(o.IsMotionTweening());
  std::vector<float> centresX;
  for (int step = 0; step < 8 && o.IsMotionTweening(); ++step) {
    o.ApplyMotionTween();
    if (o.IsMotionTweening()) centresX.push_back(o.GetCenterX());
  }
  // Keyframes 1, 2, 3, then 0 after the wrap, then 1, 2, 3; the second wrap ends it.
  EXPECT_EQ(centresX, (std::vector<float>{60, 70, 80, 50, 60, 70, 80}));
  EXPECT_FALSE(o.IsMotionTweening());
  // The ending step applies no new keyframe, so keyframe 3 stays, with y 103 - 40 = 63. Its
  // rotation of 15 is added to the 30 set before the tween.
  EXPECT_FLOAT_EQ(o.GetCenterY(), 60 + 3);
  EXPECT_FLOAT_EQ(o.GetRotation(), 30 + 15);
  EXPECT_FLOAT_EQ(o.GetAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(o.GetXScale(), 2.5f);

  // Paused: nothing moves.
  o.PlayMotionTweenWithName("fly", -1, true);
  o.PauseMotionTween();
  float x = o.GetCenterX();
  o.ApplyMotionTween();
  EXPECT_FLOAT_EQ(o.GetCenterX(), x);
  // A tween that leaves the cache ends the tweening instead of reading it.
  o.ResumeMotionTween();
  QNDBasicObject::SetMotionTweenLookup(nullptr);
  // Draw steps the tween and looks its name up again, which is where the loss is noticed. The
  // resume above comes first because a paused tween is not stepped.
  o.Draw();
  EXPECT_FALSE(o.IsMotionTweening());
}

TEST_F(DisplayObject, DraggingOneObjectSendsTheOtherHome) {
  EngineUtils* e = EngineUtils::GetInstance();
  auto* a = new Probe();
  auto* b = new Probe();
  a->Initialize(10, 10, false, 0, 1, 0, 1);
  b->Initialize(10, 10, false, 0, 1, 0, 1);
  a->SetPosition(10.7f, 20);  // centre (15.7, 25)
  b->SetPosition(100, 100);
  a->StartDrag();
  EXPECT_EQ(e->draggedObject, a);
  // The return point is the centre cut to whole numbers, so 15.7 becomes 15 and the trip home ends
  // there, not at the exact start.
  EXPECT_EQ(e->dragReturnX, 15);
  EXPECT_EQ(e->dragReturnY, 25);
  a->SetCenter(60, 60);  // the finger moved it

  // Only one object can be dragged at a time: taking up b starts a tween that carries a home, and
  // b's own centre replaces the stored return point.
  b->StartDrag();
  EXPECT_EQ(e->draggedObject, b);
  EXPECT_EQ(e->dragReturnX, 105);
  EXPECT_TRUE(quandor::QNDTweener::IsTweenActiveForObject(a));
  for (int i = 0; i < 200; ++i) quandor::QNDTweener::UpdateTweens();
  EXPECT_FLOAT_EQ(a->GetCenterX(), 15);
  EXPECT_FLOAT_EQ(a->GetCenterY(), 25);

  // Letting go of an object that is not dragged changes nothing.
  a->StopDrag();
  EXPECT_EQ(e->draggedObject, b);
  EXPECT_FALSE(quandor::QNDTweener::IsTweenActiveForObject(a));

  b->StopDrag();
  EXPECT_EQ(e->draggedObject, nullptr);
  EXPECT_EQ(e->dragReturnX, 0);
  EXPECT_TRUE(quandor::QNDTweener::IsTweenActiveForObject(b));
  quandor::QNDTweener::RemoveAllTweens();

  // An object destroyed while dragged leaves no dangling drag behind.
  a->StartDrag();
  // This gives up the last reference, so a is destroyed and draggedObject has to be null right
  // afterwards, without a StopDrag.
  a->release();
  EXPECT_EQ(e->draggedObject, nullptr);
  b->release();
}

}  // namespace
