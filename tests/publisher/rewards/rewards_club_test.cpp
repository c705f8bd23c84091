// test-labels: net threading
// The rewards club's client against the local world's club, which checks
// every signature with the test's salt: enrolling, crediting pending points,
// later points (none lost while a write is under way), purchases, the tier
// table and its upgrades, refusals (a forged signature, an address that is
// neither HTTPS nor loopback, no salt), outcomes when the chain breaks, and
// logs that hold no personal data or salt.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FramePump.h"
#include "LocalWorld.h"
#include "NotificationRecorder.h"
#include "engine/Log.h"
#include "engine/Thread.h"
#include "framework/MD5.h"
#include "publisher/rewards/RewardsClubNotifications.h"
#include "publisher/rewards/ZephRewardsClubManager.h"

namespace {

using testsupport::NotificationRecorder;
using testsupport::pumpUntil;
using zephrin::ZephRewardsClubManager;
using zephrin::ZRCEvents;

// Runs the real club manager against a local club and compares three views of each action: the
// notices posted, the calls the world received and the member record it keeps. Initialize starts a
// chain of requests that ends in one of two outcome notices, and the initialize() helper pumps
// frames until one arrives. After that, points and purchases are sent by separate signed writes
// with notices of their own. The world can be told to delay, fail or replace the next answer to a
// method, which is how the error paths are reached. The manager's state is dropped around every
// test, while the world lives for the whole suite and is only reset.
const char* const kSalt = "0123456789abcdef0123456789abcdef";

// The recorder hears these names and no others, so count() of a name missing here would stay at
// zero however often it was posted.
const std::vector<std::string> kEvents = {
    ZRCEvents::kOnInitialize,          ZRCEvents::kOnInitializeFailed,  ZRCEvents::kOnTierUpgrade,
    ZRCEvents::kOnPointUpdateSuccess,  ZRCEvents::kOnPointUpdateFailed, ZRCEvents::kOnPurchaseUpdateSuccess,
    ZRCEvents::kOnPurchaseUpdateFailed};

class RewardsClub : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::markMainThread();
    setenv("QND_ZRC_SALT", kSalt, 1);
    world_ = new testsupport::LocalWorld();
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    world_->reset();
    ZephRewardsClubManager::DiscardForTesting();
    ZephRewardsClubManager::SetEndpoints(world_->backendUrl(), world_->backendUrl());
    ZephRewardsClubManager::SetSigningSalt(kSalt);
    events_ = std::make_unique<NotificationRecorder>(kEvents);
  }
  void TearDown() override {
    // Notices still waiting are delivered while the recorder is there to take them; the recorder
    // and the manager go afterwards.
    testsupport::deliverFrames(2);
    events_.reset();
    ZephRewardsClubManager::DiscardForTesting();
  }
  static ZephRewardsClubManager* club() { return ZephRewardsClubManager::GetInstance(); }

  // Initialize, then frames until the chain posts its outcome; that outcome.
  std::string initialize(const std::string& email, double pending, const std::string& first = "Ada",
                         const std::string& last = "Lovelace",
                         zephrin::ZRCMode mode = zephrin::ZRCModeStage) {
    // Marks where this run's notices begin, so that the outcome of an earlier Initialize in the
    // same test is not taken for this one's.
    const std::size_t before = events_->entries().size();
    club()->Initialize(mode, email, "fb-1", first, last, "female", pending);
    // The result of the wait is not looked at: if no outcome comes, the helper returns an empty
    // text, which equals neither notice name and fails the caller's comparison.
    pumpUntil([&] { return outcomeAfter(before) != ""; });
    return outcomeAfter(before);
  }
  // Returns the first of the two chain outcomes at or after index and passes over tier and write
  // notices, which may lie between them.
  std::string outcomeAfter(std::size_t index) const {
    for (std::size_t i = index; i < events_->entries().size(); ++i) {
      const std::string& n = events_->entries()[i].name;
      if (n == ZRCEvents::kOnInitialize || n == ZRCEvents::kOnInitializeFailed) return n;
    }
    return "";
  }
  // Counts from the start of the test, not from the last action, so a second success is awaited as
  // a count of 2.
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events_->entries()) n += e.name == name;
    return n;
  }
  // The params of every call of method the world answered, oldest first.
  static std::vector<Json::Value> callsOf(const std::string& method) {
    std::vector<Json::Value> out;
    const Json::Value calls = world_->calls();
    for (const Json::Value& c : calls)
      if (c["method"] == method) out.push_back(c["params"]);
    return out;
  }
  // Reads the club's own record, not the client's copy. An unknown address gives a null value,
  // which tests use to show that nobody was enrolled.
  static Json::Value member(const std::string& email) {
    const Json::Value club = world_->control("GET", "/control/rewards");
    for (const Json::Value& m : club["members"])
      if (m["email"] == email) return m;
    return Json::Value();
  }
  static std::string signatureFor(const std::string& joined) {
    return MD5::digestString(joined + "|" + kSalt);
  }

  static testsupport::LocalWorld* world_;
  std::unique_ptr<NotificationRecorder> events_;
};

