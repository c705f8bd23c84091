// The loading stub: the process-wide object that takes the application from
// launch to its first playable screen, and back after a stay in the
// background.
//
// The loading screen calls BasicLoadingSequences() from its content loading:
// 19 steps run on the step sequencer under "ZPLoadingEvents::BasicLoading"
// (connectivity checks between the backend steps: publisher id, game
// configuration, push key, game data, server time, publisher packs, products,
// the player's record), the last of which starts the screen's own
// "ZPLoadingEvents::GameSpecificSequence". After each step it posts
// "ZPLoadingEvents::UpdateLoadingBar" with the progress as text ("0",
// "0.0526316", ... "0.894737", then "1" after the last). Registering again
// while a load runs (a reload came first) drops the running queues and
// registers the new steps one delivery later, so no second queue is left and
// the old steps' outcomes already posted cannot complete the new ones; the
// new loading screen drops the game's steps an earlier screen queued.
//
// Failures: a failed step is started again by the sequencer; after three
// starts the sequencer's retry-exceeded notification makes the stub post
// "ZPLoadingEvents::LoadingFailedPleaseRerty" (object: the queue's name) for
// the retry popup, whose TryAgain calls RetryToUpdateProcess(). Offline, a
// connectivity step waits: while it waits the stub asks the connectivity
// watch about once a second, and the watch's
// "ZPNetworkEventsNetworkConnectionGain" (from that poll or any other) runs
// the step again, as CheckForInternetAndUpdateProcess() does.
//
// Screens: LoadGame / ReloadWith take over the caller's reference to the
// launching screen (null is allowed: loading then ends on the loading
// screen) and show a new loading screen; LoadingUpdateCompleted hands the
// launching screen to the framework loading screen.
//
// Threads: main thread only; every step runs inside a notification delivery
// or a screen update.
#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"
#include "publisher/startup/LoadingNotifications.h"

namespace quandor {
class QNDGameScreen;
class QNDTimer;
}  // namespace quandor

namespace zephrin {

enum ZPDeploymentMode { kZPDeploymentMode_NONE = 0, kZPDeploymentMode_LIVE = 1, kZPDeploymentMode_STAGE = 2 };

class ZPLoadingStub : public engine::Object {
 public:
  static constexpr const char* kBasicLoading = LoadingSequences::kBasicLoading;
  static constexpr const char* kFBDataLoading = LoadingSequences::kFBDataLoading;
  static constexpr const char* kGameSpecificSequence = LoadingSequences::kGameSpecificSequence;
  static constexpr const char* kUpdateLoadingBar = LoadingNotifications::kUpdateLoadingBar;
  static constexpr const char* kLoadingFailedPleaseRetry = LoadingNotifications::kLoadingFailedPleaseRetry;
  static constexpr const char* kGameReloading = LoadingNotifications::kGameReloading;
  static constexpr const char* kGameResuming = LoadingNotifications::kGameResuming;
  static constexpr const char* kProductsLoaded = LoadingNotifications::kProductsLoaded;
  static constexpr const char* kProductsLoadFailed = LoadingNotifications::kProductsLoadFailed;
  static constexpr const char* kUserIdKey = "USER_ID_KEY";
  // Posted to itself when a running load is replaced (see BasicLoadingSequences).
  static constexpr const char* kRegisterAgain = LoadingNotifications::kRegisterAgain;
  // Seconds in the background after which the return reloads instead of
  // resuming.
  static constexpr long long kReloadAfterSeconds = 3600;
  // Seconds between two questions to the connectivity watch while a
  // connectivity step waits (the watch's own offline cadence).
  static constexpr double kNetworkPollSeconds = 1.0;

  // The singleton, made on first use and never freed.
  static ZPLoadingStub* GetInstance();
  // For tests: drops the observers, the loading queues and the launching
  // screen, and resets every field to its initial value.
  void ResetForTesting();

  // The launching screen (the stub holds the reference it was given).
  virtual quandor::QNDGameScreen* getLaunchingScreen() const { return launchingScreen_; }
  virtual void setLaunchingScreen(quandor::QNDGameScreen* screen);

  // ---- Application hooks (the application installs them at launch).
  // Sets the HTTP transport up.
  void applicationDidFinishLaunching();
  // The game's loading screen, made each time LoadGame / ReloadWith show one
  // (unset: they log and show nothing). Main thread, before the launch.
  static void SetLoadingScreenMaker(std::function<quandor::QNDGameScreen*()> maker);
  // Saves the record locally when loading had completed, notes the time,
  // writes the settings file, pauses the timer pool, runs the network
  // clean-up.
  void applicationDidEnterBackground();
  // Network set-up, timer pool resumed; then posts "ZPLoadingEvents::GameReloading"
  // when more than 3600 s passed since the background, else
  // "ZPLoadingEvents::GameResuming".
  void applicationWillEnterForeground();

