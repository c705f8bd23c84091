// test-labels: net threading
// The game's player record against a small recording backend on loopback:
// the migration table, the 8-second rule with a moved clock, counters only as
// offsets, the starting balance and the local copy of unconfirmed changes.
#include "FramePump.h"
#include "game/session/GVBUserData.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"
#include "game/quests/QuestManager.h"
#include "game/session/DefaultUserVO.h"
#include "game/session/GameUtil.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPDynamoDBParser.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using gvb::GVBUserData;
using quandor::QNDJSONParser;
using quandor::QNDUserDefaults;
using testsupport::LoopbackPeer;
using testsupport::PeerRequest;
using testsupport::PeerScript;
using zephrin::ZPDynamoDBParser;
using zephrin::ZPUserDataManager;

using timertest::MovedClock;
using timertest::pauseTimersAtExit;

const char* const kDefaults = R"({"userDefaults":[{"firstName":"Guest","lastName":"","coins":500,"energy":25,
  "xp":0,"powerUps":{"powerItem1":1},"daubSymbols":["d1"],"currentDaubSymbol":{"d1":1},"giftCollectiblePool":["g1"],
  "quests":{},"achievements":{},"installStatus":{},"machinePreferences":[],"collectibles":{},"giftReceivers":[],
  "sessionsToday":1,"loginStreak":1,"dailyBonusStreak":0,"todaysGiftCollectible":""}],
  "levels":[{"id":0,"xpRequired":0},{"id":1,"xpRequired":100},{"id":2,"xpRequired":300}]})";

// A whole blob of an existing player at a version, with some keys replaced.
std::string blob(int version, const std::string& extra = "") {
  std::string out =
      R"B({"firstName":"Ann","lastName":"Lee","machinePreferences":[],"installStatus":{},"quests":{},
    "achievements":{},"monetization_factor":"0","virality_factor":"0","activity_factor":"0","monetization_count":"0",
    "virality_count":"0","activity_count":"0","avatar":"0","joiningDate":"0","xp":"0","giftReceivers":[],
    "lastLogin":"0","sessionsToday":"0","lastEnergyBonusTime":"0","lastCoinBonusTime":"0",
    "requestedFriendsForEnergy":"false","energy":"0","bingosWon":"0","givenOutCoinsWhenNotPurchasing":"false",
    "coins":"0","gamesStarted":"0","gamesFinished":"0","dailyBonusTime":"0","powerUps":{},
    "requestedCoinsFromFriends":"false","highestCoins":"0","pageLike":"false","collectibles":{},
    "collectiblesRewardsEarned":"false","firstCollectibleGained":"false","giftCollectiblePool":[],
    "todaysGiftCollectible":"","currentRank":"0","loginStreak":"0","dailyBonusStreak":"0","daubSymbols":[],
    "currentDaubSymbol":{},"eventId":[],"tutorialStarted":"false","tutorial1Completed":"false",
    "tutorial2Completed":"false","queryParams":"()","ktObj":"()","tutorialSkipped":"false",
    "collectibleSetComplete":{})B";
  out += ",\"blobVersion\":\"" + std::to_string(version) + "\"" + extra + "}";
  return out;
}

// One call the backend received: its method and params (the trailing null
// removed).
struct Call {
  std::string method;
  Json::Value params;
  // The typed object at index i, decoded to plain JSON text.
  std::string plain(int i) const {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    auto* d = dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData(Json::writeString(w, params[i])));
    return QNDJSONParser::GetJsonString(ZPDynamoDBParser::decodeWithValue(d));
  }
  engine::Dictionary* plainDict(int i) const {
    return static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(plain(i)));
  }
};

