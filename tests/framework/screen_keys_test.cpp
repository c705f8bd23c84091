// test-labels: threading
#include <gtest/gtest.h>

#include <thread>

#include "ScreenHarness.h"
#include "framework/QNDActivityNatives.h"

using namespace screentest;

// The hardware keys arrive on the Java side's thread; the screen stack must
// only see them on the main thread, at the next notification delivery.
TEST(ScreenKeys, KeysReportedOnAnotherThreadReachTheTopScreenOnTheMainThread) {
  engine::markMainThread();
  auto* below = new RecordingScreen("Below");
  auto* top = new RecordingScreen("Top");
  manager()->AddScreen(below);
  manager()->AddScreen(top);
  journal().clear();

  std::thread java([] {
    quandor::HandleNativeHomeButton();
    quandor::HandleNativeBackButton();
    manager()->HandleHomeButton();
    manager()->HandleBackButton();
  });
  java.join();
  EXPECT_TRUE(journal().empty()) << "nothing runs on the reporting thread";

  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Home", "Top.Back", "Top.Home", "Top.Back"}));

  // On the main thread the home key is handled at once.
  journal().clear();
  manager()->HandleHomeButton();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Home"}));
  manager()->RemoveAllScreens();
}
