// test-labels: gl
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenHarness.h"
#include "app/GameApplication.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDGameLayer.h"
#include "framework/QNDUserDefaults.h"
#include "framework/TweenValue.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

using namespace screentest;
using quandor::EngineUtils;
using quandor::QNDGameLayer;

namespace {

// One row of expectations for a window size: the pixel size going in, then the design size, device
// flags, scale and letterbox offsets it must give. The scale is the smaller of width / (2 *
// designW) and height / (2 * designH), so a design point covers 2 * scale pixels. An offset is
// half of the pixels left over on that axis, cut to a whole number.
struct Display {
  int w, h;
  int designW, designH;
  bool tablet, tall;
  float scale;
  int widthOffset, heightOffset;
};

// For 1280x800 the ratios are 1280 / 1136 = 1.1268 and 800 / 640 = 1.25. The smaller wins, the
// picture is 721.1 pixels high, and half of the remaining 78.9 gives the height offset 39.
// 1920x1080 goes the other way: 1080 / 640 = 1.6875 wins over 1.6901, which leaves 3 pixels of
// width and an offset of 1.
const Display kDisplays[] = {
    {2048, 1536, 480, 320, true, false, 2.1333334f, 0, 85},
    {1024, 768, 480, 320, true, false, 1.0666667f, 0, 42},
    {1920, 1080, 568, 320, false, true, 1.6875f, 1, 0},
    {1280, 800, 568, 320, false, true, 1.1267606f, 0, 39},
    {960, 640, 480, 320, false, false, 1.0f, 0, 0},  // exactly 3:2
    {1920, 1280, 480, 320, false, false, 2.0f, 0, 0},
    {1136, 640, 568, 320, false, true, 1.0f, 0, 0},
};

std::string sizeName(const Display& d) { return std::to_string(d.w) + "x" + std::to_string(d.h); }

// The caller keeps its own reference to the touches: the tests put one touch into several sets and
// release it themselves at the end.
engine::Array* touchSet(std::initializer_list<engine::Touch*> touches) {
  engine::Array* set = engine::Array::create();
  for (engine::Touch* t : touches) set->addObject(t);
  return set;
}

class AppEntry : public ScreenTest {
 protected:
  // EngineUtils is shared by all tests in the process, so the zoom of 1.25 set by the pinch test
  // would otherwise carry over into the next one.
  void TearDown() override {
    ScreenTest::TearDown();
    EngineUtils::GetInstance()->setScreenZoomFactor(1);
  }
};

}  // namespace

TEST_F(AppEntry, DesignSizeScaleAndLetterboxFollowTheWindowsAspectRatio) {
  // One layer takes all the sizes in turn, so this also checks that a new size replaces the flags
  // and offsets of the one before, such as tablet giving way to tall.
  auto* layer = new QNDGameLayer();
  EngineUtils* e = EngineUtils::GetInstance();
  for (const Display& d : kDisplays) {
    SCOPED_TRACE(sizeName(d));
    layer->StoreWindowSize(engine::Size(static_cast<float>(d.w), static_cast<float>(d.h)));
    EXPECT_EQ(e->windowWidth, d.w);
    EXPECT_EQ(e->windowHeight, d.h);
    EXPECT_EQ(e->designWidth, d.designW);
    EXPECT_EQ(e->designHeight, d.designH);
    EXPECT_TRUE(e->getIsHDDisplay());
    EXPECT_EQ(e->getIsIPad(), d.tablet);
    EXPECT_EQ(e->getIsIPhone5(), d.tall);
    EXPECT_FLOAT_EQ(e->getResolutionHandler(), d.scale);
    EXPECT_EQ(e->getscreenWidthOffset(), d.widthOffset);
    EXPECT_EQ(e->getscreenHeightOffset(), d.heightOffset);
  }
  layer->release();
}