// Answers each record method as the backend does: saves echo their typed
// fields under "data", offsets echo the accepted offsets.
class Backend {
 public:
  Backend() : peer_([this](const PeerRequest& r, int) { return answer(r); }) {}
  std::string url() const { return peer_.url("/jsonrpc/v1/"); }
  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<Call> callsOf(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls())
      if (c.method == method) out.push_back(c);
    return out;
  }
  std::string userData = R"({"data":{}})";

 private:
  PeerScript answer(const PeerRequest& r) {
    Json::Value request;
    Json::Reader().parse(r.body, request);
    Call call{request["method"].asString(), Json::Value(Json::arrayValue)};
    for (Json::ArrayIndex i = 0; i + 1 < request["params"].size(); ++i)
      call.params.append(request["params"][i]);
    Json::Value result(Json::objectValue);
    if (call.method == "User.setData") result["data"] = call.params[1];
    if (call.method == "User.setOffsetData") result = call.params[1];
    if (call.method == "User.updateOffSetData") result["OFFSETDATA"] = call.params[2];
    std::string body;
    if (call.method == "User.getData") {
      body = "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":" + userData + "}";
    } else {
      Json::Value reply;
      reply["id"] = 1;
      reply["jsonrpc"] = "2.0";
      reply["result"] = result;
      body = Json::FastWriter().write(reply);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(call);
    }
    return PeerScript::http(200, body);
  }
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  LoopbackPeer peer_;
};

class GVBUserDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/"));
    for (auto [method, value] : {std::pair<const char*, const char*>{"GetPlatform", "google"},
                                 {"GetVersionName", "1.2.3"},
                                 {"GetDeviceIdentifier", "vendor-1"},
                                 {"GetAdvertisingIdentifier", "ad-1"}})
      shell::JavaRegistry::add(
          "com/quandor/qndjavalib/ZPGenericUtils", method, "()Ljava/lang/String;",
          [v = std::string(value)](const shell::JavaArgs&) { return shell::JavaValue(v); });
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
    quandor::JSONRPCClient::SetURL(backend_.url());
    gvb::GameUtil::discardForTesting();  // the default record and the save window are the session's
    zephrin::ZPGameDataManager::GetInstance()->setGameData(
        static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(kDefaults)));
    ZPUserDataManager* manager = ZPUserDataManager::GetInstance();
    manager->ResetForTesting();
    manager->setPreFix("gvb_");
    QNDUserDefaults::standardUserDefaults()->setString("zp-7", "ZP_ID_KEY");
    manager->ResetForTesting();
    manager->setPreFix("gvb_");
  }
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::deliver();
    ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    testsupport::deliver();
    QNDUserDefaults::discardForTesting();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
  }

  // Waits for n calls in all and for their replies to be handled.
  bool waitCalls(std::size_t n) {
    return testsupport::pumpUntil([&] {
      return backend_.calls().size() >= n &&
             quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->GetConnectionCount() == 0;
    });
  }
  // A new record installed in the manager and loaded from data.
  GVBUserData* load(const std::string& plainData) {
    auto* record = new GVBUserData();
    ZPUserDataManager::GetInstance()->setZPUserObject(record);
    record->release();
    record->InitWithDictionary(static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(plainData)));
    return record;
  }
  static std::string json(engine::Object* o) { return QNDJSONParser::GetJsonString(o); }

  testsupport::TempDir dir_;
  Backend backend_;
};

TEST_F(GVBUserDataTest, MigrationByStoredVersion) {
  struct Case {
    std::string data;
    std::size_t saves;        // "User.setData" calls made at load
    std::size_t keys;         // keys in that save, platform facts included
    const char* mustHold;     // a key the save carries
    const char* mustNotHold;  // a key it leaves out
  };
  const Case cases[] = {
      {"{}", 1, 51 + 4, "firstName", "id"},
      {blob(-1), 1, 1 + 4, "blobVersion", "coins"},
      {blob(20), 1, 9 + 4, "tutorialStarted", "coins"},
      {blob(24), 0, 0, nullptr, nullptr},
  };
  std::size_t before = 0;
  for (const Case& c : cases) {
    ZPUserDataManager::GetInstance()->ResetForTesting();
    GVBUserData* record = load(c.data);
    ASSERT_TRUE(waitCalls(before + c.saves)) << c.data;
    testsupport::pumpFor(100);
    std::vector<Call> saves = backend_.callsOf("User.setData");
    ASSERT_EQ(saves.size(), before + c.saves) << c.data;
    EXPECT_EQ(record->blobVersion, 24) << c.data;
    EXPECT_TRUE(record->getDefaultsApplied());
    if (c.saves) {
      engine::Dictionary* sent = saves.back().plainDict(1);
      EXPECT_EQ(sent->count(), c.keys) << c.data << " " << json(sent);
      EXPECT_TRUE(sent->hasKey(c.mustHold)) << c.data;
      EXPECT_FALSE(sent->hasKey(c.mustNotHold)) << c.data;
      EXPECT_EQ(json(sent->objectForKey("blobVersion")), "\"24\"");
      EXPECT_TRUE(sent->hasKey("currentPlatform"));
      EXPECT_EQ(saves.back().params[0].asString(), "zp-7");
    }
    before += c.saves;
  }
}

