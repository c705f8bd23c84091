/*
 * Shows the connection-lost popup with a try-again and a close button. Each way out ends in
 * ExitScreen, and the destructor then has the loading stub check the connection and the update
 * process again. Code that destroys this popup therefore restarts that check, whichever button or
 * call closed it.
 */
#include "game/startup/RetryToUpdateProcessPopup.h"

#include "framework/QNDTextureCache.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

RetryToUpdateProcessPopup::~RetryToUpdateProcessPopup() {
  engine::safeRelease(tryAgainButton_);
  engine::safeRelease(closeButton_);
  // Runs on every destruction, even if LoadContent was never called; the buttons are released
  // before it.
  zephrin::ZPLoadingStub::GetInstance()->CheckForInternetAndUpdateProcess();
}

void RetryToUpdateProcessPopup::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("Popup", 1);
  LayoutScreen("ConnectionLostScreen", 1);
  RevealScreen();
}

Button* RetryToUpdateProcessPopup::makeButton(const std::string& frameName, engine::VoidHandler handler,
                                              int x, int y) {
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  return button;
}

quandor::QNDBasicObject* RetryToUpdateProcessPopup::CreateCustomObject(const std::string& frameName,
                                                                       const std::string& type, int x, int y,
                                                                       int, int) {
  // The type match is case-sensitive: "Button" here, whereas the login screen expects "button".
  if (type != "Button") return nullptr;
  // Names are matched by substring, with "TryAgain" tested first, so a name holding both words
  // becomes the try-again button.
  if (frameName.find("TryAgain") != std::string::npos) {
    engine::safeRelease(tryAgainButton_);
    tryAgainButton_ =
        makeButton(frameName, ENGINE_VOID_HANDLER(RetryToUpdateProcessPopup::OnTryAgainClick), x, y);
    return tryAgainButton_;
  }
  if (frameName.find("Close") != std::string::npos) {
    engine::safeRelease(closeButton_);
    closeButton_ = makeButton(frameName, ENGINE_VOID_HANDLER(RetryToUpdateProcessPopup::OnCloseClick), x, y);
    // Starts disabled, and Draw does not paint it.
    closeButton_->DisableButton();
    return closeButton_;
  }
  return nullptr;
}

void RetryToUpdateProcessPopup::Draw() {
  InteractiveScreen::Draw();
  if (tryAgainButton_) tryAgainButton_->Draw();
}

void RetryToUpdateProcessPopup::OnTryAgainClick() {
  // The retry is requested before the popup exits, so it precedes the destructor's check.
  zephrin::ZPLoadingStub::GetInstance()->RetryToUpdateProcess();
  ExitScreen();
}

void RetryToUpdateProcessPopup::OnCloseClick() { ExitScreen(); }

void RetryToUpdateProcessPopup::SetNetworkStatus() {
  // Saves the offset user data before leaving, without asking for a retry.
  zephrin::ZPUserDataManager::GetInstance()->SaveOffsetUserData();
  ExitScreen();
}

}  // namespace gvb
