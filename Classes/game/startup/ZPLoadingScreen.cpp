/*
 * Runs the start-up loading through a sequencer and turns its progress into a bar, a label, a
 * voice and moving lights. LoadContent builds the display and queues the steps; a step either
 * reports its own end or leaves that to an observer of the room manager. Progress takes a separate
 * path: posted text sets the target, and Update eases the shown value towards it. Both paths meet
 * in Update, which tells the loading stub of the end only when the steps are done and the bar has
 * caught up.
 */
#include "game/startup/ZPLoadingScreen.h"

#include <cmath>
#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextureCache.h"
#include "framework/ZPGenericUtils.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "game/widgets/MeterObject.h"
#include "publisher/startup/LoadingNotifications.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}
quandor::ZPSequenceController* sequencer() { return quandor::ZPSequenceController::GetInstance(); }
gvb::GameUtil* session() { return gvb::GameUtil::GetInstance(); }

const char* const kUserIDFetchCompleted = zephrin::LoadingNotifications::kUserIDFetchCompleted;
const char* const kFont = "tahomaBD_56";

}  // namespace

ZPLoadingScreen::ZPLoadingScreen() {
  session()->setLoadingInProgress(true);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::UpdateProgression),
                        ZPLoadingStub::kUpdateLoadingBar);
}

// stopObserving runs here as well as in UnloadContent, so a screen destroyed without being
// unloaded leaves no observer behind. The releases give back the references the members hold
// beside the display list's.
ZPLoadingScreen::~ZPLoadingScreen() {
  stopObserving();
  engine::safeRelease(meter_);
  engine::safeRelease(supportButton_);
  engine::safeRelease(versionLabel_);
  engine::safeRelease(progressLabel_);
  engine::safeRelease(leftLight_);
  engine::safeRelease(rightLight_);
}

void ZPLoadingScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  LayoutScreen("Main_Background", 1);
  LayoutScreen("LaunchingScreen", 1);
  LayoutScreen("LoadingScreen", 1);
  // The meter comes from CreateCustomObject, so it stays null when none of the layouts holds a
  // "meter" object.
  if (meter_) meter_->SetMeterTo(0, 1);
  session()->PlayAudioBg(kMusic, true);

  // Gives back the label of an earlier LoadContent before the pointer is overwritten.
  engine::safeRelease(versionLabel_);
  versionLabel_ = new quandor::QNDBMFontLabel(kFont);
  versionLabel_->SetText("V " + quandor::ZPGenericUtils::GetInstance()->GetVersionName());
  versionLabel_->SetScalingFactor(0.5f);
  const int widthOffset = quandor::EngineUtils::GetInstance()->getscreenWidthOffset();
  // Moves the label left by half the width offset: an offset of 100 puts it at x = -50.
  versionLabel_->SetPosition(-static_cast<float>(widthOffset) / 2, 0);
  versionLabel_->retain();
  addDisplayChild(versionLabel_);
  RevealScreen();

  // Observed before the basic steps start, so a user id that arrives while they are being started
  // still enables the button.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::EnableSupportButton),
                        kUserIDFetchCompleted);
  ZPLoadingStub::GetInstance()->BasicLoadingSequences();
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::GetBingoMachineAssetDataSuccess),
                        gvb::BingoMachineManager::kInitCompleted);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::GetBingoMachineAssetDataFailed),
                        gvb::BingoMachineManager::kInitFailed);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::FirstRoomExtractionSuccess),
                        gvb::BingoMachineManager::kReadyToUse);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::FirstRoomExtractionFail),
                        gvb::BingoMachineManager::kDownloadGaveUp);

  // Steps an earlier loading screen queued are aimed at that screen.
  sequencer()->SuspendSequencer(ZPLoadingStub::kGameSpecificSequence);
  // The first three steps share this empty handler; only the last step passes one that does
  // something.
  const engine::ObjectHandler progress =
      ENGINE_OBJECT_HANDLER(ZPLoadingScreen::GameSpecificLoadingInProgress);
  sequencer()->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::InitialiazeGameFunctions),
                              progress, ZPLoadingStub::kGameSpecificSequence);
  // The room list has to come before ExtractFirstRoom, which takes its room from index 0 of that
  // list.
  sequencer()->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::GetBingoMachineAssetData),
                              progress, ZPLoadingStub::kGameSpecificSequence);
  sequencer()->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::ExtractFirstRoom), progress,
                              ZPLoadingStub::kGameSpecificSequence);
  sequencer()->AddToSequencer(this, ENGINE_OBJECT_HANDLER(ZPLoadingScreen::LoadingCompleted),
                              ENGINE_OBJECT_HANDLER(ZPLoadingScreen::GameSpecificLoadingInCompleted),
                              ZPLoadingStub::kGameSpecificSequence);
}

