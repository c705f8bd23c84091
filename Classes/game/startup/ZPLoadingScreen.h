// The loading screen: runs the loading road and shows its progress.
//
// Construction marks loading as in progress in the session state and
// observes "ZPLoadingEvents::UpdateLoadingBar" (the posted text, read as a
// float, becomes the target). LoadContent lays out "Main_Background",
// "LaunchingScreen" and "LoadingScreen", starts the music, shows the version,
// starts the loading stub's basic steps and queues the game's four steps on
// "ZPLoadingEvents::GameSpecificSequence": the game functions, the room list,
// the first room's bundle, the end. The first room's bundle giving up (or a
// room list without rooms) fails that step, so the sequencer's retries and
// then the retry popup follow instead of a wait without end.
//
// Each Update moves the shown progress a thirtieth of the way to the target,
// writes "Loading N%", plays the welcome voice once past 0.8, and once the
// game's steps are done and the bar has caught up (target above 0.99, within
// 0.005) calls the stub's LoadingUpdateCompleted once.
//
// UnloadContent stops observing and drops the game's steps still queued (they
// are aimed at this screen). Main thread only.
#pragma once

#include <string>

#include "game/startup/StartupLights.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {
class Button;
class MeterObject;
}  // namespace gvb

namespace zephrin {

class ZPLoadingScreen : public gvb::InteractiveScreen {
 public:
  static constexpr const char* kMusic = "paint-the-town-blue_GyYFnbBd.mp3";
  static constexpr const char* kVoice = "WelcomeToDozorIvuz.mp3";

  ZPLoadingScreen();
  ~ZPLoadingScreen() override;

  void LoadContent() override;
  void UnloadContent() override;
  void Update(long long milliseconds) override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  // Observers.
  void UpdateProgression(engine::Object* text);
  void EnableSupportButton(engine::Object*);
  void GetBingoMachineAssetDataSuccess(engine::Object*);
  void GetBingoMachineAssetDataFailed(engine::Object*);
  void FirstRoomExtractionSuccess(engine::Object* room);
  void FirstRoomExtractionFail(engine::Object* room);
  void OnContactSupportLinkClicked();

  // The game's steps.
  void InitialiazeGameFunctions(engine::Object*);
  void GetBingoMachineAssetData(engine::Object*);
  void ExtractFirstRoom(engine::Object*);
  void LoadingCompleted(engine::Object*);
  void GameSpecificLoadingInProgress(engine::Object*) {}
  void GameSpecificLoadingInCompleted(engine::Object*);

  float GetShownProgress() const { return shownProgress_; }
  float GetTargetProgress() const { return targetProgress_; }
  bool GetLoadingDone() const { return loadingDone_; }
  bool GetVoicePlayed() const { return voicePlayed_; }
  gvb::MeterObject* GetMeter() const { return meter_; }
  quandor::QNDBMFontLabel* GetProgressLabel() const { return progressLabel_; }
  gvb::Button* GetSupportButton() const { return supportButton_; }

 private:
  void stopObserving();
  bool isFirstRoom(engine::Object* room) const;

  float shownProgress_ = 0;
  float targetProgress_ = 0;
  gvb::StartupLights lights_;
  gvb::MeterObject* meter_ = nullptr;
  gvb::Button* supportButton_ = nullptr;
  quandor::QNDBMFontLabel* versionLabel_ = nullptr;
  quandor::QNDBMFontLabel* progressLabel_ = nullptr;
  bool loadingDone_ = false;
  bool voicePlayed_ = false;
  bool completionCalled_ = false;
  std::string voiceFileName_;
  quandor::QNDBasicObject* leftLight_ = nullptr;
  quandor::QNDBasicObject* rightLight_ = nullptr;
};

}  // namespace zephrin
