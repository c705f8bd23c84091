// test-labels: net
// The user-data manager against a scripted loopback backend (the arguments it
// really sends, the publisher id's reuse, the loading steps' outcomes through
// the sequencer, bad replies that must leave the stored record intact), and
// the whole record road against the local world: first and second start, the
// 8-second rule, counters and the ledger, failing methods.
#include "FramePump.h"
#include "RecordStepsSupport.h"
#include "publisher/userdata/ZPUserDataManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ErrorReportCapture.h"
#include "LocalWorld.h"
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
#include "game/session/GVBUserData.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPDynamoDBParser.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using gvb::GVBUserData;
using quandor::QNDJSONParser;
using quandor::QNDUserDefaults;
using quandor::ZPSequenceController;
using testsupport::LoopbackPeer;
using testsupport::PeerRequest;
using testsupport::PeerScript;
using zephrin::ZPUserDataManager;

using timertest::MovedClock;
using timertest::pauseTimersAtExit;

const char* const kUtils = "com/quandor/qndjavalib/ZPGenericUtils";

// A backend whose reply bodies the test sets per method (default: an empty
// success); it records each request's method and params.
class ScriptedBackend {
 public:
  // Requests are answered by answer() on this object, so the object must stay where it is: the
  // lambda holds its address. The second argument of the script is ignored, because replies depend
  // on the method name alone.
  ScriptedBackend() : peer_([this](const PeerRequest& r, int) { return answer(r); }) {}
  std::string url() const { return peer_.url("/jsonrpc/v1/"); }
  // The body stays in force for later calls of the method until it is replaced, which is why one
  // reply() serves all three starts of a failing step. The text is sent as given, so it may be
  // broken JSON or empty.
  void reply(const std::string& method, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[method] = body;
  }
  struct Call {
    std::string method;
    Json::Value params;
  };
  // Returns copies in order of arrival, taken under the lock, so a test can index into the result
  // while more requests come in. A list fetched earlier does not grow; tests fetch it again after
  // further calls.
  std::vector<Call> calls(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.method == method) out.push_back(c);
    return out;
  }
  // Counts requests of all methods, scripted or not, so a test can prove complete silence without
  // naming the methods that might have been called.
  std::size_t total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
  }

 private:
  // Picks the reply by method name. The HTTP status is 200 in each case, so a failure scripted
  // here lies in the body: an "error" member, a wrong shape, or no JSON at all.
  PeerScript answer(const PeerRequest& r) {
    Json::Value request;
    Json::Reader().parse(r.body, request);
    std::lock_guard<std::mutex> lock(mutex_);
    // The call is recorded before its reply leaves. A test can therefore see the count rise while
    // the client has not handled the answer yet, which is why waitFor() also asks for idle().
    calls_.push_back({request["method"].asString(), request["params"]});
    auto it = bodies_.find(request["method"].asString());
    return PeerScript::http(200,
                            it != bodies_.end() ? it->second : R"({"id":1,"jsonrpc":"2.0","result":{}})");
  }
  mutable std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::vector<Call> calls_;
  // Declared last on purpose: members are built in order and destroyed in reverse, so the mutex
  // and the containers that answer() uses exist before the peer starts and outlive it.
  LoopbackPeer peer_;
};

// The result is pasted in as raw JSON, so the caller supplies valid JSON text: ok("{}") gives an
// empty object, while a text result needs its own quotes, as in R"("text")".
std::string ok(const std::string& result) { return R"({"id":1,"jsonrpc":"2.0","result":)" + result + "}"; }

using Step = testsupport::LoadingStep;

