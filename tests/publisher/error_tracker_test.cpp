// test-labels: net threading
// The error-report queue against a scripted loopback tracker: order and one
// post at a time, form encoding, reports kept until accepted, and the stored
// queue across a restart. Each test runs in a fresh process, because the
// tracker is a process-wide singleton.
#include "FramePump.h"
#include "publisher/errors/ZPInhouseErrorTracker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FreshProcess.h"
#include "LocalWorld.h"
#include "LoopbackPeer.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::QNDUserDefaults;
using testsupport::LoopbackPeer;
using testsupport::PeerRequest;
using testsupport::PeerScript;
using testsupport::pumpUntil;
using zephrin::ZPInhouseErrorTracker;

using timertest::pauseTimersAtExit;

// Undoes form encoding in a single pass: "+" becomes a space and "%C3%A9" the two bytes C3 A9.
// Decoded bytes are not looked at again, so "%2541" gives "%41" and not "A".
std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape needs two characters behind the percent sign. For "%41" the test is 2 < 3 and it
    // is decoded; for "%4" it is 2 < 2 and the percent sign is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

// The form fields of a body, in order.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  // The bound includes body.size(), so an empty body gives one pair with an empty key. For
  // "a=1&b=2" start goes 0, 4, 8, and 8 > 7 ends the loop.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    std::size_t eq = pair.find('=');
    // Only the first "=" splits the pair, and only the value is decoded. A pair without "="
    // becomes a key with an empty value.
    out.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return out;
}

// Gives the first field of that name. The marker "<absent>" keeps a missing field apart from one
// that was sent empty.
std::string field(const PeerRequest& r, const std::string& key) {
  for (auto& [k, v] : formFields(r.body))
    if (k == key) return v;
  return "<absent>";
}

class ErrorTracker : public ::testing::Test {
 protected:
  // The fresh processes of one test share the parent's documents folder.
  void SetUp() override {
    // The variable is set only when an earlier process of the same test has already made the
    // folder; this process then uses that folder and so sees the settings stored there.
    if (const char* shared = std::getenv(kSharedDocs)) {
      docs_ = shared;
    } else {
      dir_ = std::make_unique<testsupport::TempDir>();
      docs_ = dir_->path() + "/files/";
      // Child processes inherit the environment, which is how the folder's path reaches them.
      setenv(kSharedDocs, docs_.c_str(), 1);
    }
    engine::markMainThread();
    pauseTimersAtExit();
    shell::useJavaRegistry();
    // The registry is emptied before the file saver is registered, so that nothing from an earlier
    // set-up remains beside it.
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs(), "TrackerTest/1.0"));
    // The documents path and the settings may still be held in memory from an earlier folder. Both
    // are dropped after the saver is registered, so the next use reads from docs().
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
  }
  // Without this the next test in the same process would take over this test's folder instead of
  // making its own.
  void TearDown() override { unsetenv(kSharedDocs); }
  const std::string& docs() const { return docs_; }

  // Pumps until the tracker is idle with an empty queue.
  static bool drained(ZPInhouseErrorTracker* t) {
    // Both conditions are needed: between two posts nothing is in flight although reports still
    // wait. A false result means the wait ran out, so callers wrap this in ASSERT_TRUE.
    return testsupport::pumpUntil([t] { return !t->getInFlight() && t->getQueue()->empty(); });
  }
  // Points the process-wide tracker at the peer. Tests call this before Initialize, because
  // Initialize can start posting at once. The tracker is a singleton, so no test releases it.
  static ZPInhouseErrorTracker* tracker(const LoopbackPeer& peer) {
    ZPInhouseErrorTracker* t = ZPInhouseErrorTracker::GetInstance();
    t->setTrackerAddress(peer.url("/error_tracker.php"));
    return t;
  }

  static constexpr const char* kSharedDocs = "QND_TRACKER_TEST_DOCS";
  // Stays null in a process that was handed its folder through the environment; only the process
  // that made the folder owns it.
  std::unique_ptr<testsupport::TempDir> dir_;
  std::string docs_;
};

