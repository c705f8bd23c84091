/*
 * Runs start-up as a queue of asynchronous steps: a start handler begins some work, and the queue
 * moves on only once that step is reported completed under the queue's name. Steps that only call
 * a data manager report nothing themselves; the others go through completeBasicHead(). When an id
 * is stored and a social session or token exists, the basic queue is paused while a second queue
 * runs, whose end resumes it. The last step fills the loading bar, but the launching screen
 * appears only when LoadingUpdateCompleted() is called afterwards. A return from the background
 * only posts a notification; ReloadWith() is what starts over.
 */
#include "publisher/startup/ZPLoadingStub.h"

#include <cstdio>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDGameScreen.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPInAppManager.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/social/ZPFacebookNatives.h"
#include "publisher/startup/ZPNetworkManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}
quandor::ZPSequenceController* sequencer() { return quandor::ZPSequenceController::GetInstance(); }

struct StepPair {
  engine::ObjectHandler start, completion;
};

}  // namespace

ZPLoadingStub* ZPLoadingStub::GetInstance() {
  // Because the object is never destroyed, the this pointers given to the notification centre, the
  // sequencer and the timer stay valid without a destructor that takes them back.
  static ZPLoadingStub* instance = new ZPLoadingStub();
  return instance;
}

void ZPLoadingStub::ResetForTesting() {
  centre()->removeObserver(this, kProductsLoaded);
  centre()->removeObserver(this, kProductsLoadFailed);
  centre()->removeObserver(this, quandor::ZPSequenceController::kRetryCountExceeded);
  centre()->removeObserver(this, kRegisterAgain);
  stopWaitingForNetwork();
  // Goes together with the removal of the kRegisterAgain observer: left true, it would make the
  // next BasicLoadingSequences() return early and wait for a delivery that nobody observes.
  registerPending_ = false;
  sequencer()->SuspendSequencer(kBasicLoading);
  sequencer()->SuspendSequencer(kFBDataLoading);
  sequencer()->SuspendSequencer(kGameSpecificSequence);
  for (const char* name :
       {FacebookNotifications::kLoginSuccess, FacebookNotifications::kLoginFail,
        FacebookNotifications::kUserData, FacebookNotifications::kFriends, kFBUserDataFailed})
    centre()->removeObserver(this, name);
  // Goes through the setter so that the reference still held is released, not just forgotten.
  setLaunchingScreen(nullptr);
  backgroundTime_ = 0;
  loadingBarComplete_ = loadingCompleted_ = noNetwork_ = false;
  deploymentMode_ = kZPDeploymentMode_NONE;
  exhaustedSequence_.clear();
}

void ZPLoadingStub::setLaunchingScreen(quandor::QNDGameScreen* screen) {
  if (screen == launchingScreen_) return;
  if (launchingScreen_) launchingScreen_->release();
  // No retain: the caller's reference becomes the stub's own, released by a later change of screen
  // or passed on by LoadingUpdateCompleted().
  launchingScreen_ = screen;
}

// ---- Application hooks

void ZPLoadingStub::applicationDidFinishLaunching() {
  quandor::JSONRPCClient::NetworkInit();
  // The version is set before the session starts, so the session does not open without it.
  ZephrinAnalyticsManager::GetInstance()->SetVersion(
      quandor::ZPGenericUtils::GetInstance()->GetVersionName());
  ZephrinAnalyticsManager::GetInstance()->StartSession();
}

void ZPLoadingStub::SetLoadingScreenMaker(std::function<quandor::QNDGameScreen*()> maker) {
  loadingScreenMaker() = std::move(maker);
}

std::function<quandor::QNDGameScreen*()>& ZPLoadingStub::loadingScreenMaker() {
  // A function-local static is built on first use, so a maker can be installed at any point of
  // start-up. Returning a reference lets the setter and showLoadingScreen() share the one object.
  static std::function<quandor::QNDGameScreen*()> maker;
  return maker;
}

