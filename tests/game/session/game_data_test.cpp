// test-labels: net threading
// The game-data manager: the configuration's branches (maintenance, forced
// update, empty), the sheets served as value objects, bad replies failing the
// loading step with the error report, and the calls over the JSON-RPC client
// against a scripted loopback peer (the request's arguments, garbage and empty
// bodies, the sequencer's three starts).
#include "FramePump.h"
#include "publisher/gamedata/ZPGameDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <json/json.h>

#include "ErrorReportCapture.h"
#include "LocalWorld.h"
#include "LoopbackPeer.h"
#include "TestSupport.h"
#include "ValueObjectFields.h"
#include "engine/Engine.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/LevelVO.h"
#include "game/session/RewardVO.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::ZPSequenceController;
using testsupport::LoopbackPeer;
using testsupport::PeerScript;
using zephrin::ZPGameDataManager;

// The name of the sequencer queue all these tests use. SetUp, freshStep and every start of the
// sequence must name the same queue, or the step under test would not be the one that runs.
const char* const kLoading = ZPGameDataManager::kBasicLoading;
// JNI method descriptors: this one takes no arguments and returns a String, the next takes two
// Strings and returns nothing. The fakes registered in SetUp are keyed with them along with class
// and method name.
const char* const kText = "()Ljava/lang/String;";
const char* const kTwoTexts = "(Ljava/lang/String;Ljava/lang/String;)V";

// The loading step under test: counts its starts and completion; its start
// runs an optional call (the backend method).
class LoadingStep : public engine::Object {
 public:
  void Start(engine::Object*) {
    // Counted before the call, so that a call made from here already sees its own start in the
    // count. outcomeOverTheWire relies on it: its function compares starts with 1 to recognise the
    // first start.
    ++starts;
    if (call) call();
  }
  void Done(engine::Object*) { ++completions; }
  std::function<void()> call;
  int starts = 0, completions = 0;
};

// Counts the notifications that the sequencer has given up on a step. SetUp registers it for
// kRetryCountExceeded, and the tests of running out of retries pump frames until the count leaves
// zero.
class RetryWatcher : public engine::Object {
 public:
  void Exceeded(engine::Object*) { ++count; }
  int count = 0;
};

// The marker <null> yields a null pointer, which stands for a reply without a result and lets such
// replies sit in the same tables as JSON texts. Any other text is expected to parse; a failure is
// recorded with the text, and the null is still passed on.
engine::Object* parse(const std::string& json) {
  if (json == "<null>") return nullptr;
  engine::Object* o = quandor::QNDJSONParser::ParseData(json);
  EXPECT_NE(o, nullptr) << json;
  return o;
}

// Puts the switch beside "config", not inside it, and pastes configBody in unquoted as raw JSON.
// So configReply(true, "{}") gives {"gameConfig":{"forceUpdate":true,"config":{}}}, and a body
// such as [1,2] makes a "config" of the wrong kind.
std::string configReply(bool forceUpdate, const std::string& configBody) {
  return std::string(R"({"gameConfig":{"forceUpdate":)") + (forceUpdate ? "true" : "false") +
         R"(,"config":)" + configBody + "}}";
}

