/*
 * Runs the rewards club's part of basic loading and turns each outcome into a completed or failed
 * step of the kBasicLoading sequence. InitializeZRC either settles the step itself or registers
 * this object for the club's two outcome events and starts ZephRewardsClubManager, so the step
 * ends later, in a callback or through the user-data manager. LoadUserZRC keeps no state here and
 * relies on what the club manager reports. The installed profile source is the one piece of state
 * that outlives a step.
 */
#include "publisher/rewards/ZPRewardsClubSteps.h"

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/rewards/RewardsClubNotifications.h"
#include "publisher/rewards/ZephRewardsClubManager.h"
#include "publisher/startup/LoadingNotifications.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

// Built on first call, so a source can be installed at any point of startup, whatever the order of
// static initialisation.
std::function<ZRCSocialProfile()>& profileSource() {
  static std::function<ZRCSocialProfile()> source;
  return source;
}

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

void complete() {
  quandor::ZPSequenceController::GetInstance()->ProcessCompleted(LoadingSequences::kBasicLoading);
}
void fail() { quandor::ZPSequenceController::GetInstance()->ProcessFailed(LoadingSequences::kBasicLoading); }

// A player without membership is a normal outcome, so the step completes and loading goes on. The
// event goes out before the sequencer is told.
void notMember(const char* reason) {
  centre()->postNotification(ZPRewardsClubSteps::kZRCInitFailed, engine::String::create(reason));
  engine::log("%s", reason);
  complete();
}

}  // namespace

ZPRewardsClubSteps* ZPRewardsClubSteps::GetInstance() {
  static ZPRewardsClubSteps* instance = new ZPRewardsClubSteps();
  return instance;
}

void ZPRewardsClubSteps::SetSocialProfileSource(std::function<ZRCSocialProfile()> source) {
  profileSource() = std::move(source);
}

void ZPRewardsClubSteps::InitializeZRC(engine::Object*) {
  if (!ZPGameDataManager::GetInstance()->isZRCEnabled()) {
    complete();
    return;
  }
  // The source is asked on each run, so a login made since the last run counts. With no source the
  // default profile has loggedIn false and the next check ends the step.
  const ZRCSocialProfile profile = profileSource() ? profileSource()() : ZRCSocialProfile();
  if (!profile.loggedIn) {
    notMember("Not an FB User");
    return;
  }
  if (!profile.emailGranted) {
    notMember("No email permision for the FB user");
    return;
  }
  // Both observers must be in place before Initialize, which can post its failure before
  // returning, for example when no salt is set. Registered later, they would miss it and the step
  // would stay open.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPRewardsClubSteps::OnZRCInitializeSuccess),
                        ZRCEvents::kOnInitialize);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPRewardsClubSteps::OnZRCInitializeFailed),
                        ZRCEvents::kOnInitializeFailed);
  const ZRCMode mode = ZPLoadingStub::GetInstance()->GetDeploymentMode() == kZPDeploymentMode_LIVE
                           ? ZRCModeLive
                           : ZRCModeStage;
  ZephRewardsClubManager::GetInstance()->Initialize(mode, profile.email, profile.userId, profile.firstName,
                                                    profile.lastName, profile.gender,
                                                    ZPUserDataManager::GetInstance()->GetZephRewardPoints());
}

// Drops both observers whichever event came, so a later club event cannot settle a step that is
// already over.
void ZPRewardsClubSteps::stopObserving() {
  centre()->removeObserver(this, ZRCEvents::kOnInitialize);
  centre()->removeObserver(this, ZRCEvents::kOnInitializeFailed);
}

void ZPRewardsClubSteps::OnZRCInitializeSuccess(engine::Object*) {
  stopObserving();
  // The user-data manager's reply completes the step.
  ZPUserDataManager::GetInstance()->ResetZephRewardPoints();
}

void ZPRewardsClubSteps::OnZRCInitializeFailed(engine::Object*) {
  stopObserving();
  fail();
}

// A club that is switched off or failed to load also takes the second path, since neither leaves
// it initialised.
void ZPRewardsClubSteps::LoadUserZRC(engine::Object*) {
  if (ZephRewardsClubManager::GetInstance()->IsZRCInitialized()) {
    complete();
    return;
  }
  ZPUserDataManager::GetInstance()->AddZephRewardPoints(0);
}

}  // namespace zephrin