testsupport::LocalWorld* RewardsClub::world_ = nullptr;

TEST_F(RewardsClub, ANewMemberIsEnrolledWithASignatureTheClubRecomputes) {
  EXPECT_EQ(initialize("ada@example.test", 0), ZRCEvents::kOnInitialize);
  EXPECT_TRUE(club()->IsZRCInitialized());
  // Asking also clears the answer: the first call after an enrolment says true, the next one
  // false. The order of these two lines is the test.
  EXPECT_TRUE(club()->IsWelcomePopupActive());
  EXPECT_FALSE(club()->IsWelcomePopupActive());

  const std::vector<Json::Value> sets = callsOf("ZephRewardClub.setZephRewards");
  ASSERT_EQ(sets.size(), 1u);
  // The params of a signed call are a pair: the data object first, its signature second.
  const Json::Value& data = sets[0][0];
  // Points travel as text with six decimals, and this same text is signed. Another format such as
  // "0" would give another digest.
  EXPECT_EQ(data["zephPoints"], "0.000000");
  ASSERT_TRUE(data["seed"].isIntegral());  // the set write's seed is a number
  const std::string seed = std::to_string(data["seed"].asInt64());
  EXPECT_EQ(sets[0][1].asString(), signatureFor("ada@example.test|Ada|Lovelace|female|0.000000|" + seed));
  EXPECT_EQ(member("ada@example.test")["points"].asDouble(), 0.0);
}

TEST_F(RewardsClub, AnExistingMembersPendingPointsAreCreditedOnceAndNoneMeansNoWrite) {
  // This first run enrols the member with 1000 points. Dropping the manager then stands for a new
  // launch: the client forgets everything while the world still knows the member.
  ASSERT_EQ(initialize("ada@example.test", 1000), ZRCEvents::kOnInitialize);
  ZephRewardsClubManager::DiscardForTesting();
  ZephRewardsClubManager::SetEndpoints(world_->backendUrl(), world_->backendUrl());
  ZephRewardsClubManager::SetSigningSalt(kSalt);

  EXPECT_EQ(initialize("ada@example.test", 250), ZRCEvents::kOnInitialize);
  EXPECT_EQ(club()->GetPoints(), 1250.0);
  const std::vector<Json::Value> sets = callsOf("ZephRewardClub.setZephRewards");
  ASSERT_EQ(sets.size(), 2u);
  // The write carries only the 250 pending points, not the total. The club adds them to its 1000,
  // and the client reaches 1250 by the same sum.
  EXPECT_EQ(sets[1][0]["zephPoints"], "250.000000");
  EXPECT_EQ(member("ada@example.test")["points"].asDouble(), 1250.0);
  EXPECT_EQ(club()->GetPendingPoints(), 0.0);

  // Loaded again with nothing pending: no write, the backend's total.
  club()->EnableReInit();
  EXPECT_EQ(initialize("ada@example.test", 0), ZRCEvents::kOnInitialize);
  EXPECT_EQ(callsOf("ZephRewardClub.setZephRewards").size(), 2u);
  EXPECT_EQ(club()->GetPoints(), 1250.0);  // not 2500: the total starts again

  // Initialised: a second Initialize changes nothing.
  club()->Initialize(zephrin::ZRCModeStage, "other@example.test", "", "", "", "", 5);
  // An ignored Initialize posts no outcome to wait for, so a few frames are given instead. Had it
  // been accepted, the 5 points would show in the total.
  testsupport::deliverFrames(3);
  EXPECT_EQ(club()->GetPoints(), 1250.0);
}

