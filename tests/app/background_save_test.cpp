// test-labels: net
// The application's background hook against the local world: the player's
// record goes to the backend once start-up loading has completed, and not
// before, even when the record itself is already loaded.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "FramePump.h"
#include "LoadingRoadSupport.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "app/GameApplication.h"
#include "app/GameComponents.h"
#include "engine/Engine.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using zephrin::ZPLoadingStub;
using zephrin::ZPUserDataManager;

// Remembers the text of the latest loading bar notification, which the test waits on to learn how
// far start-up has come. An object that is null or not a string leaves an empty text.
class Bar : public engine::Object {
 public:
  void seen(engine::Object* o) {
    auto* s = dynamic_cast<engine::String*>(o);
    last = s ? s->text() : "";
  }
  std::string last;
};

class BackgroundSave : public ::testing::Test {
 protected:
  // The order matters: the folder and device facts come first, then cached paths and settings are
  // dropped so they are read afresh, and the backend's URL is set before the components are
  // installed. The singletons are reset because they keep state from earlier tests.
  void SetUp() override {
    timertest::pauseTimersAtExit();
    engine::markMainThread();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/"));
    testsupport::setTestDeviceFacts([] { return true; });
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    quandor::QNDUserDefaults::standardUserDefaults()->setString("dev-1", "deviceId");
    world_ = std::make_unique<testsupport::LocalWorld>();
    quandor::JSONRPCClient::SetURL(world_->backendUrl());
    gvb::InstallGameComponents();
    quandor::ZPSequenceController::GetInstance();
    stub()->ResetForTesting();
    ZPUserDataManager::GetInstance()->ResetForTesting();
    ZPUserDataManager::GetInstance()->setPreFix("gvb_");
    // The fixture holds its own reference to the record, so TearDown first unhooks it from the
    // manager and then releases it.
    record_ = new gvb::GVBUserData();
    ZPUserDataManager::GetInstance()->setZPUserObject(record_);
    bar_ = new Bar();
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        bar_, ENGINE_OBJECT_HANDLER(Bar::seen), ZPLoadingStub::kUpdateLoadingBar);
    app_ = new GameApplication();
  }
  void TearDown() override {
    // Request threads must finish and their replies be delivered while the application, the record
    // and the bar still exist, since a late reply may reach them.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::deliver();
    app_->release();
    stub()->ResetForTesting();
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(
        bar_, ZPLoadingStub::kUpdateLoadingBar);
    bar_->release();
    ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    record_->release();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
    // Delivers what the releases above may have queued, before the local world goes away.
    testsupport::deliver();
    world_.reset();
    quandor::QNDUserDefaults::discardForTesting();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
  }
  static ZPLoadingStub* stub() { return ZPLoadingStub::GetInstance(); }
  // Zero connections also holds before a request has started, so this alone does not prove that a
  // save was finished.
  static bool idle() {
    return quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->GetConnectionCount() == 0;
  }
  // Counts the calls since the world started, including saves made by start-up itself, so the test
  // compares differences.
  int recordSaves() {
    int n = 0;
    for (const Json::Value& c : world_->calls()) n += c["method"].asString() == "User.setData";
    return n;
  }
  // Into the background and back, then the replies handled.
  void backgroundAndBack() {
    app_->OnEnterBackground();
    app_->OnEnterForeground();
    // The condition is never true, so this pumps for the whole limit and gives a save time to
    // start. Without it the idle check could pass at once and a save sent too early would go
    // unnoticed.
    testsupport::pumpUntil([] { return false; }, 300);
    // A failed assertion here leaves this helper but not the test that called it.
    ASSERT_TRUE(testsupport::pumpUntil(idle));
  }

  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::LocalWorld> world_;
  gvb::GVBUserData* record_ = nullptr;
  Bar* bar_ = nullptr;
  GameApplication* app_ = nullptr;
};

TEST_F(BackgroundSave, TheRecordGoesToTheBackendOnceLoadingHasCompletedAndNotBefore) {
  stub()->BasicLoadingSequences();
  // Both are needed: the bar can reach "1" while requests are still open.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return bar_->last == "1" && idle(); }));
  ASSERT_TRUE(record_->getDefaultsApplied()) << "the record is loaded";
  // With the record loaded, changed and due for saving, the completion flag is what is left to
  // hold the save back.
  ASSERT_FALSE(stub()->GetGameLoadingCompleted());
  // A change, with the 8-second window long over.
  record_->bingosWon += 3;
  record_->setLastSetDataTime(-100);
  const int before = recordSaves();
  backgroundAndBack();
  EXPECT_EQ(recordSaves(), before) << "loading has not completed";

  stub()->LoadingUpdateCompleted();
  ASSERT_TRUE(stub()->GetGameLoadingCompleted());
  // The change made earlier is still unsent, so the same step must now send it, and just once.
  backgroundAndBack();
  ASSERT_EQ(recordSaves(), before + 1);
  // Ends up as the latest save, because later matches overwrite earlier ones. The check below
  // looks for the field's name, not its amount.
  Json::Value last;
  for (const Json::Value& c : world_->calls())
    if (c["method"].asString() == "User.setData") last = c;
  EXPECT_NE(last.toStyledString().find("bingosWon"), std::string::npos) << last.toStyledString();
}

}  // namespace