TEST_F(GVBUserDataTest, NewPlayerGetsTheDefaultsAndTheFreshFlag) {
  GVBUserData* record = load("{}");
  ASSERT_TRUE(waitCalls(1));
  engine::Dictionary* sent = backend_.callsOf("User.setData")[0].plainDict(1);
  EXPECT_EQ(json(sent->objectForKey("firstName")), "\"Guest\"");
  EXPECT_EQ(json(sent->objectForKey("powerUps")), R"({"powerItem1":1})");
  EXPECT_EQ(json(sent->objectForKey("queryParams")), "\"()\"");
  EXPECT_EQ(json(sent->objectForKey("energy")), "\"0\"");
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("isFreshUser"), "1");
  EXPECT_FALSE(record->getNewPlayer());
  EXPECT_EQ(record->GetLevelmanager()->GetCurrentLevel(), 0);

  record->AddDefaultCoinsAndEnergy();
  EXPECT_EQ(record->coins, 500);
  EXPECT_EQ(record->highestCoins, 500);
  EXPECT_EQ(record->energy, 25);
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("isFreshUser"), "0");
  record->coins = 7;
  record->AddDefaultCoinsAndEnergy();  // once only
  EXPECT_EQ(record->coins, 7);
}

TEST_F(GVBUserDataTest, MigratedDefaultsOfAnExistingPlayerReachTheBackend) {
  load(R"({"firstName":"Ann","blobVersion":"18","loginStreak":"9"})");
  ASSERT_TRUE(waitCalls(1));
  engine::Dictionary* sent = backend_.callsOf("User.setData")[0].plainDict(1);
  // Steps 18..23 wrote their defaults; each of their keys goes out.
  for (const char* key : {"loginStreak", "dailyBonusStreak", "daubSymbols", "currentDaubSymbol", "eventId",
                          "tutorialStarted", "tutorial1Completed", "tutorial2Completed", "queryParams",
                          "ktObj", "tutorialSkipped", "collectibleSetComplete"})
    EXPECT_TRUE(sent->hasKey(key)) << key << " " << json(sent);
  EXPECT_EQ(json(sent->objectForKey("loginStreak")), "\"1\"");
  EXPECT_FALSE(sent->hasKey("firstName"));
}

TEST_F(GVBUserDataTest, TheEightSecondRuleHoldsChangesBackWithoutLosingThem) {
  MovedClock clock;
  testsupport::LogCapture log;
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24"})");
  record->setLastSetDataTime(0);

  record->bingosWon = 1;
  record->SaveUserDataToServer();  // more than 8 s since the last send: goes out
  ASSERT_TRUE(waitCalls(1));
  clock.clock().advanceSeconds(5);
  record->bingosWon = 2;
  record->avatar = 3;
  record->SaveUserDataToServer();  // 5 s later: scheduled only
  record->SaveUserDataToServer();
  testsupport::pumpFor(300);
  EXPECT_EQ(backend_.callsOf("User.setData").size(), 1u);
  EXPECT_TRUE(log.contains("saveuserdatatoserver scheduled"));
  EXPECT_TRUE(record->getScheduleSetData());

  // No further save is asked for: the window's end sends the held changes.
  clock.clock().advanceSeconds(4);
  ASSERT_TRUE(waitCalls(2));
  std::vector<Call> saves = backend_.callsOf("User.setData");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1].plain(1), R"({"avatar":"3","bingosWon":"2"})");
  EXPECT_FALSE(record->getScheduleSetData());

  // After the echo nothing differs: a later save sends nothing, stamps nothing.
  double stamp = record->getLastSetDataTime();
  clock.clock().advanceSeconds(20);
  record->SaveUserDataToServer();
  testsupport::pumpFor(300);
  EXPECT_EQ(backend_.callsOf("User.setData").size(), 2u);
  EXPECT_EQ(record->getLastSetDataTime(), stamp);
}