// Accepts every post, after a pause, and counts posts open at once.
struct Counting {
  // Posts that are inside the responder at this moment.
  std::atomic<int> open{0};
  // The highest value open has reached; 1 means that no two posts overlapped.
  std::atomic<int> most{0};
  // The returned function keeps a pointer to this object, so the Counting has to outlive the peer.
  // The tests declare it before the peer, which destroys it after.
  LoopbackPeer::Responder responder() {
    return [this](const PeerRequest&, int) {
      int now = ++open;
      int seen = most.load();
      // Raises most without losing a higher value from another thread. A failed exchange reloads
      // seen, and the loop ends once the stored value is at least now: with now 2 and seen 1 it
      // stores 2, but if another thread stored 3 first it stops.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      // A slow server, so that posts could overlap if the tracker let them.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      // Counted down before the answer is returned, so a post sent in response to that answer is
      // not taken for an overlapping one.
      --open;
      return PeerScript::http(200, "OK");
    };
  }
};

// Before Initialize the three reports must be in the queue and in the settings store, with no
// request made. A text report puts error_message first in its form; a report made from a
// dictionary starts with error_tag and carries the dictionary as JSON, here {"reply":"x"}, in
// third place.
TEST_F(ErrorTracker, ReportsQueuedBeforeInitializeAreStoredThenSentInOrderOneAtATime) {
  // The last check discards the settings held in memory first, so the count of 0 comes from the
  // stored file and not from a leftover object.
  IN_FRESH_PROCESS({
    Counting counting;
    LoopbackPeer peer(counting.responder());
    ZPInhouseErrorTracker* t = tracker(peer);
    t->TrackErrorMessage("User Data Read Failed", "first", "owner");
    t->TrackErrorMessage("Save User Data Failed", "second", "owner");
    engine::Dictionary* details = engine::Dictionary::create();
    details->setObject(quandor::QNDString::createWithString("x"), "reply");
    t->TrackErrorMessage("GameConfig Read Failed", details, "owner");
    testsupport::deliver();
    EXPECT_EQ(t->getQueue()->count(), 3u);
    EXPECT_EQ(peer.requestCount(), 0u);
    auto* stored = dynamic_cast<engine::Array*>(
        QNDUserDefaults::standardUserDefaults()->getObject(ZPInhouseErrorTracker::kQueueKey));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->count(), 3u);

    t->Initialize("user-1", "app-9", "google", "1.2.3");
    ASSERT_TRUE(drained(t));
    std::vector<PeerRequest> requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(counting.most.load(), 1);
    EXPECT_EQ(field(requests[0], "error_message"), "first");
    EXPECT_EQ(field(requests[1], "error_message"), "second");
    EXPECT_EQ(field(requests[2], "error_message"), R"({"reply":"x"})");
    std::vector<std::string> keys;
    for (auto& kv : formFields(requests[0].body)) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"error_message", "error_tag", "owner_id", "app_id", "user_id",
                                              "version", "platform"}));
    keys.clear();
    for (auto& kv : formFields(requests[2].body)) keys.push_back(kv.first);
    EXPECT_EQ(keys[0], "error_tag");
    EXPECT_EQ(keys[2], "error_message");
    EXPECT_EQ(requests[0].target, "/error_tracker.php");
    EXPECT_EQ(requests[0].header("User-Agent"), "TrackerTest/1.0");
    EXPECT_EQ(field(requests[1], "user_id"), "user-1");
    EXPECT_EQ(field(requests[1], "app_id"), "app-9");
    // Accepted reports leave the stored queue too.
    QNDUserDefaults::discardForTesting();
    auto* after = dynamic_cast<engine::Array*>(
        QNDUserDefaults::standardUserDefaults()->getObject(ZPInhouseErrorTracker::kQueueKey));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->count(), 0u);
  });
}

// The first Report runs before GetInstance has been called and the second after it; both must be
// queued in the order they were made.
TEST_F(ErrorTracker, ReportsFromLowerLayersJoinTheQueueAlsoWhenMadeBeforeTheTrackerExisted) {
  // The reporter's three arguments arrive as error_tag, error_message and owner_id, in that order.
  IN_FRESH_PROCESS({
    Counting counting;
    LoopbackPeer peer(counting.responder());
    quandor::QNDErrorReporter::Report("Texture_Loading_Error", "a.png is Currepted", "sheet");
    ZPInhouseErrorTracker* t = tracker(peer);
    quandor::QNDErrorReporter::Report("GameConfig Read Failed", "{}", "p1");
    testsupport::deliver();
    EXPECT_EQ(t->getQueue()->count(), 2u);
    t->Initialize("user-1", "app-9", "google", "1.2.3");
    ASSERT_TRUE(drained(t));
    std::vector<PeerRequest> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(field(requests[0], "error_tag"), "Texture_Loading_Error");
    EXPECT_EQ(field(requests[0], "owner_id"), "sheet");
    EXPECT_EQ(field(requests[1], "error_message"), "{}");
  });
}

