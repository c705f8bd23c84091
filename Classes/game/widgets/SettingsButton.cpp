/*
 * Drives a sliding panel of three switches from one button. A click posts a notification; its
 * observer opens or closes the panel by giving slideStep_ a sign, and Draw adds that step to
 * slideFraction_ on every frame, placing the switches between the button's y (0) and their home
 * positions (1). The owner must lay out the switches before Init(), which records those homes. The
 * switches' faces follow the session flags, which the click callbacks toggle.
 */
#include "game/widgets/SettingsButton.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextureCache.h"
#include "game/session/GameUtil.h"
#include "game/widgets/WidgetNotifications.h"

namespace gvb {

namespace {
using WidgetNotifications::kSettingsClick;
}  // namespace

Switch::Switch(engine::Object* target, engine::VoidHandler function) : Button(target, function, false) {}

void Switch::ProcessButton() {
  // Flipped before the callback runs. In the settings panel the flip lasts until the next Draw,
  // which sets the frame from the session flag.
  SetFrame(GetFrame() == 0 ? 1 : 0);
  Button::ProcessButton();
}

SettingsButton::SettingsButton(engine::Object* target, engine::VoidHandler function)
    : Button(target, function, false),
      sound_(new Switch(this, ENGINE_VOID_HANDLER(SettingsButton::onsoundClicked))),
      voice_(new Switch(this, ENGINE_VOID_HANDLER(SettingsButton::onvoiceClicked))),
      music_(new Switch(this, ENGINE_VOID_HANDLER(SettingsButton::onmusicClicked))) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(SettingsButton::OnSettingsClick), kSettingsClick);
}

SettingsButton::~SettingsButton() {
  // Removed first, so no toggle can arrive once the switches are released.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kSettingsClick);
  sound_->release();
  voice_->release();
  music_->release();
}

void SettingsButton::forEachSwitch(void (Button::*op)()) {
  for (Switch* s : {sound_, voice_, music_}) (s->*op)();
}

void SettingsButton::onSettingsClick() {
  // With the button as the object, so that the other HUD's panel stays put.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(kSettingsClick, this);
}

void SettingsButton::Init() {
  for (Switch* s : {sound_, voice_, music_}) s->SetVisible(false);
  // The homes must be read before the last line of Init() moves the switches to the button's y; a
  // second Init() would record wherever they stand by then.
  soundHome_ = engine::Point(sound_->GetX(), sound_->GetY());
  voiceHome_ = engine::Point(voice_->GetX(), voice_->GetY());
  musicHome_ = engine::Point(music_->GetX(), music_->GetY());
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  // Half the height offset in design points: an offset of 100 at a resolution factor of 2 gives
  // 25.
  const float raise = e->getscreenHeightOffset() / (2 * e->getResolutionHandler());
  // Reaches from the voice switch's home up to 5 above the sound switch's raised top. With voice
  // at y 100, sound at y 200 and 40 high, and no raise, the height is 145.
  clipRect_.CreateFrom(voiceHome_.x, voiceHome_.y, sound_->GetWidth() + 100,
                       soundHome_.y + sound_->GetHeight() + raise - voiceHome_.y + 5);
  forEachSwitch(&Button::DisableButton);
  for (Switch* s : {sound_, voice_, music_}) s->SetY(GetY());
}

void SettingsButton::closePanel() {
  forEachSwitch(&Button::DisableButton);
  // The switches stay visible while they slide; Draw hides them when the fraction falls below 0.
  // On a panel already closed, the next Draw just clamps back to 0.
  slideStep_ = -kSlideStep;
}

void SettingsButton::OnSettingsClick(engine::Object* object) {
  // A notification without an object toggles whichever panel receives it.
  if (object && object != this) return;
  // Visibility decides, not the slide: a panel still sliding in counts as open and is closed, and
  // one sliding out cannot reopen until it is hidden.
  if (!voice_->IsVisible()) {
    for (Switch* s : {sound_, voice_, music_}) {
      s->EnableButton();
      s->SetVisible(true);
    }
    slideStep_ = kSlideStep;
    exitSetting_ = false;
    counter_ = 0;
  } else {
    closePanel();
  }
}