TEST_F(RewardsClub, PointsAddedWhileAWriteIsUnderWayGoWithItAndNoneAreLost) {
  ASSERT_EQ(initialize("ada@example.test", 0), ZRCEvents::kOnInitialize);
  // Holds the first time reply back long enough for the second AddPoints to arrive while that
  // request is still open.
  world_->delayNext("ZephRewardClub.getServerTime", 400);
  club()->AddPoints(10);
  club()->AddPoints(20);  // its time request is dropped: one is in flight
  EXPECT_EQ(club()->GetPoints(), 30.0);
  ASSERT_TRUE(pumpUntil([&] { return count(ZRCEvents::kOnPointUpdateSuccess) == 1; }));
  const std::vector<Json::Value> updates = callsOf("ZephRewardClub.updateZephRewards");
  // One write of 30 shows that the amount is read when the write is built, after the time reply,
  // and not when AddPoints is called. If each call fixed its own amount, the 20 would be missing.
  ASSERT_EQ(updates.size(), 1u);
  const Json::Value& data = updates[0][0];
  EXPECT_EQ(data["zephPoints"], "30.000000");
  ASSERT_TRUE(data["seed"].isString());  // the update write's seed is a text
  EXPECT_EQ(updates[0][1].asString(), signatureFor("ada@example.test|30.000000|" + data["seed"].asString()));
  EXPECT_EQ(member("ada@example.test")["points"].asDouble(), 30.0);

  // A refused update keeps its points for the next one.
  world_->answerNext("ZephRewardClub.updateZephRewards", [] {
    // This canned reply takes the place of the club's own handling, so its record stays at 30 and
    // the 5 points remain pending in the client.
    Json::Value r;
    r["status"] = 500;
    return r;
  }());
  club()->AddPoints(5);
  ASSERT_TRUE(pumpUntil([&] { return count(ZRCEvents::kOnPointUpdateFailed) == 1; }));
  // The next write takes the kept points along: 5 + 7 = 12, and 30 + 12 = 42 in the club. The
  // success count goes to 2 because the write of 30 was the first.
  club()->AddPoints(7);
  ASSERT_TRUE(pumpUntil([&] { return count(ZRCEvents::kOnPointUpdateSuccess) == 2; }));
  EXPECT_EQ(member("ada@example.test")["points"].asDouble(), 42.0);
  EXPECT_EQ(club()->GetPendingPoints(), 0.0);
}

TEST_F(RewardsClub, APurchaseIsReportedWithItsSignature) {
  ASSERT_EQ(initialize("ada@example.test", 0), ZRCEvents::kOnInitialize);
  club()->AddPurchaseData("bingo", "coins_1", "0.99", "android");
  ASSERT_TRUE(pumpUntil([&] { return count(ZRCEvents::kOnPurchaseUpdateSuccess) == 1; }));
  const std::vector<Json::Value> purchases = callsOf("ZephPurchases.updatePurchase");
  ASSERT_EQ(purchases.size(), 1u);
  ASSERT_TRUE(purchases[0][0]["seed"].isIntegral());  // as the time reply gave it
  // The seed goes into the signature as plain digits, although the data object holds it as a
  // number.
  EXPECT_EQ(purchases[0][1].asString(), signatureFor("ada@example.test|bingo|coins_1|0.99|android|" +
                                                     std::to_string(purchases[0][0]["seed"].asInt64())));
  EXPECT_EQ(world_->control("GET", "/control/rewards")["purchases"][0]["item"], "coins_1");
}

