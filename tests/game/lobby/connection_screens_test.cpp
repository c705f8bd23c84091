// test-labels: gl
// The connecting modal and the connection-lost popup as the session state
// pushes them: one of each at a time however often a long outage reports
// itself, the modal's own time-out, Try again while offline, and the return
// of the network; the daily bonus day of a streak.
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "engine/Director.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "game/lobby/ConnectionScreens.h"
#include "game/lobby/DailyLoginBonusView.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "publisher/startup/ZPNetworkManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopDeviceUtils.h"
#include "shell/DesktopFileSaver.h"

using namespace screentest;

namespace {

void post(const char* name) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name);
}

// Gives each test a fresh session, fresh user defaults and an empty documents folder, with the
// desktop network switched on. Tests drive the screens by posting notifications or by stacking a
// screen themselves.
class ConnectionScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shell::setPackagePath(QND_APP_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    shell::registerDesktopDeviceUtils(shell::DesktopDeviceOptions());
    shell::setDesktopNetworkAvailable(true);
    // The documents path is forgotten once the new saver is registered, so the next lookup finds
    // this test's folder and not the previous one's.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    gvb::GameUtil::discardForTesting();
    gvb::GameUtil::GetInstance()->setLoadingInProgress(false);
  }
  void TearDown() override {
    // The screens are torn down before the session and the desktop services they may still use.
    ScreenTest::TearDown();
    // A test may have left the network off, and this setting would otherwise carry over to the
    // next one.
    shell::setDesktopNetworkAvailable(true);
    shell::unregisterDesktopDeviceUtils();
    gvb::GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  static std::size_t stacked() { return manager()->GetScreenCount(); }
  // As a member it is destroyed after TearDown(), so the folder outlasts the file saver that
  // points into it.
  testsupport::TempDir docs_;
};

TEST_F(ConnectionScreens, ALongOutageShowsOneOfEachPopupAtATime) {
  gvb::GameUtil::GetInstance();  // the session state observes from here on
  // The frame in each round puts the new screens on the stack, so later rounds post while both are
  // already showing.
  for (int i = 0; i < 12; ++i) {
    post(gvb::kConnectingToServer);
    post(zephrin::ZPNetworkManager::kConnectionLost);
    frame();
  }
  EXPECT_EQ(stacked(), 2u) << "one connecting modal and one connection-lost popup, not 24 toward the limit";
  ASSERT_NE(gvb::ConnectingToSerever::Showing(), nullptr);
  ASSERT_NE(gvb::ConnectionLostScreen::Showing(), nullptr);
  clearFrame();
  frame();
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/connection_lost.png");

  // The network comes back: the popup closes; a later loss shows it again.
  post(zephrin::ZPNetworkManager::kConnectionGain);
  frame();
  EXPECT_EQ(gvb::ConnectionLostScreen::Showing(), nullptr);
  post(zephrin::ZPNetworkManager::kConnectionLost);
  frame();
  frame();
  EXPECT_NE(gvb::ConnectionLostScreen::Showing(), nullptr);
  // The connecting modal from the loop is still stacked, so 2 means that modal plus one new popup.
  EXPECT_EQ(stacked(), 2u);

  // The connection completes: the modal closes.
  post(gvb::kConnectionComplete);
  frame();
  frame();
  EXPECT_EQ(gvb::ConnectingToSerever::Showing(), nullptr);
  // The screen left is the connection-lost popup, which the completed connection does not close.
  EXPECT_EQ(stacked(), 1u);
}

TEST_F(ConnectionScreens, NoConnectingModalWhileLoading) {
  // SetUp() clears this flag, which is why the same notification does bring up the modal in the
  // test above.
  gvb::GameUtil::GetInstance()->setLoadingInProgress(true);
  post(gvb::kConnectingToServer);
  frame();
  EXPECT_EQ(stacked(), 0u);
}

TEST_F(ConnectionScreens, TheConnectingModalClosesItselfOnIts2400thDraw) {
  auto* modal = new gvb::ConnectingToSerever();
  manager()->AddScreen(modal);
  ASSERT_NE(modal->GetLoadingAnimation(), nullptr) << "the layout's LoadingAnimation";
  EXPECT_TRUE(modal->GetLoadingAnimation()->IsAnimated());
  clearFrame();
  frame();
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/connecting.png");
  while (modal->GetFrameCounter() < gvb::ConnectingToSerever::kTimeoutFrames - 1) frame();
  EXPECT_FALSE(modal->IsExitRequested());
  frame();
  EXPECT_TRUE(modal->IsExitRequested());
  // Requesting the exit only marks the modal; it takes this further frame to leave the stack.
  frame();
  EXPECT_EQ(stacked(), 0u);
}

TEST_F(ConnectionScreens, TryAgainWhileOfflineDisablesTheButtonFor201Updates) {
  auto* popup = new gvb::ConnectionLostScreen();
  manager()->AddScreen(popup);
  ASSERT_NE(popup->GetTryAgainButton(), nullptr);
  ASSERT_NE(popup->GetCloseButton(), nullptr);
  EXPECT_EQ(popup->GetCloseButton()->getCurrentState(), gvb::Button::kDisabled);

  shell::setDesktopNetworkAvailable(false);
  popup->OnTryAgainClick();
  EXPECT_TRUE(popup->IsWaiting());
  EXPECT_FALSE(popup->IsExitRequested());
  // Update() is called directly, without frames, so the count is exact: 200 calls leave the button
  // disabled and the next one enables it.
  for (int i = 0; i < 200; ++i) popup->Update(0);
  EXPECT_EQ(popup->GetTryAgainButton()->getCurrentState(), gvb::Button::kDisabled);
  popup->Update(0);
  EXPECT_EQ(popup->GetTryAgainButton()->getCurrentState(), gvb::Button::kEnabled) << "the 201st update";
  EXPECT_FALSE(popup->IsWaiting());

  // Back online, the same click asks the popup to close at once, without another wait.
  shell::setDesktopNetworkAvailable(true);
  popup->OnTryAgainClick();
  EXPECT_TRUE(popup->IsExitRequested());
}

TEST(DailyLoginBonusDay, TheStreakIsClampedToTheFiveDays) {
  // Both ends are covered: a streak of 7 gives day 5, while 0 and -2 give day 1. Values from 1 to
  // 5 pass through unchanged.
  const struct { int streak, day; } cases[] = {{7, 5}, {5, 5}, {3, 3}, {1, 1}, {0, 1}, {-2, 1}};
  for (const auto& c : cases) EXPECT_EQ(gvb::DailyLoginBonusView::DayOfStreak(c.streak), c.day) << c.streak;
}

}  // namespace
