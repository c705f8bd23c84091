// test-labels: net threading
// Limited-time events against the local world: the sample events fetched with
// text arguments, their resource zips downloaded, checked and unpacked (also
// under the HD name); window offers turned on and off at moved times in three
// zones; a per-player offer's expiry across restarts through the settings
// file, which an expired offer leaves to the others; failing resources given
// up after their bounded retries while the other events go on; the reply's
// shapes (mixed types, a bad slot, no events).
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FramePump.h"
#include "LocalWorld.h"
#include "NotificationRecorder.h"
#include "TestAssetServer.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "ZoneScope.h"
#include "framework/EngineUtils.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/events/LTEventNotifications.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/JavaRegistry.h"

namespace {

namespace N = zephrin::LTEventNotifications;
using zephrin::InAppOfferVO;
using zephrin::LTEMEventVO;
using zephrin::LTEventManager;

using testsupport::ZoneScope;

// An event record; data is its offer.
Json::Value record(const std::string& id, Json::Value data, const std::string& assetUrl = "",
                   const std::string& checksum = "", const std::string& type = "popup") {
  Json::Value e(Json::objectValue);
  e["eventId"] = id;
  e["type"] = type;
  e["assetUrl"] = assetUrl;
  e["checksum"] = checksum;
  data["eventID"] = id;
  e["data"] = data;
  return e;
}

Json::Value windowOffer(long long start, long long end) {
  Json::Value d(Json::objectValue);
  d["availabilityType"] = 2;
  d["startTime"] = Json::Int64(start);
  d["endTime"] = Json::Int64(end);
  d["popupType"] = 2;
  return d;
}

Json::Value perPlayerOffer(long long seconds) {
  Json::Value d(Json::objectValue);
  d["availabilityType"] = 1;
  d["offerDuration"] = Json::Int64(seconds);
  d["popupType"] = 2;
  return d;
}

Json::Value reply(const std::vector<Json::Value>& events) {
  Json::Value r(Json::objectValue);
  r["events"] = Json::Value(Json::arrayValue);
  for (const Json::Value& e : events) r["events"].append(e);
  return r;
}

// The spring sample's zip's MD5, as the build wrote it for the asset server.
std::string springChecksum() {
  std::ifstream in(testsupport::binaryDir() + "/worldassets/offers.json");
  Json::Value sums;
  in >> sums;
  return sums["spring_offer.zip"].asString();
}

std::vector<std::string> idsOf(const testsupport::NotificationRecorder& recorder) {
  std::vector<std::string> ids;
  for (const auto& entry : recorder.entries())
    if (auto* event = dynamic_cast<LTEMEventVO*>(entry.object)) ids.push_back(event->getEventId());
  return ids;
}

class LTEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    timertest::pauseTimersAtExit();
    quandor::EngineUtils::GetInstance()->setIsHDDisplay(false);
    shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, "GetGameVersion", "()Ljava/lang/String;",
                             [](const shell::JavaArgs&) { return shell::JavaValue("1.0"); });
    quandor::JSONRPCClient::SetURL(world.backendUrl());
    zephrin::ZPUserDataManager::GetInstance()->setPreFix("gvb_");
    zephrin::ZPUserDataManager::GetInstance()->SetFacebookID("4242");
    LTEventManager::SetRetryDelaySecondsForTesting(LTEventManager::kRetryDelaySeconds);
  }
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::pumpFor(50);  // the downloaders' last reports and releases
    LTEventManager::discardForTesting();
    quandor::EngineUtils::GetInstance()->setIsHDDisplay(false);
  }

  // A launch: the manager made afresh (the settings store read again from its
  // file), initialised, and the events of type "popup" fetched.
  void launch() {
    testsupport::pumpFor(20);
    LTEventManager::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    LTEventManager* manager = LTEventManager::GetInstance();
    manager->setResourceBase(world.baseUrl() + "/assets");
    manager->InitWithPlatform("android", quandor::ZPGenericUtils::GetInstance()->GetGameVersion());
    fetched.clear();
    none.clear();
    failed.clear();
    manager->GetEvents("popup");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fetched.count() + none.count() + failed.count() > 0; }));
  }

  testdata::Documents docs;
  testsupport::LocalWorld world;
  testsupport::NotificationRecorder fetched{N::kEventsFetched}, none{N::kNoEvents},
      failed{N::kEventFetchingFailed};
  testsupport::NotificationRecorder enabled{N::kEventEnabled}, disabled{N::kEventDisabled};
};

