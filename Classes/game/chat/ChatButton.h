// The chat button of a room screen: a click clears the unread-chat flag and
// pushes a new ChatPopupScreen over the screens (OpenChat). Its art is the package
// layout kLayout ("ChatButton", one sheet) with the button object "ChatBtn";
// a screen lays it out and, for that object, calls Place from its
// CreateCustomObject. Main thread only.
#pragma once

#include <string>

#include "game/widgets/Button.h"

namespace gvb {

class InteractiveScreen;

class ChatButton : public Button {
 public:
  static constexpr const char* kLayout = "ChatButton";
  static constexpr const char* kObject = "ChatBtn";

  ChatButton();

  // OpenChat().
  void OnChatButtonClicked();
  // What every chat button does (the round's HUDs call it from theirs):
  // clears the unread-chat flag and pushes a new ChatPopupScreen.
  static void OpenChat();

  // A chat button showing frameName centred at (x, y), in screen's
  // interactive list and display list (both hold it; the result is borrowed).
  static ChatButton* Place(InteractiveScreen* screen, const std::string& frameName, int x, int y);
};

}  // namespace gvb