// Fixture for the manager against the scripted backend. Manager, sequencer, settings and Java
// registry are process-wide singletons, so SetUp and TearDown bring them back to a known state;
// otherwise a test would see the ids or settings of the one before it.
class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    // The file saver is pointed at this test's temporary directory before the settings are touched
    // below, so that what the test stores is kept apart from other tests.
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/"));
    device("GetPlatform", "google");
    device("GetVersionName", "1.10");
    device("GetDeviceIdentifier", "vendor-1");
    device("GetAdvertisingIdentifier", "ad-1");
    device("GetPushRegistrationID", "");
    // The remembered documents path and the loaded settings belong to the previous test's
    // directory. Both go before "deviceId" is written; the other way round, the write would go
    // into settings that are about to be thrown away.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
    QNDUserDefaults::standardUserDefaults()->setString("dev-1", "deviceId");
    quandor::JSONRPCClient::SetURL(backend_.url());
    ZPSequenceController::GetInstance();
    // Wherever a test resets the manager it sets the prefix again right after, as here; the
    // expected social ids such as "gvb_123" rest on it.
    manager()->ResetForTesting();
    manager()->setPreFix("gvb_");
    // The fixture keeps the reference that new gives and releases it itself, in TearDown() or
    // restart(), after the manager has been told to let go of the record.
    record_ = new GVBUserData();
    manager()->setZPUserObject(record_);
  }
  // The order matters. Running requests end first and their replies are delivered while the record
  // is still attached; then the sequences stop, and only then is the record detached and released.
  // The second deliver() lets out what is still queued before settings and registry are cleared.
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::deliver();
    ZPSequenceController::GetInstance()->SuspendSequencer(ZPUserDataManager::kBasicLoading);
    ZPSequenceController::GetInstance()->SuspendSequencer(ZPUserDataManager::kFBDataLoading);
    manager()->setZPUserObject(nullptr);
    record_->release();
    testsupport::deliver();
    QNDUserDefaults::discardForTesting();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
  }
  static ZPUserDataManager* manager() { return ZPUserDataManager::GetInstance(); }
  // Registers a Java method without arguments that returns a fixed text. Tests call it again in
  // mid-run to change an answer, for example from "ad-1" to "ad-2". The value is captured by copy,
  // so a temporary may be passed.
  static void device(const char* method, const std::string& value) {
    shell::JavaRegistry::add(kUtils, method, "()Ljava/lang/String;",
                             [value](const shell::JavaArgs&) { return shell::JavaValue(value); });
  }
  // True when no client connection is open. Combined with a call count it tells "the reply has
  // been dealt with" from "the request has merely arrived".
  static bool idle() {
    return quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->GetConnectionCount() == 0;
  }

  // Runs call as the one step of the basic loading sequence until it
  // completed or the sequencer gave up after three starts.
  struct Outcome {
    // A start is counted for each attempt, so a step that fails for good shows 3 starts, 0
    // completions and exceeded set, while one that succeeds on its last attempt shows 3 starts and
    // 1 completion.
    int starts, completions;
    bool exceeded;
  };
  // Drives call through the real sequencer. The step listens for the retry notification before the
  // sequence starts, then frames are pumped until it completed or gave up and no connection is
  // open. The result of the pump is not checked here: after a timeout the caller sees 0
  // completions with exceeded unset.
  Outcome runStep(const std::string& sequence, std::function<void()> call) {
    auto* step = new Step(std::move(call));
    quandor::QNDNotificationCenter* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
    centre->addObserver(step, ENGINE_OBJECT_HANDLER(Step::exceeded),
                        ZPSequenceController::kRetryCountExceeded);
    ZPSequenceController* sequencer = ZPSequenceController::GetInstance();
    sequencer->AddToSequencer(step, ENGINE_OBJECT_HANDLER(Step::start), ENGINE_OBJECT_HANDLER(Step::done),
                              sequence);
    sequencer->StartZPSequencedProcess(sequence);
    testsupport::pumpUntil([&] { return (step->completions > 0 || step->exceededCount > 0) && idle(); });
    // The counters are copied out before the step is released below, since that release may
    // destroy it.
    Outcome out{step->starts, step->completions, step->exceededCount > 0};
    sequencer->SuspendSequencer(sequence);
    // The observer is taken out before the release, so that a retry notification from a later run
    // cannot reach this step.
    centre->removeObserver(step, ZPSequenceController::kRetryCountExceeded);
    step->release();
    return out;
  }
  Outcome basicStep(std::function<void()> call) { return runStep(ZPUserDataManager::kBasicLoading, call); }
  // n is the total number of calls since the test began, not the number of new ones. To wait for
  // one more call, take the count beforehand and pass that plus one.
  bool waitFor(const std::string& method, std::size_t n) {
    return testsupport::pumpUntil([&] { return backend_.calls(method).size() >= n && idle(); });
  }
  static std::string json(engine::Object* o) { return QNDJSONParser::GetJsonString(o); }

  testsupport::TempDir dir_;
  ScriptedBackend backend_;
  GVBUserData* record_ = nullptr;
};

TEST_F(Manager, IdsForGuestsAndSocialPlayers) {
  QNDUserDefaults::standardUserDefaults()->setString("0042", "ZP_ID_KEY");
  // The id is written to the settings first and the manager reset afterwards, so that it has to
  // come from the settings, as on a later start of the game. The leading zeros of "0042" must
  // survive.
  manager()->ResetForTesting();
  manager()->setPreFix("gvb_");
  EXPECT_EQ(manager()->GetUserId(), "0042");
  EXPECT_EQ(manager()->GetUserIdWithPrefix(), "0042");
  // From here on the player is a social one: the social id replaces the stored publisher id, and
  // only now does the prefix apply, "gvb_" + "123" = "gvb_123". The guest id above is used bare.
  manager()->SetFacebookID("123");
  EXPECT_EQ(manager()->GetUserId(), "123");
  EXPECT_EQ(manager()->GetUserIdWithPrefix(), "gvb_123");
}

TEST_F(Manager, PublisherIdIsFetchedOnceAndAskedAgainWhenItsIdentifiersChange) {
  backend_.reply("User.getGameId", ok(R"({"data":{"id":"0042"}})"));
  Outcome first = basicStep([] { manager()->GetGameIDFromServer(); });
  EXPECT_EQ(first.completions, 1);
  std::vector<ScriptedBackend::Call> calls = backend_.calls("User.getGameId");
  ASSERT_EQ(calls.size(), 1u);
  Json::Value expected(Json::arrayValue);
  // The parameters are positional: device id, social id (empty for a guest, "123" after the login
  // further down), vendor id, advertising id, one more text that is empty here, and a closing
  // null. An empty value is sent as an empty text, so later positions do not shift.
  for (const char* p : {"dev-1", "", "vendor-1", "ad-1", ""}) expected.append(p);
  expected.append(Json::Value());
  EXPECT_EQ(calls[0].params, expected) << calls[0].params.toStyledString();
  EXPECT_EQ(manager()->GetZPID(), "0042");
  QNDUserDefaults::discardForTesting();  // on disk at once
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("ZP_ID_KEY"), "0042");
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("vendorID"), "vendor-1");

  // The same device and guest: no request.
  manager()->ResetForTesting();
  manager()->setPreFix("gvb_");
  // The step completes although nothing is sent: the sequencer must still hear of completion when
  // the stored id is reused, or loading would stop at this step. The call count therefore stays at
  // 1.
  EXPECT_EQ(basicStep([] { manager()->GetGameIDFromServer(); }).completions, 1);
  EXPECT_EQ(backend_.calls("User.getGameId").size(), 1u);

  // A new advertising id, then a social login: asked again each time.
  device("GetAdvertisingIdentifier", "ad-2");
  EXPECT_EQ(basicStep([] { manager()->GetGameIDFromServer(); }).completions, 1);
  manager()->SetFacebookID("123");
  EXPECT_EQ(basicStep([] { manager()->GetGameIDFromServer(); }).completions, 1);
  calls = backend_.calls("User.getGameId");
  // One first fetch, one after the new advertising id and one after the social login make 3; the
  // reuse in between added none.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].params[1], "123");
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("ZP_FB_ID_KEY"), "123");

  // The id travels as the text it is.
  basicStep([] { manager()->GetUserDataFromServer(); });
  ASSERT_FALSE(backend_.calls("User.getData").empty());
  EXPECT_EQ(backend_.calls("User.getData")[0].params[0], "gvb_123");
}