TEST_F(GVBUserDataTest, AHeldChangeGoesWithTheNextAllowedSave) {
  MovedClock clock;
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24"})");
  record->setLastSetDataTime(0);
  record->pageLike = true;
  record->SaveUserDataToServer();
  ASSERT_TRUE(waitCalls(1));
  clock.clock().advanceSeconds(5);
  record->gamesStarted = 4;
  record->SaveUserDataToServer();
  clock.clock().advanceSeconds(4);
  record->gamesFinished = 3;
  record->SaveUserDataToServer();  // 9 s after the first: sends both changes
  ASSERT_TRUE(waitCalls(2));
  testsupport::pumpFor(400);  // the timer finds nothing left
  std::vector<Call> saves = backend_.callsOf("User.setData");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1].plain(1), R"({"gamesFinished":"3.000000","gamesStarted":"4.000000"})");
}

TEST_F(GVBUserDataTest, CountersTravelOnlyAsOffsets) {
  GVBUserData* record = load(blob(24, R"(,"coins":"1000.000000","energy":"5","xp":"50")"));
  record->setLastSetDataTime(-100);
  record->coins = 1250;
  record->energy = 7;
  record->SetXp(120);
  record->SaveUserDataToServer();
  EXPECT_EQ(record->GetModifiedUserDataDictionary()->count(), 0u);
  testsupport::pumpFor(300);
  EXPECT_TRUE(backend_.callsOf("User.setData").empty());
  EXPECT_EQ(record->GetLevelmanager()->GetCurrentLevel(), 1);

  ZPUserDataManager::GetInstance()->SaveOffsetUserData();
  ASSERT_TRUE(waitCalls(1));
  Call offsets = backend_.callsOf("User.setOffsetData")[0];
  EXPECT_EQ(offsets.plain(1), R"({"coins":"250.000000","energy":"2","xp":"70.000000"})");
  EXPECT_EQ(record->GetOffsetUserDataDictionary()->count(), 3u);
  EXPECT_EQ(json(record->GetOffsetUserDataDictionary()), R"({"coins":0.000000,"xp":0.000000,"energy":0})");
}

TEST_F(GVBUserDataTest, OffsetCallsNeverOverlapAndTheWaitingOneIsRebuilt) {
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24","coins":"100.000000"})");
  record->coins = 150;
  ZPUserDataManager::GetInstance()->SaveOffsetUserData();
  record->coins = 170;
  record->UpdateOffsetData();  // waits for the first reply
  EXPECT_TRUE(ZPUserDataManager::GetInstance()->IsOffsetCallInFlight());
  ASSERT_TRUE(waitCalls(2));
  std::vector<Call> calls = backend_.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "User.setOffsetData");
  EXPECT_EQ(calls[1].method, "User.updateOffSetData");
  // The second counts only what the first did not: 170 - 150.
  EXPECT_EQ(calls[1].plain(2), R"({"coins":"20.000000","energy":"0","xp":"0.000000"})");
  EXPECT_EQ(record->StoredText("coins"), "170.000000");
}

TEST_F(GVBUserDataTest, PowerUpCountsAndCurrencies) {
  GVBUserData* record = load(
      R"({"firstName":"Ann","blobVersion":"24","powerUps":{"powerItem1":"2","powerItem8":"3"},"coins":"1999.9"})");
  EXPECT_EQ(record->GetPowerUps(), 5);
  EXPECT_EQ(record->GetPowerUp8Count(), 3);
  EXPECT_EQ(record->GetPowerUpCount(4), 0);
  EXPECT_EQ(record->GetPrimaryCurrency(), 1999);
}

