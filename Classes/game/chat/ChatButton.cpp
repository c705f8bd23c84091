/*
 * Opens the chat popup over the current screens; the unread flag is cleared first, even when no
 * screen manager exists to show it.
 */
#include "game/chat/ChatButton.h"

#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "game/chat/ChatPopupScreen.h"
#include "game/session/GameUtil.h"

namespace gvb::ChatButton {

void OpenChat() {
  GameUtil::GetInstance()->setShowChatNotification(false);
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new ChatPopupScreen());
}

}  // namespace gvb::ChatButton