bool SettingsButton::HandleTouchAtX(int x, int y) {
  // The sound switch's home gives the left edge and the voice switch's home the lower one, so
  // Init() must have run.
  if (x < soundHome_.x || y < voiceHome_.y) {
    closePanel();
    return true;
  }
  Button::HandleTouchAtX(x, y);
  return false;
}

void SettingsButton::Draw() {
  QNDBasicObject::Draw();
  if (!exitSetting_) {
    // The count rises from 0 to 250 over 250 draws, and the next draw closes the panel.
    // exitSetting_ then stops the counting until the panel is opened again.
    if (counter_ > kIdleFrames - 1) {
      exitSetting_ = true;
      closePanel();
    } else {
      ++counter_;
    }
  }
  slideFraction_ += slideStep_;
  // At 0.05 a frame the slide takes about 20 frames; the clamp absorbs the rounding of the
  // repeated additions.
  if (slideStep_ > 0 && slideFraction_ > 1) {
    slideFraction_ = 1;
    slideStep_ = 0;
  } else if (slideStep_ < 0 && slideFraction_ < 0) {
    slideFraction_ = 0;
    slideStep_ = 0;
    for (Switch* s : {sound_, voice_, music_}) s->SetVisible(false);
  }
  const float y = GetY();
  // With the button at y 300 and a home at y 100, a fraction of 0.5 puts the switch at 200.
  sound_->SetY(y - (y - soundHome_.y) * slideFraction_);
  voice_->SetY(y - (y - voiceHome_.y) * slideFraction_);
  music_->SetY(y - (y - musicHome_.y) * slideFraction_);
  if (sound_->IsVisible()) {
    quandor::GLUtils::EnableClippingInRect(clipRect_);
    sound_->Draw();
    voice_->Draw();
    music_->Draw();
    // Clipping has to end here, or whatever is drawn next would be cut to the panel too.
    quandor::GLUtils::DisableClipping();
  }
  const GameUtil* session = GameUtil::GetInstance();
  sound_->SetFrame(session->getPlayAudioEffects() ? 0 : 1);
  voice_->SetFrame(session->getPlayAudioVoice() ? 0 : 1);
  music_->SetFrame(session->getPlayAudioBg() ? 0 : 1);
}

void SettingsButton::onsoundClicked() {
  counter_ = 0;
  GameUtil* session = GameUtil::GetInstance();
  session->setPlayAudioEffects(!session->getPlayAudioEffects());
}

void SettingsButton::onvoiceClicked() {
  counter_ = 0;
  GameUtil* session = GameUtil::GetInstance();
  session->setPlayAudioVoice(!session->getPlayAudioVoice());
}

void SettingsButton::onmusicClicked() {
  counter_ = 0;
  GameUtil* session = GameUtil::GetInstance();
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  if (session->getPlayAudioBg()) {
    session->setPlayAudioBg(false);
    // The music is turned down, not stopped, so switching it on again only needs a volume.
    audio.setBackgroundMusicVolume(0);
  } else {
    session->setPlayAudioBg(true);
    audio.setBackgroundMusicVolume(session->getIsInGamePlayScreen() ? 0.1f : 1.0f);
  }
}

void SettingsButton::LoadObject(Button* button, const std::string& frameName, float x, float y) {
  if (!button) return;
  button->LoadFrameWithName(frameName);
  button->SetTexture(quandor::QNDTextureCache::GetTextureWithName(button->GetTextureName()));
  engine::log("name %s", frameName.c_str());
  button->SetCenter(x, y);
}

void SettingsButton::MoveXOffset(float dx) {
  // Belongs before Init(), which takes the switches' x into the home points and the clip
  // rectangle; neither is moved here.
  MoveX(dx - sound_->GetWidth() / 2);
  for (Switch* s : {sound_, voice_, music_}) s->SetX(GetX());
}

}  // namespace gvb