// The user-data manager announcing the player's id initialises the tracker
// (id without prefix, the social network's application id, platform and
// version); reports through the reporter keep their form's field order.
TEST_F(ErrorTracker, ThePlayersIdStartsDeliveryAndReportedFormsKeepTheirFieldOrder) {
  // The body is a lambda outside the macro call: the preprocessor splits macro arguments at commas
  // that are not inside parentheses, and brace lists such as dictionaryOrder contain such commas.
  auto body = [] {
    LoopbackPeer peer(PeerScript::http(200, "OK"));
    const char* utils = quandor::ZPGenericUtils::kJavaClass;
    for (auto [method, value] : {std::pair<const char*, const char*>{"GetPlatform", "google"},
                                 {"GetVersionName", "1.10"},
                                 {"GetDeviceIdentifier", "vendor-1"},
                                 {"GetAdvertisingIdentifier", "ad-1"},
                                 {"GetFacebookAppID", "fb-app-7"}}) {
      // The registered function runs long after this loop step, so it captures its own string by
      // value. A structured binding such as value cannot be captured portably before C++20.
      std::string text = value;
      shell::JavaRegistry::add(utils, method, "()Ljava/lang/String;",
                               [text](const shell::JavaArgs&) { return shell::JavaValue(text); });
    }
    QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
    settings->setString("0042", "ZP_ID_KEY");
    // The stored vendorID and advertiserID repeat what the Java getters above return, so the
    // stored player data matches this device.
    settings->setString("vendor-1", "vendorID");
    settings->setString("ad-1", "advertiserID");
    ZPInhouseErrorTracker* t = tracker(peer);
    // The text begins with a space and must arrive with it, yet the form gets the dictionary field
    // order: JSON is recognised behind leading white space and the original text is sent, not a
    // rewritten one.
    quandor::QNDErrorReporter::Report("User Data Read Failed", R"( {"data":{"a":[1]}})");
    quandor::QNDErrorReporter::Report("Save User Data Failed", "Save User Data Failed for userID : gvb_9");
    // An opening brace alone does not make a dictionary. This text does not parse, so its form
    // keeps the order of a plain text.
    quandor::QNDErrorReporter::Report("Texture_Loading_Error", "{not json", "framework_textures");
    testsupport::deliver();
    // Reports alone do not make the tracker ready; it stays so until the player's id is announced.
    EXPECT_FALSE(t->getReady());

    zephrin::ZPUserDataManager* users = zephrin::ZPUserDataManager::GetInstance();
    users->ResetForTesting();
    users->setPreFix("gvb_");
    users->SetFacebookID("9");
    // The stored social id equals the one just set, the other half of the match that lets the id
    // be announced without asking a server.
    settings->setString("9", "ZP_FB_ID_KEY");
    users->GetGameIDFromServer();  // the stored id still fits: announced at once
    ASSERT_TRUE(drained(t));
    EXPECT_TRUE(t->getReady());
    std::vector<PeerRequest> requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    auto keys = [](const PeerRequest& r) {
      std::vector<std::string> out;
      for (auto& kv : formFields(r.body)) out.push_back(kv.first);
      return out;
    };
    // The field order expected for a message that parses as JSON, and below it the order for plain
    // text. They differ only in where error_message stands.
    const std::vector<std::string> dictionaryOrder{"error_tag", "owner_id", "error_message", "app_id",
                                                   "user_id",   "version",  "platform"};
    const std::vector<std::string> textOrder{"error_message", "error_tag", "owner_id", "app_id",
                                             "user_id",       "version",   "platform"};
    EXPECT_EQ(keys(requests[0]), dictionaryOrder);
    EXPECT_EQ(field(requests[0], "error_message"), R"( {"data":{"a":[1]}})");
    EXPECT_EQ(keys(requests[1]), textOrder);
    EXPECT_EQ(keys(requests[2]), textOrder);
    EXPECT_EQ(field(requests[2], "owner_id"), "framework_textures");
    for (const PeerRequest& r : requests) {
      // The user_id is the social id "9", without the "gvb_" prefix, and not the "0042" stored
      // under ZP_ID_KEY.
      EXPECT_EQ(field(r, "user_id"), "9");
      EXPECT_EQ(field(r, "app_id"), "fb-app-7");
      EXPECT_EQ(field(r, "platform"), "google");
      EXPECT_EQ(field(r, "version"), "1.10");
    }
  };
  IN_FRESH_PROCESS({ body(); });
}