class GameDataTest : public ::testing::Test {
 protected:
  // Runs before each test. The Java side is replaced by fakes first, since the manager's calls
  // read the version and platform through them and maintenance raises its alert through them. Then
  // the observer and the step are registered, so a test can start the sequence at once.
  void SetUp() override {
    engine::markMainThread();
    shell::useJavaRegistry();
    const std::string cls = quandor::ZPGenericUtils::kJavaClass;
    shell::JavaRegistry::add(cls, "GetGameVersion", kText,
                             [](const shell::JavaArgs&) { return shell::JavaValue("1.10"); });
    shell::JavaRegistry::add(cls, "GetPlatform", kText,
                             [](const shell::JavaArgs&) { return shell::JavaValue("android"); });
    shell::JavaRegistry::add(cls, "ShowAlert", kTwoTexts,
                             [](const shell::JavaArgs&) { return shell::JavaValue(); });
    // Forgets recorded calls, so that alerts() counts only what the test itself causes.
    shell::JavaRegistry::clearCalls();
    zephrin::ZPUserDataManager::GetInstance()->setPreFix("");
    zephrin::ZPUserDataManager::GetInstance()->SetFacebookID("00123");

    manager = ZPGameDataManager::GetInstance();
    // The fixture holds the reference that new gives for both the step and the watcher, and
    // TearDown releases it after both have been taken out of the sequencer and the notification
    // centre.
    step = new LoadingStep();
    watcher = new RetryWatcher();
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        watcher, ENGINE_OBJECT_HANDLER(RetryWatcher::Exceeded), ZPSequenceController::kRetryCountExceeded);
    ZPSequenceController::GetInstance()->AddToSequencer(step, ENGINE_OBJECT_HANDLER(LoadingStep::Start),
                                                        ENGINE_OBJECT_HANDLER(LoadingStep::Done), kLoading);
  }
  // The order matters. Client threads are waited for first, then frames are pumped so that results
  // they left behind are handled while the step is still alive. After that the queue is dropped
  // and the observer removed, and only then are the two objects released, so neither can be called
  // through a stale pointer.
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::pumpFor(20);
    ZPSequenceController::GetInstance()->SuspendSequencer(kLoading);
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(
        watcher, ZPSequenceController::kRetryCountExceeded);
    step->release();
    watcher->release();
    engine::AutoreleasePool::instance().drain();
    shell::JavaRegistry::clear();
  }

  // What became of the loading step after a reply was handed over.
  enum class Outcome { Completed, Failed, Waiting };
  // Starts the queue, hands the reply straight to the manager without any network, and reads the
  // outcome from the step's counters. A failed step is started again by the sequencer, so a rise
  // in starts means Failed; neither a completion nor a restart means Waiting. The completion count
  // must be zero beforehand, hence freshStep between uses.
  Outcome outcomeOf(const std::function<void()>& reply) {
    ZPSequenceController::GetInstance()->StartZPSequencedProcess(kLoading);
    // Read after the sequence was started, so that the first start is not mistaken for a restart.
    const int starts = step->starts;
    reply();
    testsupport::deliver();
    // Two deliveries are needed: the first brings the outcome posted by the reply, the second runs
    // the start function of a restart. With one alone, a failure would look like Waiting.
    testsupport::deliver();
    if (step->completions > 0) return Outcome::Completed;
    return step->starts > starts ? Outcome::Failed : Outcome::Waiting;
  }
  static std::vector<shell::JavaCall> alerts() {
    return shell::JavaRegistry::callsOf(quandor::ZPGenericUtils::kJavaClass, "ShowAlert");
  }

  // Drops the loading queue and queues the step afresh (counts at zero).
  void freshStep() {
    ZPSequenceController::GetInstance()->SuspendSequencer(kLoading);
    step->starts = step->completions = 0;
    ZPSequenceController::GetInstance()->AddToSequencer(step, ENGINE_OBJECT_HANDLER(LoadingStep::Start),
                                                        ENGINE_OBJECT_HANDLER(LoadingStep::Done), kLoading);
  }
  // Starts the step with a call of the backend at that address, and runs
  // frames until the reply was handled and its outcome delivered (the step's
  // later starts call nothing).
  Outcome outcomeOverTheWire(LoopbackPeer& peer, const std::function<void()>& method) {
    return outcomeOverTheWire(peer.url("/jsonrpc/v1/"), method);
  }
  // The wire counterpart of outcomeOf: the step's own start function issues the request, and the
  // reply comes back through the client. It calls freshStep itself, so callers can use it
  // repeatedly without preparing the counters.
  Outcome outcomeOverTheWire(const std::string& backendUrl, const std::function<void()>& method) {
    quandor::JSONRPCClient::SetURL(backendUrl);
    freshStep();
    step->call = [this, method] {
      // Only the first start sends a request. If restarts sent one too, a single failing reply
      // would set off further requests, and both the peer's request count and the outcome would
      // depend on timing.
      if (step->starts == 1) method();
    };
    ZPSequenceController::GetInstance()->StartZPSequencedProcess(kLoading);
    auto* inFlight = quandor::QNDDataConnectionContainer::sharedQNDDataConnections();
    // Frames have to run while waiting, so that the reply gets handled on this thread. The
    // connection container is empty once no request is in flight.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return inFlight->GetConnectionCount() == 0; }));
    testsupport::deliver();  // the outcome posted while the reply was handled
    testsupport::deliver();  // a restart's start function runs in this delivery
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    // Drops the function before returning, so that a later start cannot reach the captured method.
    step->call = nullptr;
    if (step->completions > 0) return Outcome::Completed;
    // The limit is 1 here because freshStep set the count to zero and the first start is included,
    // whereas outcomeOf compares with a count taken after that start.
    return step->starts > 1 ? Outcome::Failed : Outcome::Waiting;
  }

  // A shared singleton that TearDown does not reset, so its switches and data last beyond a reply
  // and beyond a test. Tests that check what is kept therefore load a known good state first.
  ZPGameDataManager* manager = nullptr;
  LoadingStep* step = nullptr;
  RetryWatcher* watcher = nullptr;
};

const char* const kPlainConfig =
    R"({"isMaintenance":false,"isLeanplumEnabled":false,"zrcEnabled":false,"kontagentKey":"",)"
    R"("forceUpdateUrl":"","maintenanceTitle":"","maintenaceMessage":""})";

std::string jsonOf(engine::Object* o) { return o ? quandor::QNDJSONParser::GetJsonString(o) : "<null>"; }

