/*
 * Builds the login screen from layouts and shows the buttons that fit the login state. LoadContent
 * lays out the screens, CreateCustomObject makes the buttons and lights for the frames it
 * recognises, and LoadContent then enables either the login pair or the play button. The button
 * handlers start the login or move to the next screen.
 */
#include "game/startup/PlayerLoginScreen.h"

#include "engine/Log.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDTextureCache.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/session/GameUtil.h"
#include "game/startup/ZPLoadingScreen.h"
#include "game/widgets/Button.h"
#include "publisher/startup/ZPLoadingStub.h"

namespace gvb {

namespace {

// Tolerates null, since a button exists only if the layout had its frame.
void showAndEnable(Button* button) {
  if (!button) return;
  button->SetVisible(true);
  button->EnableButton();
}

}  // namespace

PlayerLoginScreen::PlayerLoginScreen() { GameUtil::GetInstance()->setPlayerEnteredLoginScreen(true); }

PlayerLoginScreen::~PlayerLoginScreen() {
  engine::safeRelease(socialLoginButton_);
  engine::safeRelease(guestButton_);
  engine::safeRelease(playButton_);
  engine::safeRelease(leftLight_);
  engine::safeRelease(rightLight_);
}

void PlayerLoginScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  LayoutScreen("Main_Background", 1);
  LayoutScreen("LaunchingScreen", 1);
  LayoutScreen("LoginScreen", 1);
  // The choice comes after the layouts because the buttons must exist by then; each one starts
  // hidden and disabled, so those not picked here stay that way.
  if (!GameUtil::GetInstance()->getFacebookLoggingIn()) {
    showAndEnable(socialLoginButton_);
    showAndEnable(guestButton_);
  } else {
    showAndEnable(playButton_);
  }
  RevealScreen();
}

// Hands the creation reference to the caller and also puts the button in the interactive list, so
// it can receive input once enabled.
Button* PlayerLoginScreen::makeButton(const std::string& frameName, engine::VoidHandler handler, int x,
                                      int y) {
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  button->setButtonSound(kClickSound);
  button->SetVisible(false);
  button->DisableButton();
  AddToInteractiveList(button);
  return button;
}

quandor::QNDBasicObject* PlayerLoginScreen::CreateCustomObject(const std::string& frameName,
                                                               const std::string& type, int x, int y,
                                                               int width, int height) {
  const std::string name = LayoutObjectName(frameName);
  if (type == "button") {
    // Pointing at the member lets one path below release the old button and store the new one for
    // all three names.
    Button** slot = nullptr;
    engine::VoidHandler handler = nullptr;
    if (name == "LoginWithFaceBookBtn") {
      slot = &socialLoginButton_;
      handler = ENGINE_VOID_HANDLER(PlayerLoginScreen::onLoginWithFBClicked);
    } else if (name == "PlayAsGuestBtn") {
      slot = &guestButton_;
      handler = ENGINE_VOID_HANDLER(PlayerLoginScreen::onPlayAsGuestClicked);
    } else if (name == "WelcomeViewPlayBtn") {
      slot = &playButton_;
      handler = ENGINE_VOID_HANDLER(PlayerLoginScreen::onPlayNowClicked);
    }
    // An unknown button name yields null and creates nothing.
    if (!slot) return nullptr;
    // If the same frame is laid out twice, the earlier button's reference is dropped before the
    // slot is overwritten.
    engine::safeRelease(*slot);
    // The member keeps the creation reference; drawn by Draw, not by the display list.
    *slot = makeButton(frameName, handler, x, y);
    return *slot;
  }
  if (type == "Light" && (name == "LeftLight" || name == "RightLight")) {
    auto* light = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    StartupLights::PlaceRotationCentre(light, width, height);
    quandor::QNDBasicObject*& slot = name == "LeftLight" ? leftLight_ : rightLight_;
    engine::safeRelease(slot);
    slot = light;
    light->retain();  // the member's reference; the display list takes the creation one
    addDisplayChild(light);
    return light;
  }
  return nullptr;
}

// The elapsed time is ignored; the swing depends only on the lights' own state.
void PlayerLoginScreen::Update(long long) { lights_.Swing(leftLight_, rightLight_); }

void PlayerLoginScreen::Draw() {
  InteractiveScreen::Draw();
  // Drawn after the base class, so the buttons appear above the rest of the screen.
  for (Button* button : {playButton_, socialLoginButton_, guestButton_})
    if (button) button->Draw();
}

void PlayerLoginScreen::HandleBackButton() { InteractiveScreen::HandleBackButton(); }

void PlayerLoginScreen::onLoginWithFBClicked() { GameUtil::GetInstance()->DoFBLogin(); }

void PlayerLoginScreen::onPlayAsGuestClicked() {
  // Further taps are ignored, so only one room screen and one loading screen are created.
  if (choiceMade_) return;
  choiceMade_ = true;
  // The room carousel opens once loading ends.
  zephrin::ZPLoadingStub::GetInstance()->setLaunchingScreen(new RoomSelectionScreen());
  // Comes after the launching screen is set, so that loading cannot end without it.
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new zephrin::ZPLoadingScreen());
}

void PlayerLoginScreen::onPlayNowClicked() {
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new RoomSelectionScreen());
}

}  // namespace gvb
