// test-labels: net
// The loading stub's basic road against the local world: the progress posts
// in order and the backend calls it makes, a missing network at a
// connectivity step and its recovery, a method failing until the retry popup
// and TryAgain, a second registration while a load runs, and the return from
// the background on either side of an hour.
#include "FramePump.h"
#include "NotificationRecorder.h"
#include "publisher/startup/ZPLoadingStub.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadingRoadSupport.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/GVBUserData.h"
#include "game/startup/RetryToUpdateProcessPopup.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/social/ZPFacebookNatives.h"
#include "publisher/startup/ZPNetworkManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::QNDNotificationCenter;
using quandor::QNDUserDefaults;
using quandor::ZPSequenceController;
using zephrin::ZPLoadingStub;
using zephrin::ZPUserDataManager;

using testsupport::oneLoadProgress;

class LoadingRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    timertest::pauseTimersAtExit();
    engine::markMainThread();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/"));
    testsupport::setTestDeviceFacts([this] { return online_; });
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
    QNDUserDefaults::standardUserDefaults()->setString("dev-1", "deviceId");
    world_ = std::make_unique<testsupport::LocalWorld>();
    quandor::JSONRPCClient::SetURL(world_->backendUrl());
    ZPSequenceController::GetInstance();
    stub()->ResetForTesting();
    manager()->ResetForTesting();
    manager()->setPreFix("gvb_");
    record_ = new gvb::GVBUserData();
    manager()->setZPUserObject(record_);
    bar_ = std::make_unique<testsupport::NotificationRecorder>(ZPLoadingStub::kUpdateLoadingBar);
    retry_ = std::make_unique<testsupport::NotificationRecorder>(ZPLoadingStub::kLoadingFailedPleaseRetry);
  }
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::deliver();
    stub()->ResetForTesting();
    bar_.reset();
    retry_.reset();
    manager()->setZPUserObject(nullptr);
    record_->release();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
    testsupport::deliver();
    world_.reset();
    QNDUserDefaults::discardForTesting();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
  }
  static ZPLoadingStub* stub() { return ZPLoadingStub::GetInstance(); }
  static ZPUserDataManager* manager() { return ZPUserDataManager::GetInstance(); }
  static bool idle() {
    return quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->GetConnectionCount() == 0;
  }
  bool roadEnded() const { return !bar_->texts().empty() && bar_->texts().back() == "1" && idle(); }
  std::vector<std::string> worldMethods() {
    std::vector<std::string> out;
    for (const Json::Value& c : world_->calls()) out.push_back(c["method"].asString());
    return out;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::LocalWorld> world_;
  gvb::GVBUserData* record_ = nullptr;
  std::unique_ptr<testsupport::NotificationRecorder> bar_;
  std::unique_ptr<testsupport::NotificationRecorder> retry_;
  bool online_ = true;
};

TEST_F(LoadingRoad, OneLoadPostsEachStepsProgressInOrderAndCallsEachMethodOnce) {
  stub()->BasicLoadingSequences();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); })) << bar_->count() << " posts";
  EXPECT_EQ(bar_->texts(), oneLoadProgress());
  EXPECT_EQ(bar_->texts()[1], "0.0526316");
  EXPECT_EQ(bar_->texts()[17], "0.894737");
  // No push registration id: no "User.setApnsKey". A new player's record
  // then goes back with its defaults ("User.setData").
  std::vector<std::string> methods = worldMethods();
  const std::vector<std::string> road = {"User.getGameId", "GameData.getGameConfig", "GameData.getGameData",
                                         "User.getServerTime", "User.getData"};
  ASSERT_GE(methods.size(), road.size());
  EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 5), road);
  for (std::size_t i = road.size(); i < methods.size(); ++i) EXPECT_EQ(methods[i], "User.setData");
  EXPECT_FALSE(ZPSequenceController::GetInstance()->HaveSequence(ZPLoadingStub::kBasicLoading));
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString(ZPLoadingStub::kUserIdKey),
            manager()->GetUserId());
  EXPECT_FALSE(manager()->GetUserId().empty());

  EXPECT_FALSE(stub()->GetGameLoadingCompleted());
  stub()->LoadingUpdateCompleted();
  EXPECT_TRUE(stub()->GetGameLoadingCompleted());
  EXPECT_FALSE(stub()->GetLoadingBarComplete());
  EXPECT_TRUE(retry_->texts().empty());
}

