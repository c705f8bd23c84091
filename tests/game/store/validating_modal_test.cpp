// test-labels: gl
// The validating modal: up while a purchase is bought or validated, closed by
// the first outcome of either kind, and by its own time-out when no outcome
// ever comes, so a silent store never leaves the game covered.
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "TimerTestSupport.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GameUtil.h"
#include "game/store/StoreNotifications.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "publisher/inapp/InAppNotifications.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

using namespace screentest;

namespace {

// Gives each test a screen stack with its settings in a temporary folder, so that the purchase
// flag kept by GameUtil starts fresh.
class ValidatingModal : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    timertest::pauseTimersAtExit();
    shell::setPackagePath(QND_APP_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    // The documents path and both singletons may be left from an earlier test. Dropping them after
    // the saver is registered makes the next use start from this test's folder.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    gvb::GameUtil::discardForTesting();
  }
  void TearDown() override {
    // The screens go first, while the singletons they use are still there. The singletons are
    // dropped before the saver that gives them their folder is unregistered.
    ScreenTest::TearDown();
    // The time-out is static and would apply to later modals too, so the normal value is put back
    // here, where it happens even if a test stops half-way.
    gvb::ValidatePurchaseScreen::SetTimeoutSecondsForTesting(gvb::ValidatePurchaseScreen::kTimeoutSeconds);
    gvb::GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  static bool inProgress() { return gvb::GameUtil::GetInstance()->getPurchaseInProgress(); }
  testsupport::TempDir docs_;
};

TEST_F(ValidatingModal, EachOutcomeClosesIt) {
  const char* const outcomes[] = {
      zephrin::InAppNotifications::kPurchaseValidatingCompleted,
      zephrin::InAppNotifications::kPurchaseValidatingFailed, zephrin::InAppNotifications::kPurchaseCancelled,
      gvb::StoreNotifications::kInGamePurchaseSuccess, gvb::StoreNotifications::kInGamePurchaseFailed};
  for (const char* outcome : outcomes) {
    SCOPED_TRACE(outcome);
    auto* modal = new gvb::ValidatePurchaseScreen();
    modal->retain();  // the test looks at it after the stack let it go
    manager()->AddScreen(modal);
    EXPECT_TRUE(inProgress());
    frame();
    frame();
    // Two frames without an outcome leave the modal up, so the closing below is due to the
    // notification.
    EXPECT_FALSE(modal->IsExitRequested());
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(outcome);
    // By the end of this frame the exit is requested; the next frame takes the modal off the
    // stack.
    frame();
    EXPECT_TRUE(modal->IsExitRequested());
    frame();
    EXPECT_EQ(manager()->GetScreenCount(), 0u);
    modal->release();
    // Read after the test has dropped its own reference, so the modal is no longer held here when
    // the flag is checked.
    EXPECT_FALSE(inProgress());
  }
}

TEST_F(ValidatingModal, WithNoOutcomeItClosesItselfAfterItsTimeOut) {
  timertest::MovedClock clock;
  gvb::ValidatePurchaseScreen::SetTimeoutSecondsForTesting(20);
  auto* modal = new gvb::ValidatePurchaseScreen();
  modal->retain();
  manager()->AddScreen(modal);
  // With 19 of the 20 seconds gone the modal must stay up however many frames run. The 2 seconds
  // added later make 21, which is past the limit.
  clock.clock().advanceSeconds(19);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_FALSE(modal->IsExitRequested());
  clock.clock().advanceSeconds(2);
  // Frames run until the stack is empty instead of a fixed number of times, since noticing the
  // time-out and removing the screen may take more than one.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    frame();
    return manager()->GetScreenCount() == 0;
  }));
  EXPECT_TRUE(modal->IsExitRequested());
  modal->release();
  EXPECT_FALSE(inProgress());
}

}  // namespace