void ZPLoadingScreen::stopObserving() {
  centre()->removeObserver(this, ZPLoadingStub::kUpdateLoadingBar);
  centre()->removeObserver(this, kUserIDFetchCompleted);
  centre()->removeObserver(this, gvb::BingoMachineManager::kInitCompleted);
  centre()->removeObserver(this, gvb::BingoMachineManager::kInitFailed);
  centre()->removeObserver(this, gvb::BingoMachineManager::kReadyToUse);
  centre()->removeObserver(this, gvb::BingoMachineManager::kDownloadGaveUp);
}

void ZPLoadingScreen::UnloadContent() {
  if (session()->getPlayAudioBg()) engine::AudioEngine::instance().setBackgroundMusicVolume(1.0f);
  stopObserving();
  // The game's steps still queued target this screen, which is going away.
  if (!loadingDone_) sequencer()->SuspendSequencer(ZPLoadingStub::kGameSpecificSequence);
  InteractiveScreen::UnloadContent();
}

// Keeps each object it makes in a member, so that Update and the observers can reach it later. The
// type and name comparisons are case-sensitive, and whatever matches no branch, such as a "Light"
// with another name, gives null.
quandor::QNDBasicObject* ZPLoadingScreen::CreateCustomObject(const std::string& frameName,
                                                             const std::string& type, int x, int y, int width,
                                                             int height) {
  const std::string name = gvb::LayoutObjectName(frameName);
  quandor::QNDBasicObject* made = nullptr;
  if (type == "button" && name == "ContactSupportBtn") {
    auto* button = gvb::ShowLayoutFrame(
        new gvb::Button(this, ENGINE_VOID_HANDLER(ZPLoadingScreen::OnContactSupportLinkClicked), false),
        frameName, x, y);
    // Hidden and disabled until EnableSupportButton hears that the user id was fetched, because
    // the support ticket is opened with that id.
    button->SetVisible(false);
    button->DisableButton();
    AddToInteractiveList(button);
    engine::safeRelease(supportButton_);
    supportButton_ = button;
    made = button;
  } else if (type == "meter") {
    auto* meter = gvb::ShowLayoutFrame(new gvb::MeterObject(), frameName, x, y);
    engine::safeRelease(meter_);
    meter_ = meter;
    made = meter;
  } else if (type == "Text") {
    auto* label =
        new quandor::QNDBMFontLabel(kFont, "Loading 0%", 200, quandor::QNDBMFontLabel::kAlignCenter);
    label->SetScaleFromCenter(0.4f);
    // The origin lies a quarter of the layout width left of x: x = 400 and width = 200 give 350.
    label->SetOrigin(
        engine::Point(static_cast<float>(x) - static_cast<float>(width) / 4, static_cast<float>(y)));
    engine::safeRelease(progressLabel_);
    progressLabel_ = label;
    made = label;
  } else if (type == "Light" && (name == "LeftLight" || name == "RightLight")) {
    auto* light = gvb::ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    gvb::StartupLights::PlaceRotationCentre(light, width, height);
    // A reference to the member pointer, so the same lines release and fill whichever light the
    // name selects.
    quandor::QNDBasicObject*& slot = name == "LeftLight" ? leftLight_ : rightLight_;
    engine::safeRelease(slot);
    slot = light;
    made = light;
  }
  if (!made) return nullptr;
  made->retain();  // the member's reference; the display list takes the creation one
  addDisplayChild(made);
  return made;
}

void ZPLoadingScreen::Update(long long) {
  // The gap shrinks to 29/30 of itself on each update, so the bar nears its target without a jump.
  // From 0 to a target of 1 the gap takes about 157 updates to fall below 0.005.
  shownProgress_ += (targetProgress_ - shownProgress_) / 30;
  if (progressLabel_) {
    // Rounding up lets the label reach 100% although the eased value only creeps towards 1: 0.991
    // already shows 100, and a first step of 1/30 shows 4.
    progressLabel_->SetText("Loading " + std::to_string(static_cast<int>(std::ceil(shownProgress_ * 100))) +
                            "%");
  }
  if (!voicePlayed_ && shownProgress_ > 0.8f) {
    voiceFileName_ = kVoice;
    session()->PlayAudioVoice(voiceFileName_, false);
    engine::AudioEngine::instance().setBackgroundMusicVolume(0.2f);
    voicePlayed_ = true;
  }
  // The test on the target is needed because the target and the shown value both start at 0, where
  // the gap alone would look caught up. The flag is set before the call so that the stub is told
  // once. The lines after the call still use the members, so the screen must outlive it.
  if (loadingDone_ && !completionCalled_ && targetProgress_ - shownProgress_ < 0.005f &&
      targetProgress_ > 0.99f) {
    completionCalled_ = true;
    ZPLoadingStub::GetInstance()->LoadingUpdateCompleted();
    session()->setLoadingInProgress(false);
  }
  if (meter_) meter_->SetMeterTo(shownProgress_, 1);
  lights_.Swing(leftLight_, rightLight_);
}