// The correction is a quest broadcast into the record's counts: it brings
// "o_9" to the level (0 here, no levels sheet) and is marked done, so a
// second call changes nothing.
TEST_F(GVBUserDataTest, LevelCorrectionIsMarkedDoneAndRunsOnce) {
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24","quests":{"o_9":"2"}})");
  gvb::QuestManager::GetInstance()->InitializeQuests(nullptr, {}, record->quests);
  record->LevelUPCorrection();
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("LEVELUP_CORRECTION"), "1");
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(record->quests->objectForKey("o_9")), "0");
  record->quests->setObject(quandor::QNDString::createWithString("5"), "o_9");
  record->LevelUPCorrection();
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(record->quests->objectForKey("o_9")), "5");
}

// Changes the backend never confirmed are kept in the local copy and put
// back after the next start's load, for the same player only.
TEST_F(GVBUserDataTest, TheLocalCopyCarriesUnconfirmedChangesIntoTheNextStart) {
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24","bingosWon":"4"})");
  record->bingosWon = 9;
  record->firstName = "Anna";
  ZPUserDataManager::GetInstance()->SaveUserDataToLocal();

  // The next start: the settings file is read again; the record is built
  // from the local copy, then loaded from the backend, which lacks the changes.
  QNDUserDefaults::discardForTesting();
  ZPUserDataManager::GetInstance()->ResetForTesting();
  ZPUserDataManager::GetInstance()->setPreFix("gvb_");
  auto* fresh = new GVBUserData();
  EXPECT_EQ(fresh->bingosWon, 9);
  ZPUserDataManager::GetInstance()->setZPUserObject(fresh);
  fresh->release();
  fresh->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(R"({"firstName":"Ann","blobVersion":"24","bingosWon":"4"})")));
  EXPECT_EQ(fresh->bingosWon, 9);
  EXPECT_EQ(fresh->firstName, "Anna");
  fresh->setLastSetDataTime(-100);
  fresh->SaveUserDataToServer();
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(backend_.callsOf("User.setData")[0].plainDict(1)->objectForKey("bingosWon") != nullptr, true);

  // Applied once: another load takes the backend's values.
  auto* third = new GVBUserData();
  ZPUserDataManager::GetInstance()->setZPUserObject(third);
  third->release();
  third->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(R"({"firstName":"Ann","blobVersion":"24","bingosWon":"4"})")));
  EXPECT_EQ(third->bingosWon, 4);
}

TEST_F(GVBUserDataTest, UnconfirmedChangesOfAnotherPlayerAreNotApplied) {
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24","bingosWon":"4"})");
  record->bingosWon = 9;
  ZPUserDataManager::GetInstance()->SaveUserDataToLocal();
  ZPUserDataManager::GetInstance()->SetFacebookID("123");  // another player now
  GVBUserData* other = load(R"({"firstName":"Bo","blobVersion":"24","bingosWon":"1"})");
  EXPECT_EQ(other->bingosWon, 1);
}

// A reload reads the record again into the same object: changes not yet sent
// and counters not yet sent as offsets survive it (for the same player).
TEST_F(GVBUserDataTest, AReloadKeepsUnsentChangesAndOffsets) {
  GVBUserData* record = load(blob(24, R"(,"bingosWon":"4","coins":"100.000000")"));
  record->bingosWon = 9;
  record->coins = 150;
  // The backend meanwhile: 20 coins more from elsewhere.
  record->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(blob(24, R"(,"bingosWon":"4","coins":"120.000000")"))));
  EXPECT_EQ(record->bingosWon, 9);
  EXPECT_DOUBLE_EQ(record->coins, 170);
  EXPECT_EQ(json(record->GetOffsetUserDataDictionary()->objectForKey("coins")), "50.000000");

  // Another player's record loaded into the same object keeps nothing of these.
  ZPUserDataManager::GetInstance()->SetFacebookID("555");
  record->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(blob(24, R"(,"bingosWon":"1","coins":"5.000000")"))));
  EXPECT_EQ(record->bingosWon, 1);
  EXPECT_DOUBLE_EQ(record->coins, 5);
}