TEST_F(GameDataTest, ConfigurationBranches) {
  struct Row {
    const char* name;
    std::string config;  // the "config" object
    // Goes to the outer level of the reply through configReply; a "forceUpdate" key within the
    // config text is a different thing and has its own row.
    bool outerForceUpdate;
    Outcome outcome;
    bool maintenance, forceUpdate, leanplum, zrc;
    const char* kontagentKey;
    const char* appURL;
    bool alertShown;
  };
  const Row rows[] = {
      {"plain", kPlainConfig, false, Outcome::Completed, false, false, false, false, "", "", false},
      {"services on",
       R"({"isLeanplumEnabled":true,"zrcEnabled":"1","kontagentKey":"kt-9","isMaintenance":0})", false,
       Outcome::Completed, false, false, true, true, "kt-9", "", false},
      {"forced update at the outer level",
       R"({"isMaintenance":false,"forceUpdateUrl":"https://store.example/app"})", true, Outcome::Waiting,
       false, true, false, false, "", "https://store.example/app", false},
      {"forced update inside config is not seen",
       R"({"forceUpdate":true,"forceUpdateUrl":"https://other.example"})", false, Outcome::Completed, false,
       false, false, false, "", "https://store.example/app", false},
      {"maintenance", R"({"isMaintenance":true,"maintenanceTitle":"Closed","maintenaceMessage":"Back soon"})",
       false, Outcome::Waiting, true, false, false, false, "", "https://store.example/app", true},
      {"maintenance and forced update",
       R"({"isMaintenance":"true","forceUpdateUrl":"u2","maintenanceTitle":"T","maintenaceMessage":"M"})",
       true, Outcome::Waiting, true, true, false, false, "", "u2", true},
      // An empty configuration completes and keeps what an earlier one set.
      {"empty config", "{}", false, Outcome::Completed, true, true, false, false, "", "u2", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the alerts of the row before, as the count is checked for each row separately.
    shell::JavaRegistry::clearCalls();
    freshStep();
    engine::Dictionary* before = manager->getGameConfig();
    engine::Object* reply = parse(configReply(row.outerForceUpdate, row.config));
    EXPECT_EQ(outcomeOf([&] { manager->GetGameConfigSuccess(reply); }), row.outcome);
    EXPECT_EQ(manager->isMaintenance(), row.maintenance);
    EXPECT_EQ(manager->isForceUpdate(), row.forceUpdate);
    EXPECT_EQ(manager->isLeanplumEnabled(), row.leanplum);
    EXPECT_EQ(manager->isZRCEnabled(), row.zrc);
    EXPECT_EQ(manager->GetKontagentKey(), row.kontagentKey);
    EXPECT_EQ(manager->getAppURL(), row.appURL);
    // For the empty config the pointer itself is compared, which proves the stored dictionary was
    // left in place. For the others the JSON texts are compared, since parsing the row again makes
    // a different object.
    if (row.config == "{}") {
      EXPECT_EQ(manager->getGameConfig(), before) << "nothing is stored";
    } else {
      EXPECT_EQ(jsonOf(manager->getGameConfig()), jsonOf(parse(row.config)));
    }
    const std::vector<shell::JavaCall> shown = alerts();
    // Stops the test on a wrong count, because shown[0] is read below.
    ASSERT_EQ(shown.size(), row.alertShown ? 1u : 0u);
    if (row.alertShown) {
      auto* config = manager->getGameConfig();
      EXPECT_EQ(shown[0].args[0].text(),
                zephrin::ZPBasicVO::TextValue(config->objectForKey("maintenanceTitle")));
      EXPECT_EQ(shown[0].args[1].text(),
                zephrin::ZPBasicVO::TextValue(config->objectForKey("maintenaceMessage")));
    }
  }
}

TEST_F(GameDataTest, BadConfigurationRepliesFailTheStepWithTheReportAndKeepTheSwitches) {
  // Loads a recognisable state: the ZRC switch on and the key "k1". Each bad reply must leave both
  // as they are, and several of them carry a switch of their own, so a handler that applied values
  // before checking the shape would be noticed.
  freshStep();
  ASSERT_EQ(outcomeOf([&] {
              manager->GetGameConfigSuccess(
                  parse(configReply(false, R"({"zrcEnabled":true,"kontagentKey":"k1"})")));
            }),
            Outcome::Completed);
  engine::Dictionary* kept = manager->getGameConfig();
  const char* const replies[] = {
      "<null>",                                  // no "result"
      R"("gameConfig")",                         // a bare text
      R"([{"gameConfig":{"config":{"a":1}}}])",  // an array
      R"({})",                                   // no "gameConfig"
      R"({"gameConfig":"x"})",                   // "gameConfig" of another kind
      R"({"gameConfig":{}})",                    // no "config"
      R"({"gameConfig":{"forceUpdate":true}})",  // no "config", a switch beside it
      R"({"gameConfig":{"config":[1,2]}})",      // "config" of another kind
      R"({"gameConfig":{"config":"isMaintenance"}})",
      R"({"config":{"isMaintenance":true}})",  // "config" at the wrong level
  };
  for (const char* json : replies) {
    SCOPED_TRACE(json);
    // Both captures live for one reply, so the text found and the single report belong to that
    // reply and not to one before it.
    testsupport::LogCapture log;
    testsupport::ErrorReportCapture reports;
    freshStep();
    EXPECT_EQ(outcomeOf([&] { manager->GetGameConfigSuccess(parse(json)); }), Outcome::Failed);
    EXPECT_TRUE(log.contains("GameConfig Read Failed"));
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_EQ(reports.reports()[0].tag, "GameConfig Read Failed");
    EXPECT_EQ(reports.reports()[0].owner, "");
    // Comparing pointers shows that the dictionary was neither replaced nor rebuilt with equal
    // contents.
    EXPECT_EQ(manager->getGameConfig(), kept);
    EXPECT_TRUE(manager->isZRCEnabled());
    EXPECT_FALSE(manager->isMaintenance());
    EXPECT_FALSE(manager->isForceUpdate());
    EXPECT_EQ(manager->GetKontagentKey(), "k1");
  }
  // The failure handler receives a status text, not a reply. The text is expected after the tag in
  // the log and as the second field of the report, unchanged, even when it is a piece of HTML.
  for (const char* status : {"DC_NO_NETWORK", "DC_RESPONSE_ERROR", "JSON_ERROR", "<html>oops</html>"}) {
    SCOPED_TRACE(status);
    testsupport::LogCapture log;
    testsupport::ErrorReportCapture reports;
    freshStep();
    EXPECT_EQ(outcomeOf([&] { manager->GetGameConfigFailed(engine::String::create(status)); }),
              Outcome::Failed);
    EXPECT_TRUE(log.contains(std::string("GameConfig Read Failed: ") + status));
    EXPECT_EQ(reports.reports(),
              (std::vector<testsupport::ErrorReport>{{"GameConfig Read Failed", status, ""}}));
  }
}

// Each record has a purpose. L1 gives its coins as the text "20" and leaves out showPopup, to
// check conversion and defaults; the null in third place cuts the walk short although a valid
// record follows; "oddSheet" is a text where an array belongs.
const char* const kSmallContent = R"({"content":{
  "levels":[{"id":0,"name":"L0","xpRequired":0,"showPopup":true,"coinReward":10},
            {"id":1,"name":"L1","xpRequired":100,"coinReward":"20"},
            null,
            {"id":3,"name":"after the null"}],
  "rewards":[{"id":"r_50","name":"Energy gift","coins":0,"energy":5},{"id":"r_53","coins":500}],
  "oddSheet":"not a sheet",
  "emptySheet":[]}})";