TEST_F(Manager, APublisherIdReplyWithoutAnIdFailsTheStep) {
  for (const char* body : {R"({"data":{}})", R"({"data":{"id":""}})", R"({"data":"x"})", "[]"}) {
    // These are well-formed successes, so the step can only fail on their shape: no id, an empty
    // id, "data" as a text, and a result that is an array. None of them may leave anything under
    // ZP_ID_KEY, or the next start would reuse it.
    backend_.reply("User.getGameId", ok(body));
    Outcome o = basicStep([] { manager()->GetGameIDFromServer(); });
    EXPECT_EQ(o.completions, 0) << body;
    EXPECT_TRUE(o.exceeded) << body;
    EXPECT_EQ(o.starts, 3) << body;
    EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("ZP_ID_KEY"), "") << body;
  }
}

TEST_F(Manager, ServerTimeAdvancesWithTheDeviceClock) {
  // The clock is put in place before the server time is fetched, so that the fetch and the later
  // reading both use the clock the test moves.
  MovedClock clock;
  backend_.reply("User.getServerTime", ok(R"({"data":{"time":1700000000}})"));
  EXPECT_EQ(basicStep([] { manager()->GetServerTime(); }).completions, 1);
  // The call carries an array holding one null, which is not the same as an empty array.
  Json::Value onlyNull(Json::arrayValue);
  onlyNull.append(Json::Value());
  EXPECT_EQ(backend_.calls("User.getServerTime")[0].params, onlyNull);
  clock.clock().advanceSeconds(30);
  // Server time is the fetched value plus the device time passed since: 1700000000 + 30 =
  // 1700000030.
  EXPECT_DOUBLE_EQ(manager()->GetCurrentServerTime(), 1700000030.0);
  // A reply without "time" fails the step but keeps the earlier time base. The clock has not moved
  // again, so the same 1700000030 is expected.
  backend_.reply("User.getServerTime", ok(R"({"data":{}})"));
  EXPECT_EQ(basicStep([] { manager()->GetServerTime(); }).completions, 0);
  EXPECT_DOUBLE_EQ(manager()->GetCurrentServerTime(), 1700000030.0);
}

TEST_F(Manager, PushIdIsSentOnlyWhenThereIsOne) {
  // With an empty push id the step counts as done without a request, so a device without one does
  // not hold up the loading sequence.
  EXPECT_EQ(basicStep([] { manager()->SetAPNSKeyToServer(); }).completions, 1);
  EXPECT_TRUE(backend_.calls("User.setApnsKey").empty());
  device("GetPushRegistrationID", "12345");
  EXPECT_EQ(basicStep([] { manager()->SetAPNSKeyToServer(); }).completions, 1);
  ASSERT_EQ(backend_.calls("User.setApnsKey").size(), 1u);
  EXPECT_EQ(backend_.calls("User.setApnsKey")[0].params[2], "12345");  // a text, not a number
}

// Bad replies to "User.getData" fail the step (three starts, then the retry
// notification) and leave the loaded record, stored and members, as it was.
TEST_F(Manager, BadRecordRepliesLeaveTheStoredRecordIntact) {
  // Backend fields come wrapped in a type letter, "S" for text and "N" for a number written as
  // text; "900.000000" must arrive in the coins member as 900. This good load is the state that
  // the bad replies below may not change.
  backend_.reply("User.getData", ok(R"({"data":{"firstName":{"S":"Ann"},"blobVersion":{"N":"24"},)"
                                    R"("coins":{"N":"900.000000"}}})"));
  ASSERT_EQ(basicStep([] { manager()->GetUserDataFromServer(); }).completions, 1);
  ASSERT_EQ(record_->coins, 900);
  // Snapshot of the stored dictionary as text. The loop compares it along with the members,
  // because a bad reply could alter one and leave the other alone.
  const std::string stored = json(record_->getParameters());
  const char* bodies[] = {
      R"({"id":1,"jsonrpc":"2.0","result":{}})",                           // no "data"
      R"({"id":1,"jsonrpc":"2.0","result":{"data":"Ann"}})",               // wrong type
      R"({"id":1,"jsonrpc":"2.0","result":{"data":[1,2]}})",               // wrong type
      R"({"id":1,"jsonrpc":"2.0","result":{"data":{"coins":5,"x":[]}}})",  // entries that decode to nothing
      R"({"id":1,"jsonrpc":"2.0","result":{"data":{}}})",                  // the loaded record vanished
      R"({"id":1,"jsonrpc":"2.0","result":"data"})",
      R"({"id":1,"jsonrpc":"2.0","error":{"code":-32000,"message":"boom"}})",
      "<html>garbage</html>",
      "",
  };
  for (const char* body : bodies) {
    // The entries are whole response bodies and are not wrapped by ok(), since some carry an error
    // or are no JSON at all.
    backend_.reply("User.getData", body);
    Outcome o = basicStep([] { manager()->GetUserDataFromServer(); });
    EXPECT_EQ(o.completions, 0) << body;
    EXPECT_TRUE(o.exceeded) << body;
    EXPECT_EQ(json(record_->getParameters()), stored) << body;
    EXPECT_EQ(record_->coins, 900) << body;
    EXPECT_EQ(record_->firstName, "Ann") << body;
  }
  // For an id already loaded, an empty "data" must not pass for a new player: that would save a
  // default record over the real one and mark the user as fresh. No save and no mark shows that it
  // was refused.
  EXPECT_TRUE(backend_.calls("User.setData").empty());
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("isFreshUser"), "");
}

TEST_F(Manager, AnEmptyRecordIsANewPlayerForAnIdNotLoadedBefore) {
  backend_.reply("User.getData", ok(R"({"data":{}})"));
  ASSERT_EQ(basicStep([] { manager()->GetUserDataFromServer(); }).completions, 1);
  EXPECT_TRUE(record_->getLoadedAsNew());
  // The test asks for no save; a record loaded as new is sent to the backend by itself.
  ASSERT_TRUE(waitFor("User.setData", 1));
  // The same player again: refused. A social login to a new account: new.
  EXPECT_EQ(basicStep([] { manager()->GetUserDataFromServer(); }).completions, 0);
  // The scripted reply is still the empty record. Only the player id changes, from the guest's to
  // "gvb_777", and that makes the same reply acceptable again.
  manager()->SetFacebookID("777");
  EXPECT_EQ(basicStep([] { manager()->GetUserDataFromServer(); }).completions, 1);
}

