#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDMotionTween.h"

namespace {

using quandor::EngineUtils;
using quandor::QNDMotionKeyframe;
using quandor::QNDMotionTween;
using quandor::QNDMotionTweenCache;

std::string fixture(const std::string& name) {
  return testsupport::sourceDir() + "/tests/fixtures/framework/motion/" + name;
}

// The display in these tests: HD or not, design height 320.
class MotionTween : public ::testing::Test {
 protected:
  void SetUp() override { display(true); }
  void TearDown() override {
    QNDMotionTweenCache::GetInstance()->RemoveAllMotionTweens();
    display(false);
    engine::AutoreleasePool::instance().drain();
  }
  static void display(bool hd) {
    EngineUtils* e = EngineUtils::GetInstance();
    e->setIsHDDisplay(hd);
    e->designHeight = 320;
  }
  // A tween read from path, or null; the test owns it through the pool.
  static QNDMotionTween* load(const std::string& path) {
    auto* t = new QNDMotionTween();
    t->autorelease();
    return t->LoadMotionFromFile(path);
  }
};

void expectFrame(const QNDMotionTween* t, int i, const QNDMotionKeyframe& want) {
  SCOPED_TRACE("frame " + std::to_string(i));
  QNDMotionKeyframe got = t->GetMotionKeyframe(i);
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.scaleX, want.scaleX);
  EXPECT_FLOAT_EQ(got.scaleY, want.scaleY);
  EXPECT_FLOAT_EQ(got.rotation, want.rotation);
  EXPECT_FLOAT_EQ(got.alpha, want.alpha);
}