TEST_F(GameDataTest, SheetsBecomeValueObjectsBuiltAfreshOnEachRequest) {
  freshStep();
  ASSERT_EQ(outcomeOf([&] { manager->GetGameDataSuccess(parse(kSmallContent)); }), Outcome::Completed);

  engine::Array* levels = manager->GetVOArray<gvb::LevelVO>("levels");
  ASSERT_EQ(levels->count(), 2u) << "the walk stops at the first null";
  auto* l1 = static_cast<gvb::LevelVO*>(levels->objectAtIndex(1));
  EXPECT_EQ(l1->getName(), "L1");
  EXPECT_EQ(l1->getXpRequired(), 100);
  EXPECT_EQ(l1->getCoinReward(), 20);
  EXPECT_FALSE(l1->getShowPopup()) << "absent reads false";
  EXPECT_TRUE(static_cast<gvb::LevelVO*>(levels->objectAtIndex(0))->getShowPopup());

  engine::Array* rewards = manager->GetVOArray<gvb::RewardVO>("rewards");
  ASSERT_EQ(rewards->count(), 2u);
  EXPECT_EQ(static_cast<gvb::RewardVO*>(rewards->objectAtIndex(0))->getEnergy(), 5);
  EXPECT_EQ(static_cast<gvb::RewardVO*>(rewards->objectAtIndex(1))->getId(), "r_53");

  // A sheet that is absent, of the wrong kind or empty gives an empty array and not null, so
  // callers can loop over the result unchecked. getSheetData differs: it returns null for an
  // absent sheet and for one of the wrong kind.
  for (const char* name : {"missing", "oddSheet", "emptySheet", ""}) {
    engine::Array* none = manager->GetVOArray<gvb::RewardVO>(name);
    ASSERT_NE(none, nullptr) << name;
    EXPECT_EQ(none->count(), 0u) << name;
  }
  EXPECT_EQ(manager->getSheetData("oddSheet"), nullptr);
  EXPECT_EQ(manager->getSheetData("missing"), nullptr);
  ASSERT_NE(manager->getSheetData("levels"), nullptr);
  // The raw sheet still has all four entries, the null included, while the value objects built
  // from it number two.
  EXPECT_EQ(manager->getSheetData("levels")->count(), 4u);

  // A holder keeps what it got when the data are replaced.
  levels->retain();
  EXPECT_NE(manager->GetVOArray<gvb::LevelVO>("levels"), levels) << "a new array on each request";
  freshStep();
  ASSERT_EQ(outcomeOf([&] {
              manager->GetGameDataSuccess(parse(R"({"content":{"levels":[{"id":0,"name":"new"}]}})"));
            }),
            Outcome::Completed);
  // Lets go of autoreleased references, so that the test's own retain is what keeps the old array.
  // Without the drain, the checks below could pass merely because the pool still held it.
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(manager->GetVOArray<gvb::LevelVO>("levels")->count(), 1u);
  ASSERT_EQ(levels->count(), 2u);
  EXPECT_EQ(static_cast<gvb::LevelVO*>(levels->objectAtIndex(1))->getName(), "L1");
  levels->release();
}

