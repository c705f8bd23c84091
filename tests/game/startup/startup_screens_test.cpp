// The loading screen's bar, voice line and hand-over, and the lights' swing,
// driven frame by frame without drawing: the bar moves a thirtieth of the way
// each update, the voice plays once past 0.8, the launching screen is asked
// for only when the game's steps are done and the bar has caught up, and the
// lights turn where their amplitude says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FramePump.h"
#include "engine/Engine.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/startup/ZPLoadingScreen.h"
#include "publisher/startup/ZPLoadingStub.h"

namespace {

using zephrin::ZPLoadingScreen;
using zephrin::ZPLoadingStub;

class Sounds : public engine::Object {
 public:
  Sounds() {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        this, ENGINE_OBJECT_HANDLER(Sounds::heard), gvb::GameUtil::kPlayEffect);
  }
  ~Sounds() override {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this,
                                                                               gvb::GameUtil::kPlayEffect);
  }
  void heard(engine::Object* o) {
    if (auto* s = dynamic_cast<gvb::SoundToPlay*>(o)) files.push_back(s->getFileName());
  }
  std::vector<std::string> files;
};

class LoadingScreenFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    ZPLoadingStub::GetInstance()->ResetForTesting();
    screen_ = new ZPLoadingScreen();
  }
  void TearDown() override {
    screen_->release();
    testsupport::deliver();
    ZPLoadingStub::GetInstance()->ResetForTesting();
  }
  void target(const char* text) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        ZPLoadingStub::kUpdateLoadingBar, quandor::QNDString::createWithString(text));
    testsupport::deliver();
  }
  ZPLoadingScreen* screen_ = nullptr;
};

TEST_F(LoadingScreenFrames, TheBarMovesAThirtiethOfTheWayEachUpdate) {
  EXPECT_TRUE(gvb::GameUtil::GetInstance()->getLoadingInProgress());
  target("0.5");
  EXPECT_FLOAT_EQ(screen_->GetTargetProgress(), 0.5f);
  screen_->Update(16);
  EXPECT_NEAR(screen_->GetShownProgress(), 0.5f / 30, 1e-6);
  // The label would read "Loading 2%": the smallest whole percent not below it.
  EXPECT_EQ(static_cast<int>(std::ceil(screen_->GetShownProgress() * 100)), 2);
  float last = screen_->GetShownProgress();
  for (int i = 0; i < 200; ++i) {
    screen_->Update(16);
    EXPECT_GE(screen_->GetShownProgress(), last);
    last = screen_->GetShownProgress();
  }
  EXPECT_NEAR(last, 0.5f, 0.001f);
}

TEST_F(LoadingScreenFrames, TheVoicePlaysOnceTheFirstFramePastEightTenths) {
  Sounds sounds;
  target("1");
  int frameOfVoice = -1;
  for (int i = 0; i < 300; ++i) {
    const bool before = screen_->GetVoicePlayed();
    screen_->Update(16);
    testsupport::deliver();
    if (!before && screen_->GetVoicePlayed()) {
      frameOfVoice = i;
      EXPECT_GT(screen_->GetShownProgress(), 0.8f);
    }
  }
  ASSERT_GE(frameOfVoice, 0);
  EXPECT_EQ(sounds.files, std::vector<std::string>{ZPLoadingScreen::kVoice});
}

TEST_F(LoadingScreenFrames, HandsOverOnlyOnceDoneAndCaughtUp) {
  struct Case {
    const char* what;
    bool done;     // the game's last step ran
    bool barFull;  // the basic road's last step completed
    const char* target;
    int frames;
    bool asked;       // the screen asked the stub to hand over (and ended its loading flag)
    bool handedOver;  // the stub did
  } cases[] = {
      {"caught up but the game's steps still run", false, true, "1", 400, false, false},
      {"done, full, but the bar still catching up", true, true, "1", 60, false, false},
      {"done, full and caught up", true, true, "1", 400, true, true},
      {"done and caught up to a target below 0.99", true, false, "0.98", 400, false, false},
      {"done and caught up, the road's last step not yet run", true, false, "1", 400, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZPLoadingStub::GetInstance()->ResetForTesting();
    auto* screen = new ZPLoadingScreen();
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        ZPLoadingStub::kUpdateLoadingBar, quandor::QNDString::createWithString(c.target));
    testsupport::deliver();
    if (c.barFull) ZPLoadingStub::GetInstance()->InitLoadingCompleted(nullptr);
    testsupport::deliver();
    if (c.done) screen->LoadingCompleted(nullptr);
    for (int i = 0; i < c.frames; ++i) screen->Update(16);
    EXPECT_EQ(ZPLoadingStub::GetInstance()->GetGameLoadingCompleted(), c.handedOver);
    EXPECT_EQ(gvb::GameUtil::GetInstance()->getLoadingInProgress(), !c.asked);
    screen->release();
    testsupport::deliver();
  }
}

TEST(StartupLights, TheLeftLightTurnsPastItsLimitsAndTheRightOneTurnsTheOtherWay) {
  auto* left = new quandor::QNDBasicObject();
  auto* right = new quandor::QNDBasicObject();
  gvb::StartupLights lights;
  float highest = 0, lowest = 0, rightLowest = 0;
  for (int i = 0; i < 2000; ++i) {
    lights.Swing(left, right);
    highest = std::max(highest, left->GetRotation());
    lowest = std::min(lowest, left->GetRotation());
    rightLowest = std::min(rightLowest, right->GetRotation());
  }
  // With the starting amplitude 0.4 the first turn comes just past 22 degrees;
  // later amplitudes (0.1 or 0.2) let it swing further, but it always comes back.
  EXPECT_GT(highest, 22.0f);
  EXPECT_LT(highest, 40.0f);
  EXPECT_LT(lowest, 0.0f);
  EXPECT_GT(lowest, -30.0f);
  // The right light turns the other way.
  EXPECT_LT(rightLowest, -20.0f);
  const float before = right->GetRotation();
  lights.Swing(nullptr, right);  // no left light: nothing moves
  EXPECT_EQ(right->GetRotation(), before);
  left->release();
  right->release();
}

}  // namespace