void ZPLoadingStub::applicationDidEnterBackground() {
  // Before loading completes, the record in memory may not be the player's full one, and saving it
  // could replace a good local copy. RestartGameLoading() clears the flag and so turns this save
  // off again.
  if (loadingCompleted_) ZPUserDataManager::GetInstance()->SaveUserDataToLocal();
  backgroundTime_ = engine::clock().unixTime();
  ZephrinAnalyticsManager::GetInstance()->StopSession();
  // Comes after the save above, so any setting written by it is flushed too.
  quandor::QNDUserDefaults::standardUserDefaults()->synchronize();
  quandor::QNDTimer::PauseTimer();
  quandor::JSONRPCClient::NetworkCleanup();
}

void ZPLoadingStub::applicationWillEnterForeground() {
  quandor::JSONRPCClient::NetworkInit();
  ZephrinAnalyticsManager::GetInstance()->StartSession();
  quandor::QNDTimer::ResumeTimer();
  // Wall-clock difference in seconds. The comparison is strict: 3600 away resumes, 3601 reloads.
  // If the device clock was set back meanwhile, the difference is negative and the game resumes.
  const long long away = engine::clock().unixTime() - backgroundTime_;
  centre()->postNotification(away > kReloadAfterSeconds ? kGameReloading : kGameResuming);
}

// ---- Screens

void ZPLoadingStub::LoadGame(quandor::QNDGameScreen* screen) {
  if (deploymentMode_ == kZPDeploymentMode_NONE) {
    engine::log(" ---------------------------------------------- ");
    engine::log("| ERROR : DEPLOYMENT MODE NOT SET              |");
    engine::log("| SetDeploymentMode(kZPDeploymentMode_STAGE);  |");
    engine::log(" ---------------------------------------------- ");
    // The fallback is stored, so the banner is logged once and later calls find a mode set.
    deploymentMode_ = kZPDeploymentMode_STAGE;
  }
  showLoadingScreen(screen);
}

void ZPLoadingStub::ReloadWith(quandor::QNDGameScreen* screen) { showLoadingScreen(screen); }

void ZPLoadingStub::showLoadingScreen(quandor::QNDGameScreen* launching) {
  // Stored before the maker is checked, so the stub owns the reference even when no loading screen
  // can be shown. It also has to precede LoadScreen(), since the new screen is what begins the
  // load that ends on this one.
  setLaunchingScreen(launching);
  if (!loadingScreenMaker()) {
    engine::log("ZPLoadingStub: no loading screen installed");
    return;
  }
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(loadingScreenMaker()());
}

// ---- Registration

void ZPLoadingStub::BasicLoadingSequences() {
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::InAppProductLoaded), kProductsLoaded);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::InAppProductLoadFailed),
                        kProductsLoadFailed);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::RetryCountExceeded),
                        quandor::ZPSequenceController::kRetryCountExceeded);
  // Keeps the device awake during the load; LoadingUpdateCompleted() reverses it.
  quandor::ZPGenericUtils::GetInstance()->SetAutomaticSleepModeDisable(true);
  ZephrinAnalyticsManager::GetInstance()->TrackStartGameLoading();

  // A leftover true would let LoadingUpdateCompleted() show the launching screen before the new
  // steps have run. The lines below likewise drop the old load's wait for the network and its
  // exhausted queue name, which RetryToUpdateProcess() would otherwise apply to the new queue.
  loadingBarComplete_ = false;
  noNetwork_ = false;
  stopWaitingForNetwork();
  exhaustedSequence_.clear();
  // The first call has already removed the queues, so a second call before the delivery would find
  // none, register 19 steps at once, and the pending delivery would then add 19 more.
  if (registerPending_) return;  // the registration already asked for comes next
  quandor::ZPSequenceController* steps = sequencer();
  if (steps->HaveSequence(kBasicLoading) || steps->HaveSequence(kFBDataLoading)) {
    // A load is still running (a reload came first): its queues go, and the
    // new steps are registered at the next delivery, after the outcomes the
    // old steps already posted, which then find no queue and are dropped.
    steps->SuspendSequencer(kBasicLoading);
    steps->SuspendSequencer(kFBDataLoading);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::RegisterBasicSteps), kRegisterAgain);
    centre()->postNotification(kRegisterAgain);
    // Set after the post, which relies on delivery happening later: if the observer ran inside
    // postNotification(), it would clear the flag first and this line would leave it true.
    registerPending_ = true;
    return;
  }
  RegisterBasicSteps(nullptr);
}

