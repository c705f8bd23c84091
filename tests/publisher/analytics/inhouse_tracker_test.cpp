// test-labels: net threading
// The in-house tracker against a scripted loopback tracker: one batch per
// upload with its form body, the acknowledgement rule, refused batches split
// until the refused event is set aside, a lost acknowledgement sending the
// same event ids again (also after a restart), the watchdog on a hung post,
// and a kill while the queue is written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "AnalyticsRecorder.h"
#include "FramePump.h"
#include "LocalWorld.h"
#include "LoopbackPeer.h"
#include "TimerTestSupport.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDOutbox.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"

namespace {

using testsupport::LoopbackPeer;
using testsupport::PeerRequest;
using testsupport::PeerScript;
using zephrin::ZPInHouseAnalytics;

std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

// The events of a posted body, decoded.
Json::Value batchOf(const PeerRequest& r) {
  const std::string prefix = "ZephAnalyticsTracker=";
  EXPECT_EQ(r.body.compare(0, prefix.size(), prefix), 0) << r.body;
  return testsupport::parsed(percentDecode(r.body.substr(prefix.size())));
}

std::vector<std::string> field(const Json::Value& batch, const char* key) {
  std::vector<std::string> out;
  for (const Json::Value& e : batch)
    out.push_back(e[key].isString() ? e[key].asString() : e[key].toStyledString());
  return out;
}

class InHouseTracker : public testsupport::AnalyticsFixture {
 protected:
  ZPInHouseAnalytics* tracker(const std::string& url, const std::string& user = "gvb_7") {
    auto* t = new ZPInHouseAnalytics();
    t->Initialize("app1", user, "Android", url, "1.0");
    trackers_.push_back(t);
    return t;
  }
  void TearDown() override {
    for (auto* t : trackers_) t->release();
    trackers_.clear();
    AnalyticsFixture::TearDown();
  }
  static void track(ZPInHouseAnalytics* t, const std::string& label) {
    t->TrackInhouseAnalytics("c", "a", label, "", "", "", "1", "2", "3");
  }
  std::vector<ZPInHouseAnalytics*> trackers_;
};

TEST_F(InHouseTracker, ThreeEventsGoAsOneBatchAndLeaveOnTheAcknowledgement) {
  LoopbackPeer peer(PeerScript::http(200, "1"));
  ZPInHouseAnalytics* t = tracker(peer.url("/wvd-tracker.php"), "");
  track(t, "e1");
  track(t, "he said \"hi\"\\\n");
  track(t, "e3");
  t->SetUserID("gvb_7");
  t->StartSession();  // the session start is the fourth event
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty() && !t->PostInFlight(); }));
  ASSERT_EQ(peer.requestCount(), 1u);
  const PeerRequest r = peer.requests()[0];
  EXPECT_EQ(r.header("User-Agent"), "AnalyticsTest/1.0");
  const Json::Value batch = batchOf(r);
  EXPECT_EQ(field(batch, "opt_label"), (std::vector<std::string>{"e1", "he said \"hi\"\\\n", "e3", ""}));
  EXPECT_EQ(field(batch, "user_id"), (std::vector<std::string>{"", "", "", "gvb_7"}));
  EXPECT_EQ(batch[0]["opt_counter"].asInt(), 1);
  EXPECT_TRUE(batch[0]["opt_counter"].isInt());
  EXPECT_EQ(batch[3]["action"].asString(), "session_start");
  std::set<std::string> ids;
  for (const std::string& id : field(batch, "event_id")) ids.insert(id);
  EXPECT_EQ(ids.size(), 4u);
  // The key order of one event text.
  EXPECT_EQ(percentDecode(r.body).find(
                "[{\"app_id\":\"app1\",\"user_id\":\"\",\"platform\":\"Android\",\"category\""),
            std::string("ZephAnalyticsTracker=").size());
}

TEST_F(InHouseTracker, StartWithoutAUserIdRecordsNothing) {
  ZPInHouseAnalytics* t = tracker("http://127.0.0.1:9/", "");
  t->StartSession();
  t->StopSession();
  EXPECT_FALSE(t->GetSessionStarted());
  EXPECT_TRUE(t->QueuedEvents().empty());
}

// A lost acknowledgement: the tracker kept the batch but its "1" never came.
// The same events, with the same ids, go again, also from the next launch.
TEST_F(InHouseTracker, ALostAcknowledgementResendsTheSameIds) {
  LoopbackPeer peer([](const PeerRequest&, int) { return PeerScript().reset(); });
  ZPInHouseAnalytics* t = tracker(peer.url("/wvd-tracker.php"));
  track(t, "x");
  t->StartSession();
  ASSERT_TRUE(peer.waitForRequests(1, 10000));
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !t->PostInFlight(); }));
  const std::vector<std::string> first = field(batchOf(peer.requests()[0]), "event_id");
  EXPECT_EQ(t->QueuedIds(), first);
  // A restart: a new store from the file, a new tracker.
  quandor::QNDUserDefaults::discardForTesting();
  ZPInHouseAnalytics* next = tracker(peer.url("/wvd-tracker.php"));
  EXPECT_EQ(next->QueuedIds(), first);
  next->StartSession();
  ASSERT_TRUE(peer.waitForRequests(2, 10000));
  const std::vector<std::string> again = field(batchOf(peer.requests()[1]), "event_id");
  ASSERT_EQ(again.size(), 3u);  // the two kept, then the new start
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + 2), first);
}

