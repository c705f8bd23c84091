// The chat popup, pushed over a room screen: the room's recent lines
// (ChatWindow, below the input bar), a text field with the system keyboard,
// Send and Close, laid out from the package layout "ChatModule".
//
// Send gives the typed text (with the characters scrolled out of the field in
// front) to the game-server session and shows it in yellow under the
// player's own name; lines from others arrive as
// "QNDGVBGamePlayEventsOnPlayerChatUpdate" and show in white under the name
// the server gave. Both go into the session state's chat history, whose own
// listener is off while the popup is loaded.
//
// The field scrolls sideways: once its text is too wide, each typed piece
// first moves the field's first character (whole, never part of a UTF-8
// sequence) into the hidden text, up to kMaxHiddenCharacters characters;
// backspace brings the last hidden character back in front.
//
// It closes on Close, at the round's end, and on a touch that ends over the
// log while the keyboard is closed and no swipe ran.
//
// Ownership: the display list holds the field and buttons; the popup owns the
// chat window. Main thread only.
#pragma once

#include <string>

#include "framework/QNDTextFieldTTF.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;
class ChatWindow;
class QNDGVBGameManager;

class ChatPopupScreen : public InteractiveScreen, public quandor::QNDTextFieldDelegate {
 public:
  static constexpr int kMaxHiddenCharacters = 3000;
  static constexpr const char* kPlaceHolder = "Enter your text here...";

  // session null: the process-wide one. Marks the chat active and closes the
  // popup at the round's end.
  explicit ChatPopupScreen(QNDGVBGameManager* session = nullptr);
  // Closes the keyboard, stops observing and, when loaded, turns the session
  // state's chat listener back on.
  ~ChatPopupScreen() override;

  // Lays out "ChatModule", builds the chat window from the history, takes
  // the names and starts listening for chat lines.
  void LoadContent() override;
  // The chat window, then the display list.
  void Draw() override;
  void HandleTouchAtX(int x, int y) override;
  void HandleTouchEndAtX(int x, int y) override;
  // "Text" ⊃ "ChatTextBox": the field; "Button" ⊃ "SendBtn" / "CloseBtn".
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void UpdateSwipeSpeed(int dx, int dy) override;

  // True refuses the typed text: only when the field is full and
  // kMaxHiddenCharacters are already hidden.
  bool onTextFieldInsertText(quandor::QNDTextFieldTTF* field, const char* text, std::size_t length) override;
  bool onTextFieldAttachWithIME(quandor::QNDTextFieldTTF* field) override;
  bool onTextFieldDetachWithIME(quandor::QNDTextFieldTTF* field) override;
  // With hidden characters: does the deletion itself and answers true.
  bool onTextFieldDeleteBackward(quandor::QNDTextFieldTTF* field, const char* deletedText,
                                 std::size_t length) override;

  // Sends and shows a non-empty text; always clears the field and the hidden text.
  void OnSendButtonClick();
  void OnCloseButtonClick() { ExitScreen(); }
  void OnRoundCompleted(engine::Object*) { OnCloseButtonClick(); }
  // A GVBChatData from the session: shown in white, the unread flag set.
  void OnChatMessageReceived(engine::Object* chat);

  // For tests.
  quandor::QNDTextFieldTTF* GetTextField() const { return textField_; }
  Button* GetSendButton() const { return sendButton_; }
  Button* GetCloseButton() const { return closeButton_; }
  ChatWindow* GetChatWindow() const { return chatWindow_; }
  const std::string& GetHiddenText() const { return hidden_; }
  int GetHiddenCount() const { return hiddenCount_; }
  const std::string& GetSentName() const { return sentName_; }
  const std::string& GetShownName() const { return shownName_; }

 private:
  QNDGVBGameManager* session() const;

  QNDGVBGameManager* session_;
  bool keyboardOrSwipe_ = false;
  quandor::QNDBasicObject* chatModule_ = nullptr;
  quandor::QNDTextFieldTTF* textField_ = nullptr;
  Button* sendButton_ = nullptr;
  Button* closeButton_ = nullptr;
  ChatWindow* chatWindow_ = nullptr;
  int hiddenCount_ = 0;
  bool swiping_ = false;
  float heightShift_;
  float fieldWidth_ = 0;
  bool listening_ = false;
  std::string sentName_;
  std::string shownName_;
  std::string hidden_;
};

}  // namespace gvb
