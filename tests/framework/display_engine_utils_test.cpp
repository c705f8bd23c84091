/*
 * Checks the engine-wide settings object: its starting values, its small rules (easing toward a
 * target, tablet mode, the launch callback, version ownership, screen reset) and the file names
 * that depend on its HD flag. The tests share one EngineUtils instance, so whatever a test changes
 * stays for the next. The first test needs an untouched instance and must run before the others;
 * the tests that change settings put them back before they end.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "framework/EngineUtils.h"
#include "framework/QNDUtils.h"

namespace {

using quandor::EngineUtils;

// Runs first in this program: the values of the first GetInstance().
TEST(EngineUtils, FirstInstanceHoldsTheCreationValues) {
  EngineUtils* e = EngineUtils::GetInstance();
  EXPECT_EQ(e, EngineUtils::GetInstance());
  EXPECT_FLOAT_EQ(e->getScreenZoomFactor(), 1.0f);
  EXPECT_FLOAT_EQ(e->getMinZoomFactor(), 1.0f);
  EXPECT_FLOAT_EQ(e->getMaxZoomFactor(), 2.0f);
  EXPECT_FLOAT_EQ(e->getCameraX(), 0);
  EXPECT_FLOAT_EQ(e->getCameraY(), 0);
  EXPECT_FLOAT_EQ(e->getResolutionHandler(), 1.0f);
  EXPECT_EQ(e->getscreenWidthOffset(), 0);
  EXPECT_EQ(e->getscreenHeightOffset(), 0);
  EXPECT_FALSE(e->getIsHDIpad());
  EXPECT_FALSE(e->getIsIPad());
  EXPECT_FALSE(e->getIsIPhone5());
  EXPECT_FALSE(e->getIsHDDisplay());
  EXPECT_FALSE(e->getAutoNonRetinaTextureSupport());
  EXPECT_FLOAT_EQ(e->getWorldWidth(), 0);  // copied from the window size, unknown then
  EXPECT_FLOAT_EQ(e->getWorldHeight(), 0);
  EXPECT_FLOAT_EQ(e->getPtmRatio(), 32.0f);
  EXPECT_FLOAT_EQ(e->getSoundVolume(), 1.0f);
  EXPECT_FLOAT_EQ(e->getMusicVolume(), 1.0f);
  EXPECT_EQ(e->getVersionNumber(), nullptr);
  EXPECT_EQ(e->getCurrentPlatform(), quandor::kQNDPlatformDefault);
  EXPECT_EQ(e->getQNDUIInterfaceOrientation(), quandor::kQNDOrientationDefault);
  EXPECT_EQ(e->nextScreen, nullptr);
  EXPECT_FALSE(e->clearStackOnNextUpdate);
  EXPECT_EQ(e->draggedObject, nullptr);
  EXPECT_EQ(e->windowWidth, 0);
  EXPECT_EQ(e->designWidth, 0);
}

// The step is the distance over the divisor: 10 toward 18 by 4 moves (18 - 10) / 4 = 2, to 12.
// When little is left the value lands on the target instead: a distance of 1.9 does so in both
// directions, while a distance of 2 still steps, to 10.5.
TEST(EngineUtils, FollowValueStepsTowardTheTarget) {
  struct Case {
    float current, target, divisor, expected;
  } cases[] = {
      {10, 11.9f, 4, 11.9f}, {10, 18, 4, 12},    {10, 8.1f, 4, 8.1f},
      {10, 2, 4, 8},         {10, 12, 4, 10.5f}, {5, 5, 3, 5},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(EngineUtils::FollowValue(c.current, c.target, c.divisor), c.expected)
        << c.current << " -> " << c.target;
}

// Both conditions are needed: 1024 and 2048 count as tablet widths only on kQNDPlatformIOS, and
// 960 does not even there.
TEST(EngineUtils, TabletModeNeedsPlatformOneAndATabletWidth) {
  EngineUtils* e = EngineUtils::GetInstance();
  struct Case {
    quandor::QNDPlatform platform;
    int width;
    bool expected;
  } cases[] = {
      {quandor::kQNDPlatformIOS, 1024, true},      {quandor::kQNDPlatformIOS, 2048, true},
      {quandor::kQNDPlatformIOS, 960, false},      {quandor::kQNDPlatformDefault, 1024, false},
      {quandor::kQNDPlatformDefault, 2048, false}, {static_cast<quandor::QNDPlatform>(2), 1024, false},
  };
  for (const Case& c : cases) {
    e->setCurrentPlatform(c.platform);
    e->windowWidth = c.width;
    EXPECT_EQ(e->iPadMode(), c.expected) << c.platform << " " << c.width;
  }
  e->setCurrentPlatform(quandor::kQNDPlatformDefault);
  e->windowWidth = 0;
}

struct Launcher : engine::Object {
  void launch() { ++launches; }
  int launches = 0;
};

TEST(EngineUtils, LaunchRunsTheRegisteredCallbackOnly) {
  EngineUtils* e = EngineUtils::GetInstance();
  e->Launch();  // nothing registered yet: nothing happens
  Launcher target;
  e->SetLaunchFunc(&target, ENGINE_VOID_HANDLER(Launcher::launch));
  e->Launch();
  e->Launch();
  EXPECT_EQ(target.launches, 2);
  // Clears the registration before target, which lives on the stack, goes out of scope; the
  // instance outlives it, and a later Launch would call into a dead object.
  e->SetLaunchFunc(nullptr, nullptr);
  e->Launch();
  EXPECT_EQ(target.launches, 2);
}

TEST(EngineUtils, VersionIsRetainedAndZoomResets) {
  EngineUtils* e = EngineUtils::GetInstance();
  auto* first = new engine::String("1.0");
  // The setter takes its own reference beside the test's, giving 2. Replacing the string releases
  // the old one, so its count falls back to 1, and the test's own releases further down free both.
  e->setVersionNumber(first);
  EXPECT_EQ(first->retainCount(), 2u);
  e->setVersionNumber(first);  // the same object: no change
  EXPECT_EQ(first->retainCount(), 2u);
  auto* second = new engine::String("1.1");
  e->setVersionNumber(second);
  EXPECT_EQ(first->retainCount(), 1u);
  EXPECT_EQ(e->getVersionNumber()->text(), "1.1");
  e->setVersionNumber(nullptr);
  EXPECT_EQ(second->retainCount(), 1u);
  first->release();
  second->release();

  e->setScreenZoomFactor(1.7f);
  e->setCameraX(30);
  e->setCameraY(-4);
  e->ResetScreenToOriginalSize();
  EXPECT_FLOAT_EQ(e->getScreenZoomFactor(), 1);
  EXPECT_FLOAT_EQ(e->getCameraX(), 0);
  EXPECT_FLOAT_EQ(e->getCameraY(), 0);
}

TEST(EngineUtils, FileNameRulesReadTheDisplayFlags) {
  EngineUtils* e = EngineUtils::GetInstance();
  e->setIsHDDisplay(true);
  EXPECT_EQ(quandor::QNDUtils::AppendSuffix("font", "fnt"), "font-hd.fnt");
  e->setIsHDDisplay(false);
  EXPECT_EQ(quandor::QNDUtils::AppendSuffix("font", "fnt"), "font.fnt");
}

}  // namespace