TEST_F(Manager, PlatformFactsRideAlongUntilTheFirstSuccessAndStoredValuesStayUntouched) {
  // Filling the record directly makes it count as loaded without a request, which saving requires.
  // The platform list from an earlier device gives the current platform something to be added to.
  record_->InitWithDictionary(static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(
      R"({"firstName":"Ann","blobVersion":"24","applicationPlatforms":["amazon"],"platformVersions":{"amazon":"1.0"}})")));
  backend_.reply("User.setData", R"({"id":1,"jsonrpc":"2.0","error":{"code":1}})");
  engine::Dictionary* change = engine::Dictionary::createRetained();  // lives across frames
  change->setObject(quandor::QNDString::createWithInt(3), "avatar");
  manager()->SaveUserDataToServer(change);
  ASSERT_TRUE(waitFor("User.setData", 1));
  // The failed save has already sent the longer list, yet the stored one still holds only
  // "amazon": the addition is made to what is sent, not to the record.
  EXPECT_EQ(json(record_->getParameters()->objectForKey("applicationPlatforms")), R"(["amazon"])");

  backend_.reply("User.setData", ok(R"({"data":{"avatar":{"Value":{"N":"3"}}}})"));
  manager()->SaveUserDataToServer(change);
  ASSERT_TRUE(waitFor("User.setData", 2));
  manager()->SaveUserDataToServer(change);
  ASSERT_TRUE(waitFor("User.setData", 3));
  std::vector<ScriptedBackend::Call> saves = backend_.calls("User.setData");
  // The first save was refused, so the second carries the platform facts again; it succeeds, and
  // the third leaves them out.
  for (int i : {0, 1}) {
    // params[1] maps field names to {"Value":{type:text}}. The list and the map travel as JSON
    // text under names with a trailing underscore, so they are compared as strings: ["amazon"]
    // plus "google" gives ["amazon","google"].
    const Json::Value& sent = saves[i].params[1];
    EXPECT_EQ(sent["currentPlatform"]["Value"]["S"], "google") << i;
    EXPECT_EQ(sent["currentVersion"]["Value"]["S"], "1.10") << i;  // a text, not 1.1
    EXPECT_EQ(sent["applicationPlatforms_"]["Value"]["S"], R"(["amazon","google"])") << i;
    EXPECT_EQ(sent["platformVersions_"]["Value"]["S"], R"({"amazon":"1.0","google":"1.10"})") << i;
  }
  EXPECT_FALSE(saves[2].params[1].isMember("currentPlatform"));
  change->release();
  // The reply echoed the avatar as {"Value":{"N":"3"}}, and the echo was merged into the stored
  // record as the text "3".
  EXPECT_EQ(record_->StoredText("avatar"), "3");
}

// The client drops a call of a method still in flight; the manager holds a
// second save until the first reply and then sends it, merged.
TEST_F(Manager, ASaveAskedForWhileOneIsInFlightWaitsAndIsSent) {
  record_->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(R"({"firstName":"Ann","blobVersion":"24"})")));
  // createRetained() gives the test its own reference, needed because these dictionaries are used
  // over several frames; the loop at the end releases them.
  engine::Dictionary* first = engine::Dictionary::createRetained();
  first->setObject(quandor::QNDString::createWithInt(1), "avatar");
  engine::Dictionary* second = engine::Dictionary::createRetained();
  second->setObject(quandor::QNDString::createWithInt(2), "avatar");
  second->setObject(quandor::QNDString::createWithInt(5), "bingosWon");
  engine::Dictionary* third = engine::Dictionary::createRetained();
  third->setObject(quandor::QNDString::createWithInt(3), "avatar");
  manager()->SaveUserDataToServer(first);
  manager()->SaveUserDataToServer(second);
  // Three saves become two requests. The first goes out at once with avatar 1; the other two are
  // merged while it is in flight, so avatar 2 is overwritten by 3 while bingosWon 5, present only
  // in the second, is kept.
  manager()->SaveUserDataToServer(third);
  ASSERT_TRUE(waitFor("User.setData", 2));
  // More frames are pumped so that a surplus third request would have time to show up before the
  // count is checked.
  for (int i = 0; i < 40; ++i) testsupport::deliver();
  std::vector<ScriptedBackend::Call> saves = backend_.calls("User.setData");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].params[1]["avatar"]["Value"]["N"], "1");
  EXPECT_EQ(saves[1].params[1]["avatar"]["Value"]["N"], "3");
  EXPECT_EQ(saves[1].params[1]["bingosWon"]["Value"]["N"], "5");
  for (engine::Dictionary* d : {first, second, third}) d->release();
}

TEST_F(Manager, SaveRepliesWithoutAnEchoChangeNoStoredValue) {
  record_->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(R"({"firstName":"Ann","blobVersion":"24","coins":"10.000000"})")));
  for (const char* result : {"{}", R"({"data":"x"})", R"({"data":{"coins":"junk"}})", R"("text")"}) {
    backend_.reply("User.setData", ok(result));
    backend_.reply("User.setOffsetData", ok(result));
    // One count serves both methods, because each round sends exactly one call of each and they
    // stay level.
    std::size_t n = backend_.calls("User.setData").size();
    // An empty change set still produces a request, which the wait below relies on.
    manager()->SaveUserDataToServer(engine::Dictionary::create());
    manager()->SaveOffsetUserData();
    ASSERT_TRUE(waitFor("User.setData", n + 1));
    ASSERT_TRUE(waitFor("User.setOffsetData", n + 1));
    // An echo without offsets adds nothing; one without fields merges nothing.
    EXPECT_DOUBLE_EQ(std::stod(record_->StoredText("coins")), 10.0) << result;
    EXPECT_EQ(record_->StoredText("firstName"), "Ann") << result;
    EXPECT_EQ(record_->StoredText("blobVersion"), "24") << result;
  }
}