TEST_F(RewardsClub, AWriteSucceedsOnlyOnStatus200AsNumberOrText) {
  struct Case {
    const char* what;
    Json::Value status;
    bool ok;
  } cases[] = {
      {"number", 200, true}, {"text", "200", true}, {"missing", Json::Value(), false}, {"201", 201, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json::Value reply(Json::objectValue);
    // For the "missing" row the key is left out altogether, not sent as null.
    if (!c.status.isNull()) reply["status"] = c.status;
    world_->answerNext("ZephRewardClub.setZephRewards", reply);
    club()->EnableReInit();
    // Each row needs an address the club does not know. A known member with nothing pending causes
    // no write, and the prepared answer would then go unused.
    const std::string email = "m" + std::to_string(++n) + "@example.test";
    EXPECT_EQ(initialize(email, 0), c.ok ? ZRCEvents::kOnInitialize : ZRCEvents::kOnInitializeFailed);
    EXPECT_EQ(club()->IsZRCInitialized(), c.ok);
  }
}

TEST_F(RewardsClub, TheTierIsTheLastReachedEntryInTableOrderAndUpgradesOneStepAtATime) {
  // A tier is the number of the last reached entry plus one, and 0 if none is reached: 100 points
  // reach entry 0 and give 1, and 700 reach the 500 of entry 1 and give 2. At 10000 the loaded
  // tier is expected to be 4, whereas points added during play can take the field to 5, as the end
  // of this test shows.
  struct Case {
    double points;
    int tier;
  } cases[] = {{50, 0}, {100, 1}, {700, 2}, {10000, 4}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    club()->EnableReInit();
    ASSERT_EQ(initialize("t" + std::to_string(++n) + "@example.test", c.points), ZRCEvents::kOnInitialize);
    EXPECT_EQ(club()->GetTier(), c.tier);
    EXPECT_EQ(club()->GetTierMaxPoints(2), 1000.0);
    EXPECT_EQ(club()->GetTierMaxPoints(9), 0.0);
  }

  // Another order: the last entry reached in table order decides.
  Json::Value shuffled;
  // The two arrays are read side by side, so id 3 needs 5000 points, id 0 needs 100, and so on.
  // The limits per id are the usual ones; only the order differs.
  const int ids[] = {3, 0, 4, 1, 2};
  const double maxPoints[] = {5000, 100, 10000, 500, 1000};
  for (int i = 0; i < 5; ++i) {
    Json::Value t;
    t["id"] = ids[i];
    t["max_points"] = maxPoints[i];
    shuffled["data"]["content"]["tierData"].append(t);
  }
  // This answer serves one request, so the loads further down are back on the world's own table.
  world_->answerNext("GameData.getZRCGameData", shuffled);
  club()->EnableReInit();
  ASSERT_EQ(initialize("t6@example.test", 6000), ZRCEvents::kOnInitialize);
  // With 6000 points ids 3, 0, 1 and 2 are reached. The last of them in the table is id 2, which
  // gives tier 3; going by the highest limit reached would give 4.
  EXPECT_EQ(club()->GetTier(), 3);  // 100 (id 0) and 500 (id 1) come after 5000 (id 3)

  // Upgrades start from the loaded tier: 50 points is tier 0, 60 more pass 100.
  club()->EnableReInit();
  // This address was enrolled by the first row above with 50 points, which the world still holds.
  // Nothing is pending now, and the 60 points added next make 110.
  ASSERT_EQ(initialize("t1@example.test", 0), ZRCEvents::kOnInitialize);
  EXPECT_EQ(club()->GetCurrentTierField(), 0);
  club()->AddPoints(60);
  // The upgrade notice is queued, so it has to be delivered before it can be counted.
  testsupport::deliver();
  EXPECT_EQ(club()->GetCurrentTierField(), 1);
  EXPECT_EQ(count(ZRCEvents::kOnTierUpgrade), 1);
  // The total is now 5110, enough for tier 4 by the table, but one AddPoints call moves the field
  // from 1 to 2 and posts one notice.
  club()->AddPoints(5000);  // past two entries: one step only
  testsupport::deliver();
  EXPECT_EQ(club()->GetCurrentTierField(), 2);
  EXPECT_EQ(count(ZRCEvents::kOnTierUpgrade), 2);

  // A member loaded at tier 4 who reaches the fifth entry: tier 5, no notice;
  // then the tier equals the table's length and nothing more happens.
  club()->EnableReInit();
  ASSERT_EQ(initialize("t7@example.test", 6000), ZRCEvents::kOnInitialize);
  EXPECT_EQ(club()->GetCurrentTierField(), 4);
  // 6000 + 4000 is exactly 10000, so a limit counts as reached when the points equal it.
  club()->AddPoints(4000);
  EXPECT_EQ(club()->GetCurrentTierField(), 5);
  club()->AddPoints(1);
  testsupport::deliver();
  EXPECT_EQ(club()->GetCurrentTierField(), 5);
  EXPECT_EQ(count(ZRCEvents::kOnTierUpgrade), 2);
  // Waits for a write started by AddPoints to finish inside the test. The condition is "at least
  // one" because calls made while a request is open share a write, so the number of writes depends
  // on timing.
  ASSERT_TRUE(pumpUntil([&] { return count(ZRCEvents::kOnPointUpdateSuccess) >= 1; }));
}

TEST_F(RewardsClub, AForgedSignatureIsRefusedAndTheChainFails) {
  // The world keeps checking with kSalt, so only the client's side changes and its digests no
  // longer match.
  ZephRewardsClubManager::SetSigningSalt("ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(initialize("ada@example.test", 100), ZRCEvents::kOnInitializeFailed);
  EXPECT_FALSE(club()->IsZRCInitialized());
  EXPECT_TRUE(member("ada@example.test").isNull());
  club()->AddPoints(10);  // refused: not initialised
  EXPECT_TRUE(callsOf("ZephRewardClub.updateZephRewards").empty());
}

TEST_F(RewardsClub, EveryBreakOfTheChainEndsInAFailureNotice) {
  // A failed time read inside the chain, a membership reply without "data",
  // a tier reply without a table.
  world_->failNext("ZephRewardClub.getServerTime");
  // Each fault is used up by one request, and a failed chain leaves the club uninitialised, so the
  // next Initialize can follow without EnableReInit.
  EXPECT_EQ(initialize("a@example.test", 5), ZRCEvents::kOnInitializeFailed);
  Json::Value empty(Json::objectValue);
  world_->answerNext("ZephRewardClub.getZephRewards", empty);
  EXPECT_EQ(initialize("a@example.test", 5), ZRCEvents::kOnInitializeFailed);
  world_->answerNext("GameData.getZRCGameData", empty);
  EXPECT_EQ(initialize("a@example.test", 5), ZRCEvents::kOnInitializeFailed);
  // Then a clean run enrols the pending points once.
  EXPECT_EQ(initialize("a@example.test", 5), ZRCEvents::kOnInitialize);
  // Four attempts each brought 5 pending points, yet the total is 5 and not 20: a failed attempt
  // leaves nothing behind that a later one would add.
  EXPECT_EQ(club()->GetPoints(), 5.0);
}

TEST_F(RewardsClub, OnlyHttpsOrLoopbackAddressesAndASaltLetTheChainStart) {
  // The rows separate the two parts of the rule. Plain HTTP needs a host that is the loopback as a
  // whole, so "127.0.0.1.example.test", which merely begins like it, is refused. A loopback host
  // does not help another scheme such as ftp.
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://club.example.test/jsonrpc/v1/", true},
      {"http://127.0.0.1:18080/jsonrpc/v1/", true},
      {"http://localhost/jsonrpc/v1/", true},
      {"http://[::1]:80/jsonrpc/v1/", true},
      {"http://club.example.test/jsonrpc/v1/", false},
      {"http://127.0.0.1.example.test/", false},
      {"ftp://127.0.0.1/", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ZephRewardsClubManager::IsEndpointAllowed(c.url), c.allowed);
  }
  // Live mode takes the live address; a plain remote one is refused before any call.
  ZephRewardsClubManager::SetEndpoints("http://club.example.test/jsonrpc/v1/", world_->backendUrl());
  EXPECT_EQ(initialize("a@example.test", 0, "Ada", "Lovelace", zephrin::ZRCModeLive),
            ZRCEvents::kOnInitializeFailed);
  EXPECT_EQ(initialize("a@example.test", 0), ZRCEvents::kOnInitialize);  // stage: the world
  // Both attempts are over by now, and the single table request belongs to the stage run, so the
  // refused live run sent none.
  EXPECT_EQ(callsOf("GameData.getZRCGameData").size(), 1u);

  club()->EnableReInit();
  ZephRewardsClubManager::SetSigningSalt("");
  EXPECT_EQ(initialize("a@example.test", 0), ZRCEvents::kOnInitializeFailed);
  EXPECT_EQ(callsOf("GameData.getZRCGameData").size(), 1u);
}

TEST_F(RewardsClub, NamesNeedingEscapesArriveIntactAndTheLogHoldsNoPersonalDataOrSalt) {
  // Log lines may come from a thread other than the test's, so the list is guarded both when
  // written and when read.
  std::mutex m;
  std::vector<std::string> lines;
  engine::LogSink previous = engine::setLogSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(m);
    lines.push_back(line);
  });
  const std::string email = "ada.quote@example.test";
  // The quote and the backslash both need escaping in JSON; comparing the club's stored name with
  // this text shows that they were neither lost nor doubled.
  const std::string last = "O\"Brien \\ Jr";
  EXPECT_EQ(initialize(email, 12, "Ada", last), ZRCEvents::kOnInitialize);
  club()->AddPoints(3);
  ASSERT_TRUE(pumpUntil([&] { return count(ZRCEvents::kOnPointUpdateSuccess) == 1; }));
  // The sink refers to the local mutex and list, so the earlier sink has to be back before those
  // go out of scope.
  engine::setLogSink(previous);

  EXPECT_EQ(member(email)["lastName"], last);
  EXPECT_EQ(member(email)["points"].asDouble(), 15.0);
  bool sawBlob = false;
  std::lock_guard<std::mutex> lock(m);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find(email), std::string::npos);
    EXPECT_EQ(line.find("Brien"), std::string::npos);
    EXPECT_EQ(line.find("female"), std::string::npos);
    EXPECT_EQ(line.find(kSalt), std::string::npos);
    // Without this flag the checks above would also pass on an empty log. The blob line must
    // appear, and like the others it must be free of the member's data.
    sawBlob = sawBlob || line.find("[ZRC] : User Blob") != std::string::npos;
  }
  EXPECT_TRUE(sawBlob);
}

}  // namespace