TEST_F(GameDataTest, BadGameDataRepliesFailTheStepWithTheReportAndKeepTheData) {
  freshStep();
  ASSERT_EQ(outcomeOf([&] { manager->GetGameDataSuccess(parse(kSmallContent)); }), Outcome::Completed);
  // The stored data are compared with this pointer after each bad reply, and the levels are also
  // read again, to show the sheets remain usable and not just present.
  engine::Dictionary* kept = manager->getGameData();
  const char* const replies[] = {"<null>",
                                 R"("content")",
                                 R"([])",
                                 R"({})",
                                 R"({"content":null})",
                                 R"({"content":[{"levels":[]}]})",
                                 R"({"content":7})",
                                 R"({"data":{"levels":[]}})"};
  for (const char* json : replies) {
    SCOPED_TRACE(json);
    testsupport::LogCapture log;
    freshStep();
    EXPECT_EQ(outcomeOf([&] { manager->GetGameDataSuccess(parse(json)); }), Outcome::Failed);
    EXPECT_TRUE(log.contains("GameData Read Failed"));
    EXPECT_EQ(manager->getGameData(), kept);
    EXPECT_EQ(manager->GetVOArray<gvb::LevelVO>("levels")->count(), 2u);
  }
  testsupport::LogCapture log;
  // Spans both failures below, so the final comparison also fixes their order and that there is
  // one report for each. A reply of the wrong shape is reported as its JSON text, a failed call as
  // its status text.
  testsupport::ErrorReportCapture reports;
  freshStep();
  EXPECT_EQ(outcomeOf([&] { manager->GetGameDataSuccess(parse(R"({"content":7,"x":"y"})")); }),
            Outcome::Failed);
  freshStep();
  EXPECT_EQ(outcomeOf([&] { manager->GetGameDataFailed(engine::String::create("DC_SEND_ERROR")); }),
            Outcome::Failed);
  EXPECT_TRUE(log.contains("GameData Read Failed: DC_SEND_ERROR"));
  EXPECT_EQ(reports.reports(),
            (std::vector<testsupport::ErrorReport>{{"GameData Read Failed", R"({"content":7,"x":"y"})", ""},
                                                   {"GameData Read Failed", "DC_SEND_ERROR", ""}}));
  EXPECT_EQ(manager->getGameData(), kept);
}

// ---- Over the JSON-RPC client

Json::Value requestOf(const testsupport::PeerRequest& request) {
  Json::Value value;
  Json::Reader reader;
  // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and cannot
  // be used in a function that returns one. After a failed parse the checks on the returned value
  // fail as well.
  EXPECT_TRUE(reader.parse(request.body, value)) << request.body;
  return value;
}

TEST_F(GameDataTest, CallsSendVersionPlatformAndIdAsTexts) {
  struct Row {
    std::string version, platform, socialId;
  };
  const Row rows[] = {
      {"1.10", "android", "00123"},                    // would travel as 1.1 and 123
      {"2.0", "amazon", "9007199254740993"},           // 2 and an inexact number
      {"3 \"beta\" \\ x", "and\nroid", "id\"},{\"x"},  // quotes, backslashes and control bytes stay inside
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const std::string cls = quandor::ZPGenericUtils::kJavaClass;
    // Replaces the fixture's answers with the row's. The row is captured by value, as the registry
    // keeps the function until TearDown, after the table has gone out of scope.
    shell::JavaRegistry::add(cls, "GetGameVersion", kText,
                             [row](const shell::JavaArgs&) { return shell::JavaValue(row.version); });
    shell::JavaRegistry::add(cls, "GetPlatform", kText,
                             [row](const shell::JavaArgs&) { return shell::JavaValue(row.platform); });
    zephrin::ZPUserDataManager::GetInstance()->SetFacebookID(row.socialId);
    // One peer serves both calls, so it looks for the method name in the body to choose which
    // result to send back. The configuration has to be a plain one, since any other could leave
    // the step waiting.
    LoopbackPeer peer([](const testsupport::PeerRequest& request, int) {
      const bool config = request.body.find("getGameConfig") != std::string::npos;
      return PeerScript::http(
          200, std::string(R"({"id":1,"jsonrpc":"2.0","result":)") +
                   (config ? configReply(false, kPlainConfig) : R"({"content":{"levels":[]}})") + "}");
    });
    EXPECT_EQ(outcomeOverTheWire(peer, [] { ZPGameDataManager::GetGameConfig(); }), Outcome::Completed);
    EXPECT_EQ(outcomeOverTheWire(peer, [] { ZPGameDataManager::GetGameData(); }), Outcome::Completed);
    ASSERT_EQ(peer.requestCount(), 2u);
    struct Expected {
      const char* method;
      std::vector<std::string> params;
    };
    // The two methods take the same three texts in opposite order: version, platform, id for the
    // configuration and id, platform, version for the game data. The entries follow the order in
    // which the calls were made above.
    const Expected expected[] = {{"GameData.getGameConfig", {row.version, row.platform, row.socialId}},
                                 {"GameData.getGameData", {row.socialId, row.platform, row.version}}};
    for (std::size_t i = 0; i < 2; ++i) {
      const testsupport::PeerRequest request = peer.requests()[i];
      EXPECT_EQ(request.target, "/jsonrpc/v1/");
      const Json::Value body = requestOf(request);
      EXPECT_EQ(body["method"].asString(), expected[i].method);
      const Json::Value& params = body["params"];
      ASSERT_EQ(params.size(), 4u) << request.body;
      for (Json::ArrayIndex p = 0; p < 3; ++p) {
        // Checked apart from the value because jsoncpp's asString also converts numbers: an
        // argument sent as the number 123 would still read as "123".
        EXPECT_TRUE(params[p].isString()) << "argument " << p << " of " << request.body;
        EXPECT_EQ(params[p].asString(), expected[i].params[p]);
      }
      EXPECT_TRUE(params[3].isNull());
    }
  }
}