// Against the local world: the acknowledgement of the first upload is lost,
// the tracker sends the batch again, and the world keeps each event once.
TEST_F(InHouseTracker, TheLocalWorldCountsAnEventOnceWhenItsAcknowledgementWasLost) {
  testsupport::LocalWorld world;
  Json::Value fault;
  fault["endpoint"] = "inhouse";
  fault["kind"] = "loseack";
  world.control("POST", "/control/tracker/fault", fault);
  ZPInHouseAnalytics* t = tracker(world.baseUrl() + "/wvd-tracker.php");
  track(t, "once");
  t->StartSession();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !t->PostInFlight(); }));
  EXPECT_EQ(t->QueuedEvents().size(), 2u);  // no acknowledgement: kept
  t->ProcessQueue();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty() && !t->PostInFlight(); }));
  const Json::Value events = world.control("GET", "/control/tracker/events");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"]["opt_label"].asString(), "once");
  const Json::Value posts = world.control("GET", "/control/tracker/posts");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1]["repeats"].asInt(), 2);
  EXPECT_EQ(posts[1]["kept"].asInt(), 0);
}

// Entering the background stops the session (an upload starts on its own
// thread) and then cleans up the network: the upload runs on and is heard.
TEST_F(InHouseTracker, TheBackgroundsNetworkCleanUpLeavesTheUploadAlone) {
  LoopbackPeer peer(PeerScript().delayMs(300).send(testsupport::http::response(200, "1")).close());
  ZPInHouseAnalytics* t = tracker(peer.url("/wvd-tracker.php"));
  t->StartSession();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty(); }));
  t->StopSession();
  ASSERT_TRUE(t->PostInFlight());
  quandor::JSONRPCClient::NetworkCleanup();
  quandor::JSONRPCClient::NetworkInit();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty() && !t->PostInFlight(); }));
  EXPECT_EQ(peer.requestCount(), 2u);
}

// A refused batch is split until the refused event stands alone; the others
// are delivered and the refused one is set aside after three refusals.
TEST_F(InHouseTracker, ARefusedEventIsIsolatedAndSetAside) {
  std::atomic<int> posts{0};
  LoopbackPeer peer([&](const PeerRequest& r, int) {
    ++posts;
    return PeerScript::http(200, percentDecode(r.body).find("poison") != std::string::npos ? "0" : "1");
  });
  ZPInHouseAnalytics* t = tracker(peer.url("/wvd-tracker.php"));
  track(t, "a");
  track(t, "b");
  track(t, "poison");
  track(t, "d");
  t->StartSession();
  // Splits go at once; each single refusal waits for the next tick.
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !t->PostInFlight(); }));
    t->ProcessQueue();
  }
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty() && !t->PostInFlight(); }));
  std::vector<std::string> delivered;
  for (const PeerRequest& r : peer.requests()) {
    if (percentDecode(r.body).find("poison") != std::string::npos) continue;
    for (const std::string& label : field(batchOf(r), "opt_label")) delivered.push_back(label);
  }
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered, (std::vector<std::string>{"", "a", "b", "d"}));
  EXPECT_LE(posts.load(), 10);  // a few splits, three refusals of the one event
}

TEST_F(InHouseTracker, AnErrorKeepsTheBatchAndLaterEventsJoinIt) {
  LoopbackPeer peer([](const PeerRequest&, int index) {
    return index == 0 ? PeerScript().delayMs(300).send(testsupport::http::response(500, "x")).close()
                      : PeerScript::http(200, "1");
  });
  ZPInHouseAnalytics* t = tracker(peer.url("/wvd-tracker.php"));
  track(t, "e1");
  t->StartSession();
  ASSERT_TRUE(peer.waitForRequests(1, 10000));
  track(t, "during");  // recorded while the post is in flight
  t->ProcessQueue();   // one post at a time: nothing more goes
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !t->PostInFlight(); }));
  EXPECT_EQ(peer.requestCount(), 1u);
  EXPECT_EQ(t->QueuedEvents().size(), 3u);
  t->ProcessQueue();  // the next tick
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty() && !t->PostInFlight(); }));
  EXPECT_EQ(field(batchOf(peer.requests()[1]), "opt_label"), (std::vector<std::string>{"e1", "", "during"}));
}

