/*
 * Checks the easing curves as plain functions, then the frame-driven tween list built on them, and
 * last the boxed value and the array. In the list tests, Add registers a tween for a Target, and
 * Frame raises the frame number, steps Tweener once and drains the autorelease pool. The step
 * calls back into the Target, which notes the value and the frame number for the test to compare.
 * A tween of n frames gives its values in n steps and completes in the step after the last one.
 * Tweener is reached through static calls, so its list outlives a test, and the fixture empties it
 * before and after each one.
 */
#include "framework/Tweener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDArray.h"
#include "framework/TweenValue.h"

namespace {

using quandor::Tweener;

// ---- Easing curves

using Easing = double (*)(double, double, double, double);

struct EasingCase {
  const char* name;
  Easing fn;
  // Position t out of duration d, starting at b and changing by c, where c is a difference and not
  // the end value. The second row shows it: t=3 of d=4 with b=10 and c=-20 gives 10 - 20 * 3/4 =
  // -5.
  double t, b, c, d, expected;
};

// Expected values worked out by hand from the curves' definitions.
const EasingCase kEasingCases[] = {
    {"None", quandor::easeNone, 1, 0, 100, 4, 25},
    {"None", quandor::easeNone, 3, 10, -20, 4, -5},
    {"InQuad", quandor::easeInQuad, 1, 0, 100, 4, 6.25},
    {"InQuad", quandor::easeInQuad, 2, 0, 100, 4, 25},
    {"OutQuad", quandor::easeOutQuad, 1, 0, 100, 4, 43.75},
    {"OutQuad", quandor::easeOutQuad, 2, 0, 100, 4, 75},
    {"InOutQuad", quandor::easeInOutQuad, 1, 0, 100, 4, 12.5},
    {"InOutQuad", quandor::easeInOutQuad, 2, 0, 100, 4, 50},
    {"InOutQuad", quandor::easeInOutQuad, 3, 0, 100, 4, 87.5},
    {"InCubic", quandor::easeInCubic, 1, 0, 100, 4, 1.5625},
    {"InCubic", quandor::easeInCubic, 2, 0, 100, 4, 12.5},
    {"OutCubic", quandor::easeOutCubic, 2, 0, 100, 4, 87.5},
    {"OutCubic", quandor::easeOutCubic, 3, 0, 100, 4, 98.4375},
    {"InOutCubic", quandor::easeInOutCubic, 1, 0, 100, 4, 6.25},
    {"InOutCubic", quandor::easeInOutCubic, 2, 0, 100, 4, 50},
    {"InOutCubic", quandor::easeInOutCubic, 3, 0, 100, 4, 93.75},
    {"InQuart", quandor::easeInQuart, 2, 0, 100, 4, 6.25},
    {"OutQuart", quandor::easeOutQuart, 2, 0, 100, 4, 93.75},
    {"InOutQuart", quandor::easeInOutQuart, 1, 0, 100, 4, 3.125},
    {"InOutQuart", quandor::easeInOutQuart, 2, 0, 100, 4, 50},
    {"InOutQuart", quandor::easeInOutQuart, 3, 0, 100, 4, 96.875},
    {"InQuint", quandor::easeInQuint, 2, 0, 100, 4, 3.125},
    {"OutQuint", quandor::easeOutQuint, 2, 0, 100, 4, 96.875},
    {"InOutQuint", quandor::easeInOutQuint, 1, 0, 100, 4, 1.5625},
    {"InOutQuint", quandor::easeInOutQuint, 2, 0, 100, 4, 50},
    {"InOutQuint", quandor::easeInOutQuint, 3, 0, 100, 4, 98.4375},
    {"InSine", quandor::easeInSine, 2, 0, 100, 4, 29.289321881345245},
    {"InSine", quandor::easeInSine, 4, 0, 100, 4, 100},
    {"OutSine", quandor::easeOutSine, 2, 0, 100, 4, 70.71067811865474},
    {"OutSine", quandor::easeOutSine, 4, 0, 100, 4, 100},
    {"InOutSine", quandor::easeInOutSine, 1, 0, 100, 4, 14.64466094067262},
    {"InOutSine", quandor::easeInOutSine, 2, 0, 100, 4, 50},
    {"InOutSine", quandor::easeInOutSine, 4, 0, 100, 4, 100},
    {"InCirc", quandor::easeInCirc, 2, 0, 100, 4, 13.397459621556141},
    {"InCirc", quandor::easeInCirc, 4, 0, 100, 4, 100},
    {"OutCirc", quandor::easeOutCirc, 0, 0, 100, 4, 0},
    {"OutCirc", quandor::easeOutCirc, 2, 0, 100, 4, 86.60254037844386},
    {"InOutCirc", quandor::easeInOutCirc, 1, 0, 100, 4, 6.698729810778071},
    {"InOutCirc", quandor::easeInOutCirc, 2, 0, 100, 4, 50},
    {"InOutCirc", quandor::easeInOutCirc, 3, 0, 100, 4, 93.30127018922192},
    // Back with an overshoot of 1: InBack is exactly b at half time.
    {"InBack", quandor::easeInBack, 1, 0, 100, 4, -3.125},
    {"InBack", quandor::easeInBack, 2, 0, 100, 4, 0},
    {"InBack", quandor::easeInBack, 4, 0, 100, 4, 100},
    {"OutBack", quandor::easeOutBack, 1, 0, 100, 4, 71.875},
    {"OutBack", quandor::easeOutBack, 2, 0, 100, 4, 100},
    {"OutBack", quandor::easeOutBack, 3, 0, 100, 4, 103.125},
    {"InOutBack", quandor::easeInOutBack, 0.5, 0, 100, 4, -1.5625},
    {"InOutBack", quandor::easeInOutBack, 1, 0, 100, 4, 0},
    {"InOutBack", quandor::easeInOutBack, 3, 0, 100, 4, 100},
    {"InOutBack", quandor::easeInOutBack, 4, 0, 100, 4, 100},
    {"OutBounce", quandor::easeOutBounce, 1, 0, 100, 4, 47.265625},
    {"OutBounce", quandor::easeOutBounce, 2, 0, 100, 4, 76.5625},
    {"OutBounce", quandor::easeOutBounce, 3, 0, 100, 4, 97.265625},
    {"OutBounce", quandor::easeOutBounce, 4, 0, 100, 4, 100},
    {"InBounce", quandor::easeInBounce, 0, 0, 100, 4, 0},
    {"InBounce", quandor::easeInBounce, 1, 0, 100, 4, 2.734375},
    {"InBounce", quandor::easeInBounce, 2, 0, 100, 4, 23.4375},
    {"InBounce", quandor::easeInBounce, 3, 0, 100, 4, 52.734375},
    {"InOutBounce", quandor::easeInOutBounce, 1, 0, 100, 4, 11.71875},
    {"InOutBounce", quandor::easeInOutBounce, 2, 0, 100, 4, 50},
    {"InOutBounce", quandor::easeInOutBounce, 3, 0, 100, 4, 88.28125},
    {"InOutBounce", quandor::easeInOutBounce, 1, 10, 100, 4, 21.71875},
    // Expo never quite reaches its ends: InExpo stops at b + 0.999·c.
    {"InExpo", quandor::easeInExpo, 0, 0, 100, 4, 0},
    {"InExpo", quandor::easeInExpo, 2, 0, 100, 4, 3.025},
    {"InExpo", quandor::easeInExpo, 4, 0, 100, 4, 99.9},
    {"OutExpo", quandor::easeOutExpo, 0, 0, 100, 4, 0},
    {"OutExpo", quandor::easeOutExpo, 2, 0, 100, 4, 96.971875},
    {"OutExpo", quandor::easeOutExpo, 4, 0, 100, 4, 100},
    {"InOutExpo", quandor::easeInOutExpo, 0, 0, 100, 4, 0},
    {"InOutExpo", quandor::easeInOutExpo, 1, 0, 100, 4, 1.5125},
    {"InOutExpo", quandor::easeInOutExpo, 2, 0, 100, 4, 50.025},
    {"InOutExpo", quandor::easeInOutExpo, 3, 0, 100, 4, 98.48671875},
    {"InOutExpo", quandor::easeInOutExpo, 4, 0, 100, 4, 100},
    // Elastic over 30 frames: period 9 and shift 2 (not 2.25) for In and Out,
    // period 13.5 and shift 3 for InOut.
    {"InElastic", quandor::easeInElastic, 0, 0, 100, 30, 0},
    {"InElastic", quandor::easeInElastic, 15, 0, 100, 30, -2.008711280270435},
    {"InElastic", quandor::easeInElastic, 30, 0, 100, 30, 100},
    {"OutElastic", quandor::easeOutElastic, 0, 0, 100, 30, 0},
    {"OutElastic", quandor::easeOutElastic, 15, 0, 100, 30, 101.06881294789271},
    {"OutElastic", quandor::easeOutElastic, 30, 0, 100, 30, 100},
    {"InOutElastic", quandor::easeInOutElastic, 0, 0, 100, 30, 0},
    {"InOutElastic", quandor::easeInOutElastic, 7.5, 0, 100, 30, 1.3531646934131862},
    {"InOutElastic", quandor::easeInOutElastic, 15, 0, 100, 30, 50.7596123493896},
    {"InOutElastic", quandor::easeInOutElastic, 30, 0, 100, 30, 100},
    // A change below 1 in size gives amplitude 0: the value rests at b until the end.
    {"InElastic", quandor::easeInElastic, 9, 0, 0.5, 10, 0},
    {"OutElastic", quandor::easeOutElastic, 5, 2, -0.5, 10, 1.5},
    {"InOutElastic", quandor::easeInOutElastic, 3, 2, 0.5, 10, 2},
    {"OutElastic", quandor::easeOutElastic, 5, 7, 0, 10, 7},
};

// The rows hold rounded decimals for the sine, circle and elastic curves, so the comparison allows
// 1e-9 instead of asking for equality.
TEST(Easing, CurvesTable) {
  for (const EasingCase& c : kEasingCases)
    EXPECT_NEAR(c.fn(c.t, c.b, c.c, c.d), c.expected, 1e-9) << c.name << " t=" << c.t << " d=" << c.d;
}

// With b=5, c=20 and d=8, a curve must give 5 at t=0 and 25 at t=8. The nonzero start also catches
// a curve that forgets to add b.
TEST(Easing, EveryCurveStartsAtBAndEndsAtBPlusC) {
  // InExpo is the one that stops short (checked in the table).
  struct Named {
    const char* name;
    Easing fn;
  };
// Expands to one row per curve in the shared list. #Name turns the bare name into text, so the
// names here have no "Ease" in front, and the check for "InExpo" below depends on that.
#define QND_NAMED(Name, fn) {#Name, quandor::fn},
  const Named all[] = {QND_TWEEN_EASINGS(QND_NAMED)};
#undef QND_NAMED
  // The loop checks only what the list contains, so a curve dropped from the list would go
  // unnoticed without this count. Adding a curve means raising the number.
  ASSERT_EQ(sizeof(all) / sizeof(all[0]), 31u);
  for (const Named& n : all) {
    EXPECT_NEAR(n.fn(0, 5, 20, 8), 5, 1e-9) << n.name;
    // Made a std::string so that the text is compared and not two pointers. InExpo would end at 5
    // + 0.999 * 20 = 24.98, outside the tolerance.
    if (std::string(n.name) != "InExpo") {
      EXPECT_NEAR(n.fn(8, 5, 20, 8), 25, 1e-9) << n.name;
    }
  }
}

TEST(Easing, ConstantsNameTheirClasses) {
  EXPECT_STREQ(quandor::kTweenEaseNone, "EaseNone");
  EXPECT_STREQ(quandor::kTweenEaseOutBack, "EaseOutBack");
  EXPECT_STREQ(quandor::kTweenEaseInOutElastic, "EaseInOutElastic");
  // The curve also exists as a class whose method takes the same four arguments. The result must
  // match the OutCubic row for t=2 in the table: 100 * (1 - 0.5 * 0.5 * 0.5) = 87.5.
  quandor::EaseOutCubic curve;
  EXPECT_DOUBLE_EQ(curve.CalculatePositionWith(2, 0, 100, 4), 87.5);
}

// ---- The tween list

// A target that records what its callbacks receive, frame by frame.
struct Target : engine::Object {
  // Copies the number out of the box, because the box may be gone once the frame's pool drain has
  // run. An argument of another type, or null, is recorded as -12345, which keeps values and
  // updateFrames the same length and makes the later comparison fail. The hook runs last, so it
  // already sees the current value in values.
  void update(engine::Object* o) {
    auto* box = dynamic_cast<TweenValue*>(o);
    values.push_back(box ? box->getValue() : -12345);
    updateFrames.push_back(*frame);
    if (onUpdate) onUpdate();
  }
  // Records the frame before running the hook, so a completion still counts when the hook removes
  // tweens.
  void done() {
    completions.push_back(*frame);
    if (onDone) onDone();
  }
  explicit Target(const int* f) : frame(f) {}
  // Points at the test's own counter and holds no copy, so each callback reads the number of the
  // frame being run, also after a test sets the counter back to 0.
  const int* frame;
  std::vector<double> values;
  std::vector<int> updateFrames;
  std::vector<int> completions;
  std::function<void()> onUpdate;
  std::function<void()> onDone;
};

class TweenList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initialize runs before each test, so it is called repeatedly when the tests share a process.
    // The removal after it clears whatever an earlier test left in the list.
    Tweener::Initialize();
    Tweener::RemoveAllTweens();
  }
  void TearDown() override {
    Tweener::RemoveAllTweens();
    engine::AutoreleasePool::instance().drain();
  }
  // One frame step, as the root layer runs it; the pool drains after it.
  void Frame() {
    // Raised before the step, so callbacks in the first step record frame 1. The drain has to come
    // after the step, since the boxes handed to the update callbacks are autoreleased.
    ++frame;
    Tweener::UpdateTweens();
    engine::AutoreleasePool::instance().drain();
  }
  void Add(Target& t, const char* easing, float start, float end, int frames) {
    // AddTween takes the end value, where the curves take a change. The completion handler comes
    // before the update handler.
    Tweener::AddTween(easing, start, end, frames, &t, ENGINE_VOID_HANDLER(Target::done),
                      ENGINE_OBJECT_HANDLER(Target::update));
  }
  int frame = 0;
};