TEST_F(ErrorTracker, ValuesArriveIntactWhateverTheyHold) {
  // The values hold the form's own separators, a plus sign, UTF-8 bytes, quotes, a backslash and a
  // line break. The literal "%41" shows that the percent sign itself is encoded: sent bare, it
  // would be decoded to "A".
  IN_FRESH_PROCESS({
    LoopbackPeer peer(PeerScript::http(200, "OK"));
    ZPInhouseErrorTracker* t = tracker(peer);
    t->Initialize("u", "a", "google", "1.0");
    const std::string awkward = "a&b=c d+e caf\xC3\xA9 \"quoted\" back\\slash\nline %41";
    t->TrackErrorMessage("tag&=", awkward, "own er");
    ASSERT_TRUE(drained(t));
    ASSERT_EQ(peer.requestCount(), 1u);
    PeerRequest r = peer.requests()[0];
    EXPECT_EQ(field(r, "error_message"), awkward);
    EXPECT_EQ(field(r, "error_tag"), "tag&=");
    EXPECT_EQ(field(r, "owner_id"), "own er");
  });
}

TEST_F(ErrorTracker, AFailedPostKeepsTheReportAndTriesAgainLater) {
  // The first wait also asks for no post in flight, because the peer counts a request before the
  // tracker has handled its answer. The clock then moves 5 seconds, which must send nothing, and
  // kFirstRetrySeconds more, which takes it past the first back-off.
  IN_FRESH_PROCESS({
    testsupport::ClockScope clock;
    LoopbackPeer peer([](const PeerRequest&, int index) {
      // Only the first request fails, so a single retry is enough to empty the queue.
      return index == 0 ? PeerScript::http(500, "down") : PeerScript::http(200, "OK");
    });
    ZPInhouseErrorTracker* t = tracker(peer);
    t->Initialize("u", "a", "google", "1.0");
    t->TrackErrorMessage("Save Offset Data Failed", "offline", "owner");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return peer.requestCount() == 1 && !t->getInFlight(); }));
    EXPECT_EQ(t->getQueue()->count(), 1u);
    QNDUserDefaults::discardForTesting();  // the stored copy is still there after a kill
    auto* stored = dynamic_cast<engine::Array*>(
        QNDUserDefaults::standardUserDefaults()->getObject(ZPInhouseErrorTracker::kQueueKey));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->count(), 1u);

    // Nothing is sent again before the back-off ends.
    clock.clock().advanceSeconds(5);
    testsupport::pumpFor(200);
    EXPECT_EQ(peer.requestCount(), 1u);
    clock.clock().advanceSeconds(ZPInhouseErrorTracker::kFirstRetrySeconds);
    ASSERT_TRUE(drained(t));
    ASSERT_EQ(peer.requestCount(), 2u);
    EXPECT_EQ(field(peer.requests()[1], "error_message"), "offline");
  });
}

TEST_F(ErrorTracker, InitializeWithNothingQueuedSendsNothing) {
  // The log line shows that the start did look at the queue; a request count of 0 alone would also
  // hold if Initialize had done nothing.
  IN_FRESH_PROCESS({
    testsupport::LogCapture log;
    LoopbackPeer peer(PeerScript::http(200, "OK"));
    ZPInhouseErrorTracker* t = tracker(peer);
    t->Initialize("u", "a", "google", "1.0");
    t->Initialize("u", "a", "google", "1.0");
    testsupport::deliver();
    EXPECT_TRUE(log.contains("[ZPInhouseErrorTracker] no more errors in queue"));
    EXPECT_EQ(peer.requestCount(), 0u);
  });
}