// A post that never answers is given up after the watchdog's time; the next
// upload goes, and the hung post's late answer changes nothing.
TEST_F(InHouseTracker, AHungPostDoesNotStopUploads) {
  timertest::MovedClock moved;
  auto peer = std::make_unique<LoopbackPeer>([](const PeerRequest&, int index) {
    return index == 0 ? PeerScript().hold() : PeerScript::http(200, "1");
  });
  ZPInHouseAnalytics* t = tracker(peer->url("/wvd-tracker.php"));
  track(t, "e1");
  t->StartSession();
  ASSERT_TRUE(peer->waitForRequests(1, 10000));
  moved.clock().advanceSeconds(ZPInHouseAnalytics::kPostTimeoutSeconds + 2);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !t->PostInFlight(); }));
  t->ProcessQueue();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return t->QueuedEvents().empty() && !t->PostInFlight(); }));
  EXPECT_EQ(peer->requestCount(), 2u);
  track(t, "after");
  peer.reset();  // the hung post ends now, with an error nobody hears
  testsupport::pumpFor(200);
  EXPECT_EQ(t->QueuedEvents().size(), 1u);
  EXPECT_FALSE(t->PostInFlight());
}

// A queue kept in the settings store by the version before the journal moves
// into the journal at the first start, each event with its id, and is no
// longer in the settings store; recording goes on behind it.
TEST_F(InHouseTracker, AQueueInTheSettingsStoreMovesIntoTheJournalOnce) {
  const std::vector<std::string> texts = {
      ZPInHouseAnalytics::EventText({"app", "u", "Android", "c", "a", "first \"quoted\""}, 1, "", "old-1"),
      ZPInHouseAnalytics::EventText({"app", "u", "Android", "c", "a", "second"}, 2, "", "old-2")};
  {
    quandor::QNDOutbox::Options options;
    options.storeKey = ZPInHouseAnalytics::kQueueKey;
    auto* old = new quandor::QNDOutbox(options, [](const std::string&, engine::Dictionary*, int) {});
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string quoted = Json::valueToQuotedString(texts[i].c_str());
      const std::string body = quoted.substr(1, quoted.size() - 2);
      engine::Dictionary* payload = engine::Dictionary::create();
      payload->setObject(quandor::QNDString::createWithString(body), "event");
      ASSERT_TRUE(old->Add(payload, "old-" + std::to_string(i + 1)));
    }
    old->release();
  }
  quandor::QNDUserDefaults::discardForTesting();
  ZPInHouseAnalytics* t = tracker("http://127.0.0.1:9/");
  EXPECT_EQ(t->QueuedEvents(), texts);
  EXPECT_EQ(t->QueuedIds(), (std::vector<std::string>{"old-1", "old-2"}));
  EXPECT_EQ(quandor::QNDUserDefaults::standardUserDefaults()->getObject(ZPInHouseAnalytics::kQueueKey),
            nullptr);
  track(t, "third");
  quandor::QNDUserDefaults::discardForTesting();
  ZPInHouseAnalytics* again = tracker("http://127.0.0.1:9/");
  ASSERT_EQ(again->QueuedEvents().size(), 3u);
  EXPECT_EQ(again->QueuedIds()[0], "old-1");
  EXPECT_EQ(testsupport::parsed(again->QueuedEvents()[2])["opt_label"].asString(), "third");
}

// Killed at any moment while it records, a process leaves a queue that reads
// back whole: every event it stored, in order, none torn.
TEST(InHouseTrackerKill, AKillWhileWritingLosesNothingStored) {
  testsupport::TempDir docs;
  for (int round = 0; round < 3; ++round) {
    // The child says when its first events are stored, so that each kill
    // lands while it writes, however slow the machine (sanitizer builds).
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      shell::useJavaRegistry();
      shell::registerDesktopFileSaver(docs.path() + "/", "Kill/1.0");
      quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
      quandor::QNDUserDefaults::discardForTesting();
      engine::markMainThread();
      auto* t = new ZPInHouseAnalytics();
      t->Initialize("app", "u", "Android", "http://127.0.0.1:9/", "");
      for (int i = 0;; ++i) {
        t->TrackInhouseAnalytics("c", "a", "round" + std::to_string(round), "", "", "", "", "", "");
        if (i == 4 && write(ready[1], "r", 1) != 1) _exit(1);
      }
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child stored its first events";
    close(ready[0]);
    usleep(20000 + 30000 * round);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  engine::markMainThread();
  shell::useJavaRegistry();
  shell::JavaRegistry::clear();
  ASSERT_TRUE(shell::registerDesktopFileSaver(docs.path() + "/", "Kill/1.0"));
  quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  quandor::QNDUserDefaults::discardForTesting();
  auto* t = new ZPInHouseAnalytics();
  const std::vector<std::string> events = t->QueuedEvents();
  ASSERT_FALSE(events.empty());
  // Within each round the counters run on without a gap (the oldest may
  // have made room under the cap), and the last round is there.
  int previous = 0;
  std::string round;
  for (const std::string& text : events) {
    Json::Value v = testsupport::parsed(text);
    const int counter = v["opt_counter"].asInt();
    if (v["opt_label"].asString() != round) {
      EXPECT_TRUE(round.empty() || counter == 1) << v["opt_label"].asString() << " starts at " << counter;
      round = v["opt_label"].asString();
    } else {
      EXPECT_EQ(counter, previous + 1) << round;
    }
    previous = counter;
  }
  EXPECT_EQ(round, "round2");
  t->release();
  shell::unregisterDesktopFileSaver();
}

}  // namespace