void ZPLoadingStub::RegisterBasicSteps(engine::Object*) {
  // Makes the observer one-shot. On the direct call with null none is registered, and the removal
  // has nothing to do.
  centre()->removeObserver(this, kRegisterAgain);
  registerPending_ = false;
  const engine::ObjectHandler check = ENGINE_OBJECT_HANDLER(ZPLoadingStub::CheckInternet);
  const engine::ObjectHandler progress = ENGINE_OBJECT_HANDLER(ZPLoadingStub::InitLoadingInProgress);
  const engine::ObjectHandler work[] = {ENGINE_OBJECT_HANDLER(ZPLoadingStub::InitLoading),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::CreateOrUpdateZPID),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::LoadGameConfig),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::SetAPNSKey),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::LoadGameData),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::LoadServerTime),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::LoadLeanplumData),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::LoadInAppProduct),
                                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::LoadUserData)};
  // The count is one opening check, nine work steps, eight checks between them and the game's own
  // step: 1 + 9 + 8 + 1 = 19. Progress fractions depend on this total.
  sequencer()->AddToSequencer(this, check, progress, kBasicLoading);
  for (engine::ObjectHandler start : work) {
    sequencer()->AddToSequencer(this, start, progress, kBasicLoading);
    // The last work step, LoadUserData, is followed directly by the game's step without a check.
    // Index 8 is tied to the array's length, so adding or removing a work step means changing it
    // too.
    if (start != work[8]) sequencer()->AddToSequencer(this, check, progress, kBasicLoading);
  }
  // Has its own completion handler, so the end of the queue posts "1" and not another fraction.
  sequencer()->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::GameSpecificSequence),
                              ENGINE_OBJECT_HANDLER(ZPLoadingStub::InitLoadingCompleted), kBasicLoading);
  sequencer()->StartZPSequencedProcess(kBasicLoading);
}

// Completes whichever step is at the head, without naming it. Each step must therefore report
// exactly once; a surplus call, such as CompleteLoadingGameSpecificSequence() made too early,
// would finish a step whose work is still running.
void ZPLoadingStub::completeBasicHead() { sequencer()->ProcessCompleted(kBasicLoading); }

void ZPLoadingStub::CompleteLoadingGameSpecificSequence() { completeBasicHead(); }

// ---- Steps

void ZPLoadingStub::CheckInternet(engine::Object*) {
  if (ZPNetworkManager::GetInstance()->UpdateNetworkStatus()) {
    completeBasicHead();
    return;
  }
  // The step is neither completed nor failed here and stays at the head. Reporting a failure at
  // once would restart it while still offline and use up its three starts. The flag is what lets
  // CheckForInternetAndUpdateProcess() act later.
  noNetwork_ = true;
  waitForNetwork();
}

void ZPLoadingStub::InitLoading(engine::Object*) { CheckForUserId(); }

void ZPLoadingStub::CheckForUserId() {
  // Any stored value counts, an empty id too (a social login made before the
  // first load stores the id not known yet).
  static const std::string kNone = "\n";
  // The newline is the default returned for a missing key. First launch: no key, "\n" comes back
  // and the step completes. A stored "" differs from "\n", so InitFB() runs.
  if (quandor::QNDUserDefaults::standardUserDefaults()->getString(kUserIdKey, kNone) == kNone)
    completeBasicHead();
  else
    InitFB();
}

void ZPLoadingStub::InitFB() {
  ZPFacebookAdapter* social = ZPFacebookAdapter::GetInstance();
  if (!social->IsCachedTokenLoaded() && !social->IsLoggedIn()) {
    completeBasicHead();
    return;
  }
  FBLoadingSequences();
}

