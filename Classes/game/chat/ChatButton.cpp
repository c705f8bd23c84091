#include "game/chat/ChatButton.h"

#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "game/chat/ChatPopupScreen.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

ChatButton::ChatButton() : Button(this, ENGINE_VOID_HANDLER(ChatButton::OnChatButtonClicked), false) {}

void ChatButton::OnChatButtonClicked() { OpenChat(); }

void ChatButton::OpenChat() {
  GameUtil::GetInstance()->setShowChatNotification(false);
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new ChatPopupScreen());
}

ChatButton* ChatButton::Place(InteractiveScreen* screen, const std::string& frameName, int x, int y) {
  auto* button = ShowLayoutFrame(new ChatButton(), frameName, x, y);
  screen->AddToInteractiveList(button);
  screen->addDisplayChild(button);
  return button;
}

}  // namespace gvb