// A second Initialize while a post is in flight, and a report arriving in the
// same delivery as the start, must not post anything twice.
TEST_F(ErrorTracker, ExtraStartsNeverSendAReportTwice) {
  // "one" is tracked before the first Initialize and "two" after it, but both reach the queue in
  // one delivery. The second Initialize comes while the slow responder can still hold the first
  // post. Exactly two requests and a highest overlap of 1 rule out a second send.
  IN_FRESH_PROCESS({
    Counting counting;
    LoopbackPeer peer(counting.responder());
    ZPInhouseErrorTracker* t = tracker(peer);
    t->TrackErrorMessage("t", "one", "o");
    t->Initialize("u", "a", "google", "1.0");
    t->TrackErrorMessage("t", "two", "o");
    testsupport::deliver();
    t->Initialize("u", "a", "google", "1.0");
    ASSERT_TRUE(drained(t));
    std::vector<PeerRequest> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(field(requests[0], "error_message"), "one");
    EXPECT_EQ(field(requests[1], "error_message"), "two");
    EXPECT_EQ(counting.most.load(), 1);
  });
}

TEST_F(ErrorTracker, ReportsFromOtherThreadsJoinAtTheNextDelivery) {
  // After join all five calls have returned, yet the count must still be 0: a call from another
  // thread only hands its report over, and the queue changes in deliver() on the main thread.
  IN_FRESH_PROCESS({
    LoopbackPeer peer(PeerScript::http(200, "OK"));
    ZPInhouseErrorTracker* t = tracker(peer);
    std::thread worker([t] {
      for (int i = 0; i < 5; ++i) t->TrackErrorMessage("t", "from worker " + std::to_string(i), "o");
    });
    worker.join();
    EXPECT_EQ(t->getQueue()->count(), 0u);
    testsupport::deliver();
    EXPECT_EQ(t->getQueue()->count(), 5u);
    t->Initialize("u", "a", "google", "1.0");
    ASSERT_TRUE(drained(t));
    EXPECT_EQ(peer.requestCount(), 5u);
  });
}

// Texts with quotes and backslashes in the stored queue keep the settings file
// readable; after a restart the reports come back unchanged and go out once.
TEST_F(ErrorTracker, StoredReportsSurviveARestartUnchanged) {
  // Defined outside the process blocks, so that the storing and the reading run compare the same
  // text. It holds quotes, two backslashes in a row, a line break and a tab, all of which need
  // escaping in the stored file.
  const std::string awkward = "reply {\"error\":\"x\\\\y\"}\n\ttab";
  // This run never calls Initialize, so nothing can be posted. The exit status passes on any
  // failed expectation, since std::exit leaves before the normal end of the test.
  IN_FRESH_PROCESS({
    ZPInhouseErrorTracker* t = ZPInhouseErrorTracker::GetInstance();
    t->TrackErrorMessage("User Data Read Failed", awkward, "owner");
    t->TrackErrorMessage("Save User Data Failed", "plain", "owner");
    testsupport::deliver();
    QNDUserDefaults::standardUserDefaults()->setString("kept", "OtherSetting");
    QNDUserDefaults::standardUserDefaults()->synchronize();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);  // ends before any post
  });
  // Reading OtherSetting back shows that the awkward text did not spoil the rest of the file. The
  // count of 2 before Initialize shows that the tracker loads its stored queue when it is created.
  IN_FRESH_PROCESS({
    EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("OtherSetting"), "kept");
    LoopbackPeer peer(PeerScript::http(200, "OK"));
    ZPInhouseErrorTracker* t = tracker(peer);
    EXPECT_EQ(t->getQueue()->count(), 2u);
    t->Initialize("u", "a", "google", "1.0");
    ASSERT_TRUE(drained(t));
    std::vector<PeerRequest> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(field(requests[0], "error_message"), awkward);
    EXPECT_EQ(field(requests[1], "error_message"), "plain");
  });
  // A third start finds nothing left to send.
  IN_FRESH_PROCESS({ EXPECT_EQ(ZPInhouseErrorTracker::GetInstance()->getQueue()->count(), 0u); });
}