void ZPLoadingStub::FBLoadingSequences() {
  quandor::ZPSequenceController* steps = sequencer();
  const engine::ObjectHandler progress = ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBLoadingInProgress);
  steps->SuspendSequencer(kFBDataLoading);  // a queue left by an earlier run goes
  steps->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::DoFBLogin), progress, kFBDataLoading);
  steps->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::PopulateFBUserDetails), progress,
                        kFBDataLoading);
  steps->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::PopulateFBFriendsDetails), progress,
                        kFBDataLoading);
  steps->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::SyncGuestAndFacebookUser),
                        ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBLoadingCompleted), kFBDataLoading);
  // InitLoading is still the head of the basic queue and has not completed. FBLoadingCompleted()
  // or the guest branch of FBLoggedIn() must resume this queue and complete that step, or loading
  // stops here.
  steps->PauseSequencer(kBasicLoading);
  steps->StartZPSequencedProcess(kFBDataLoading);
  // Success and failure share one handler, because FBLoggedIn() asks the adapter for the actual
  // session state and does not go by which notification arrived.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBLoggedIn),
                        FacebookNotifications::kLoginSuccess);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBLoggedIn),
                        FacebookNotifications::kLoginFail);
}

void ZPLoadingStub::DoFBLogin(engine::Object*) {
  ZPFacebookAdapter* social = ZPFacebookAdapter::GetInstance();
  if (social->IsLoggedIn())
    social->OpenSessionWithAllowLoginUI(true);
  else
    social->DoSingleSignOn();
}

void ZPLoadingStub::FBLoggedIn(engine::Object*) {
  // Both go whatever the outcome, so a login made later, outside loading, cannot complete a step.
  centre()->removeObserver(this, FacebookNotifications::kLoginSuccess);
  centre()->removeObserver(this, FacebookNotifications::kLoginFail);
  ZPFacebookAdapter* social = ZPFacebookAdapter::GetInstance();
  if (!social->IsCachedTokenLoaded() && !social->IsLoggedIn()) {
    // No session: loading goes on for a guest.
    sequencer()->SuspendSequencer(kFBDataLoading);
    // The sub-queue is dropped first, then the basic queue is resumed and its waiting InitLoading
    // step completed, so the remaining backend steps run without social data.
    sequencer()->ResumeSequencer(kBasicLoading);
    completeBasicHead();
    return;
  }
  // Registered before the login step is completed, because that completion leads to
  // PopulateFBUserDetails(), whose answer these observers wait for.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBUserDataLoaded),
                        FacebookNotifications::kUserData);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBFriendsDetailsLoaded),
                        FacebookNotifications::kFriends);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::FBFriendsDetailsFailed),
                        kFBUserDataFailed);
  sequencer()->ProcessCompleted(kFBDataLoading);
}

void ZPLoadingStub::PopulateFBUserDetails(engine::Object*) {
  ZPFacebookAdapter::GetInstance()->PopulateUserDetails();
}

void ZPLoadingStub::PopulateFBFriendsDetails(engine::Object*) {
  ZPFacebookAdapter::GetInstance()->PopulateFriendsDetails();
}

void ZPLoadingStub::FBUserDataLoaded(engine::Object*) {
  centre()->removeObserver(this, FacebookNotifications::kUserData);
  // The id is stored before the queue moves on, so it is in place when SyncGuestAndFacebookUser()
  // runs.
  ZPUserDataManager::GetInstance()->SetFacebookID(ZPFacebookAdapter::GetInstance()->GetUserID());
  sequencer()->ProcessCompleted(kFBDataLoading);
}

void ZPLoadingStub::FBFriendsDetailsLoaded(engine::Object*) {
  centre()->removeObserver(this, FacebookNotifications::kFriends);
  // The failure observer goes with the success one; otherwise a late failure would be charged to
  // the sync step that follows.
  centre()->removeObserver(this, kFBUserDataFailed);
  sequencer()->ProcessCompleted(kFBDataLoading);
}

void ZPLoadingStub::FBFriendsDetailsFailed(engine::Object*) {
  centre()->removeObserver(this, FacebookNotifications::kFriends);
  centre()->removeObserver(this, kFBUserDataFailed);
  sequencer()->ProcessFailed(kFBDataLoading);
}

