// What the round's HUD chat buttons open: OpenChat clears the unread-chat
// flag and pushes a new ChatPopupScreen over the screens. Main thread only.
#pragma once

namespace gvb::ChatButton {

void OpenChat();

}  // namespace gvb::ChatButton