// The starting balance sets the session state's new-player flag and is
// announced; a player who had it already gets neither.
TEST_F(GVBUserDataTest, TheStartingBalanceSetsTheSessionsNewPlayerFlagAndIsAnnounced) {
  struct Heard : engine::Object {
    int updates = 0;
    void on(engine::Object*) { ++updates; }
  };
  auto* heard = new Heard();
  quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      heard, ENGINE_OBJECT_HANDLER(Heard::on), GVBUserData::kPlayerDataUpdate);
  GVBUserData* record = load("{}");
  ASSERT_TRUE(waitCalls(1));
  gvb::GameUtil* session = gvb::GameUtil::GetInstance();
  EXPECT_FALSE(session->getIsFreshUser());
  record->AddDefaultCoinsAndEnergy();
  EXPECT_TRUE(session->getIsFreshUser());
  testsupport::deliver();
  EXPECT_EQ(heard->updates, 1);

  session->setIsFreshUser(false);
  record->AddDefaultCoinsAndEnergy();
  testsupport::deliver();
  EXPECT_FALSE(session->getIsFreshUser());
  EXPECT_EQ(heard->updates, 1);
  quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(heard,
                                                                             GVBUserData::kPlayerDataUpdate);
  heard->release();
}

// The 8-second window is the session state's: it outlives the record object.
TEST_F(GVBUserDataTest, TheSaveWindowIsTheSessionStatesAndOutlivesTheRecord) {
  GVBUserData* record = load(R"({"firstName":"Ann","blobVersion":"24"})");
  gvb::GameUtil* session = gvb::GameUtil::GetInstance();
  record->setLastSetDataTime(-100);
  EXPECT_EQ(session->getLastSetDataTime(), -100);
  record->bingosWon = 5;
  record->SaveUserDataToServer();
  ASSERT_TRUE(waitCalls(1));
  const double sentAt = session->getLastSetDataTime();
  EXPECT_GT(sentAt, 0);
  record->bingosWon = 6;
  record->SaveUserDataToServer();
  EXPECT_TRUE(session->getScheduleSetData()) << "held back inside the window";

  // A new record object in the same run finds the same window.
  GVBUserData* next = load(R"({"firstName":"Ann","blobVersion":"24"})");
  EXPECT_FALSE(session->getScheduleSetData()) << "the held save went with the old record's timer";
  next->bingosWon = 9;
  next->SaveUserDataToServer();
  testsupport::pumpFor(300);
  EXPECT_EQ(backend_.callsOf("User.setData").size(), 1u) << "still inside the window";
  EXPECT_EQ(session->getLastSetDataTime(), sentAt);
  EXPECT_TRUE(session->getScheduleSetData());
}

// The migration's defaults come from the session state's default record.
TEST_F(GVBUserDataTest, DefaultsComeFromTheSessionStatesDefaultRecord) {
  gvb::GameUtil* session = gvb::GameUtil::GetInstance();
  EXPECT_EQ(session->getDefaultUserData(), nullptr);
  auto* own = new gvb::DefaultUserVO();  // autoreleased
  own->InitWithDictionary(
      static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(R"({"firstName":"Zed"})")));
  session->setDefaultUserData(own);
  GVBUserData* record = load("{}");
  EXPECT_EQ(record->firstName, "Zed");

  gvb::GameUtil::discardForTesting();
  GVBUserData* again = load("{}");
  EXPECT_EQ(again->firstName, "Guest") << "the sheet's first record";
  ASSERT_NE(gvb::GameUtil::GetInstance()->getDefaultUserData(), nullptr) << "loaded on first use";
  EXPECT_EQ(gvb::GameUtil::GetInstance()->getDefaultUserData()->getFirstName(), "Guest");
}

}  // namespace