void ZPLoadingStub::SyncGuestAndFacebookUser(engine::Object*) {
  ZPUserDataManager::GetInstance()->SyncWithFb();
}

void ZPLoadingStub::FBLoadingCompleted(engine::Object*) {
  sequencer()->ResumeSequencer(kBasicLoading);
  completeBasicHead();
  // Posted only when the whole sub-queue completed; the guest branch of FBLoggedIn() resumes
  // loading without it.
  centre()->postNotification(LoadingNotifications::kFBInitCompleted);
}

void ZPLoadingStub::CreateOrUpdateZPID(engine::Object*) {
  ZPUserDataManager::GetInstance()->GetGameIDFromServer();
}
void ZPLoadingStub::LoadGameConfig(engine::Object*) { ZPGameDataManager::GetGameConfig(); }
void ZPLoadingStub::SetAPNSKey(engine::Object*) { ZPUserDataManager::GetInstance()->SetAPNSKeyToServer(); }
void ZPLoadingStub::LoadGameData(engine::Object*) { ZPGameDataManager::GetGameData(); }
void ZPLoadingStub::LoadServerTime(engine::Object*) { ZPUserDataManager::GetInstance()->GetServerTime(); }

void ZPLoadingStub::LoadLeanplumData(engine::Object*) {
  // No publisher-pack provider is present in this build, so nothing would
  // ever complete the step when the configuration enables the packs:
  // complete it at once either way.
  if (ZPGameDataManager::GetInstance()->isLeanplumEnabled())
    engine::log("ZPLoadingStub: publisher packs enabled but no provider present; skipped");
  completeBasicHead();
}

void ZPLoadingStub::LoadInAppProduct(engine::Object*) {
  // Completed by the products' outcome (loaded or failed; a missing store
  // fails at once), so a failed product load never blocks loading.
  ZPInAppManager::GetInstance()->LoadProducts();
}

void ZPLoadingStub::LoadUserData(engine::Object*) {
  ZPUserDataManager::GetInstance()->GetUserDataFromServer();
}

void ZPLoadingStub::GameSpecificSequence(engine::Object*) {
  // With a queue registered by the game, the basic queue stays on its last step until
  // CompleteLoadingGameSpecificSequence() is called. Without one, the step completes itself, so
  // loading does not stall.
  if (sequencer()->HaveSequence(kGameSpecificSequence))
    sequencer()->StartZPSequencedProcess(kGameSpecificSequence);
  else
    CompleteLoadingGameSpecificSequence();
}

void ZPLoadingStub::InAppProductLoaded(engine::Object*) { completeBasicHead(); }
void ZPLoadingStub::InAppProductLoadFailed(engine::Object*) {
  ZephrinAnalyticsManager::GetInstance()->TrackProductLoadFailed();
  completeBasicHead();
}

// ---- Completions

void ZPLoadingStub::postProgress(const std::string& text) {
  centre()->postNotification(kUpdateLoadingBar, quandor::QNDString::createWithString(text));
}

void ZPLoadingStub::InitLoadingInProgress(engine::Object*) {
  char text[32];
  // The progress does not yet count the step being completed: the first call gives 0/19, printed
  // "0", and the eighteenth 17/19, printed "0.894737". With %g's six significant digits the text
  // fits easily in 32 characters.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(sequencer()->GetProgress(kBasicLoading)));
  postProgress(text);
}

void ZPLoadingStub::InitLoadingCompleted(engine::Object*) {
  engine::log("ZPLoadingStub::InitLoadingCompleted");
  // On the next load this stored key is what makes CheckForUserId() look for a social session.
  quandor::QNDUserDefaults::standardUserDefaults()->setString(ZPUserDataManager::GetInstance()->GetUserId(),
                                                              kUserIdKey);
  // Set before "1" is posted, so a LoadingUpdateCompleted() made in answer to the full bar is not
  // ignored.
  loadingBarComplete_ = true;
  postProgress("1");
  // From here on a queue that runs out of retries no longer raises the loading popup;
  // BasicLoadingSequences() adds the observer again.
  centre()->removeObserver(this, quandor::ZPSequenceController::kRetryCountExceeded);
}