TEST_F(GameDataTest, BadBodiesFromTheBackendFailTheStepWithTheReport) {
  // The report is looked for as a part of the log. Rows with a text after the tag fix the reason
  // too; rows with the tag alone only require that the failure was reported.
  struct Row {
    const char* name;
    PeerScript script;
    const char* report;
  };
  // The rows break at different layers. "42" is valid JSON but not an object, status 500 fails
  // although its body parses, and "truncated" promises 100 bytes, sends the 10 of {"result": and
  // then resets the connection.
  const Row rows[] = {
      {"garbage", PeerScript::http(200, "<<not json>>"), "GameConfig Read Failed: <<not json>>"},
      {"empty body", PeerScript::http(200, ""), "GameConfig Read Failed: DC_RESPONSE_ERROR"},
      {"bare value", PeerScript::http(200, "42"), "GameConfig Read Failed: JSON_ERROR"},
      {"server error status", PeerScript::http(500, R"({"result":{}})"),
       "GameConfig Read Failed: DC_SEND_ERROR"},
      {"error member", PeerScript::http(200, R"({"error":{"code":-32601,"message":"no such method"}})"),
       "GameConfig Read Failed"},
      {"result without gameConfig", PeerScript::http(200, R"({"result":{"content":{}}})"),
       "GameConfig Read Failed"},
      {"truncated", PeerScript().send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"result\":").reset(),
       "GameConfig Read Failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::LogCapture log;
    LoopbackPeer peer(row.script);
    EXPECT_EQ(outcomeOverTheWire(peer, [] { ZPGameDataManager::GetGameConfig(); }), Outcome::Failed);
    EXPECT_TRUE(log.contains(row.report));
  }
  testsupport::LogCapture log;
  // Here the HTTP reply is complete and only the JSON is cut off, unlike the "truncated" row,
  // where the connection itself breaks.
  LoopbackPeer peer(PeerScript::http(200, "{\"result\":"));
  EXPECT_EQ(outcomeOverTheWire(peer, [] { ZPGameDataManager::GetGameData(); }), Outcome::Failed);
  EXPECT_TRUE(log.contains("GameData Read Failed"));
}

TEST_F(GameDataTest, FailingCallIsStartedThreeTimesThenTheRetriesRunOut) {
  testsupport::LogCapture log;
  LoopbackPeer peer(PeerScript::http(200, "garbage"));
  quandor::JSONRPCClient::SetURL(peer.url("/jsonrpc/v1/"));
  freshStep();
  // Set directly and without the first-start condition of outcomeOverTheWire, so each restart
  // sends a request of its own. That is what makes the number of requests equal the number of
  // starts.
  step->call = [] { ZPGameDataManager::GetGameConfig(); };
  ZPSequenceController::GetInstance()->StartZPSequencedProcess(kLoading);
  EXPECT_TRUE(testsupport::pumpUntil([&] { return watcher->count > 0; }));
  EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
  // Gives a wrongly sent fourth request time to show up before the counts are checked.
  testsupport::pumpFor(200);
  EXPECT_EQ(watcher->count, 1);
  EXPECT_EQ(step->starts, 3);
  EXPECT_EQ(peer.requestCount(), 3u) << "nothing more is sent once the retries ran out";
  int reports = 0;
  for (const std::string& line : log.lines())
    reports += line.find("GameConfig Read Failed") != std::string::npos;
  EXPECT_EQ(reports, 3);
  // Cleared before TearDown pumps frames again, so that nothing there can send another request.
  step->call = nullptr;
}

// ---- Against the local world and its sample game data

using vofields::Kind;