TEST_F(LoadingRoad, CompletionBeforeTheLastStepDoesNothing) {
  stub()->BasicLoadingSequences();
  stub()->LoadingUpdateCompleted();
  EXPECT_FALSE(stub()->GetGameLoadingCompleted());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
}

TEST_F(LoadingRoad, OfflineAtTheFirstCheckWaitsUntilTheCheckRunsAgain) {
  online_ = false;
  stub()->BasicLoadingSequences();
  testsupport::pumpFor(300);
  EXPECT_TRUE(bar_->texts().empty());
  EXPECT_TRUE(stub()->GetNoNetwork());
  EXPECT_TRUE(worldMethods().empty());

  // Still offline: the popup's end runs the check again, which waits again.
  delete new gvb::RetryToUpdateProcessPopup();
  testsupport::pumpFor(100);
  EXPECT_TRUE(bar_->texts().empty());
  EXPECT_TRUE(stub()->GetNoNetwork());

  online_ = true;
  delete new gvb::RetryToUpdateProcessPopup();
  EXPECT_FALSE(stub()->GetNoNetwork());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
  EXPECT_EQ(bar_->texts(), oneLoadProgress());
  EXPECT_TRUE(retry_->texts().empty());
}

// The network coming back resumes the road by itself: the watch's return
// announcement (here from a poll of the frame loop's kind) runs the waiting
// check again at the next delivery, and a later popup's end changes nothing.
TEST_F(LoadingRoad, OfflineAtACheckTheRoadResumesWhenTheWatchSeesTheNetworkReturn) {
  online_ = false;
  stub()->BasicLoadingSequences();
  testsupport::pumpFor(300);
  ASSERT_TRUE(stub()->GetNoNetwork());
  EXPECT_TRUE(bar_->texts().empty());

  online_ = true;
  zephrin::ZPNetworkManager::GetInstance()->UpdateNetworkStatus();
  testsupport::deliver();  // the return announcement
  EXPECT_FALSE(stub()->GetNoNetwork());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
  EXPECT_EQ(bar_->texts(), oneLoadProgress());
  delete new gvb::RetryToUpdateProcessPopup();
  testsupport::pumpFor(100);
  EXPECT_EQ(bar_->texts(), oneLoadProgress());
  EXPECT_TRUE(retry_->texts().empty());
  const std::vector<std::string> methods = worldMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "User.getGameId"), 1);
}

// With nobody else asking the watch, the waiting road asks it about once a
// second, so it goes on within a few seconds of the network's return.
TEST_F(LoadingRoad, OfflineAtACheckTheRoadResumesOnItsOwnWhenTheNetworkReturns) {
  online_ = false;
  stub()->BasicLoadingSequences();
  testsupport::pumpFor(1500);  // more than one poll while still offline
  EXPECT_TRUE(stub()->GetNoNetwork());
  EXPECT_TRUE(bar_->texts().empty());
  EXPECT_TRUE(worldMethods().empty());

  online_ = true;
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !bar_->texts().empty(); }, 5000));
  EXPECT_FALSE(stub()->GetNoNetwork());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
  EXPECT_EQ(bar_->texts(), oneLoadProgress());
  EXPECT_TRUE(retry_->texts().empty());
}

TEST_F(LoadingRoad, AMethodFailingThreeTimesAsksForARetryAndTryAgainGoesOn) {
  world_->failNext("User.getServerTime", 3);
  stub()->BasicLoadingSequences();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !retry_->texts().empty() && idle(); }));
  testsupport::pumpFor(100);
  EXPECT_EQ(retry_->texts(), std::vector<std::string>{ZPLoadingStub::kBasicLoading});
  EXPECT_EQ(stub()->GetExhaustedSequenceName(), ZPLoadingStub::kBasicLoading);
  // Progress stopped after step 11 (the check before the server time).
  ASSERT_EQ(bar_->count(), 11u);
  std::size_t serverTimeCalls = 0;
  for (const std::string& m : worldMethods()) serverTimeCalls += m == "User.getServerTime";
  EXPECT_EQ(serverTimeCalls, 3u);

  auto* popup = new gvb::RetryToUpdateProcessPopup();
  popup->OnTryAgainClick();
  EXPECT_TRUE(popup->IsExitRequested());
  popup->release();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
  EXPECT_EQ(bar_->texts(), oneLoadProgress());
  EXPECT_EQ(retry_->count(), 1u);
}