TEST_F(Manager, NothingIsSavedBeforeTheRecordIsLoaded) {
  manager()->SaveModifiedUserData();
  manager()->SaveOffsetUserData();
  manager()->SaveUserDataToLocal();
  // Sending may be put off to a later frame, so frames are pumped before the silence is believed.
  // The total covers all methods, and the check after it shows that no local copy was written
  // either.
  for (int i = 0; i < 40; ++i) testsupport::deliver();
  EXPECT_EQ(backend_.total(), 0u);
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getObject(ZPUserDataManager::kLocalDataKey), nullptr);
}

TEST_F(Manager, SocialSyncSendsTheProfileTextsAsTheyAre) {
  manager()->setSocialProfileProvider([] {
    zephrin::ZPSocialProfile p;
    p.fbId = "0099";
    // The quotes and the backslash would end the string early, or bring in a second "fbId", if the
    // parameters were put together by pasting text. They have to come back unchanged from a real
    // JSON object.
    p.firstName = "x\",\"fbId\":\"other";
    p.lastName = "back\\slash";
    return p;
  });
  // A player of an earlier run: there is a publisher id to join.
  QNDUserDefaults::standardUserDefaults()->setString("zp-1", "ZP_ID_KEY");
  EXPECT_EQ(runStep(ZPUserDataManager::kFBDataLoading, [] { manager()->SyncWithFb(); }).completions, 1);
  ASSERT_EQ(backend_.calls("Device.syncToFacebook").size(), 1u);
  const Json::Value profile = backend_.calls("Device.syncToFacebook")[0].params[2];
  ASSERT_TRUE(profile.isObject()) << profile.toStyledString();
  EXPECT_EQ(profile["fbId"], "0099");
  EXPECT_EQ(profile["firstName"], "x\",\"fbId\":\"other");
  EXPECT_EQ(profile["lastName"], "back\\slash");
  // The exact size shows that the odd name added no member of its own.
  EXPECT_EQ(profile.size(), 6u);
}

