/*
 * Fits layout frames onto HUD buttons and settings switches, registers them with the screen for
 * touches, and answers whether a touch lands on a shown button.
 */
#include "game/hud/HudParts.h"

#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

void DressHudButton(InteractiveScreen* screen, Button* button, const std::string& frameName, int x, int y,
                    float extra) {
  // The frame is loaded first because the texture name on the next line is read back from the
  // button.
  button->LoadFrameWithName(frameName);
  button->SetTexture(quandor::QNDTextureCache::GetTextureWithName(button->GetTextureName()));
  button->SetCenter(static_cast<float>(x), static_cast<float>(y));
  button->SetObjectName(frameName);
  button->SetTouchExtraOffsetX(extra);
  button->SetTouchExtraOffsetY(extra);
  screen->AddToInteractiveList(button);
}

bool DressHudSwitch(InteractiveScreen* screen, SettingsButton* settings, const std::string& frameName, int x,
                    int y) {
  const std::string name = quandor::QNDString::getLastPathComponent(frameName);
  Switch* target = name == "Sound"   ? settings->GetSoundSwitch()
                   : name == "Voice" ? settings->GetVoiceSwitch()
                   : name == "Music" ? settings->GetMusicSwitch()
                                     : nullptr;
  // Returning here leaves the screen's touch list unchanged for a name that is not one of the
  // three switches.
  if (!target) return false;
  // The switch's frames are its animation: frame 0 on, frame 1 off.
  target->PlayAnimationWithName(frameName, 0, -1);
  target->SetAnimated(false);
  target->SetCurrentFrame(0);
  target->SetTexture(quandor::QNDTextureCache::GetTextureWithName(target->GetTextureName()));
  target->SetCenter(static_cast<float>(x), static_cast<float>(y));
  target->SetObjectName(frameName);
  screen->AddToInteractiveList(target);
  return true;
}

// A null button counts as a miss, so a HUD may test a button that its layout has not made. A
// hidden one misses too, which keeps switches that are not shown from taking touches.
bool HudHit(Button* button, int x, int y) {
  return button && button->IsVisible() && button->ContainsPoint(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace gvb