TEST_F(LoadingRoad, RegisteringAgainWhileALoadRunsLeavesOneQueue) {
  stub()->BasicLoadingSequences();
  testsupport::deliver();
  testsupport::deliver();
  stub()->BasicLoadingSequences();  // a reload's new loading screen
  stub()->BasicLoadingSequences();  // and another before the first took effect
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
  testsupport::pumpFor(200);
  // The first load's early posts, then one whole load.
  const std::vector<std::string> posts = bar_->texts();
  std::vector<std::string> tail(posts.end() - 19, posts.end());
  EXPECT_EQ(tail, oneLoadProgress());
  EXPECT_LE(bar_->count(), 19u + 2u);
  EXPECT_FALSE(ZPSequenceController::GetInstance()->HaveSequence(ZPLoadingStub::kBasicLoading));
  std::size_t dataCalls = 0;
  for (const std::string& m : worldMethods()) dataCalls += m == "User.getData";
  EXPECT_EQ(dataCalls, 1u);
}

// The pool runs on the moved clock between background and foreground; it is
// paused again and one turn awaited before the clock goes.
TEST_F(LoadingRoad, ReturnAfterAnHourResumesAndAfterAnHourAndASecondReloads) {
  struct Case {
    int64_t away;
    const char* expected;
  };
  for (const Case& c : {Case{3600, ZPLoadingStub::kGameResuming}, Case{3601, ZPLoadingStub::kGameReloading},
                        Case{0, ZPLoadingStub::kGameResuming}}) {
    SCOPED_TRACE(c.away);
    testsupport::NotificationRecorder resuming(ZPLoadingStub::kGameResuming),
        reloading(ZPLoadingStub::kGameReloading);
    {
      testsupport::ClockScope clock;
      stub()->applicationDidEnterBackground();
      EXPECT_EQ(stub()->GetBackgroundTime(), clock.clock().unixTime());
      clock.clock().advanceSeconds(c.away);
      stub()->applicationWillEnterForeground();
      quandor::QNDTimerPool* pool = quandor::QNDTimerPool::GetTimerPool();
      pool->PauseTimer();
      timertest::awaitTwoTurns(pool, 100);
    }
    quandor::QNDTimerPool::GetTimerPool()->ResumeTimer();
    testsupport::deliver();
    const bool reload = std::string(c.expected) == ZPLoadingStub::kGameReloading;
    EXPECT_EQ(resuming.count(), reload ? 0u : 1u);
    EXPECT_EQ(reloading.count(), reload ? 1u : 0u);
  }
}

TEST_F(LoadingRoad, TheBackgroundSavesLocallyOnlyAfterLoadingCompleted) {
  stub()->applicationDidEnterBackground();
  stub()->applicationWillEnterForeground();
  testsupport::deliver();
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getObject(ZPUserDataManager::kLocalDataKey), nullptr);

  stub()->BasicLoadingSequences();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); }));
  stub()->LoadingUpdateCompleted();
  stub()->applicationDidEnterBackground();
  stub()->applicationWillEnterForeground();
  testsupport::deliver();
  EXPECT_NE(QNDUserDefaults::standardUserDefaults()->getObject(ZPUserDataManager::kLocalDataKey), nullptr);
}

TEST_F(LoadingRoad, LoadGameWithoutAModeLogsTheBannerOnceAndTakesTheStageMode) {
  testsupport::LogCapture log;
  EXPECT_EQ(stub()->GetDeploymentMode(), zephrin::kZPDeploymentMode_NONE);
  stub()->LoadGame(nullptr);
  EXPECT_EQ(stub()->GetDeploymentMode(), zephrin::kZPDeploymentMode_STAGE);
  stub()->LoadGame(nullptr);
  std::size_t banners = 0;
  for (const std::string& line : log.lines())
    banners += line.find("DEPLOYMENT MODE NOT SET") != std::string::npos;
  EXPECT_EQ(banners, 1u);
  testsupport::deliver();
}