// The same against the local world's tracker endpoint: reports queued by one
// run, and a run that ended before sending them, reach the tracker once each
// in a later run. The world and the documents folder outlive the runs.
TEST_F(ErrorTracker, ReportsSurviveARestartAndReachTheLocalWorldOnceEach) {
  const char* kWorldUrl = "QND_TRACKER_TEST_WORLD";
  // Set only in the process that starts the world; a process that finds the address in its
  // environment leaves this null and uses the address.
  std::unique_ptr<testsupport::LocalWorld> world;
  if (!std::getenv(kWorldUrl)) {
    world = std::make_unique<testsupport::LocalWorld>();
    // Must be set before the first fresh process starts, as the runs learn the address from their
    // environment.
    setenv(kWorldUrl, world->errorTrackerUrl().c_str(), 1);
  }
  // The text ends in a backslash, which would swallow the closing quote if it were stored without
  // escaping.
  const std::string awkward = "Save User Data Failed for userID : \"0042\" & more\\";
  IN_FRESH_PROCESS({
    ZPInhouseErrorTracker* t = ZPInhouseErrorTracker::GetInstance();
    t->TrackErrorMessage("Save User Data Failed", awkward, "data");
    t->TrackErrorMessage("User Data Read Failed", "second", "data");
    testsupport::deliver();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);  // stops before Initialize
  });
  // The first run sends both reports and the second must find an empty queue; a report sent again
  // would raise the total below above 2.
  for (int run = 0; run < 2; ++run) {
    IN_FRESH_PROCESS({
      ZPInhouseErrorTracker* t = ZPInhouseErrorTracker::GetInstance();
      t->setTrackerAddress(std::getenv(kWorldUrl));
      t->Initialize("0042", "app-1", "google", "1.10");
      ASSERT_TRUE(drained(t));
    });
  }
  // Removed so that a later test in this process starts a world of its own.
  unsetenv(kWorldUrl);
  Json::Value reports = world->errorReports();
  ASSERT_EQ(reports.size(), 2u) << reports.toStyledString();
  EXPECT_EQ(reports[0]["fields"]["error_message"], awkward);
  EXPECT_EQ(reports[0]["fields"]["error_tag"], "Save User Data Failed");
  EXPECT_EQ(reports[0]["fields"]["user_id"], "0042");
  EXPECT_EQ(reports[0]["fields"]["version"], "1.10");
  EXPECT_EQ(reports[1]["fields"]["error_message"], "second");
}

class ErrorTrackerRefusals : public ErrorTracker {
 protected:
  // Moves the clock past each back-off in turn until the peer has seen tries
  // requests, pumping frames meanwhile.
  static bool retryUntil(engine::ManualClock& clock, ZPInhouseErrorTracker* t, const LoopbackPeer& peer,
                         std::size_t tries) {
    // Each round is meant to bring one more request; the limit of 20 keeps a tracker that stopped
    // sending from looping for ever.
    for (int round = 0; round < 20 && peer.requestCount() < tries; ++round) {
      std::size_t seen = peer.requestCount();
      // One second more than the longest back-off, so a single step is enough however far the
      // back-off has grown.
      clock.advanceSeconds(ZPInhouseErrorTracker::kMaxRetrySeconds + 1);
      // Waits for the new request and also for its answer to be handled. Moving the clock earlier
      // would pass over a back-off that has not started yet.
      if (!pumpUntil([&] { return peer.requestCount() > seen && !t->getInFlight(); })) return false;
    }
    return peer.requestCount() >= tries;
  }
};

