// test-labels: net threading
// The rewards club's loading steps in a basic loading queue: the club off,
// a player who is no member (not logged in, no e-mail permission), a club that
// cannot start, and a member loaded from the local world, whose kept points
// the user-data manager then resets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "FramePump.h"
#include "LocalWorld.h"
#include "NotificationRecorder.h"
#include "engine/Thread.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDJSONParser.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/rewards/ZPRewardsClubSteps.h"
#include "publisher/rewards/ZephRewardsClubManager.h"
#include "publisher/startup/LoadingNotifications.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace {

using zephrin::ZPRewardsClubSteps;
using zephrin::ZRCSocialProfile;

// Puts a single counting step into the real sequence controller and pumps frames until its
// counters show how the rewards club's work ended. A test chooses the club switch and the social
// profile, then run() queues the step; its start handler calls the club's singleton, and the
// controller calls the completion handler if the work succeeds. Refusals are read from a recorder
// of the init-failed notice, and backend traffic from the local world's call list. The controller,
// club manager and profile source are shared by the process, so SetUp and TearDown have to put
// them back around every test.
const char* const kSalt = "0123456789abcdef0123456789abcdef";

// One step of the basic queue that runs a rewards-club step and counts.
struct Step : engine::Object {
  explicit Step(bool initialize) : initialize_(initialize) {}
  // Counts before it calls the club, so a step that completes at once is already counted as
  // started. A retry by the queue comes through here again, which is why starts can exceed one
  // while completions stays at zero.
  void Start(engine::Object*) {
    ++starts;
    if (initialize_)
      ZPRewardsClubSteps::GetInstance()->InitializeZRC(nullptr);
    else
      ZPRewardsClubSteps::GetInstance()->LoadUserZRC(nullptr);
  }
  void Done(engine::Object*) { ++completions; }
  bool initialize_;
  int starts = 0, completions = 0;
};

class RewardsClubSteps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::markMainThread();
    // The same salt goes into the environment before the world is built and into the manager in
    // SetUp. Both sides must hold one value, or the member's signed calls would be refused.
    setenv("QND_ZRC_SALT", kSalt, 1);
    world_ = new testsupport::LocalWorld();
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    world_->reset();
    quandor::JSONRPCClient::SetURL(world_->backendUrl());
    // The old manager is dropped before the addresses and the salt are set, so that the settings
    // apply to the manager this test will use.
    zephrin::ZephRewardsClubManager::DiscardForTesting();
    zephrin::ZephRewardsClubManager::SetEndpoints(world_->backendUrl(), world_->backendUrl());
    zephrin::ZephRewardsClubManager::SetSigningSalt(kSalt);
    zephrin::ZPUserDataManager::GetInstance()->ResetForTesting();
    notices_ = std::make_unique<testsupport::NotificationRecorder>(
        std::vector<std::string>{ZPRewardsClubSteps::kZRCInitFailed});
    ZPRewardsClubSteps::SetSocialProfileSource(nullptr);
    enableClub(true);
  }
  void TearDown() override {
    // The queue is stopped and two frames are delivered while the step still exists, since the
    // queue was given handlers on it. Only then is it released. There is no null check, so each
    // test must end with step_ set.
    quandor::ZPSequenceController::GetInstance()->SuspendSequencer(zephrin::LoadingSequences::kBasicLoading);
    testsupport::deliverFrames(2);
    step_->release();
    notices_.reset();
    zephrin::ZephRewardsClubManager::DiscardForTesting();
  }
  // Feeds the switch in as a game config reply instead of setting a field: enableClub(true) parses
  // {"gameConfig":{"config":{"zrcEnabled":true}}} and hands it to the manager's success handler.
  static void enableClub(bool on) {
    engine::Object* reply = quandor::QNDJSONParser::ParseData(
        std::string("{\"gameConfig\":{\"config\":{\"zrcEnabled\":") + (on ? "true" : "false") + "}}}");
    zephrin::ZPGameDataManager::GetInstance()->GetGameConfigSuccess(reply);
    // It also reports its own step's outcome: let that pass before a queue exists.
    testsupport::deliverFrames(2);
  }
  // Overwrites step_ without releasing the old one, so a test that runs twice must suspend the
  // queue and release the first step itself.
  void run(bool initialize) {
    step_ = new Step(initialize);
    auto* seq = quandor::ZPSequenceController::GetInstance();
    seq->AddToSequencer(step_, ENGINE_OBJECT_HANDLER(Step::Start), ENGINE_OBJECT_HANDLER(Step::Done),
                        zephrin::LoadingSequences::kBasicLoading);
    seq->StartZPSequencedProcess(zephrin::LoadingSequences::kBasicLoading);
  }
  static ZRCSocialProfile member() {
    ZRCSocialProfile p;
    p.loggedIn = p.emailGranted = true;
    p.email = "ada@example.test";
    p.userId = "fb-1";
    p.firstName = "Ada";
    p.lastName = "Lovelace";
    p.gender = "female";
    return p;
  }

  static testsupport::LocalWorld* world_;
  std::unique_ptr<testsupport::NotificationRecorder> notices_;
  Step* step_ = nullptr;
};

