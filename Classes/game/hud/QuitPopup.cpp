/*
 * Asks for confirmation before a running game is left. The second layout supplies the buttons
 * through CreateCustomObject, and every answer ends in ExitScreen; only Ok also reports the quit
 * and may tell the game server.
 */
#include "game/hud/QuitPopup.h"

#include "engine/Log.h"
#include "game/analytics/AnalyticManager.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"

namespace gvb {

QuitPopup::~QuitPopup() {
  engine::safeRelease(closeButton_);
  engine::safeRelease(okButton_);
}

void QuitPopup::LoadContent() {
  EnableScreenFader();
  LayoutScreen("PopupBgRed", 1);
  LayoutScreen("QuitPopup", 1);
  RevealScreen();
}

quandor::QNDBasicObject* QuitPopup::CreateCustomObject(const std::string& frameName, const std::string& type,
                                                       int x, int y, int, int) {
  if (type != "Button") return nullptr;
  engine::log("name %s", frameName.c_str());
  Button** slot = nullptr;
  engine::VoidHandler handler = nullptr;
  // "Close" is tested first, so a frame name holding both words becomes the Close button.
  if (frameName.find("Close") != std::string::npos) {
    slot = &closeButton_;
    handler = ENGINE_VOID_HANDLER(QuitPopup::OnCloseClick);
  } else if (frameName.find("Ok") != std::string::npos) {
    slot = &okButton_;
    handler = ENGINE_VOID_HANDLER(QuitPopup::OnYesClick);
  } else {
    return nullptr;
  }
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  // If the layout names the same button twice, the slot's earlier reference is dropped before the
  // new button is stored.
  engine::safeRelease(*slot);
  *slot = button;
  button->retain();  // the member's reference; the display list takes the creation one
  addDisplayChild(button);
  return button;
}

// The quit is logged even without a connection. The leave request needs both checks to pass, and
// the popup closes whether or not it was sent.
void QuitPopup::OnYesClick() {
  AnalyticManager::LogGameSessionQuit(AnalyticManager::RoomName());
  QNDGVBGameManager* session = QNDGVBGameManager::GetInstance();
  if (session->GetConnectionStatus() && session->CheckSmartFoxConnection()) session->DoLeaveCurrentGame();
  ExitScreen();
}

}  // namespace gvb