// A report the tracker refuses with a client error is set aside after
// kMaxRefusals answers, and the report behind it then goes; a failure that
// says nothing about the report (no answer, a server error, a time-out or rate
// limit status) keeps it queued however often it happens.
TEST_F(ErrorTrackerRefusals, ARefusedReportIsSetAsideWhileOtherFailuresKeepItQueued) {
  // One kind of failure: the label for the trace, a function that builds a fresh script for each
  // request, and whether the report must leave the queue because of it.
  struct Case {
    const char* name;
    std::function<PeerScript()> answer;
    bool setAside;
  };
  // 408 and 429 are client errors by number but must not count as refusals: they speak of timing
  // and load, not of the report.
  const std::vector<Case> cases = {
      {"400", [] { return PeerScript::http(400, "Bad Request"); }, true},
      {"404", [] { return PeerScript::http(404, "Not Found"); }, true},
      {"413", [] { return PeerScript::http(413, "Payload Too Large"); }, true},
      {"408", [] { return PeerScript::http(408, "Request Timeout"); }, false},
      {"429", [] { return PeerScript::http(429, "Too Many Requests"); }, false},
      {"500", [] { return PeerScript::http(500, "down"); }, false},
      {"503", [] { return PeerScript::http(503, "busy"); }, false},
      {"reset", [] { return PeerScript().reset(); }, false},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as all cases share the same lines.
    SCOPED_TRACE(c.name);
    IN_FRESH_PROCESS({
      testsupport::ClockScope clock;
      testsupport::LogCapture log;
      LoopbackPeer peer([&c](const PeerRequest& r, int) {
        // Only "bad" meets the failure; "good" is accepted as soon as it is sent, so its arrival
        // shows that the queue moved on.
        return field(r, "error_message") == "bad" ? c.answer() : PeerScript::http(200, "OK");
      });
      // The cases share one documents folder: start each from an empty queue.
      QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey(ZPInhouseErrorTracker::kQueueKey);
      ZPInhouseErrorTracker* t = tracker(peer);
      t->Initialize("u", "a", "google", "1.0");
      t->TrackErrorMessage("t", "bad", "o");
      t->TrackErrorMessage("t", "good", "o");
      ASSERT_TRUE(pumpUntil([&] { return peer.requestCount() == 1 && !t->getInFlight(); }));
      const std::size_t tries = ZPInhouseErrorTracker::kMaxRefusals + (c.setAside ? 1 : 2);
      ASSERT_TRUE(retryUntil(clock.clock(), t, peer, tries));
      std::vector<PeerRequest> requests = peer.requests();
      if (c.setAside) {
        ASSERT_TRUE(drained(t));
        requests = peer.requests();
        // With the limit of three named in the log line, that is three refusals of "bad" and one
        // post of "good", four requests in all.
        ASSERT_EQ(requests.size(), ZPInhouseErrorTracker::kMaxRefusals + 1u);
        EXPECT_EQ(field(requests.back(), "error_message"), "good");
        EXPECT_TRUE(log.contains("refused 3 times: set aside"));
        // Dropping the settings in memory makes the next read come from the file: a report set
        // aside must be gone there too, or it would return after a restart.
        QNDUserDefaults::discardForTesting();
        auto* stored = dynamic_cast<engine::Array*>(
            QNDUserDefaults::standardUserDefaults()->getObject(ZPInhouseErrorTracker::kQueueKey));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->count(), 0u);
      } else {
        // Two tries past the limit, five with a limit of three, all carry "bad": the report is
        // neither dropped nor overtaken by "good".
        for (const PeerRequest& r : requests) EXPECT_EQ(field(r, "error_message"), "bad");
        EXPECT_EQ(t->getQueue()->count(), 2u);
      }
    });
  }
}

// The refusals of one run count in the next: a report refused twice before a
// restart is set aside at its first refusal after it.
TEST_F(ErrorTrackerRefusals, RefusalsCountAcrossARestart) {
  // Stops one refusal short of the limit, after two posts when the limit is three. The peer
  // refuses everything, but "good" is not sent while "bad" stands before it.
  IN_FRESH_PROCESS({
    testsupport::ClockScope clock;
    LoopbackPeer peer(PeerScript::http(400, "Bad Request"));
    ZPInhouseErrorTracker* t = tracker(peer);
    t->Initialize("u", "a", "google", "1.0");
    t->TrackErrorMessage("t", "bad", "o");
    t->TrackErrorMessage("t", "good", "o");
    ASSERT_TRUE(pumpUntil([&] { return peer.requestCount() == 1 && !t->getInFlight(); }));
    ASSERT_TRUE(retryUntil(clock.clock(), t, peer, ZPInhouseErrorTracker::kMaxRefusals - 1));
  });
  // Two requests in total mean that "bad" was refused just once here. Had the count begun again at
  // zero, "bad" would have been posted again before "good".
  IN_FRESH_PROCESS({
    LoopbackPeer peer([](const PeerRequest& r, int) {
      return field(r, "error_message") == "bad" ? PeerScript::http(400, "Bad Request")
                                                : PeerScript::http(200, "OK");
    });
    ZPInhouseErrorTracker* t = tracker(peer);
    EXPECT_EQ(t->getQueue()->count(), 2u);
    t->Initialize("u", "a", "google", "1.0");
    ASSERT_TRUE(drained(t));
    std::vector<PeerRequest> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(field(requests[0], "error_message"), "bad");
    EXPECT_EQ(field(requests[1], "error_message"), "good");
  });
}