// The sample events, on a plain and on an HD display.
TEST_F(LTEvents, TheSampleEventsAreFetchedDownloadedVerifiedUnpackedAndEnabled) {
  for (const bool hd : {false, true}) {
    SCOPED_TRACE(hd ? "HD display" : "plain display");
    quandor::EngineUtils::GetInstance()->setIsHDDisplay(hd);
    world.sampleEvents(true);
    std::filesystem::create_directories(docs.path("LtemResources"));
    testsupport::writeFile(docs.path("LtemResources/stale.txt"), "from the last launch");
    const std::size_t callsBefore = world.calls().size();
    enabled.clear();
    fetched.clear();
    launch();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() >= 2; }));
    EXPECT_EQ(fetched.count(), 1u);
    EXPECT_EQ(fetched.entries()[0].text, "popup");

    // Every argument went as a JSON string, the version "1.0" too.
    const Json::Value calls = world.calls();
    ASSERT_EQ(calls.size(), callsBefore + 1);
    const Json::Value params = calls[static_cast<Json::ArrayIndex>(callsBefore)]["params"];
    EXPECT_EQ(calls[static_cast<Json::ArrayIndex>(callsBefore)]["method"].asString(),
              "TimeEventData.getEvents");
    ASSERT_GE(params.size(), 4u);
    const char* const want[] = {"popup", "gvb_4242", "android", "1.0"};
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
      EXPECT_TRUE(params[i].isString()) << i;
      EXPECT_EQ(params[i].asString(), want[i]);
    }

    // Each zip downloaded under its name (HD: "-hd"), checked, unpacked in
    // place and removed; the folder was emptied at the launch.
    LTEventManager* manager = LTEventManager::GetInstance();
    for (const char* id : {"spring_1", "weekend_1"}) {
      LTEMEventVO* event = manager->GetEventData(id);
      ASSERT_NE(event, nullptr) << id;
      EXPECT_TRUE(event->getCanUseEvent()) << id;
      EXPECT_TRUE(event->getInAppOfferVO()->CheckAvailablity()) << id;
    }
    EXPECT_EQ(manager->GetEventData("spring_1")->getFileLocalPath(),
              docs.path(hd ? "LtemResources/spring_offer-hd.zip" : "LtemResources/spring_offer.zip"));
    EXPECT_FALSE(docs.exists("LtemResources/spring_offer.zip"));
    EXPECT_FALSE(docs.exists("LtemResources/spring_offer-hd.zip"));
    EXPECT_FALSE(docs.exists("LtemResources/stale.txt"));
    for (const char* file : {"SpringOfferPopup_layout_iPhone4.json", "SpringOfferPopup_00.png",
                             "SpringOfferThanks_layout_iPhone4.json", "SpringOfferIcon_00-hd.png",
                             "WeekendOfferPopup_layout_iPhone4.json"})
      EXPECT_TRUE(docs.exists(std::string("LtemResources/") + file)) << file;
    EXPECT_EQ(LTEventManager::ResourceFullPath("SpringOfferPopup"),
              docs.path("LtemResources/SpringOfferPopup"));
    testsupport::pumpFor(20);
  }
}

// The same window, in local wall-clock seconds, is a different instant in
// each zone: it opens and closes by the zone's local time, or not at all.
TEST_F(LTEvents, AWindowOfferOpensAndClosesByTheZonesLocalTime) {
  struct Case {
    const char* zone;
    long long opensAfter;   // seconds after the fetch; -1: never
    long long closesAfter;  // -1: never
    long long remaining;    // GetRemainingTime at the fetch
    long long unixStart;    // 0: the moved clock's own start
  };
  // The window is [T + 100, T + 200] read as local seconds, T the fetch's Unix time.
  const Case cases[] = {{"UTC0", 100, 200, 200, 0},
                        {"EST5", 100 + 5 * 3600, 200 + 5 * 3600, 200 + 5 * 3600, 0},
                        {"JST-9", -1, -1, 200 - 9 * 3600, 0},
                        // Past 2038: the times do not fit 32 bits.
                        {"EST5", 100 + 5 * 3600, 200 + 5 * 3600, 200 + 5 * 3600, 4102444800LL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + (c.unixStart ? " after 2038" : ""));
    ZoneScope zone(c.zone);
    timertest::MovedClock moved;
    if (c.unixStart) moved.clock().setUnixTime(c.unixStart);
    const long long t = moved.clock().unixTime();
    world.answerNext("TimeEventData.getEvents", reply({record("window", windowOffer(t + 100, t + 200))}));
    enabled.clear();
    disabled.clear();
    fetched.clear();
    launch();
    testsupport::pumpFor(50);
    InAppOfferVO* offer = LTEventManager::GetInstance()->GetEventData("window")->getInAppOfferVO();
    EXPECT_EQ(offer->GetRemainingTime(), c.remaining);
    if (c.opensAfter < 0) {
      moved.clock().advanceSeconds(30 * 3600);
      testsupport::pumpFor(300);
      EXPECT_EQ(enabled.count(), 0u);
      EXPECT_EQ(disabled.count(), 0u);
      continue;
    }
    EXPECT_EQ(enabled.count(), 0u) << "before its start";
    EXPECT_FALSE(offer->CheckAvailablity());
    moved.clock().advanceSeconds(c.opensAfter - 2);
    testsupport::pumpFor(300);
    EXPECT_EQ(enabled.count(), 0u) << "two seconds before its start";
    moved.clock().advanceSeconds(3);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() == 1; }, 3000));
    EXPECT_EQ(idsOf(enabled), std::vector<std::string>{"window"});
    EXPECT_TRUE(offer->CheckAvailablity());
    EXPECT_EQ(disabled.count(), 0u);
    moved.clock().advanceSeconds(c.closesAfter - c.opensAfter - 3);
    testsupport::pumpFor(300);
    EXPECT_EQ(disabled.count(), 0u) << "two seconds before its end";
    moved.clock().advanceSeconds(3);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return disabled.count() == 1; }, 3000));
    EXPECT_EQ(idsOf(disabled), std::vector<std::string>{"window"});
    EXPECT_FALSE(offer->CheckAvailablity());
    EXPECT_EQ(enabled.count(), 1u);
  }
}

