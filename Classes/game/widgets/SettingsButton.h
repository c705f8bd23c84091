// The settings panel of the HUDs: a button that slides out three switches
// (sound effects, voice, music) and slides them back in when clicked again,
// touched outside the panel, or left alone for 250 frames.
//
// A click on the button posts "SettingsButton::OnSettingsClick" with the
// button as its object; the panel toggles at the next notification delivery,
// and only the panel of the button that was clicked.
// Main thread only.
#pragma once

#include "engine/Geometry.h"
#include "framework/QNDGeometry.h"
#include "game/widgets/Button.h"

namespace gvb {

// A button whose two frames show its two states; a click flips the frame
// (0 to 1, anything else to 0), then runs the callback.
class Switch : public Button {
 public:
  Switch(engine::Object* target, engine::VoidHandler function);
  void ProcessButton() override;
};

class SettingsButton : public Button {
 public:
  static constexpr int kIdleFrames = 250;
  static constexpr float kSlideStep = 0.05f;

  // The three switches call back onsoundClicked, onvoiceClicked and
  // onmusicClicked; the owner lays them out, then calls Init().
  SettingsButton(engine::Object* target, engine::VoidHandler function);
  ~SettingsButton() override;

  // ---- Overridable operations, in this order (after the button's).
  virtual int getCounter() const { return counter_; }
  virtual void setCounter(int counter) { counter_ = counter; }
  virtual bool getIsExitSettingTrue() const { return exitSetting_; }
  virtual void setIsExitSettingTrue(bool exit) { exitSetting_ = exit; }

  // The click callback the owner gives the button: posts the toggle.
  void onSettingsClick();
  // Hides the switches at their home positions, sets the panel's clip
  // rectangle, disables them and moves them to the button's y.
  void Init();
  // The toggle's observer: a closed panel opens (switches shown and enabled,
  // idle count 0), an open one closes.
  void OnSettingsClick(engine::Object* object);
  // A touch left of the panel or below it closes the panel and is taken;
  // any other goes to the button and is not.
  bool HandleTouchAtX(int x, int y) override;
  // The button, then the idle timeout, the slide, and the switches clipped
  // to the panel while shown; each switch then shows its session-state flag
  // (frame 0 on, 1 off).
  void Draw() override;

  // Each resets the idle count and toggles its session-state flag: sound
  // effects, voice, or music (music off sets the music volume to 0; on sets
  // it to 0.1 while the round screen shows, else to 1). The flags are not
  // stored.
  void onsoundClicked();
  void onvoiceClicked();
  void onmusicClicked();
  void onhelpCLicked() { counter_ = 0; }
  // Shows the frame with its cached texture, centred at (x, y).
  void LoadObject(Button* button, const std::string& frameName, float x, float y);
  // Moves the button by dx − sound width / 2 and gives the switches its x.
  void MoveXOffset(float dx);

  Switch* GetSoundSwitch() const { return sound_; }
  Switch* GetVoiceSwitch() const { return voice_; }
  Switch* GetMusicSwitch() const { return music_; }
  float GetSlideFraction() const { return slideFraction_; }
  float GetSlideStep() const { return slideStep_; }
  const quandor::QNDRectangle& GetClipRect() const { return clipRect_; }

 private:
  void closePanel();
  void forEachSwitch(void (Button::*op)());

  Switch* sound_;
  Switch* voice_;
  Switch* music_;
  engine::Point soundHome_, voiceHome_, musicHome_;
  quandor::QNDRectangle clipRect_;
  float slideFraction_ = 0;
  float slideStep_ = 0;
  int counter_ = 0;
  bool exitSetting_ = false;
};

}  // namespace gvb