void ZPLoadingStub::LoadingUpdateCompleted() {
  if (!loadingBarComplete_) return;
  engine::log("ZPLoadingStub::LoadingUpdateCompleted");
  quandor::ZPGenericUtils::GetInstance()->SetAutomaticSleepModeDisable(false);
  ZephrinAnalyticsManager::GetInstance()->TrackFinishGameLoading();
  // Cleared so that a repeated call returns at the top and neither tracks the finish twice nor
  // shows a screen again.
  loadingBarComplete_ = false;
  loadingCompleted_ = true;
  quandor::QNDGameScreen* screen = launchingScreen_;
  // The member is emptied without a release before the screen is shown: the reference passes on
  // with the pointer, and a setLaunchingScreen() made during LoadScreen() cannot release it.
  launchingScreen_ = nullptr;
  if (screen) quandor::QNDLoadingScreen::GetInstance()->LoadScreen(screen);
}

// ---- Retries and the missing network

void ZPLoadingStub::RetryCountExceeded(engine::Object* name) {
  auto* text = dynamic_cast<engine::String*>(name);
  // A null or non-string object gives an empty name. The popup notification is still posted, but
  // RetryToUpdateProcess() then does nothing.
  exhaustedSequence_ = text ? text->getCString() : "";
  centre()->postNotification(kLoadingFailedPleaseRetry, name);
}

void ZPLoadingStub::RetryToUpdateProcess() {
  if (exhaustedSequence_.empty()) return;
  sequencer()->ProcessFailed(exhaustedSequence_);
}

void ZPLoadingStub::CheckForInternetAndUpdateProcess() {
  if (!noNetwork_) return;
  // Waiting ends before the step is restarted, since a restarted CheckInternet() that is still
  // offline sets the flag and begins a new wait, which a later clean-up would cancel.
  stopWaitingForNetwork();
  noNetwork_ = false;
  // Reporting a failure is how the step is run again: the sequencer restarts a failed step, and
  // CheckInternet() then completes it if the device is online.
  sequencer()->ProcessFailed(kBasicLoading);
}

void ZPLoadingStub::waitForNetwork() {
  // Nothing else asks the watch while the road waits, so the stub asks it
  // itself; whoever sees the network first, the watch announces it once.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingStub::NetworkReturned),
                        ZPNetworkManager::kConnectionGain);
  // One timer is enough: a second one would overwrite the pointer and leave the first polling with
  // nothing to stop it.
  if (networkPoll_) return;
  networkPoll_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      kNetworkPollSeconds, this, ENGINE_VOID_HANDLER(ZPLoadingStub::PollNetwork), true);
  // The stub's own reference keeps the timer alive until stopWaitingForNetwork() invalidates and
  // releases it.
  networkPoll_->retain();
}

void ZPLoadingStub::stopWaitingForNetwork() {
  // Also called when nothing is waiting, so it relies on removing an unregistered observer being
  // harmless.
  centre()->removeObserver(this, ZPNetworkManager::kConnectionGain);
  if (!networkPoll_) return;
  networkPoll_->invalidate();
  networkPoll_->release();
  networkPoll_ = nullptr;
}

// The result is ignored on purpose: the restart comes through the connection-gain notification, so
// it follows the same path whoever notices the network first.
void ZPLoadingStub::PollNetwork() { ZPNetworkManager::GetInstance()->UpdateNetworkStatus(); }

void ZPLoadingStub::NetworkReturned(engine::Object*) { CheckForInternetAndUpdateProcess(); }

void ZPLoadingStub::InitWithFBUser() {
  // The id may still be empty here. The presence of the key is enough for CheckForUserId() to try
  // the social session on the next load.
  quandor::QNDUserDefaults::standardUserDefaults()->setString(ZPUserDataManager::GetInstance()->GetUserId(),
                                                              kUserIdKey);
}

}  // namespace zephrin