TEST_F(TweenList, LinearTweenUpdatesEachFrameThenCompletes) {
  Target t(&frame);
  Add(t, quandor::kTweenEaseNone, 0, 100, 4);
  EXPECT_TRUE(Tweener::IsTweenerActive());
  // Four steps give values and the fifth completes; the sixth would reveal a repeated completion
  // or a late update.
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(t.values, (std::vector<double>{25, 50, 75, 100}));
  EXPECT_EQ(t.updateFrames, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(t.completions, (std::vector<int>{5}));
  EXPECT_FALSE(Tweener::IsTweenerActive());
}

// A length of zero or less gives no update and completes in the first step, so 0 and -3 behave
// alike. Otherwise there is one update per frame and the completion follows one frame later: 10
// frames complete at frame 11.
TEST_F(TweenList, FrameCountsTable) {
  struct Case {
    int frames;
    std::size_t updates;
    int completedAt;
  };
  const Case cases[] = {{0, 0, 1}, {-3, 0, 1}, {1, 1, 2}, {10, 10, 11}};
  for (const Case& c : cases) {
    frame = 0;
    Target t(&frame);
    Add(t, quandor::kTweenEaseOutSine, 3, 9, c.frames);
    // Runs two frames past the expected completion, so a second one would show up in completions.
    for (int i = 0; i < c.completedAt + 2; ++i) Frame();
    EXPECT_EQ(t.values.size(), c.updates) << c.frames;
    EXPECT_EQ(t.completions, (std::vector<int>{c.completedAt})) << c.frames;
    // A tween without frames leaves values empty, and back() must not be called on an empty
    // vector.
    if (c.updates) {
      EXPECT_DOUBLE_EQ(t.values.back(), 9) << c.frames;
    }
  }
}

// Runs each curve through the list by name and compares every step with a direct call of the
// function. The tween goes from 10 to -30, so the direct call gets the change -40. Comparing with
// the curve and not with the end value also suits InExpo, whose last step is 10 - 0.999 * 40 =
// -29.96.
TEST_F(TweenList, EachNameSelectsItsCurve) {
  struct Named {
    const char* name;
    Easing fn;
  };
#define QND_NAMED(Name, fn) {quandor::kTweenEase##Name, quandor::fn},
  const Named all[] = {QND_TWEEN_EASINGS(QND_NAMED)};
#undef QND_NAMED
  for (const Named& n : all) {
    Target t(&frame);
    Add(t, n.name, 10, -30, 6);
    // Six updates and the completion. The seventh step is needed so the tween has left the list
    // before its Target goes out of scope and the next curve starts.
    for (int i = 0; i < 7; ++i) Frame();
    // Stops the test on a wrong count, because the loop below indexes the six values directly.
    ASSERT_EQ(t.values.size(), 6u) << n.name;
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(t.values[static_cast<std::size_t>(k - 1)], n.fn(k, 10, -40, 6), 1e-6) << n.name << " " << k;
  }
}

TEST_F(TweenList, UnknownEasingMovesLinearlyAndLogs) {
  // Installed before the tween is added, so the message is caught whether it is logged on adding
  // or while stepping.
  testsupport::LogCapture log;
  Target t(&frame);
  Add(t, "EaseWobble", 0, 10, 2);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(t.values, (std::vector<double>{5, 10}));
  EXPECT_EQ(t.completions.size(), 1u);
  EXPECT_TRUE(log.contains("EaseWobble"));
}

// The first tween has no completion handler, the second no update handler and the third no target.
// Only the first may add a value and only the second a completion, hence one of each, and all
// three must still leave the list.
TEST_F(TweenList, CallbacksAreOptional) {
  Target t(&frame);
  Tweener::AddTween(quandor::kTweenEaseNone, 0, 1, 1, &t, nullptr, ENGINE_OBJECT_HANDLER(Target::update));
  Tweener::AddTween(quandor::kTweenEaseNone, 0, 1, 1, &t, ENGINE_VOID_HANDLER(Target::done), nullptr);
  Tweener::AddTween(quandor::kTweenEaseNone, 0, 1, 1, nullptr, ENGINE_VOID_HANDLER(Target::done),
                    ENGINE_OBJECT_HANDLER(Target::update));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(t.values.size(), 1u);
  EXPECT_EQ(t.completions.size(), 1u);
  EXPECT_FALSE(Tweener::IsTweenerActive());
}

// In frame 3 the first two tweens complete and leave the list while the step is walking it. The
// third, right behind them, must still get its last update in that same frame, which its count of
// 3 values proves.
TEST_F(TweenList, TweensFinishingTogetherAtTheHeadAllComplete) {
  Target a(&frame), b(&frame), c(&frame);
  std::vector<char> order;
  a.onDone = [&] { order.push_back('a'); };
  b.onDone = [&] { order.push_back('b'); };
  c.onDone = [&] { order.push_back('c'); };
  Add(a, quandor::kTweenEaseNone, 0, 1, 2);
  Add(b, quandor::kTweenEaseNone, 0, 1, 2);
  Add(c, quandor::kTweenEaseNone, 0, 1, 3);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(a.completions, (std::vector<int>{3}));
  EXPECT_EQ(b.completions, (std::vector<int>{3}));
  EXPECT_EQ(c.values.size(), 3u);  // the one behind them was not skipped
  Frame();
  EXPECT_EQ(c.completions, (std::vector<int>{4}));
  EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c'}));
}

TEST_F(TweenList, TweensAddedFromCallbacksStartNextFrame) {
  Target host(&frame), fromUpdate(&frame), fromDone(&frame);
  host.onUpdate = [&] {
    // The host updates twice, so the size check limits this to one new tween, added in frame 1. It
    // must wait for the next step: update in frame 2, completion in frame 3.
    if (host.values.size() == 1) Add(fromUpdate, quandor::kTweenEaseNone, 0, 10, 1);
  };
  // The host completes in frame 3, so the tween added here updates in frame 4 and completes in
  // frame 5.
  host.onDone = [&] { Add(fromDone, quandor::kTweenEaseNone, 0, 10, 1); };
  Add(host, quandor::kTweenEaseNone, 0, 1, 2);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(fromUpdate.updateFrames, (std::vector<int>{2}));
  EXPECT_EQ(fromUpdate.completions, (std::vector<int>{3}));
  EXPECT_EQ(host.completions, (std::vector<int>{3}));
  EXPECT_EQ(fromDone.updateFrames, (std::vector<int>{4}));
  EXPECT_EQ(fromDone.completions, (std::vector<int>{5}));
}

// The three tweens to be removed sit next to each other between two that must survive, so a
// removal that skips its neighbour would show. The survivors give 2 * 3 = 6 values and both
// complete in frame 4.
TEST_F(TweenList, RemoveTweensInAScreenDropsAllOfThatTarget) {
  Target screen(&frame), other(&frame);
  Add(other, quandor::kTweenEaseNone, 0, 1, 3);
  Add(screen, quandor::kTweenEaseNone, 0, 1, 3);
  Add(screen, quandor::kTweenEaseInBack, 0, 1, 3);
  Add(screen, quandor::kTweenEaseOutBack, 0, 1, 3);
  Add(other, quandor::kTweenEaseNone, 0, 1, 3);
  Frame();
  Tweener::RemoveTweensInAScreen(&screen);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(screen.values.size(), 3u);  // one step each, then gone
  EXPECT_TRUE(screen.completions.empty());
  EXPECT_EQ(other.values.size(), 6u);
  EXPECT_EQ(other.completions, (std::vector<int>{4, 4}));
}

// After one frame the first tween has had its last update and would complete in the next step,
// while the second is still under way. Removal must silence both.
TEST_F(TweenList, RemoveAllTweensRunsNoCompletion) {
  Target t(&frame);
  Add(t, quandor::kTweenEaseNone, 0, 1, 1);
  Add(t, quandor::kTweenEaseNone, 0, 1, 5);
  Frame();
  Tweener::RemoveAllTweens();
  EXPECT_FALSE(Tweener::IsTweenerActive());
  Frame();
  EXPECT_TRUE(t.completions.empty());
}

// Callbacks that drop tweens while the frame step walks the list: the walk
// neither skips a live tween nor runs a dropped one, and nothing is used
// after it is freed (the sanitizer builds check the last part).
TEST_F(TweenList, RemovalFromInsideCallbacks) {
  struct Case {
    // A short name for the failure messages, since the cases share one loop.
    const char* what;
    // Installs the acting callback on one of the three targets.
    std::function<void(Target* targets[])> arrange;
    // Target 1 owns two tweens, so its undisturbed totals are 6 updates and 2 completions, against
    // 3 and 1 for the others. When its first tween's update removes both, only 1 update remains:
    // the second tween goes before its own first step.
    std::vector<std::size_t> expectedUpdates;  // per target, after 4 frames
    // Tweens complete in list order within frame 4. When target 0 completes first and removes
    // everything, the others have had all their updates but never complete, which gives {1, 0, 0}.
    std::vector<std::size_t> expectedCompletions;
  };
  // Targets 0..2 each own tweens of 3 frames, added in order 0, 1, 1, 2.
  const Case cases[] = {
      {"an update removes its own target's tweens",
       [](Target* t[]) { t[1]->onUpdate = [t] { Tweener::RemoveTweensInAScreen(t[1]); }; },
       {3, 1, 3},
       {1, 0, 1}},
      {"an update removes an earlier tween: the next one is not skipped",
       [](Target* t[]) { t[1]->onUpdate = [t] { Tweener::RemoveTweensInAScreen(t[0]); }; },
       {1, 6, 3},
       {0, 2, 1}},
      {"an update removes a later tween before its step",
       [](Target* t[]) { t[0]->onUpdate = [t] { Tweener::RemoveTweensInAScreen(t[2]); }; },
       {3, 6, 0},
       {1, 2, 0}},
      {"an update removes everything",
       [](Target* t[]) { t[1]->onUpdate = [] { Tweener::RemoveAllTweens(); }; },
       {1, 1, 0},
       {0, 0, 0}},
      {"a completion removes its own target's other tween",
       [](Target* t[]) { t[1]->onDone = [t] { Tweener::RemoveTweensInAScreen(t[1]); }; },
       {3, 6, 3},
       {1, 1, 1}},
      {"a completion removes everything",
       [](Target* t[]) { t[0]->onDone = [] { Tweener::RemoveAllTweens(); }; },
       {3, 6, 3},
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // The targets are local to one pass of the loop, so no tween may carry over into the next case
    // with a pointer to a destroyed one.
    Tweener::RemoveAllTweens();
    frame = 0;
    Target a(&frame), b(&frame), d(&frame);
    Target* targets[] = {&a, &b, &d};
    // The installed callbacks keep a pointer to this array and not copies of its elements, so the
    // array must stay alive until the last frame of the case has run.
    c.arrange(targets);
    // The order of adding is the order of stepping, and the expected counts rely on it: what
    // counts as an earlier or a later tween in a case follows from these four lines.
    Add(a, quandor::kTweenEaseNone, 0, 1, 3);
    Add(b, quandor::kTweenEaseNone, 0, 1, 3);
    Add(b, quandor::kTweenEaseNone, 0, 1, 3);
    Add(d, quandor::kTweenEaseNone, 0, 1, 3);
    // Three steps update and the fourth completes; the fifth gives a dropped or finished tween the
    // chance to show up wrongly.
    for (int i = 0; i < 5; ++i) Frame();
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(targets[k]->values.size(), c.expectedUpdates[k]) << c.what << ", target " << k;
      EXPECT_EQ(targets[k]->completions.size(), c.expectedCompletions[k]) << c.what << ", target " << k;
    }
    EXPECT_FALSE(Tweener::IsTweenerActive()) << c.what;
  }
}

TEST_F(TweenList, PausedTweenKeepsItsStepAndResumes) {
  Target t(&frame), other(&frame);
  Add(t, quandor::kTweenEaseNone, 0, 100, 4);
  Add(other, quandor::kTweenEaseNone, 0, 100, 4);
  Frame();
  Frame();
  // Pausing after frame 2 freezes this target's tween at 50 through frames 3 to 5. The step count
  // stands still as well, so it goes on with 75 in frame 6 instead of jumping ahead, and completes
  // in frame 8, three frames later than the other.
  Tweener::PauseTweensInAScreen(&t);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(t.values, (std::vector<double>{25, 50}));
  EXPECT_EQ(other.completions, (std::vector<int>{5}));  // not paused
  EXPECT_TRUE(Tweener::IsTweenerActive());              // a paused tween still exists
  Tweener::UnpauseTweensInAScreen(&t);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(t.values, (std::vector<double>{25, 50, 75, 100}));
  EXPECT_EQ(t.updateFrames, (std::vector<int>{1, 2, 6, 7}));
  EXPECT_EQ(t.completions, (std::vector<int>{8}));
}

TEST_F(TweenList, ManyTweensAtOnceAllRun) {
  // Far more than the game ever runs together.
  Target t(&frame);
  // All 450 tweens share one target, so the totals are 450 * 2 = 900 updates and 450 completions,
  // and a single tween refused or skipped would change them.
  for (int i = 0; i < 450; ++i) Add(t, quandor::kTweenEaseNone, 0, 1, 2);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(t.values.size(), 900u);
  EXPECT_EQ(t.completions.size(), 450u);
  EXPECT_FALSE(Tweener::IsTweenerActive());
}

TEST(TweenValueBox, IsAutoreleased) {
  // Empties the pool first, because the pending count below must stand for this one box.
  engine::AutoreleasePool::instance().drain();
  TweenValue* box = TweenValue::numberWithValue(2.5);
  EXPECT_EQ(box->getValue(), 2.5);
  // A count of 1 with one object pending means that the pool owns the only reference. The drain
  // therefore frees the box, and it must not be touched afterwards.
  EXPECT_EQ(box->retainCount(), 1u);
  EXPECT_EQ(engine::AutoreleasePool::instance().pending(), 1u);
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(engine::AutoreleasePool::instance().pending(), 0u);
}

// The array stores plain pointers without retaining them, so the test keeps the one reference to
// each string. Lookups compare by equality while removal goes by identity, which is why two
// separate strings with the text "a" are used.
TEST(QNDArrayList, OperationsAndNoRetain) {
  quandor::QNDArray list;
  auto* a = new engine::String("a");
  auto* b = new engine::String("b");
  auto* c = new engine::String("c");
  auto* a2 = new engine::String("a");
  list.AddObject(a);
  list.AddObject(b);
  list.AddObject(c, -5);   // clamped to the front
  list.AddObject(a2, 99);  // clamped to the end
  // Null is ignored, so the list is now c, a, b, a2 with a count of 4.
  list.AddObject(nullptr);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(a->retainCount(), 1u);  // not retained
  EXPECT_EQ(list.ObjectAtIndex(0), c);
  EXPECT_EQ(list.ObjectAtIndex(3), a2);
  EXPECT_EQ(list.ObjectAtIndex(4), nullptr);
  EXPECT_EQ(list.ObjectAtIndex(-1), nullptr);
  EXPECT_EQ(list.GetIndexOfObject(a2), 1);  // equality, not identity: "a" at 1
  EXPECT_TRUE(list.ContainsObject(a2));
  EXPECT_TRUE(list.RemoveObject(a));  // identity
  // Fails although a2, with the same text, is still in the list.
  EXPECT_FALSE(list.RemoveObject(a));
  // The object itself is gone, but the search finds its equal a2, now at index 2 of c, b, a2.
  EXPECT_EQ(list.GetIndexOfObject(a), 2);
  list.RemoveObjectAtIndex(0);
  // Out of range and ignored. The call before it removed c, which leaves b, a2.
  list.RemoveObjectAtIndex(7);
  EXPECT_EQ(list.ObjectAtIndex(0), b);
  // An index within range inserts before the element there: b, c, a2.
  list.AddObject(c, 1);
  EXPECT_EQ(list.ObjectAtIndex(1), c);
  list.RemoveAllObjects();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetIndexOfObject(a), -1);
  // Released only after the last lookup, since the search for a still needs a live object to
  // compare. The list is empty by then and holds no pointer to the freed strings.
  for (auto* s : {a, b, c, a2}) s->release();
}

}  // namespace