TEST_F(LTEvents, AWindowFetchedInsideItIsEnabledAtOnceAndOneFetchedAfterItPostsNothing) {
  ZoneScope zone("UTC0");
  timertest::MovedClock moved;
  const long long t = moved.clock().unixTime();
  world.answerNext("TimeEventData.getEvents", reply({record("inside", windowOffer(t - 10, t + 50)),
                                                     record("over", windowOffer(t - 100, t - 1))}));
  launch();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() == 1; }));
  EXPECT_EQ(idsOf(enabled), std::vector<std::string>{"inside"});
  moved.clock().advanceSeconds(51);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return disabled.count() == 1; }, 3000));
  EXPECT_EQ(idsOf(disabled), std::vector<std::string>{"inside"});
  EXPECT_EQ(idsOf(enabled), std::vector<std::string>{"inside"});
}

// Each launch reads "SHORT_TERM_TIME" from the settings file as the last one left it.
TEST_F(LTEvents, APerPlayerOfferKeepsItsExpiryAcrossRestartsAndAnExpiredOneLeavesTheOthers) {
  timertest::MovedClock moved;
  const long long t0 = moved.clock().unixTime();
  const Json::Value events =
      reply({record("short", perPlayerOffer(1000)), record("long", perPlayerOffer(5000))});
  auto storedExpiry = [&](const std::string& id) {
    Json::Value stored;
    EXPECT_TRUE(Json::Reader().parse(docs.settingsFile(), stored));
    const Json::Value& entry = stored[InAppOfferVO::kShortTermKey][id];
    return entry.isMember("expiryTime") ? std::atoll(entry["expiryTime"].asString().c_str()) : -1LL;
  };

  // First sight: both enabled for their whole length, written at once.
  world.answerNext("TimeEventData.getEvents", events);
  launch();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() == 2; }));
  EXPECT_EQ(storedExpiry("short"), t0 + 1000);
  EXPECT_EQ(storedExpiry("long"), t0 + 5000);
  EXPECT_EQ(LTEventManager::GetInstance()->GetEventData("short")->getInAppOfferVO()->GetRemainingTime(),
            1000);

  // A restart 400 s later: enabled for the remaining 600 s only.
  moved.clock().advanceSeconds(400);
  enabled.clear();
  world.answerNext("TimeEventData.getEvents", events);
  launch();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() == 2; }));
  InAppOfferVO* shortOffer = LTEventManager::GetInstance()->GetEventData("short")->getInAppOfferVO();
  EXPECT_EQ(shortOffer->GetRemainingTime(), 600);
  EXPECT_EQ(shortOffer->getExpiry(), t0 + 1000);
  moved.clock().advanceSeconds(598);
  testsupport::pumpFor(300);
  EXPECT_EQ(disabled.count(), 0u);
  moved.clock().advanceSeconds(3);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return disabled.count() == 1; }, 3000));
  EXPECT_EQ(idsOf(disabled), std::vector<std::string>{"short"});

  // A restart after the short one's end: it is not offered again; the long
  // one goes on for its remainder and keeps its entry.
  enabled.clear();
  world.answerNext("TimeEventData.getEvents", events);
  launch();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() == 1; }));
  testsupport::pumpFor(50);
  EXPECT_EQ(idsOf(enabled), std::vector<std::string>{"long"});
  EXPECT_EQ(storedExpiry("long"), t0 + 5000);
  EXPECT_EQ(storedExpiry("short"), t0 + 1000);
  EXPECT_FALSE(LTEventManager::GetInstance()->GetEventData("short")->getInAppOfferVO()->CheckAvailablity());
  EXPECT_EQ(LTEventManager::GetInstance()->GetEventData("long")->getInAppOfferVO()->GetRemainingTime(),
            t0 + 5000 - moved.clock().unixTime());
}