  void SetDeploymentMode(ZPDeploymentMode mode) { deploymentMode_ = mode; }
  ZPDeploymentMode GetDeploymentMode() const { return deploymentMode_; }

  // Mode not set: logs a four-line banner and takes the stage mode. Then
  // the launching screen = screen and a new loading screen is shown.
  void LoadGame(quandor::QNDGameScreen* screen);
  // The same without the mode check.
  void ReloadWith(quandor::QNDGameScreen* screen);

  // Drops any loading queue left from an earlier load, then registers and
  // starts the 19 basic steps.
  void BasicLoadingSequences();
  // Completes the basic queue's last step.
  void CompleteLoadingGameSpecificSequence();
  // Only after the last basic step completed: sleep mode back on, the
  // loading-completed flag set and the launching screen shown (once).
  void LoadingUpdateCompleted();
  // With the no-network flag set: clears it, stops waiting for the network
  // and runs the waiting connectivity step again. Otherwise nothing.
  void CheckForInternetAndUpdateProcess();
  // Starts the head step of the queue whose retries ran out again, with
  // three fresh starts. Nothing when no queue ran out.
  void RetryToUpdateProcess();
  bool GetGameLoadingCompleted() const { return loadingCompleted_; }
  // Stores the player's id under "USER_ID_KEY".
  void InitWithFBUser();
  void RestartGameLoading() { loadingCompleted_ = false; }

  bool GetNoNetwork() const { return noNetwork_; }
  bool GetLoadingBarComplete() const { return loadingBarComplete_; }
  const std::string& GetExhaustedSequenceName() const { return exhaustedSequence_; }
  long long GetBackgroundTime() const { return backgroundTime_; }

  // ---- Steps (start functions; the sequencer passes null).
  void CheckInternet(engine::Object*);
  void InitLoading(engine::Object*);
  void CreateOrUpdateZPID(engine::Object*);
  void LoadGameConfig(engine::Object*);
  void SetAPNSKey(engine::Object*);
  void LoadGameData(engine::Object*);
  void LoadServerTime(engine::Object*);
  void LoadLeanplumData(engine::Object*);
  void LoadInAppProduct(engine::Object*);
  void LoadUserData(engine::Object*);
  void GameSpecificSequence(engine::Object*);
  // Social-network sub-sequence (runs while the basic queue is paused at its
  // second step; any end of it resumes the basic queue and completes that
  // step, so loading goes on as a social player or as a guest).
  void DoFBLogin(engine::Object*);
  void PopulateFBUserDetails(engine::Object*);
  void PopulateFBFriendsDetails(engine::Object*);
  void SyncGuestAndFacebookUser(engine::Object*);
  void FBLoadingInProgress(engine::Object*) {}
  void FBLoadingCompleted(engine::Object*);
  void FBLoggedIn(engine::Object*);
  void FBUserDataLoaded(engine::Object*);
  void FBFriendsDetailsLoaded(engine::Object*);
  void FBFriendsDetailsFailed(engine::Object*);
  // Completion functions.
  void InitLoadingInProgress(engine::Object*);
  void InitLoadingCompleted(engine::Object*);
  // Observers.
  void InAppProductLoaded(engine::Object*);
  void InAppProductLoadFailed(engine::Object*);
  void RetryCountExceeded(engine::Object* name);
  // The network is back while a connectivity step waits: runs it again.
  void NetworkReturned(engine::Object*);
  // Timer: asks the connectivity watch while a connectivity step waits.
  void PollNetwork();
  // Adds the 19 steps and starts the queue.
  void RegisterBasicSteps(engine::Object*);

 private:
  static constexpr const char* kFBUserDataFailed = "FBUserDataFailedNotification";
  static std::function<quandor::QNDGameScreen*()>& loadingScreenMaker();
  // A stored player id runs InitFB, otherwise the step completes.
  void CheckForUserId();
  // A cached token or a session runs the sub-sequence, otherwise completes.
  void InitFB();
  void FBLoadingSequences();
  ZPLoadingStub() = default;
  void showLoadingScreen(quandor::QNDGameScreen* launching);
  static void completeBasicHead();
  static void postProgress(const std::string& text);
  void waitForNetwork();
  void stopWaitingForNetwork();

  long long backgroundTime_ = 0;
  bool loadingBarComplete_ = false;
  bool loadingCompleted_ = false;
  ZPDeploymentMode deploymentMode_ = kZPDeploymentMode_NONE;
  bool noNetwork_ = false;
  std::string exhaustedSequence_;
  quandor::QNDGameScreen* launchingScreen_ = nullptr;
  bool registerPending_ = false;
  quandor::QNDTimer* networkPoll_ = nullptr;  // retained while a connectivity step waits
};

}  // namespace zephrin