// ---- Observers

void ZPLoadingScreen::UpdateProgression(engine::Object* text) {
  // An object that is not a string leaves the target as it was. Text such as "0.45" sets it to
  // 0.45, text without a leading number sets it to 0, and a target below the shown value makes the
  // bar run back.
  if (auto* s = dynamic_cast<engine::String*>(text)) targetProgress_ = std::strtof(s->getCString(), nullptr);
}

void ZPLoadingScreen::EnableSupportButton(engine::Object*) {
  if (!supportButton_) return;
  supportButton_->SetVisible(true);
  supportButton_->EnableButton();
}

void ZPLoadingScreen::OnContactSupportLinkClicked() {
  quandor::ZPGenericUtils::GetInstance()->ShowSupportTicket(
      ZPUserDataManager::GetInstance()->GetUserIdWithPrefix());
}

// Compares by identity with the room at index 0. The null test comes first so that a notification
// without a room does not match an empty list's null.
bool ZPLoadingScreen::isFirstRoom(engine::Object* room) const {
  return room && room == gvb::BingoMachineManager::GetInstance()->GetMachineAtIndex(0);
}

void ZPLoadingScreen::GetBingoMachineAssetDataSuccess(engine::Object*) {
  sequencer()->ProcessCompleted(ZPLoadingStub::kGameSpecificSequence);
}

void ZPLoadingScreen::GetBingoMachineAssetDataFailed(engine::Object*) {
  sequencer()->ProcessFailed(ZPLoadingStub::kGameSpecificSequence);
}

// Other rooms post the same notifications; without the filter, one of them would complete this
// sequence's current step in the first room's place.
void ZPLoadingScreen::FirstRoomExtractionSuccess(engine::Object* room) {
  if (!isFirstRoom(room)) return;
  sequencer()->ProcessCompleted(ZPLoadingStub::kGameSpecificSequence);
}

void ZPLoadingScreen::FirstRoomExtractionFail(engine::Object* room) {
  if (!isFirstRoom(room)) return;
  sequencer()->ProcessFailed(ZPLoadingStub::kGameSpecificSequence);
}

// ---- The game's steps

void ZPLoadingScreen::InitialiazeGameFunctions(engine::Object*) {
  session()->InitGameFunctions();
  if (gvb::InteractiveScreen* hud = session()->getDefaultHUD()) hud->LoadContent();
  sequencer()->ProcessCompleted(ZPLoadingStub::kGameSpecificSequence);
}

// Only starts the request: the step ends when kInitCompleted or kInitFailed reaches the observers
// above.
void ZPLoadingScreen::GetBingoMachineAssetData(engine::Object*) {
  gvb::BingoMachineManager::GetInstance()->InitBingoMachineManager(gvb::GameUtil::AssetServerBase());
}

void ZPLoadingScreen::ExtractFirstRoom(engine::Object*) {
  engine::log("ZPLoadingScreen: ExtractFirstRoom");
  gvb::BingoMachines* first = gvb::BingoMachineManager::GetInstance()->GetMachineAtIndex(0);
  if (!first) {
    // A room list without rooms leaves nothing to open.
    engine::log("ZPLoadingScreen: no rooms in the room list");
    sequencer()->ProcessFailed(ZPLoadingStub::kGameSpecificSequence);
    return;
  }
  // The step stays open after this call until kReadyToUse or kDownloadGaveUp is posted for this
  // room.
  first->UpdateProgress();
}

// Does not end the loading itself: loadingDone_ lets Update do so once the bar has caught up, and
// tells UnloadContent that no queued steps need dropping.
void ZPLoadingScreen::LoadingCompleted(engine::Object*) {
  sequencer()->ProcessCompleted(ZPLoadingStub::kGameSpecificSequence);
  loadingDone_ = true;
}

// Goes to the sequencer with the last step, in the place where the other steps pass the empty
// handler, and hands the end of the game's sequence on to the stub.
void ZPLoadingScreen::GameSpecificLoadingInCompleted(engine::Object*) {
  ZPLoadingStub::GetInstance()->CompleteLoadingGameSpecificSequence();
}

}  // namespace zephrin
