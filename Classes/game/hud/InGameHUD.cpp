/*
 * Draws a back button and a settings button over the round and routes touches to them. The layout
 * pass calls CreateCustomObject, which dresses each control and registers it for touches but keeps
 * it off the display list, so HUDDraw must draw both buttons itself. A tap on the back button only
 * opens the quit popup; leaving the game is decided there.
 */
#include "game/hud/InGameHUD.h"

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "game/hud/HudParts.h"
#include "game/hud/QuitPopup.h"
#include "game/widgets/SettingsButton.h"

namespace gvb {

namespace {
constexpr float kTouchExtra = 10;
}

InGameHUD::InGameHUD() : settings_(new SettingsButton(nullptr, nullptr)) {
  // The button is its own callback target, so the callback can be set only once the button exists.
  settings_->SetCallback(settings_, ENGINE_VOID_HANDLER(SettingsButton::onSettingsClick));
}

InGameHUD::~InGameHUD() {
  engine::safeRelease(backButton_);
  settings_->release();
}

void InGameHUD::LoadContent() {
  // The HUD lives for the whole process and the round screen loads it every
  // round: a second layout would add another back button to the touch list
  // and another hold on the sheet.
  if (loaded_) return;
  loaded_ = true;
  LayoutScreen("InGameHUD", 1);
  RevealScreen();
  settings_->Init();
}

quandor::QNDBasicObject* InGameHUD::CreateCustomObject(const std::string& frameName, const std::string& type,
                                                       int x, int y, int, int) {
  const std::string name = quandor::QNDString::getLastPathComponent(frameName);
  if (type == "Button" && name == "BackNavigation") {
    auto* button = new Button(this, ENGINE_VOID_HANDLER(InGameHUD::OnBackButtonClicked), false);
    DressHudButton(this, button, frameName, x, y, kTouchExtra);
    // The member keeps the creation reference, and the interactive list holds its own. A second
    // "BackNavigation" frame would replace the member's button, so the earlier reference is given
    // up first.
    engine::safeRelease(backButton_);
    backButton_ = button;
  } else if (type == "Button" && name == "Settings") {
    settings_->LoadObject(settings_, frameName, static_cast<float>(x), static_cast<float>(y));
    settings_->SetObjectName(frameName);
    settings_->SetTouchExtraOffsetX(kTouchExtra);
    settings_->SetTouchExtraOffsetY(kTouchExtra);
    AddToInteractiveList(settings_);
  } else if (type == "Switch") {
    DressHudSwitch(this, settings_, frameName, x, y);
  }
  return nullptr;
}

void InGameHUD::HUDDraw() {
  DisplayContainer::Draw();
  if (backButton_) backButton_->Draw();
  settings_->Draw();
}

bool InGameHUD::HUDTouchAtX(int x, int y) {
  // HudHit accepts a null back button, so this test also works before the layout is loaded.
  if (HudHit(backButton_, x, y) || HudHit(settings_, x, y) || HudHit(settings_->GetSoundSwitch(), x, y) ||
      HudHit(settings_->GetVoiceSwitch(), x, y) || HudHit(settings_->GetMusicSwitch(), x, y)) {
    HandleTouchAtX(x, y);
    return true;
  }
  // The settings button still sees a touch that missed every control, but false leaves that touch
  // to the caller.
  settings_->HandleTouchAtX(x, y);
  return false;
}

void InGameHUD::HUDTouchEndAtX(int x, int y) { HandleTouchEndAtX(x, y); }

void InGameHUD::OnBackButtonClicked() {
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  if (manager) manager->AddScreen(new QuitPopup());
}

}  // namespace gvb