TEST_F(AppEntry, TouchesInWindowPixelsReachTheTopScreenInDesignPoints) {
  struct Case {
    int display;        // index in kDisplays
    float x, y;         // window pixels, y from the top
    const char* point;  // design point the screen sees
  };
  // Window y runs down and design y runs up, so y is flipped, the letterbox taken off, and both
  // axes divided by 2 * scale and truncated. On display 0, y = 86 gives (1536 - 86 - 85) / 4.2667
  // = 319.9, hence 319. The x of 1024 gives 239 and not 240 because the float scale is a hair
  // above 2048 / 960.
  const Case cases[] = {
      {0, 1024, 768, "239,160"}, {0, 0, 1536 - 85, "0,0"},     {0, 2047, 86, "479,319"},
      {2, 960, 540, "284,160"},  {2, 1, 1080, "0,0"},          {3, 640, 400, "284,160"},
      {3, 1279, 40, "567,319"},  {4, 959.7f, 0.2f, "479,319"}, {5, 960, 640, "240,160"},
  };
  auto* layer = new QNDGameLayer();
  manager()->AddScreen(new RecordingScreen("Top"));
  for (const Case& c : cases) {
    const Display& d = kDisplays[c.display];
    SCOPED_TRACE(sizeName(d) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    layer->StoreWindowSize(engine::Size(static_cast<float>(d.w), static_cast<float>(d.h)));
    // Dropped here so that what AddScreen or the previous case wrote does not count as part of
    // this case.
    journal().clear();
    auto* t = new engine::Touch(1, engine::Point(c.x, c.y));
    layer->OnTouchesBegan(touchSet({t}));
    layer->OnTouchesMoved(touchSet({t}));
    layer->OnTouchesEnded(touchSet({t}));
    t->release();
    const std::string p = c.point;
    EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Touch " + p, "Top.Move " + p, "Top.End " + p}));
  }
  layer->release();
}

TEST_F(AppEntry, ASecondFingerStartsAPinchAndLiftingOneGoesBackToPlainMoves) {
  auto* layer = new QNDGameLayer();
  layer->StoreWindowSize(engine::Size(960, 640));
  manager()->AddScreen(new RecordingScreen("Top"));
  journal().clear();
  // At 960x640 a design point is two pixels, so (100, 540) is seen as (100 / 2, (640 - 540) / 2) =
  // 50,50. The pinch distance below stays in window pixels: 300 - 100 = 200.
  auto* a = new engine::Touch(1, engine::Point(100, 540));
  auto* b = new engine::Touch(2, engine::Point(300, 540));
  layer->OnTouchesBegan(touchSet({a}));
  layer->OnTouchesBegan(touchSet({b}));
  EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Touch 50,50"})) << "no begin for the second finger";
  EXPECT_FLOAT_EQ(layer->GetPinchDistance(), 200);

  journal().clear();
  // The pinch adds to the zoom in force, so a start other than 1 shows that the old factor is
  // taken into account.
  EngineUtils::GetInstance()->setScreenZoomFactor(1.25f);
  b->moveTo(engine::Point(340, 540));
  layer->OnTouchesMoved(touchSet({b}));
  // zoom = 1.25 + (240 − 200) / 400; centre (220, 640 − 540) in window pixels.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Pinch 1.350000 220,100"}));

  journal().clear();
  layer->OnTouchesEnded(touchSet({b}));
  a->moveTo(engine::Point(120, 540));
  layer->OnTouchesMoved(touchSet({a}));
  // The lifted finger ends at its own last place, 340 / 2 = 170, and the next move of the
  // remaining finger is a plain one at 120 / 2 = 60 with no pinch.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Top.End 170,50", "Top.Move 60,50"}));
  EXPECT_EQ(layer->GetActiveTouches()->count(), 1u);
  layer->OnTouchesCancelled(touchSet({a}));
  EXPECT_EQ(layer->GetActiveTouches()->count(), 0u);
  a->release();
  b->release();
  layer->release();
}

namespace {

// Writes into the same journal as RecordingScreen, so the order of callbacks and screen calls can
// be compared in one list.
class FrameSpy : public engine::Object {
 public:
  void Notified(engine::Object*) { journal().push_back("Notified"); }
  void Stepped(engine::Object*) { journal().push_back("Tween"); }
};

}  // namespace

TEST_F(AppEntry, OneFrameDeliversNotificationsThenTweensThenUpdatesAndDrawsTheScreens) {
  auto* layer = new QNDGameLayer();
  layer->StoreWindowSize(engine::Size(960, 640));
  manager()->AddScreen(new RecordingScreen("S"));
  // Lives on the stack while the notification centre and the tweener refer to it by address, so
  // both must let go of it before the test returns.
  FrameSpy spy;
  quandor::QNDNotificationCenter* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  centre->addObserver(&spy, ENGINE_OBJECT_HANDLER(FrameSpy::Notified), "FrameSpy");
  // Posting only queues: the journal is cleared after this line, yet "Notified" is still expected
  // from DrawFrame.
  centre->postNotification("FrameSpy");
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, 0, 1, 3, &spy, nullptr,
                             ENGINE_OBJECT_HANDLER(FrameSpy::Stepped));
  // Raised by hand because DrawFrame is expected to consume the request and lower the flag again.
  layer->setShouldResetShader(true);
  journal().clear();
  layer->DrawFrame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Notified", "Tween", "S.Update", "S.Draw"}));
  EXPECT_FALSE(layer->getShouldResetShader());
  centre->removeObserver(&spy, "FrameSpy");
  quandor::Tweener::RemoveAllTweens();
  layer->release();
}