// Each failing call files its fixed report (no owner id), once per start of
// its step; the calls that fail silently file none.
TEST_F(Manager, FailedCallsFileTheirErrorReports) {
  using testsupport::ErrorReport;
  // The record must count as loaded, or the rows that save would send nothing and their wait would
  // fail.
  record_->InitWithDictionary(static_cast<engine::Dictionary*>(
      QNDJSONParser::ParseData(R"({"firstName":"Ann","blobVersion":"24","coins":"10.000000"})")));
  manager()->SetFacebookID("123");
  // Without a push id the "User.setApnsKey" step would complete without a call, as an earlier test
  // shows, and there would be no failure to report.
  device("GetPushRegistrationID", "12345");
  const std::string refused = R"({"id":1,"jsonrpc":"2.0","error":{"code":-32000,"message":"boom"}})";
  const std::string savedFor = " for userID : gvb_123";
  // Basic and Social rows run as sequencer steps in their own sequence and are retried; Save rows
  // call the manager directly and are attempted once.
  enum class Road { Basic, Social, Save };
  struct Row {
    const char* method;
    std::string body;
    Road road;
    std::function<void()> call;
    std::vector<ErrorReport> each;  // the reports of one start
  };
  // The reports differ in their text. A refused or unreadable reply is quoted whole; a success of
  // the wrong shape is quoted by its result alone, without the ok() wrapping; the two save
  // failures carry a fixed sentence with the player id. An empty list means that the failure is
  // silent.
  const Row rows[] = {
      {"User.getGameId",
       refused,
       Road::Basic,
       [] { manager()->GetGameIDFromServer(); },
       {{"ZPID Creation Failed", refused, ""}}},
      {"User.getGameId",
       ok(R"({"data":{}})"),
       Road::Basic,
       [] { manager()->GetGameIDFromServer(); },
       {{"ZPID Creation Failed", R"({"data":{}})", ""}}},
      {"User.setApnsKey",
       refused,
       Road::Basic,
       [] { manager()->SetAPNSKeyToServer(); },
       {{"APNS Key Saving Failed", refused, ""}}},
      {"User.getData",
       refused,
       Road::Basic,
       [] { manager()->GetUserDataFromServer(); },
       {{"User Data Read Failed", refused, ""}}},
      {"User.getData",
       "<html>garbage</html>",
       Road::Basic,
       [] { manager()->GetUserDataFromServer(); },
       {{"User Data Read Failed", "<html>garbage</html>", ""}}},
      {"User.getData",
       ok(R"({"data":"Ann"})"),
       Road::Basic,
       [] { manager()->GetUserDataFromServer(); },
       {{"User Data Read Failed", R"({"data":"Ann"})", ""}}},
      {"User.setData",
       refused,
       Road::Save,
       [] { manager()->SaveUserDataToServer(engine::Dictionary::create()); },
       {{"Save User Data Failed", "Save User Data Failed" + savedFor, ""}}},
      {"User.setOffsetData",
       refused,
       Road::Save,
       [] { manager()->SaveOffsetUserData(); },
       {{"Save Offset Data Failed", "Save Offset Data Failed" + savedFor, ""}}},
      {"User.getServerTime", refused, Road::Basic, [] { manager()->GetServerTime(); }, {}},
      {"Device.syncToFacebook",
       refused,
       Road::Social,
       [] {
         QNDUserDefaults::standardUserDefaults()->setString("zp-1", "ZP_ID_KEY");
         manager()->SyncWithFb();
       },
       {}},
      {"User.setRewardPoints", refused, Road::Basic, [] { manager()->AddZephRewardPoints(5); }, {}},
      {"User.updateOffSetData",
       refused,
       Road::Save,
       [] {
         manager()->UpdateOffsetDataToServer(engine::Dictionary::create(), engine::Dictionary::create(),
                                             nullptr);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.body);
    // One capture per row, so that reports of one failure are not counted for the next.
    testsupport::ErrorReportCapture capture;
    backend_.reply(row.method, row.body);
    int starts = 1;
    if (row.road == Road::Save) {
      std::size_t before = backend_.calls(row.method).size();
      row.call();
      ASSERT_TRUE(waitFor(row.method, before + 1));
      // The request may be finished before its report is filed; a few more frames let late or
      // surplus reports arrive before the comparison.
      for (int i = 0; i < 5; ++i) testsupport::deliver();
    } else {
      Outcome o = runStep(
          row.road == Road::Basic ? ZPUserDataManager::kBasicLoading : ZPUserDataManager::kFBDataLoading,
          row.call);
      EXPECT_TRUE(o.exceeded);
      starts = o.starts;
    }
    std::vector<ErrorReport> expected;
    // The list is repeated once per start: a step with one report and 3 starts must file 3, a
    // direct save 1.
    for (int i = 0; i < starts; ++i) expected.insert(expected.end(), row.each.begin(), row.each.end());
    EXPECT_EQ(capture.reports(), expected);
    // Scripted bodies persist, so the refusal is replaced by an empty success before the next row
    // runs.
    backend_.reply(row.method, ok("{}"));
  }
}

// ---- Against the local world

class LocalWorldRecord : public Manager {
 protected:
  // The base SetUp points the client at the scripted backend, so the world's address has to be set
  // after it.
  void SetUp() override {
    Manager::SetUp();
    device("GetGameVersion", "1.10");
    world_ = std::make_unique<testsupport::LocalWorld>();
    quandor::JSONRPCClient::SetURL(world_->backendUrl());
  }
  // The base goes first: it waits for running requests, and the world must still be there to
  // answer them. The game data sits in a singleton and is cleared for the next test.
  void TearDown() override {
    Manager::TearDown();
    world_.reset();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
  }

  // The loading road's record steps, in order, as one sequence; true when
  // every step completed.
  bool loadRecord() { return testsupport::loadRecordSteps(); }
  // A new start: the settings file read again, the manager's run state gone,
  // a fresh record object.
  void restart() {
    // Replies still under way are delivered to the old record before it is detached; otherwise
    // they could land in the new run. The world and the directory stay, so the new run finds the
    // backend's records and the settings file as they were left.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::deliver();
    manager()->setZPUserObject(nullptr);
    record_->release();
    QNDUserDefaults::discardForTesting();
    manager()->ResetForTesting();
    manager()->setPreFix("gvb_");
    record_ = new GVBUserData();
    manager()->setZPUserObject(record_);
  }
  // The world's calls of one method.
  std::vector<Json::Value> worldCalls(const std::string& method) {
    // Each entry is a JSON object with, among others, "method", "params" and "outcome". The result
    // is a copy in call order, so index 0 is the first call of that method since the world was
    // made.
    std::vector<Json::Value> out;
    for (const Json::Value& c : world_->calls())
      if (c["method"].asString() == method) out.push_back(c);
    return out;
  }
  bool waitWorld(const std::string& method, std::size_t n) {
    return testsupport::pumpUntil([&] { return worldCalls(method).size() >= n && idle(); });
  }
  // Has the record write its members into a fresh dictionary and returns that as text. This shows
  // the live members, whereas getParameters() shows the stored dictionary, so the two can be
  // checked apart.
  static std::string members(GVBUserData* r) {
    engine::Dictionary* d = engine::Dictionary::create();
    r->SetUserDataDictionary(d);
    return json(d);
  }
  std::string player() const { return manager()->GetUserIdWithPrefix(); }

  std::unique_ptr<testsupport::LocalWorld> world_;
};

TEST_F(LocalWorldRecord, FirstStartMakesANewPlayerAndTheSecondReadsItBack) {
  ASSERT_TRUE(loadRecord()) << world_->log();
  ASSERT_EQ(worldCalls("User.getGameId").size(), 1u);
  EXPECT_FALSE(player().empty());
  EXPECT_TRUE(record_->getLoadedAsNew());
  ASSERT_TRUE(waitWorld("User.setData", 1));
  EXPECT_EQ(worldCalls("User.setData")[0]["outcome"].asString(), "ok") << world_->log();

  // The whole record is on the backend, defaults included.
  Json::Value data = world_->records(player())["data"];
  EXPECT_GE(data.size(), 51u) << data.toStyledString();
  EXPECT_EQ(data["firstName"]["S"], "Guest");
  EXPECT_EQ(data["blobVersion"]["N"].asString(), "24");
  EXPECT_TRUE(data.isMember("powerUps_"));
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("isFreshUser"), "1");
  // Members and id are kept by value, since restart() releases this record and makes another.
  const std::string first = members(record_);
  const std::string id = player();

  restart();
  ASSERT_TRUE(loadRecord()) << world_->log();
  EXPECT_EQ(worldCalls("User.getGameId").size(), 1u) << "a second start asks for no new id";
  EXPECT_EQ(player(), id);
  EXPECT_FALSE(record_->getLoadedAsNew());
  EXPECT_EQ(members(record_), first);
  EXPECT_EQ(record_->firstName, "Guest");
  EXPECT_EQ(record_->blobVersion, 24);
  // Frames go on so that an unwanted save after loading would show in the count, which includes
  // the one save of the first start.
  testsupport::pumpFor(200);
  EXPECT_EQ(worldCalls("User.setData").size(), 1u) << "nothing to migrate, nothing saved";
}

TEST_F(LocalWorldRecord, TheEightSecondRuleWithAMovedClock) {
  MovedClock clock;
  ASSERT_TRUE(loadRecord());
  ASSERT_TRUE(waitWorld("User.setData", 1));  // the new player's whole record, which stamps the time

  clock.clock().advanceSeconds(5);
  // A save that comes too early is not lost: the change stays in the record and goes out with the
  // next allowed one. With the first save at 0 s, bingosWon waits from 5 s and avatar from 6 s,
  // and both travel in the single call at 9 s.
  record_->bingosWon = 3;
  record_->SaveUserDataToServer();
  testsupport::pumpFor(300);
  EXPECT_EQ(worldCalls("User.setData").size(), 1u) << "a save at 5 s sends nothing";

  clock.clock().advanceSeconds(1);
  record_->avatar = 7;
  record_->SaveUserDataToServer();
  clock.clock().advanceSeconds(3);
  record_->SaveUserDataToServer();  // 9 s: the next allowed save
  ASSERT_TRUE(waitWorld("User.setData", 2));
  Json::Value data = world_->records(player())["data"];
  EXPECT_EQ(data["bingosWon"]["N"].asString(), "3");
  EXPECT_EQ(data["avatar"]["N"].asString(), "7");
  testsupport::pumpFor(300);
  EXPECT_EQ(worldCalls("User.setData").size(), 2u);
}