// A resource that never arrives whole and right is tried kMaxAttempts times
// with a doubling back-off, then given up for the run; an event without a
// resource before it and one after it are still enabled.
TEST_F(LTEvents, AFailingResourceIsGivenUpAfterItsBoundedRetriesAndTheOthersGoOn) {
  struct Case {
    const char* what;
    const char* url;
    const char* checksum;
  };
  const Case cases[] = {{"404", "/offers/missing.zip", "0123456789abcdef0123456789abcdef"},
                        {"bad checksum", "/offers/weekend_offer.zip", "0123456789abcdef0123456789abcdef"},
                        // No plain file name: never fetched to a path outside the folder.
                        {"no file name", "/offers/..", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    timertest::MovedClock moved;
    testsupport::LogCapture log;
    Json::Value always(Json::objectValue);
    always["availabilityType"] = 0;
    Json::Value spring = record("spring_1", always, "/offers/spring_offer.zip", springChecksum());
    world.answerNext("TimeEventData.getEvents",
                     reply({record("plain", always), record("broken", always, c.url, c.checksum), spring}));
    enabled.clear();
    launch();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return enabled.count() == 2; }));
    EXPECT_EQ(idsOf(enabled).size(), 2u);
    auto retries = [&] {
      int n = 0;
      for (const std::string& line : log.lines())
        n += line.find("event broken failed; again in") != std::string::npos;
      return n;
    };
    // Attempt k + 1 starts 2^(k-1) x the first delay after failure k.
    for (int k = 1; k < LTEventManager::kMaxAttempts; ++k) {
      ASSERT_TRUE(testsupport::pumpUntil([&] { return retries() == k; })) << "failure " << k;
      moved.clock().advanceSeconds((LTEventManager::kRetryDelaySeconds << (k - 1)) + 1);
    }
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("given up for this run"); }));
    moved.clock().advanceSeconds(3600);
    testsupport::pumpFor(400);
    EXPECT_EQ(retries(), LTEventManager::kMaxAttempts - 1);
    LTEMEventVO* broken = LTEventManager::GetInstance()->GetEventData("broken");
    if (broken) {
      EXPECT_FALSE(broken->getCanUseEvent());
    }
    const std::string url = c.url;
    const std::string name = url.substr(url.rfind('/') + 1);
    if (name != "..") {
      EXPECT_FALSE(docs.exists("LtemResources/" + name));
    }
    EXPECT_EQ(idsOf(enabled), (std::vector<std::string>{"plain", "spring_1"}));
  }
}

TEST_F(LTEvents, TheRepliesShapes) {
  // Mixed types are stored under the last record's type; a slot that is not a
  // record ends the list; an empty list is "no events".
  LTEventManager* manager = LTEventManager::GetInstance();
  auto* mixed = quandor::QNDJSONParser::ParseData(
      R"({"events":[{"eventId":"a","type":"popup","data":{}},{"eventId":"b","type":"banner","data":{}},7,)"
      R"({"eventId":"c","type":"popup"}]})");
  manager->setResourceBase(world.baseUrl() + "/assets");
  manager->GetEventSucess(mixed);
  testsupport::pumpFor(30);
  auto* banner = dynamic_cast<engine::Array*>(manager->getEvents()->objectForKey("banner"));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->count(), 2u);
  EXPECT_EQ(manager->getEvents()->objectForKey("popup"), nullptr);
  ASSERT_EQ(fetched.count(), 1u);
  EXPECT_EQ(fetched.entries()[0].text, "banner");

  manager->GetEventSucess(quandor::QNDJSONParser::ParseData(R"({"events":[]})"));
  manager->GetEventSucess(quandor::QNDJSONParser::ParseData(R"({"other":1})"));
  testsupport::deliver();
  EXPECT_EQ(none.count(), 2u);

  // An offer without "powerups" credits none; a missing container is stored empty.
  auto* event = dynamic_cast<LTEMEventVO*>(banner->objectAtIndex(0));
  ASSERT_NE(event, nullptr);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(event->getInAppOfferVO()->GetPowerItem(n), 0) << n;
  EXPECT_EQ(event->getInAppOfferVO()->GetRemainingTime(), 0);
  auto* second = dynamic_cast<LTEMEventVO*>(banner->objectAtIndex(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getEventId(), "b");
  engine::Array* tagsList = event->ReadArray("list");
  EXPECT_EQ(event->getParameters()->objectForKey("list"), tagsList);
}

}  // namespace