// An empty indentation makes jsoncpp write everything on one line. Expected and actual containers
// both pass through here, so layout cannot make them differ.
std::string compactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// What a member of that kind reads from a fixture value, in the form the
// field table shows it.
std::string expectedReading(Kind kind, const Json::Value& v) {
  // Holds values outside the range of int at its ends: 3000000000 is expected as 2147483647. Only
  // Kind::Int uses it; Kind::Long shows the full value.
  auto clampInt = [](long long n) {
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
  };
  // Follows the kind of the JSON value. A real loses its fraction toward zero, so 2.7 gives 2 and
  // -2.7 gives -2; a text is read as far as its digits go, so "12abc" gives 12 and "abc" gives 0.
  auto integral = [&]() -> long long {
    if (v.isBool()) return v.asBool();
    if (v.isInt64()) return v.asInt64();
    if (v.isNumeric()) return static_cast<long long>(v.asDouble());
    if (v.isString()) return std::strtoll(v.asCString(), nullptr, 10);
    return 0;
  };
  auto real = [&]() -> double {
    if (v.isNumeric() || v.isBool()) return v.asDouble();
    if (v.isString()) return std::strtod(v.asCString(), nullptr);
    return 0;
  };
  // Covers absent keys as well, since looking up a missing member of a constant jsoncpp value
  // yields null.
  if (v.isNull()) return vofields::zeroFor(kind);
  switch (kind) {
    case Kind::Text:
      if (v.isString()) return v.asString();
      if (v.isBool()) return v.asBool() ? "1" : "0";
      // Must come before the general number case, which writes six decimals: 7 reads "7", but 1.5
      // reads "1.500000". A whole number too large for int falls through to that case, so
      // 3000000000 reads "3000000000.000000".
      if (v.isInt()) return std::to_string(v.asInt());
      if (v.isNumeric()) {
        char text[64];
        std::snprintf(text, sizeof text, "%lf", v.asDouble());
        return text;
      }
      return "";
    case Kind::Int:
      return v.isObject() || v.isArray() ? "0" : std::to_string(clampInt(integral()));
    case Kind::Long:
      return v.isObject() || v.isArray() ? "0" : std::to_string(integral());
    case Kind::Float:
      // Narrowed to float before it is shown, so that the expectation is rounded in the same way
      // as a float member.
      return vofields::show(static_cast<float>(real()));
    case Kind::Double:
      return vofields::show(real());
    case Kind::Bool:
      // For texts, just the empty one, "0" and "false" read as false. The comparison is exact, so
      // "False" or "no" count as true.
      if (v.isString())
        return vofields::show(!(v.asString().empty() || v.asString() == "0" || v.asString() == "false"));
      if (v.isObject() || v.isArray()) return "false";
      return vofields::show(v.isDouble() ? true : integral() != 0);
    case Kind::Dict:
      return v.isObject() ? compactJson(v) : "null";
    case Kind::Array:
      return v.isArray() ? compactJson(v) : "null";
  }
  return "?";
}

// A container member's reading re-written by jsoncpp, so both sides compare
// as JSON values (the framework writes reals with six decimals).
std::string normalised(Kind kind, const std::string& reading) {
  // Only containers are parsed and written again; for example [1.500000] becomes [1.5]. jsoncpp
  // also keeps members sorted by key, so their order drops out of the comparison. A text that
  // cannot be parsed comes back wrapped in a message, which makes the comparison fail and shows
  // the reading.
  if ((kind != Kind::Dict && kind != Kind::Array) || reading == "null") return reading;
  Json::Value value;
  Json::Reader reader;
  if (!reader.parse(reading, value)) return "<unparsable " + reading + ">";
  return compactJson(value);
}

// Reads the sheet from the source tree and not through the backend, so the expected values are
// independent of the transport and parsing under test.
Json::Value fixtureSheet(const std::string& name) {
  const std::string text =
      testsupport::readFile(testsupport::sourceDir() + "/tools/localworld/fixtures/sheets/" + name + ".json");
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value)) << name;
  return value;
}

TEST_F(GameDataTest, LocalWorldSampleDataBecomeValueObjectsWithTheirCountsAndTypedFields) {
  testsupport::LocalWorld world;
  EXPECT_EQ(outcomeOverTheWire(world.backendUrl(), [] { ZPGameDataManager::GetGameConfig(); }),
            Outcome::Completed);
  EXPECT_FALSE(manager->isMaintenance());
  EXPECT_FALSE(manager->isForceUpdate());
  EXPECT_FALSE(manager->isLeanplumEnabled()) << "loading never finishes with it on";
  EXPECT_EQ(outcomeOverTheWire(world.backendUrl(), [] { ZPGameDataManager::GetGameData(); }),
            Outcome::Completed);

  int sheets = 0;
  // The function is generic because it is called once for each value-object class, with that
  // class's own table of fields; the class is taken from the table's element type. An ASSERT
  // inside returns from this call only, so one broken sheet does not keep the others from being
  // checked.
  vofields::forEachValueObjectClass([&](const char* sheet, const char* name, const auto& fields) {
    using T = typename std::decay_t<decltype(fields)>::value_type::Object;
    // Classes without a sheet of their own are passed over, and are not part of the total checked
    // after the walk.
    if (!sheet) return;
    SCOPED_TRACE(name);
    ++sheets;
    const Json::Value records = fixtureSheet(sheet);
    ASSERT_TRUE(records.isArray());
    ASSERT_GT(records.size(), 0u) << "the sample data hold every sheet the game reads";
    engine::Array* objects = manager->GetVOArray<T>(sheet);
    // Must hold before the records are walked by index. As GetVOArray stops at the first null,
    // equal counts also mean that no null record cut the sheet short.
    ASSERT_EQ(objects->count(), records.size());
    for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
      const T& vo = *static_cast<T*>(objects->objectAtIndex(i));
      for (const auto& field : fields) {
        SCOPED_TRACE(std::string(field.key) + " of record " + std::to_string(i));
        EXPECT_EQ(normalised(field.kind, field.read(vo)), expectedReading(field.kind, records[i][field.key]));
      }
    }
  });
  // Guards against a walk that silently covers less: a class dropped from the table, or one that
  // lost its sheet name, would otherwise go unnoticed.
  EXPECT_EQ(sheets, 17);

  // The sample data's own rules that later screens rely on.
  engine::Array* levels = manager->GetVOArray<gvb::LevelVO>("levels");
  // A level's id is its number: the entry at index i is level i + 1.
  for (std::size_t i = 0; i < levels->count(); ++i)
    EXPECT_EQ(static_cast<gvb::LevelVO*>(levels->objectAtIndex(i))->getId(), static_cast<int>(i) + 1);
  EXPECT_EQ(static_cast<gvb::LevelVO*>(levels->objectAtIndex(0))->getXpRequired(), 0);
  std::vector<std::string> rewardIds;
  engine::Array* rewards = manager->GetVOArray<gvb::RewardVO>("rewards");
  for (engine::Object* o : *rewards) rewardIds.push_back(static_cast<gvb::RewardVO*>(o)->getId());
  for (const char* id : {"r_50", "r_53", "r_59", "r_60", "r_61"})
    EXPECT_NE(std::find(rewardIds.begin(), rewardIds.end(), id), rewardIds.end()) << id;
}

