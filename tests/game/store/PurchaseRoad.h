// The purchase road's test bed: the local world (backend, ledger and store
// service), the desktop store stand-in answering from its own thread, a
// player whose record was loaded from the world, and the three in-app
// managers set up as the application sets them up at launch.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopStore.h"
#include "FramePump.h"
#include "LocalWorld.h"
#include "RecordStepsSupport.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/InAppHelper.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GVBUserData.h"
#include "game/store/GVBInAppManager.h"
#include "game/store/StoreNotifications.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPInAppManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace purchasetest {

using zephrin::ZPUserDataManager;

// Counts the publisher's three outcomes.
class Outcomes : public engine::Object {
 public:
  // Registration lasts exactly as long as the object, so a test declares one as a local just
  // before the steps it wants counted. The destructor removes the same three names; a notification
  // added here needs its removal there.
  Outcomes() {
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(Outcomes::Completed),
                          zephrin::InAppNotifications::kPurchaseValidatingCompleted);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(Outcomes::Failed),
                          zephrin::InAppNotifications::kPurchaseValidatingFailed);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(Outcomes::Cancelled),
                          zephrin::InAppNotifications::kPurchaseCancelled);
  }
  ~Outcomes() override {
    centre()->removeObserver(this, zephrin::InAppNotifications::kPurchaseValidatingCompleted);
    centre()->removeObserver(this, zephrin::InAppNotifications::kPurchaseValidatingFailed);
    centre()->removeObserver(this, zephrin::InAppNotifications::kPurchaseCancelled);
  }
  int completed = 0, failed = 0, cancelled = 0;
  // One purchase should raise this by one whichever way it ends, so an outcome reported twice
  // shows up here even if it came under two different names.
  int total() const { return completed + failed + cancelled; }

 private:
  static quandor::QNDNotificationCenter* centre() {
    return quandor::QNDNotificationCenter::sharedNotificationCenter();
  }
  void Completed(engine::Object*) { ++completed; }
  void Failed(engine::Object*) { ++failed; }
  void Cancelled(engine::Object*) { ++cancelled; }
};

// Counts the two coin-priced outcomes and keeps the last item bought.
class CoinOutcomes : public engine::Object {
 public:
  CoinOutcomes() {
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(CoinOutcomes::Success),
                          gvb::StoreNotifications::kInGamePurchaseSuccess);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(CoinOutcomes::Failed),
                          gvb::StoreNotifications::kInGamePurchaseFailed);
  }
  ~CoinOutcomes() override {
    centre()->removeObserver(this, gvb::StoreNotifications::kInGamePurchaseSuccess);
    centre()->removeObserver(this, gvb::StoreNotifications::kInGamePurchaseFailed);
  }
  int succeeded = 0, failed = 0;
  // A bare pointer that is not retained here: compare it by address, and keep the item alive
  // elsewhere before reading through it. A later failure leaves it at the last success.
  engine::Object* last = nullptr;

 private:
  static quandor::QNDNotificationCenter* centre() {
    return quandor::QNDNotificationCenter::sharedNotificationCenter();
  }
  void Success(engine::Object* o) {
    ++succeeded;
    last = o;
  }
  void Failed(engine::Object*) { ++failed; }
};

// SetUp builds the world once, then runs startProcess, loadRecord and loadProducts; restart runs
// those same three again over the surviving world and files. Whatever an application start would
// redo belongs in startProcess, and whatever must outlive a start belongs in SetUp.
class PurchaseRoad : public ::testing::Test {
 protected:
  static constexpr const char* kUtils = "com/quandor/qndjavalib/ZPGenericUtils";
  static constexpr const char* kValidate = "InappPurchase.validateGPInAppPurchase";