// A stored player id with a social session runs the social sub-sequence while
// the basic road waits at its second step: login, profile, friends, then the
// guest's record joined to the social player ("Device.syncToFacebook"); a
// login that yields no session drops the sub-sequence and the road goes on as
// a guest. Either way the road ends with every progress post in order.
TEST_F(LoadingRoad, AStoredIdWithASocialSessionJoinsTheSocialPlayerOrGoesOnAsAGuest) {
  struct Case {
    const char* name;
    bool loginSucceeds;
    const char* storedId;  // under "USER_ID_KEY"; null for none
    int syncs;
    int initCompleted;
  };
  const Case cases[] = {
      {"a returning player with a session", true, "gvb_old", 1, 1},
      // No publisher id yet: no guest record to join, no call.
      {"a social login made before the first load (an empty id)", true, "", 0, 1},
      {"the login fails and leaves no session", false, "gvb_old", 0, 0},
      {"no stored id: no social step", true, nullptr, 0, 0},
  };
  const char* const cls = zephrin::ZPFacebookAdapter::kJavaClass;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_->reset();
    stub()->ResetForTesting();
    manager()->ResetForTesting();
    manager()->setPreFix("gvb_");
    bar_->clear();
    QNDUserDefaults::discardForTesting();
    QNDUserDefaults::standardUserDefaults()->setString("dev-1", "deviceId");
    QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey("ZP_ID_KEY");
    QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey(ZPLoadingStub::kUserIdKey);
    manager()->ResetForTesting();
    manager()->setPreFix("gvb_");
    if (c.storedId) QNDUserDefaults::standardUserDefaults()->setString(c.storedId, ZPLoadingStub::kUserIdKey);
    // A player of an earlier run: the publisher id is known, so there is a
    // record to join.
    if (c.storedId && *c.storedId) manager()->GetGameIDFromServer();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return idle(); }));
    bool session = true;  // a cached token from the earlier login
    int logins = 0;
    auto boolean = [&](const char* method, std::function<bool()> answer) {
      shell::JavaRegistry::add(cls, method, "()Z",
                               [answer](const shell::JavaArgs&) { return shell::JavaValue(answer()); });
    };
    boolean("IsCashedTokenLoaded", [&] { return session; });
    boolean("IsLoggedIn", [&] { return session; });
    shell::JavaRegistry::add(cls, "OpenSessionWithAllowLoginUI", "(Z)Z", [&](const shell::JavaArgs&) {
      ++logins;
      session = c.loginSucceeds;
      if (c.loginSucceeds)
        zephrin::FacebookNativeLoginSuccess();
      else
        zephrin::FacebookNativeLoginFail();
      return shell::JavaValue(true);
    });
    shell::JavaRegistry::add(cls, "PopulateUserDetails", "()V", [](const shell::JavaArgs&) {
      zephrin::FacebookNativePost(zephrin::FacebookNotifications::kUserData);
      return shell::JavaValue();
    });
    shell::JavaRegistry::add(cls, "PopulateFriendsDetails", "()V", [](const shell::JavaArgs&) {
      zephrin::FacebookNativePost(zephrin::FacebookNotifications::kFriends);
      return shell::JavaValue();
    });
    shell::JavaRegistry::add(cls, "GetUserID", "()Ljava/lang/String;",
                             [](const shell::JavaArgs&) { return shell::JavaValue("100001"); });
    testsupport::NotificationRecorder initCompleted(zephrin::LoadingNotifications::kFBInitCompleted);
    const std::size_t callsBefore = worldMethods().size();

    stub()->BasicLoadingSequences();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return roadEnded(); })) << bar_->count() << " posts";
    EXPECT_EQ(bar_->texts(), oneLoadProgress());
    const std::vector<std::string> all = worldMethods();
    const std::vector<std::string> methods(all.begin() + static_cast<long>(callsBefore), all.end());
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "Device.syncToFacebook"), c.syncs);
    EXPECT_EQ(logins, c.storedId ? 1 : 0);
    EXPECT_EQ(static_cast<int>(initCompleted.count()), c.initCompleted);
    EXPECT_FALSE(ZPSequenceController::GetInstance()->HaveSequence(ZPLoadingStub::kFBDataLoading));
    testsupport::deliver();
    shell::JavaRegistry::removeClass(cls);
  }
}

}  // namespace