TEST_F(GameDataTest, LocalWorldConfigurationBranchesAndFaults) {
  testsupport::LocalWorld world;
  const std::string url = world.backendUrl();
  // Parses the reply, plants it as the answer to the next configuration call and makes that call,
  // so the same replies as in the direct tests travel the whole way through the client.
  auto config = [&](const std::string& json) {
    Json::Value value;
    Json::Reader().parse(json, value);
    world.answerNext("GameData.getGameConfig", value);
    return outcomeOverTheWire(url, [] { ZPGameDataManager::GetGameConfig(); });
  };
  EXPECT_EQ(config(configReply(true, R"({"forceUpdateUrl":"https://store.example/app"})")), Outcome::Waiting);
  EXPECT_TRUE(manager->isForceUpdate());
  EXPECT_EQ(manager->getAppURL(), "https://store.example/app");
  EXPECT_EQ(config(configReply(
                false, R"({"isMaintenance":true,"maintenanceTitle":"Closed","maintenaceMessage":"Soon"})")),
            Outcome::Waiting);
  // Counts from the start of the test, so it also proves that the forced update before it raised
  // no alert.
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].args[0].text(), "Closed");
  EXPECT_EQ(alerts()[0].args[1].text(), "Soon");
  EXPECT_EQ(outcomeOverTheWire(url, [] { ZPGameDataManager::GetGameConfig(); }), Outcome::Completed)
      << "the sample configuration again";
  EXPECT_FALSE(manager->isMaintenance());

  for (const char* kind : {"garbage", "empty", "noresult", "http500", "error"}) {
    SCOPED_TRACE(kind);
    testsupport::LogCapture log;
    // The fault is meant for one call. That is enough, because restarts within outcomeOverTheWire
    // send nothing, and so each fault is used up by the call right after it.
    world.faultNext("GameData.getGameConfig", kind);
    EXPECT_EQ(outcomeOverTheWire(url, [] { ZPGameDataManager::GetGameConfig(); }), Outcome::Failed);
    EXPECT_TRUE(log.contains("GameConfig Read Failed"));
    world.faultNext("GameData.getGameData", kind);
    EXPECT_EQ(outcomeOverTheWire(url, [] { ZPGameDataManager::GetGameData(); }), Outcome::Failed);
    EXPECT_TRUE(log.contains("GameData Read Failed"));
  }
}

TEST_F(GameDataTest, LocalWorldMethodFailingThreeTimesRunsOutOfRetriesThenLoadsOnRequest) {
  testsupport::LocalWorld world;
  quandor::JSONRPCClient::SetURL(world.backendUrl());
  // Three failures match the three starts the sequencer makes before giving up, so the retries run
  // out exactly when the backend is ready to answer properly.
  world.failNext("GameData.getGameData", 3);
  freshStep();
  step->call = [] { ZPGameDataManager::GetGameData(); };
  ZPSequenceController::GetInstance()->StartZPSequencedProcess(kLoading);
  EXPECT_TRUE(testsupport::pumpUntil([&] { return watcher->count > 0; }));
  EXPECT_EQ(step->starts, 3);
  EXPECT_EQ(step->completions, 0);
  // The player asks again (the retry popup): a fresh count, and the fourth
  // call gets the data.
  ZPSequenceController::GetInstance()->StartZPSequencedProcess(kLoading);
  EXPECT_TRUE(testsupport::pumpUntil([&] { return step->completions > 0; }));
  // The step was not queued afresh in between, so the count carries on from 3. One more start is
  // enough, as the fourth call succeeds.
  EXPECT_EQ(step->starts, 4);
  EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
  step->call = nullptr;
  int calls = 0;
  // Adds 1 for each recorded call of this method and 0 for others. Four in total shows that the
  // backend saw one call for each start.
  for (const Json::Value& call : world.calls()) calls += call["method"].asString() == "GameData.getGameData";
  EXPECT_EQ(calls, 4);
  EXPECT_GT(manager->GetVOArray<gvb::LevelVO>("levels")->count(), 0u);
}

}  // namespace