  void SetUp() override {
    engine::markMainThread();
    timertest::pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/"));
    // Only the first entry names std::pair: that is enough to deduce the element type as a pair of
    // const char*, and the bare braces after it convert to it.
    for (auto [m, v] : {std::pair{"GetPlatform", "google"},
                        {"GetVersionName", "1.10"},
                        {"GetDeviceIdentifier", "vendor-1"},
                        {"GetAdvertisingIdentifier", "ad-1"},
                        {"GetPushRegistrationID", ""},
                        {"GetGameVersion", "1.10"}}) {
      // The handler captures its own string, because it is called long after this loop variable
      // has gone.
      const std::string value = v;
      shell::JavaRegistry::add(kUtils, m, "()Ljava/lang/String;",
                               [value](const shell::JavaArgs&) { return shell::JavaValue(value); });
    }
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    // Set after the discard, so it lands in the fresh settings and not in those left by an earlier
    // test.
    quandor::QNDUserDefaults::standardUserDefaults()->setString("dev-1", "deviceId");
    // Must exist before the client is given its URL and before startProcess, which builds the
    // store's signing address from it.
    world_ = std::make_unique<testsupport::LocalWorld>();
    quandor::JSONRPCClient::SetURL(world_->backendUrl());
    quandor::ZPSequenceController::GetInstance();
    startProcess();
    ASSERT_TRUE(loadRecord()) << world_->log();
    // The starting balance, confirmed by the ledger.
    record()->AddDefaultCoinsAndEnergy();
    manager()->SaveOffsetUserData();
    // Waits for the call to be recorded and for the connection to close, so a test's own calls
    // don't overlap with this one.
    ASSERT_TRUE(waitWorld("User.setOffsetData", 1));
    loadProducts();
  }
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    // The store goes first and the frames after it run what its thread had already queued, while
    // the record and the bridge still stand.
    store_.reset();
    testsupport::deliverFrames(3);
    quandor::ZPSequenceController::GetInstance()->SuspendSequencer(ZPUserDataManager::kBasicLoading);
    manager()->setZPUserObject(nullptr);
    // The manager has let go of the record by now, so it is never left holding a released one.
    // This also runs when SetUp stopped early and record_ is still null.
    engine::safeRelease(record_);
    record_ = nullptr;
    bridge()->ResetForTesting();
    zephrin::ZPInAppManager::GetInstance()->ResetForTesting();
    testsupport::deliver();
    quandor::QNDUserDefaults::discardForTesting();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
    world_.reset();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
  }

  // What a start of the application sets up: the store stand-in (its owned
  // purchases from its own file), a fresh record object, the bridge with its
  // stored queue, the managers.
  void startProcess() {
    host::DesktopStore::Options options;
    options.productsFile = QND_STORE_PRODUCTS;
    options.stateFile = dir_.file("store.json");
    options.signUrl = world_->baseUrl() + "/store/sign";
    store_ = std::make_unique<host::DesktopStore>(options);
    ASSERT_TRUE(store_->ok());
    manager()->ResetForTesting();
    manager()->setPreFix("gvb_");
    record_ = new gvb::GVBUserData();
    manager()->setZPUserObject(record_);
    bridge()->ResetForTesting();
    zephrin::ZPInAppManager::GetInstance()->ResetForTesting();
    zephrin::ZPInAppManager::GetInstance()->Initialize(zephrin::PlatFormAndroid,
                                                       "com.corvessa.harlowtidebingo",
                                                       zephrin::kInAppModeLive, zephrin::kKontagentModeLive);
    gvb::GVBInAppManager::GetInstance();
  }
  // A kill and a new start with the same files: the settings read again.
  void restart() {
    // Calls still running are finished first, so their answers can't arrive at the next record.
    // world_ and dir_ are left alone, which is what carries the ledger and the store's file
    // across.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    store_.reset();
    testsupport::deliverFrames(3);
    manager()->setZPUserObject(nullptr);
    record_->release();
    record_ = nullptr;
    quandor::QNDUserDefaults::discardForTesting();
    startProcess();
    ASSERT_TRUE(loadRecord()) << world_->log();
    loadProducts();
  }

  bool loadRecord() { return testsupport::loadRecordSteps(); }
  // The loading road's in-app step; the store answers, and delivers again
  // what it owns, from its thread.
  void loadProducts() {
    zephrin::ZPInAppManager::GetInstance()->LoadProducts();
    // The bridge turning idle doesn't mean the store's thread is done: it may still be delivering
    // owned purchases, so that is waited for next, and the frames then run what it posted.
    ASSERT_TRUE(testsupport::pumpUntil([] { return bridge()->getState() == quandor::InAppHelper::kIdle; }));
    ASSERT_TRUE(store_->waitIdle());
    testsupport::deliverFrames(3);
    ASSERT_GT(bridge()->GetInAppProductsArray()->count(), 0u);
  }

  static quandor::InAppHelper* bridge() { return quandor::InAppHelper::GetInstance(); }
  static ZPUserDataManager* manager() { return ZPUserDataManager::GetInstance(); }
  static gvb::GVBUserData* record() { return gvb::GVBUserData::GetInstance(); }
  // Covers backend connections only; the store's thread can still be busy, which is why settle
  // asks both.
  static bool idle() {
    return quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->GetConnectionCount() == 0;
  }
  static zephrin::ZPCoinPackageVO* pack(const std::string& id) {
    return zephrin::ZPInAppManager::GetInstance()->GetInAppVOWithOutPackName(id);
  }
  std::string player() const { return manager()->GetUserIdWithPrefix(); }
  std::vector<Json::Value> worldCalls(const std::string& method) {
    std::vector<Json::Value> out;
    for (const Json::Value& c : world_->calls())
      if (c["method"].asString() == method) out.push_back(c);
    return out;
  }
  // n counts from the creation of the world, not from this call. SetUp already made one
  // User.setOffsetData, so waiting for the next takes n = 2.
  bool waitWorld(const std::string& method, std::size_t n) {
    return testsupport::pumpUntil([&] { return worldCalls(method).size() >= n && idle(); });
  }
  // Frames until the store, the backend and the bridge are all quiet.
  void settle() {
    // One part going quiet can set off another: a store delivery starts a validation call, whose
    // answer can send the bridge back to the store. A single pass could stop in the middle of that
    // chain, so the waits are repeated.
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(store_->waitIdle());
      ASSERT_TRUE(testsupport::pumpUntil([] { return idle(); }));
      testsupport::deliverFrames(3);
    }
  }
  // The ledger's entries made by purchase validation.
  int grants() {
    int n = 0;
    // The named copy keeps the entries alive while the loop refers into them. Each match adds one:
    // three entries, two of them with kValidate as source, give 2.
    const Json::Value ledger = world_->ledger(player());
    for (const Json::Value& e : ledger["entries"]) n += e["source"].asString() == kValidate;
    return n;
  }
  double ledgerCoins() { return world_->ledger(player())["coins"].asDouble(); }
  // The record's coin offset (what the next offset call would send).
  static double coinOffset() {
    // The offset is held as text, so "-500" gives -500. A missing entry, or one that isn't a
    // string, reads as 0.
    auto* s = dynamic_cast<engine::String*>(record()->GetOffsetUserDataDictionary()->objectForKey("coins"));
    return s ? std::stod(s->text()) : 0;
  }

  // Declared before world_ and store_, so it is destroyed after them and the store's file never
  // loses its folder while in use.
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::LocalWorld> world_;
  std::unique_ptr<host::DesktopStore> store_;
  gvb::GVBUserData* record_ = nullptr;
};

}  // namespace purchasetest