testsupport::LocalWorld* RewardsClubSteps::world_ = nullptr;

// The rows also fix the order of the checks. With the club off the profile is a full member, so
// only the switch can explain the missing notice. The player who is not logged in lacks the e-mail
// permission too, yet the login text is expected, so login is looked at first.
TEST_F(RewardsClubSteps, ANonMemberOrAClubSwitchedOffCompletesTheStepAtOnce) {
  struct Case {
    const char* what;
    bool enabled, loggedIn, emailGranted;
    const char* notice;
  } cases[] = {
      {"club off", false, true, true, nullptr},
      {"not logged in", true, false, false, "Not an FB User"},
      {"no e-mail permission", true, true, false, "No email permision for the FB user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enableClub(c.enabled);
    // The row is captured by value because the source stays installed after this loop turn, and
    // even after the table itself has gone.
    ZPRewardsClubSteps::SetSocialProfileSource([c] {
      ZRCSocialProfile p = member();
      p.loggedIn = c.loggedIn;
      p.emailGranted = c.emailGranted;
      return p;
    });
    // The recorder listens to one name only, so the count of all entries can be compared with the
    // count of that name's texts. It keeps the notices of earlier rows: the second row goes from 0
    // to 1, the third from 1 to 2.
    const std::size_t before = notices_->entries().size();
    run(true);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return step_->completions == 1; }));
    EXPECT_EQ(step_->starts, 1);
    const auto texts = notices_->texts(ZPRewardsClubSteps::kZRCInitFailed);
    if (c.notice) {
      ASSERT_EQ(texts.size(), before + 1);
      EXPECT_EQ(texts.back(), c.notice);
    } else {
      EXPECT_EQ(texts.size(), before);
    }
    step_->release();
    step_ = nullptr;
    quandor::ZPSequenceController::GetInstance()->SuspendSequencer(zephrin::LoadingSequences::kBasicLoading);
  }
  // The loop left step_ null, so a fresh step that is never queued gives TearDown something to
  // release.
  step_ = new Step(true);
  EXPECT_TRUE(world_->calls().empty());  // no club call was made
}

TEST_F(RewardsClubSteps, AMemberIsLoadedAndTheKeptPointsAreReset) {
  ZPRewardsClubSteps::SetSocialProfileSource(member);
  run(true);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return step_->completions == 1; }));
  EXPECT_EQ(step_->starts, 1);
  EXPECT_TRUE(zephrin::ZephRewardsClubManager::GetInstance()->IsZRCInitialized());
  bool reset = false, enrolled = false;
  const Json::Value calls = world_->calls();
  // Flags are gathered over the whole list because the load makes other calls as well, and neither
  // their number nor their order matters here.
  for (const Json::Value& c : calls) {
    reset = reset || c["method"] == "User.unsetRewardPoints";
    enrolled = enrolled || (c["method"] == "ZephRewardClub.setZephRewards" &&
                            c["params"][0]["email"] == "ada@example.test");
  }
  EXPECT_TRUE(reset);
  EXPECT_TRUE(enrolled);

  // The next load finds the club initialised: LoadUserZRC completes at once.
  quandor::ZPSequenceController::GetInstance()->SuspendSequencer(zephrin::LoadingSequences::kBasicLoading);
  step_->release();
  // The manager is not discarded between the two runs, so the new step meets the club the first
  // run initialised. Its own counter starts at zero, and two frames without waiting for the
  // network are enough for it to reach one.
  run(false);
  testsupport::deliverFrames(2);
  EXPECT_EQ(step_->completions, 1);
}

TEST_F(RewardsClubSteps, AClubThatCannotStartFailsTheStep) {
  zephrin::ZephRewardsClubManager::SetSigningSalt("");
  ZPRewardsClubSteps::SetSocialProfileSource(member);
  run(true);
  // Failed steps start again, up to three times.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return step_->starts == 3; }));
  // Extra frames after the third start give a late completion the chance to show itself before the
  // zero is checked.
  testsupport::deliverFrames(3);
  EXPECT_EQ(step_->completions, 0);
}

}  // namespace
