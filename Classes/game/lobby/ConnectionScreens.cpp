/*
 * Runs the two connection popups: one waits for the session to connect, the other waits for the
 * device to get its network back or for the player to retry. Each constructor enters its popup in
 * a file-level pointer, which Showing() reads and the destructor clears. Notifications and button
 * taps end in ExitScreen, with a balance request or a reconnect along the way. The waiting times
 * are counted in draws for the connecting popup and in updates for the lost one, so they follow
 * the frame rate and not a clock.
 */
#include "game/lobby/ConnectionScreens.h"

#include "engine/Log.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextureCache.h"
#include "framework/ZPGenericUtils.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/startup/ZPNetworkManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

// Neither pointer owns its popup. A newer popup may already have taken the place of one that is
// still leaving, so a destructor clears the pointer only when it still names itself.
ConnectingToSerever* liveConnecting = nullptr;
ConnectionLostScreen* liveLost = nullptr;

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// The zero player update that asks the game server for the balances
// (dropped by the session while it is not connected).
void askForBalances() {
  if (QNDGVBGameManager* session = QNDGVBGameManager::Existing()) session->DoUpdatePlayer(0, 0, 0);
}

}  // namespace

// ---- Connecting modal.

ConnectingToSerever::ConnectingToSerever() {
  liveConnecting = this;
  // Registered on construction, so a connection that completes before LoadContent has run still
  // closes the popup.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ConnectingToSerever::ExitConnectingToServer),
                        kConnectionComplete);
}

ConnectingToSerever::~ConnectingToSerever() {
  centre()->removeObserver(this, kConnectionComplete);
  if (liveConnecting == this) liveConnecting = nullptr;
}

ConnectingToSerever* ConnectingToSerever::Showing() {
  // A popup that has asked to exit stays alive for a while; it counts as gone here, so a new one
  // can be pushed meanwhile.
  return liveConnecting && !liveConnecting->IsExitRequested() ? liveConnecting : nullptr;
}

void ConnectingToSerever::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("ConnectingToServerScreen", 1);
  RevealScreen();
}

quandor::QNDBasicObject* ConnectingToSerever::CreateCustomObject(const std::string& frameName,
                                                                 const std::string& type, int x, int y, int,
                                                                 int) {
  if (type != "Anim" || frameName.find("LoadingAnimation") == std::string::npos) return nullptr;
  auto* object = new quandor::QNDBasicObject();
  object->PlayAnimationWithName(frameName, 0.5f);
  // The texture name is read from the object, so the animation has to be chosen first.
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetCenter(static_cast<float>(x), static_cast<float>(y));
  object->SetObjectName(frameName);
  animation_ = object;  // drawn by Draw, after the display list
  addDisplayChild(object);
  return object;
}

void ConnectingToSerever::Draw() {
  InteractiveScreen::Draw();
  ++counter_;
  // Testing for equality makes the timeout fire once, even if draws continue while the popup
  // leaves. At 60 draws a second, 2400 draws take 40 seconds.
  if (counter_ == kTimeoutFrames) {
    engine::log("ConnectingToSerever: no connection after %d frames; closing", kTimeoutFrames);
    ExitScreen();
  }
}

void ConnectingToSerever::ExitConnectingToServer(engine::Object*) {
  askForBalances();
  ExitScreen();
}

// ---- Connection-lost popup.

ConnectionLostScreen::ConnectionLostScreen() { liveLost = this; }

ConnectionLostScreen::~ConnectionLostScreen() {
  centre()->removeObserver(this, zephrin::ZPNetworkManager::kConnectionGain);
  engine::safeRelease(tryAgainButton_);
  engine::safeRelease(closeButton_);
  if (liveLost == this) liveLost = nullptr;
  zephrin::ZPLoadingStub::GetInstance()->CheckForInternetAndUpdateProcess();
}

ConnectionLostScreen* ConnectionLostScreen::Showing() {
  return liveLost && !liveLost->IsExitRequested() ? liveLost : nullptr;
}

void ConnectionLostScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("Popup", 1);
  LayoutScreen("ConnectionLostScreen", 1);
  RevealScreen();
  // Registered here rather than in the constructor, so the popup answers a network gain only after
  // its layout is built.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ConnectionLostScreen::SetNetworkStatus),
                        zephrin::ZPNetworkManager::kConnectionGain);
}

// The count from new passes to the caller, which keeps it in a member until the destructor or a
// repeated layout releases it.
Button* ConnectionLostScreen::makeButton(const std::string& frameName, engine::VoidHandler handler, int x,
                                         int y) {
  engine::log("name %s", frameName.c_str());
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  return button;
}

quandor::QNDBasicObject* ConnectionLostScreen::CreateCustomObject(const std::string& frameName,
                                                                  const std::string& type, int x, int y, int,
                                                                  int) {
  if (type != "Button") return nullptr;
  if (frameName.find("TryAgain") != std::string::npos) {
    engine::safeRelease(tryAgainButton_);
    tryAgainButton_ = makeButton(frameName, ENGINE_VOID_HANDLER(ConnectionLostScreen::OnTryAgainClick), x, y);
    return tryAgainButton_;
  }
  if (frameName.find("Close") != std::string::npos) {
    engine::safeRelease(closeButton_);
    closeButton_ = makeButton(frameName, ENGINE_VOID_HANDLER(ConnectionLostScreen::OnCloseClick), x, y);
    closeButton_->DisableButton();
    return closeButton_;
  }
  return nullptr;
}

// After a failed retry countdown_ falls from 200 to 0 over 200 updates, and the next update
// enables the button. Reloading the countdown there gives the next failed retry the full wait
// again.
void ConnectionLostScreen::Update(long long) {
  if (!waiting_) return;
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  waiting_ = false;
  countdown_ = kRetryDelay;
  if (tryAgainButton_) tryAgainButton_->EnableButton();
}

void ConnectionLostScreen::Draw() {
  InteractiveScreen::Draw();
  // The button is drawn after the base screen, so it lies on top of the popup's artwork.
  if (tryAgainButton_) tryAgainButton_->Draw();
}

void ConnectionLostScreen::OnTryAgainClick() {
  // The network state is asked afresh on each tap; a failed check starts the wait in Update and
  // the popup stays up.
  online_ = quandor::ZPGenericUtils::GetInstance()->IsConnectedToNetwork();
  if (online_) {
    leaveAndReconnect();
    return;
  }
  waiting_ = true;
  if (tryAgainButton_) tryAgainButton_->DisableButton();
}

void ConnectionLostScreen::SetNetworkStatus(engine::Object*) {
  online_ = true;
  zephrin::ZPUserDataManager::GetInstance()->SaveOffsetUserData();
  // The session drops this request when it is not connected; a connecting popup that is up asks
  // again once the connection completes.
  askForBalances();
  leaveAndReconnect();
}

void ConnectionLostScreen::leaveAndReconnect() {
  // A tap on Try again and the network notification can both arrive; the second one must neither
  // exit nor connect again.
  if (IsExitRequested()) return;
  // Exiting before the connect means Showing() already returns null if the session looks for this
  // popup while connecting.
  ExitScreen();
  // A game server that went away and came back is not noticed by anything
  // else until a room is chosen: connect now (nothing while still connected).
  if (QNDGVBGameManager* session = QNDGVBGameManager::Existing()) session->DoConnect();
}

}  // namespace gvb