TEST_F(MotionTween, FrameByFrameFileGivesEachFrame) {
  QNDMotionTween* t = load(fixture("flight.xml"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getDuration(), 6);
  EXPECT_EQ(t->GetMotionFrameCount(), 6);
  EXPECT_EQ(t->getSymbolName(), "plane");
  EXPECT_EQ(t->getSourceIndex(), 0);
  EXPECT_FALSE(t->isEnded());
  EXPECT_FLOAT_EQ(t->getSecondsPerFrame(), 1.0f / 24);
  EXPECT_EQ(t->getCurrentKeyframe(), 5);

  // HD halves the file's values; the file's y runs down from the design top;
  // keyframes are offsets from the source, except the scales.
  struct Row {
    int frame;
    QNDMotionKeyframe want;  // x, y, scale x, scale y, rotation, alpha
  } rows[] = {
      {0, {50, 220, 1, 1, -10, 1}},          {1, {52, 219, 1.1f, 1.2f, -12, 1}},
      {2, {54, 218, 1.1f, 1.2f, -12, 1}},     // rotation and scales kept
      {3, {60, 218, 1.1f, 1.2f, -12, 0.5f}},  // only x, plus the colour's alpha
      {4, {60, 215, 1.1f, 1.2f, -12, 0.5f}},  // starts from frame 3's alpha
      {5, {65, 214, 1.1f, 1.2f, -12, 0.5f}},  // an empty multiplier keeps it
  };
  for (const Row& r : rows) expectFrame(t, r.frame, r.want);
}

TEST_F(MotionTween, NotHDUsesTheFileValuesAsTheyAre) {
  display(false);
  QNDMotionTween* t = load(fixture("flight.xml"));
  ASSERT_NE(t, nullptr);
  expectFrame(t, 0, {100, 120, 1, 1, -10, 1});
  expectFrame(t, 3, {120, 116, 1.1f, 1.2f, -12, 0.5f});
}

TEST_F(MotionTween, FilesThatGiveNoTween) {
  testsupport::TempDir dir;
  struct Case {
    const char* what;
    std::string path;
    const char* text;  // written to path when not null
    bool printsParseFailure;
  } cases[] = {
      {"not a motion file name", dir.file("flight.json"), "<Motion duration=\"3\"/>", false},
      {"missing file", dir.file("absent.xml"), nullptr, true},
      {"not well-formed", fixture("malformed.xml"), nullptr, true},
      {"no duration", dir.file("nodur.xml"), "<Motion><source><Source x=\"1\"/></source></Motion>", false},
      {"zero duration", dir.file("zero.xml"), "<Motion duration=\"0\"/>", false},
      {"negative duration", dir.file("neg.xml"), "<Motion duration=\"-4\"/>", false},
      {"duration not a number", dir.file("nan.xml"), "<Motion duration=\"six\"/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text) {
      ASSERT_TRUE(testsupport::writeFile(c.path, c.text));
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(c.path), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Parsing failed in QNDMotionTween") != std::string::npos, c.printsParseFailure) << out;
  }
}

TEST_F(MotionTween, TheExtensionIsFoundInAnyLetterCase) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeFile(dir.file("UP.XML"),
                                     "<Motion duration=\"2\"><Source x=\"2\" y=\"4\"/></Motion>"));
  QNDMotionTween* t = load(dir.file("UP.XML"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getDuration(), 2);
  // A Source without scales reads them as 0; frames it never names hold frame 0.
  expectFrame(t, 1, {1, 318, 0, 0, 0, 1});
}

TEST_F(MotionTween, OversizedFileStaysInsideTheTable) {
  display(false);
  testsupport::LogCapture logs;
  QNDMotionTween* t = load(fixture("oversized.xml"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getDuration(), QNDMotionTween::kMaxFrames);
  EXPECT_TRUE(logs.contains("cut to 1000"));
  EXPECT_TRUE(logs.contains("ignored a keyframe"));
  // Keyframes past the table (and their colour) changed nothing: the frames
  // next to the table's end and frame 0 hold what the file gave them.
  expectFrame(t, 0, {40, 300, 1, 1, 0, 1});
  expectFrame(t, 1, {42, 300, 1, 1, 0, 1});
  expectFrame(t, 500, {42, 300, 1, 1, 0, 1});  // skipped frames hold the one before
  expectFrame(t, 999, {50, 300, 2, 2, 0, 1});
  EXPECT_EQ(t->getCurrentKeyframe(), 999);
}

TEST_F(MotionTween, GapsAndColourAtKeyframeZero) {
  testsupport::TempDir dir;
  ASSERT_TRUE(
      testsupport::writeFile(dir.file("gap.xml"),
                             "<Motion duration=\"5\"><Source x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>"
                             "<Keyframe index=\"0\"><Color/></Keyframe>"
                             "<Keyframe index=\"2\" x=\"8\"><Color alphaMultiplier=\"0.25\"/></Keyframe>"
                             "</Motion>"));
  QNDMotionTween* t = load(dir.file("gap.xml"));
  ASSERT_NE(t, nullptr);
  expectFrame(t, 0, {0, 320, 1, 1, 0, 1});  // a colour without multiplier at frame 0 keeps alpha 1
  expectFrame(t, 1, {0, 320, 1, 1, 0, 1});  // never named: holds frame 0
  expectFrame(t, 2, {4, 320, 1, 1, 0, 0.25f});
  expectFrame(t, 4, {4, 320, 1, 1, 0, 0.25f});  // the frames after the last keyframe hold it
}

TEST_F(MotionTween, CacheKeepsTweensByNameAndRefusesFailedReads) {
  testsupport::TempDir dir;
  const std::string name = dir.file("climb");
  ASSERT_TRUE(testsupport::writeFile(name + ".xml", testsupport::readFile(fixture("flight.xml"))));
  QNDMotionTweenCache* cache = QNDMotionTweenCache::GetInstance();
  EXPECT_EQ(cache, QNDMotionTweenCache::GetInstance());
  EXPECT_EQ(cache->GetMotionTweenByName(name), nullptr);

  testing::internal::CaptureStdout();
  EXPECT_TRUE(cache->LoadMotionTween(name));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  QNDMotionTween* first = cache->GetMotionTweenByName(name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getDuration(), 6);

  // A second good read replaces it, and says so.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(cache->LoadMotionTween(name));
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "QNDMotionTweenCache: Overwriting an existing tween animation!"),
            std::string::npos);
  EXPECT_NE(cache->GetMotionTweenByName(name), nullptr);

  // A broken file is refused and the tween kept before stays.
  ASSERT_TRUE(testsupport::writeFile(name + ".xml", "<Motion duration=\"3\"><Keyframe"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(cache->LoadMotionTween(name));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Parsing failed in QNDMotionTween"), std::string::npos);
  EXPECT_EQ(out.find("Overwriting"), std::string::npos);
  ASSERT_NE(cache->GetMotionTweenByName(name), nullptr);
  EXPECT_EQ(cache->GetMotionTweenByName(name)->getDuration(), 6);

  // A name never loaded successfully stays absent.
  EXPECT_FALSE(cache->LoadMotionTween(dir.file("absent")));
  EXPECT_EQ(cache->GetMotionTweenByName(dir.file("absent")), nullptr);
}

TEST_F(MotionTween, DisplayObjectPlaysTheCachedTween) {
  testsupport::TempDir dir;
  const std::string name = dir.file("climb");
  ASSERT_TRUE(testsupport::writeFile(name + ".xml", testsupport::readFile(fixture("flight.xml"))));
  ASSERT_TRUE(QNDMotionTweenCache::GetInstance()->LoadMotionTween(name));

  auto* plane = new quandor::QNDBasicObject();
  plane->Initialize(40, 20, false, 0, 1, 0, 1);
  plane->SetRotation(30);
  // Keyframe 0 lands on (100, 100) as the object's centre: offset (50, -120).
  plane->PlayMotionTweenWithName(name, 1, 100.0f, 100.0f);
  ASSERT_TRUE(plane->IsMotionTweening());

  plane->ApplyMotionTween();  // the first step applies keyframe 1
  EXPECT_FLOAT_EQ(plane->GetXScale(), 1.1f);
  EXPECT_FLOAT_EQ(plane->GetYScale(), 1.2f);
  EXPECT_NEAR(plane->GetCenterX(), 102, 1e-4);
  EXPECT_NEAR(plane->GetCenterY(), 99, 1e-4);
  EXPECT_FLOAT_EQ(plane->GetRotation(), 30 - 12);
  for (int i = 0; i < 2; ++i) plane->ApplyMotionTween();
  EXPECT_FLOAT_EQ(plane->GetAlpha(), 0.5f);  // keyframe 3
  EXPECT_NEAR(plane->GetCenterX(), 110, 1e-4);
  for (int i = 0; i < 3; ++i) plane->ApplyMotionTween();  // 4, 5, then the one loop ends
  EXPECT_FALSE(plane->IsMotionTweening());

  // A tween that is not cached leaves the object alone.
  plane->PlayMotionTweenWithName(dir.file("absent"), -1);
  EXPECT_FALSE(plane->IsMotionTweening());
  plane->release();
}

}  // namespace