TEST_F(LocalWorldRecord, CountersTravelOnlyAsOffsetsAndTheLedgerMatches) {
  ASSERT_TRUE(loadRecord());
  ASSERT_TRUE(waitWorld("User.setData", 1));
  // The balance is booked as offsets and sent by a call of its own, so that the backend's ledger
  // starts from the same 1000 coins as the record.
  record_->AddDefaultCoinsAndEnergy();  // the starting balance, as offsets
  EXPECT_EQ(record_->coins, 1000);
  manager()->SaveOffsetUserData();
  ASSERT_TRUE(waitWorld("User.setOffsetData", 1));

  record_->coins += 250;
  record_->SetXp(record_->xp + 40);
  record_->energy -= 2;
  record_->bingosWon = 1;
  // Moves the time of the last save back, so that the 8-second rule lets the next save through
  // without a moved clock.
  record_->setLastSetDataTime(-100);
  record_->SaveUserDataToServer();
  record_->UpdateOffsetData();
  ASSERT_TRUE(waitWorld("User.updateOffSetData", 1));
  ASSERT_TRUE(waitWorld("User.setData", 2));

  // Starts at 1 to leave out the new player's first save, which carries the whole record. In later
  // saves a counter would be booked twice, once as a value and once as an offset.
  for (std::size_t i = 1; i < worldCalls("User.setData").size(); ++i) {
    const Json::Value fields = worldCalls("User.setData")[i]["params"][1];
    for (const char* counter : {"coins", "xp", "energy"}) EXPECT_FALSE(fields.isMember(counter)) << counter;
  }
  Json::Value ledger = world_->ledger(player());
  // The ledger has to reach the same sums by adding offsets: 1000 + 250 = 1250 coins, with xp and
  // energy likewise.
  EXPECT_DOUBLE_EQ(ledger["coins"].asDouble(), record_->coins);
  EXPECT_DOUBLE_EQ(ledger["xp"].asDouble(), record_->xp);
  EXPECT_EQ(ledger["energy"].asInt(), record_->energy);
  EXPECT_EQ(record_->GetOffsetUserDataDictionary()->count(), 3u);
  // Once the backend has accepted them, offsets go back to zero but keep their entries, so the
  // dictionary still holds three counters.
  EXPECT_EQ(json(record_->getOffsetDict()), R"({"coins":0.000000,"xp":0.000000,"energy":0})");

  // The round trip: a new start reads the same counters back.
  const double coins = record_->coins, xp = record_->xp;
  const int energy = record_->energy;
  restart();
  ASSERT_TRUE(loadRecord());
  EXPECT_DOUBLE_EQ(record_->coins, coins);
  EXPECT_DOUBLE_EQ(record_->xp, xp);
  EXPECT_EQ(record_->energy, energy);
  // Not a counter: this value came back by way of "User.setData", which shows that both roads
  // reached the same stored record.
  EXPECT_EQ(record_->bingosWon, 1);
}

// A method the world fails (or answers badly) fails its step: three starts,
// then the retry notification; the record stays as it was and nothing is saved.
TEST_F(LocalWorldRecord, AFailingMethodFailsTheStepAndKeepsTheRecord) {
  ASSERT_TRUE(loadRecord());
  ASSERT_TRUE(waitWorld("User.setData", 1));
  const std::string before = members(record_);
  const std::string stored = json(record_->getParameters());
  for (const char* kind : {"error", "http500", "garbage", "noresult", "empty"}) {
    // Three faults match the three starts: with fewer, the last start would succeed; with more,
    // one would be left over for the next kind.
    world_->faultNext("User.getData", kind, 3);
    Outcome o = basicStep([] { manager()->GetUserDataFromServer(); });
    EXPECT_EQ(o.starts, 3) << kind;
    EXPECT_TRUE(o.exceeded) << kind;
    EXPECT_EQ(o.completions, 0) << kind;
    EXPECT_EQ(members(record_), before) << kind;
    EXPECT_EQ(json(record_->getParameters()), stored) << kind;
  }
  world_->answerNext("User.getData", Json::Value(Json::objectValue), 3);  // success without "data"
  EXPECT_EQ(basicStep([] { manager()->GetUserDataFromServer(); }).completions, 0);
  EXPECT_EQ(members(record_), before);
  // One fault fewer than the allowed starts: the first two attempts fail, the third loads the
  // record, and the step completes.
  world_->failNext("User.getData", 2);  // two failures, then the third start succeeds
  Outcome o = basicStep([] { manager()->GetUserDataFromServer(); });
  EXPECT_EQ(o.starts, 3);
  EXPECT_EQ(o.completions, 1);
  testsupport::pumpFor(200);
  // Still only the save from the first load: neither the failures nor the late success wrote
  // anything back.
  EXPECT_EQ(worldCalls("User.setData").size(), 1u);
}

// Records the bool of each save notification of one name.
class SaveResults : public engine::Object {
 public:
  // The name is kept as a pointer, not copied, so it must outlive this object; the tests pass the
  // manager's constants. Subscribing happens here, so create the object before the call whose
  // result is wanted.
  explicit SaveResults(const char* name) : name_(name) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        this, ENGINE_OBJECT_HANDLER(SaveResults::got), name_);
  }
  // Unsubscribes with the same name, so that no notification reaches a destroyed object. It runs
  // when the test's release() drops the last reference.
  ~SaveResults() override {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, name_);
  }
  void got(engine::Object* o) {
    auto* s = dynamic_cast<engine::String*>(o);
    // Anything other than a string object, null included, is recorded as false, so a malformed
    // notification cannot pass for a success.
    results.push_back(s && s->boolValue());
  }
  std::vector<bool> results;

 private:
  const char* name_;
};