TEST_F(AppEntry, AbsoluteTimeIsTheTimeOfDayInMilliseconds) {
  testsupport::ClockScope clock(1700000000);
  const long long before = QNDGameLayer::getAbsoluteTime();
  // The clock scope is set in seconds; the LL keeps the product, 1.7e12, out of 32-bit range.
  EXPECT_EQ(before, 1700000000LL * 1000);
  clock.clock().advanceMs(1234);
  EXPECT_EQ(QNDGameLayer::getAbsoluteTime() - before, 1234);
}

TEST_F(AppEntry, LaunchShowsTheTwoLogosInTurnAndSetsTheVolumesFromTheSoundSetting) {
  testsupport::TempDir docs;
  useSamplePackage();
  ASSERT_TRUE(shell::registerDesktopFileSaver(docs.path()));
  // The documents path and the settings are cached, so both are dropped after the new saver is
  // registered; otherwise the test could read or write in an earlier folder.
  quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  quandor::QNDUserDefaults::discardForTesting();
  quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
  // Stored before launch because OnLaunchFinished is expected to carry this value over to
  // USER_ID_KEY.
  settings->setString("player-7", "IHA_User");
  engine::AudioEngine::instance().setBackend(nullptr);

  {
    // The inner block destroys the application before the settings and the file saver are taken
    // away below.
    GameApplication app;
    app.setOpenGLView(glView());
    ASSERT_TRUE(app.OnLaunchFinished());
    EXPECT_EQ(settings->getString("USER_ID_KEY"), "player-7");
    EXPECT_EQ(manager()->GetScreenCount(), 0u) << "the scene is entered on the next frame";
    engine::Director& director = engine::Director::instance();
    director.runFrames(1);
    ASSERT_EQ(manager()->GetScreenCount(), 1u);
    EXPECT_EQ(EngineUtils::GetInstance()->windowWidth, 960);
    EXPECT_EQ(EngineUtils::GetInstance()->designWidth, 480);
    EXPECT_FLOAT_EQ(engine::AudioEngine::instance().getBackgroundMusicVolume(), 1.0f)
        << "no \"Sound\" means on";
    // Eleven frames in all, well inside the first logo's 40 updates, so the centre pixel has its
    // full colour.
    director.runFrames(10);
    EXPECT_EQ(pixel(480, 320), (std::vector<uint8_t>{255, 0, 0, 255})) << "the first logo";
    director.saveScreenshot(testsupport::testOutputDir() + "/launch_first_logo.png");

    // 40 updates, 25 frames of darkening, the change, the reveal and 25 of fading in.
    director.runFrames(100);
    EXPECT_FALSE(loading()->IsLoadingSomething());
    EXPECT_EQ(pixel(480, 320), (std::vector<uint8_t>{0, 0, 255, 255})) << "the second logo";
    director.saveScreenshot(testsupport::testOutputDir() + "/launch_second_logo.png");

    settings->setBool(false, "Sound");
    // The volumes are set from the setting at launch, so the game is launched again to pick up the
    // changed value.
    app.LaunchGame();
    EXPECT_FLOAT_EQ(engine::AudioEngine::instance().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::instance().getEffectsVolume(), 0.0f);

    // Empties the recording of the launch's own calls, leaving the pause and resume calls to be
    // compared exactly, effects before music.
    engine::AudioEngine::instance().recording()->clear();
    app.OnEnterBackground();
    EXPECT_FALSE(director.isAnimating());
    app.OnEnterForeground();
    EXPECT_TRUE(director.isAnimating());
    EXPECT_EQ(engine::AudioEngine::instance().recording()->callTexts(),
              (std::vector<std::string>{"pauseAllEffects", "pauseMusic", "resumeAllEffects", "resumeMusic"}));
    settle();
    // The director outlives this test, so its scenes are dropped and the shared view handed back
    // for the tests that follow.
    director.reset();
    director.setOpenGLView(glView());
  }
  quandor::QNDUserDefaults::discardForTesting();
  shell::unregisterDesktopFileSaver();
  quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
}