// A queue stored by the version before the outbox (the escaped texts only)
// loads and goes out unchanged.
TEST_F(ErrorTrackerRefusals, AQueueStoredByThePreviousVersionLoads) {
  // The raw string stores its backslashes as characters, the way the older queue kept its texts.
  // Reading it turns \" into a quote, \\n into a backslash and an n, and \n into a line break.
  IN_FRESH_PROCESS({
    QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
    engine::Array* stored = engine::Array::create();
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setObject(quandor::QNDString::createWithString(R"(say \"hi\"\\n\nend)"), "error_message");
    entry->setObject(quandor::QNDString::createWithString("Old Tag"), "error_tag");
    entry->setObject(quandor::QNDString::createWithString("owner"), "owner_id");
    stored->addObject(entry);
    settings->setObject(stored, ZPInhouseErrorTracker::kQueueKey);
    settings->synchronize();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  // The entry holds nothing but the three text fields, and it must still count as one report
  // before Initialize and be sent with its text unescaped.
  IN_FRESH_PROCESS({
    LoopbackPeer peer(PeerScript::http(200, "OK"));
    ZPInhouseErrorTracker* t = tracker(peer);
    ASSERT_EQ(t->getQueue()->count(), 1u);
    t->Initialize("u", "a", "google", "1.0");
    ASSERT_TRUE(drained(t));
    ASSERT_EQ(peer.requestCount(), 1u);
    PeerRequest r = peer.requests()[0];
    EXPECT_EQ(field(r, "error_message"), "say \"hi\"\\n\nend");
    EXPECT_EQ(field(r, "error_tag"), "Old Tag");
  });
}

// Against the local world: a report too large for the tracker (413) no longer
// holds back the reports behind it.
TEST_F(ErrorTrackerRefusals, AReportTheLocalWorldRefusesStopsBlockingTheQueue) {
  const char* kWorldUrl = "QND_TRACKER_TEST_WORLD";
  std::unique_ptr<testsupport::LocalWorld> world;
  // As above, only a process without the address in its environment starts a world, so the runs
  // and the final check speak to the same one.
  if (!std::getenv(kWorldUrl)) {
    world = std::make_unique<testsupport::LocalWorld>();
    setenv(kWorldUrl, world->errorTrackerUrl().c_str(), 1);
  }
  // The first report is 1200 * 1024 = 1,228,800 characters long, which the world refuses. Three
  // refusals and one accepted post make four, so six rounds leave some room.
  IN_FRESH_PROCESS({
    testsupport::ClockScope clock;
    ZPInhouseErrorTracker* t = ZPInhouseErrorTracker::GetInstance();
    t->setTrackerAddress(std::getenv(kWorldUrl));
    t->Initialize("0042", "app-1", "google", "1.10");
    t->TrackErrorMessage("Huge", std::string(1200 * 1024, 'x'), "data");
    t->TrackErrorMessage("Small", "after the huge one", "data");
    testsupport::deliver();
    ASSERT_EQ(t->getQueue()->count(), 2u);
    for (int i = 0; i < 6 && !t->getQueue()->empty(); ++i) {
      // The answer has to be handled first, because the back-off that the next step passes over
      // starts only then.
      ASSERT_TRUE(pumpUntil([&] { return !t->getInFlight(); }));
      clock.clock().advanceSeconds(ZPInhouseErrorTracker::kMaxRetrySeconds + 1);
      // Waits for the next post to begin or the queue to empty. The result is not checked: a round
      // in which nothing happened is simply followed by another, and the queue is checked after
      // the loop.
      pumpUntil([&] { return t->getInFlight() || t->getQueue()->empty(); }, 3000);
    }
    EXPECT_TRUE(t->getQueue()->empty());
  });
  unsetenv(kWorldUrl);
  Json::Value reports = world->errorReports();
  // Only the small report may be on record; the refused one leaves no entry in the world.
  ASSERT_EQ(reports.size(), 1u) << reports.toStyledString();
  EXPECT_EQ(reports[0]["fields"]["error_message"], "after the huge one");
}

}  // namespace