// A "User.setData" answered with neither a result nor an error never reached
// the record as far as the client can know: it fails, is reported, and the
// changed fields go again with the next save.
TEST_F(LocalWorldRecord, ASaveAnsweredWithNeitherResultNorErrorIsAFailure) {
  ASSERT_TRUE(loadRecord());
  ASSERT_TRUE(waitWorld("User.setData", 1));
  auto* results = new SaveResults(ZPUserDataManager::kSaveModifiedDataCallCompleted);
  testsupport::ErrorReportCapture capture;
  // Only this one call is affected; the save further down is answered normally.
  world_->faultNext("User.setData", "noresult");
  record_->bingosWon = 7;
  record_->setLastSetDataTime(-100);
  record_->SaveUserDataToServer();
  ASSERT_TRUE(waitWorld("User.setData", 2));
  // Waiting for the call is not enough, as the notification can come later than the world's record
  // of the request.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !results->results.empty(); }));
  EXPECT_EQ(results->results, std::vector<bool>{false});
  const std::vector<testsupport::ErrorReport> expected = {
      {"Save User Data Failed", "Save User Data Failed for userID : " + player(), ""}};
  EXPECT_EQ(capture.reports(), expected);

  // The time is moved back once more, so that the 8-second rule cannot hold up the repeat.
  record_->setLastSetDataTime(-100);
  record_->SaveUserDataToServer();
  ASSERT_TRUE(waitWorld("User.setData", 3));
  ASSERT_TRUE(testsupport::pumpUntil([&] { return results->results.size() == 2; }));
  EXPECT_TRUE(results->results[1]);
  // bingosWon was not changed again after the failure, so finding it in the third call (index 2)
  // shows that it was still marked as unsent.
  EXPECT_TRUE(worldCalls("User.setData")[2]["params"][1].isMember("bingosWon"))
      << Json::FastWriter().write(worldCalls("User.setData")[2]["params"][1]);
  results->release();
}

// An offset call whose reply is lost after the backend applied it goes again
// with the same call key, and the backend applies it once: the ledger and the
// record agree, also when the player earned more in between and when the
// retry comes only after a restart (the key kept in the settings file).
TEST_F(LocalWorldRecord, AnOffsetCallWhoseReplyIsLostIsAppliedOnceWhenSentAgain) {
  ASSERT_TRUE(loadRecord());
  ASSERT_TRUE(waitWorld("User.setData", 1));
  auto* results = new SaveResults(ZPUserDataManager::kSaveOffsetDataCallCompleted);
  // Sets up a single fault in which the world books the offsets and then answers with an empty
  // body: the client sees a failure while the ledger has moved already.
  auto lostReply = [&] {
    Json::Value fault;
    fault["method"] = "User.setOffsetData";
    fault["kind"] = "empty";
    fault["apply"] = true;
    world_->fault(fault);
  };
  // The third parameter of an offset call is its key, by which the backend recognises a repeat.
  auto keyOf = [&](std::size_t call) { return worldCalls("User.setOffsetData")[call]["params"][2]; };
  // The argument is the total of calls expected so far, matched against both the world's calls and
  // the notifications. A failed ASSERT in here leaves only the lambda, and the test goes on.
  auto send = [&](std::size_t calls) {
    manager()->SaveOffsetUserData();
    ASSERT_TRUE(waitWorld("User.setOffsetData", calls));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return results->results.size() == calls; }));
  };
  auto ledgerCoins = [&] { return world_->ledger(player())["coins"].asDouble(); };

  const double start = ledgerCoins();
  lostReply();
  record_->coins += 300;
  send(1);
  EXPECT_FALSE(results->results[0]);
  EXPECT_DOUBLE_EQ(ledgerCoins(), start + 300);
  ASSERT_TRUE(keyOf(0).isString());
  EXPECT_FALSE(keyOf(0).asString().empty());

  record_->coins += 50;  // earned before the retry
  // The repeat carries the old 300 under the old key, so the ledger stays at start + 300. The 50
  // earned meanwhile is not mixed in, because a known key makes the backend skip the whole call.
  send(2);
  EXPECT_TRUE(results->results[1]);
  EXPECT_EQ(keyOf(1), keyOf(0));
  EXPECT_DOUBLE_EQ(ledgerCoins(), start + 300);
  send(3);  // the 50 still waiting, under a new key
  EXPECT_NE(keyOf(2), keyOf(0));
  EXPECT_DOUBLE_EQ(ledgerCoins(), start + 350);
  EXPECT_DOUBLE_EQ(record_->coins, start + 350);

  // Lost again, then a restart before the retry: the record comes back from
  // the backend, which holds the offsets already.
  lostReply();
  record_->coins += 20;
  send(4);
  EXPECT_DOUBLE_EQ(ledgerCoins(), start + 370);
  // The record in memory is dropped with its unconfirmed 20. Loading returns start + 370, since
  // the backend had booked 300, 50 and 20; adding the 20 once more would count it twice.
  restart();
  ASSERT_TRUE(loadRecord());
  EXPECT_DOUBLE_EQ(record_->coins, start + 370);
  record_->coins += 5;
  // This call is spent on repeating the unanswered one from before the restart, so the new 5 has
  // to wait. The next send books it: start + 370 + 5 = start + 375.
  send(5);
  EXPECT_EQ(keyOf(4), keyOf(3)) << "the key outlived the restart";
  EXPECT_DOUBLE_EQ(ledgerCoins(), start + 370) << "the repeat applied nothing";
  send(6);
  EXPECT_DOUBLE_EQ(ledgerCoins(), start + 375);
  EXPECT_DOUBLE_EQ(record_->coins, start + 375);
  // With the last call confirmed nothing is pending, and record and ledger agree.
  EXPECT_EQ(json(record_->GetOffsetUserDataDictionary()), R"({"coins":0.000000,"xp":0.000000,"energy":0})");
  results->release();
}

}  // namespace
