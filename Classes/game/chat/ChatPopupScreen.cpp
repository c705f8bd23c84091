/*
 * Runs the chat popup: a typed message goes from the text field through the game manager to the
 * room and into the ChatWindow, and received lines reach the same window by notification. The
 * field holds only the end of a long message; characters pushed out at its front wait in hidden_,
 * counted by hiddenCount_, and sending joins both parts again. LoadContent builds the window and
 * takes over chat updates from the session's own listener, which the destructor switches back on.
 */
#include "game/chat/ChatPopupScreen.h"

#include <cmath>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "game/chat/ChatText.h"
#include "game/chat/ChatWindow.h"
#include "game/round/PlayingUserInfo.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GVBChatData.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}
quandor::EngineUtils* engineState() { return quandor::EngineUtils::GetInstance(); }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The social network's first name of the player (the record's), "" without one.
// The social network's first name of the player.
std::string firstName() { return zephrin::ZPFacebookAdapter::GetInstance()->GetFirstName(); }

}  // namespace

ChatPopupScreen::ChatPopupScreen(QNDGVBGameManager* session)
    : session_(session), heightShift_(static_cast<float>(engineState()->getscreenHeightOffset())) {
  GameUtil::GetInstance()->setChatActive(true);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ChatPopupScreen::OnRoundCompleted),
                        RoundNotifications::kRoundCompleted);
}

ChatPopupScreen::~ChatPopupScreen() {
  if (textField_) {
    textField_->detachFromKeyboard();
    textField_->setDelegate(nullptr);  // the display list may free the field after this popup is gone
  }
  engine::safeRelease(chatWindow_);
  engine::safeRelease(sendButton_);
  engine::safeRelease(closeButton_);
  engine::safeRelease(textField_);
  // listening_ is set only in LoadContent, so the session's listener is switched on again only if
  // this popup switched it off.
  if (listening_) GameUtil::GetInstance()->EnableChatListner();
  centre()->removeObserver(this, RoundNotifications::kChatUpdate);
  centre()->removeObserver(this, RoundNotifications::kRoundCompleted);
}

QNDGVBGameManager* ChatPopupScreen::session() const {
  return session_ ? session_ : QNDGVBGameManager::GetInstance();
}

void ChatPopupScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableSwipeUpdate();
  LayoutScreen("ChatModule", 1);
  quandor::EngineUtils* e = engineState();
  const float scale = e->getResolutionHandler();
  chatModule_ = GetLayoutObjectByName("ChatModule");
  // The panel moves by half the height offset in layout units: an offset of 88 at scale 2 gives 88
  // / (2 * 2) = 22. CreateCustomObject applies the same shift, which keeps the field and buttons
  // in place on the panel.
  if (chatModule_)
    chatModule_->SetCenter(chatModule_->GetCenterX(), chatModule_->GetCenterY() + heightShift_ / (2 * scale));
  const float width = static_cast<float>(e->windowWidth) / ((e->getIsHDDisplay() ? 2.0f : 1.0f) * scale);
  const float top = chatModule_ ? chatModule_->GetCenterY() : 0;
  // The field exists only once LayoutScreen has run, and its width must be known before ChatWindow
  // is built with it.
  if (textField_) fieldWidth_ = textField_->GetTextureSize().width;
  engine::safeRelease(chatWindow_);
  chatWindow_ = new ChatWindow(engine::Rect(0, 0, width, top), fieldWidth_);

  GameUtil* state = GameUtil::GetInstance();
  const bool social = state->getFacebookLoggingIn();
  // A player without the social login is sent to the room as "Guest", while the popup's own window
  // shows a guest name made from the user id.
  sentName_ = social ? firstName() : "Guest";
  shownName_ = social ? firstName() : PlayingUserInfo::GuestName(session()->GetUserId());

  state->DisableChatListner();
  listening_ = true;
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ChatPopupScreen::OnChatMessageReceived),
                        RoundNotifications::kChatUpdate);
}

quandor::QNDBasicObject* ChatPopupScreen::CreateCustomObject(const std::string& frameName,
                                                             const std::string& type, int x, int y, int width,
                                                             int height) {
  const int cy =
      static_cast<int>(static_cast<float>(y) + heightShift_ / (2 * engineState()->getResolutionHandler()));
  if (type == "Text" && contains(frameName, "ChatTextBox")) {
    engine::safeRelease(textField_);
    textField_ = new quandor::QNDTextFieldTTF("arial", 15, 0);
    textField_->SetVerticalAlignment(0);
    textField_->SetDimensions(engine::Size(static_cast<float>(width / 2), static_cast<float>(height / 2)));
    textField_->SetCenter(static_cast<float>(x), static_cast<float>(cy));
    textField_->setDelegate(this);
    textField_->setPlaceHolder(kPlaceHolder);
    textField_->retain();  // the member's reference; the display list takes the creation one
    addDisplayChild(textField_);
    return textField_;
  }
  if (type != "Button") return nullptr;
  Button** slot = nullptr;
  engine::VoidHandler handler = nullptr;
  if (contains(frameName, "SendBtn")) {
    slot = &sendButton_;
    handler = ENGINE_VOID_HANDLER(ChatPopupScreen::OnSendButtonClick);
  } else if (contains(frameName, "CloseBtn")) {
    slot = &closeButton_;
    handler = ENGINE_VOID_HANDLER(ChatPopupScreen::OnCloseButtonClick);
  } else {
    return nullptr;
  }
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, cy);
  AddToInteractiveList(button);
  engine::safeRelease(*slot);
  *slot = button;
  button->retain();
  addDisplayChild(button);
  return button;
}

void ChatPopupScreen::Draw() {
  if (chatWindow_) chatWindow_->Draw();
  InteractiveScreen::Draw();
}

void ChatPopupScreen::HandleTouchAtX(int x, int y) {
  InteractiveScreen::HandleTouchAtX(x, y);
  swiping_ = false;
}

void ChatPopupScreen::UpdateSwipeSpeed(int, int dy) {
  if (chatWindow_) chatWindow_->ChatSwipeUpdate(static_cast<float>(dy));
  // A vertical move of one unit or less still scrolls the window but does not count as a swipe, so
  // a slightly unsteady tap keeps its effect.
  if (std::abs(dy) > 1) swiping_ = keyboardOrSwipe_ = true;
}

// A tap with y inside the chat window's height closes the popup, unless the keyboard is up or the
// touch was a swipe. The flag is cleared before the field sees the touch: if that attaches the
// keyboard, onTextFieldAttachWithIME sets it again, and clearing it later would lose that.
void ChatPopupScreen::HandleTouchEndAtX(int x, int y) {
  InteractiveScreen::HandleTouchEndAtX(x, y);
  if (chatWindow_ && static_cast<float>(y) < chatWindow_->GetWindowHeight() && !keyboardOrSwipe_)
    OnCloseButtonClick();
  keyboardOrSwipe_ = false;
  if (!swiping_ && textField_) textField_->HandleTouchEnd(static_cast<float>(x), static_cast<float>(y));
  swiping_ = false;
}

// Returning true refuses the text, false lets the field insert it. Once the field is full, its
// first character moves to hidden_ to make room: with "hello" filling the field, typing "w" hides
// "h" and leaves "ello", to which the field adds "w". Whole characters are moved, even those of
// several bytes, and at kMaxHiddenCharacters further input is refused.
bool ChatPopupScreen::onTextFieldInsertText(quandor::QNDTextFieldTTF* field, const char* text,
                                            std::size_t length) {
  if (length == 1 && text[0] == '\n') return false;  // the return key: the keyboard closes
  const std::string current = field->getString();
  if (!chatWindow_ || !chatWindow_->CheckTextWidthWith(current, fieldWidth_)) return false;
  if (hiddenCount_ >= kMaxHiddenCharacters) return true;
  const std::size_t first = ChatText::FirstCharacterLength(current);
  hidden_ += current.substr(0, first);
  ++hiddenCount_;
  field->setString(current.substr(first));
  return false;
}

// With nothing hidden the field deletes by itself. Otherwise the last hidden character returns to
// the front as the last visible one goes: "he" hidden and "llow" shown become "h" and "ello". True
// is returned because the deletion is already done.
bool ChatPopupScreen::onTextFieldDeleteBackward(quandor::QNDTextFieldTTF* field, const char*, std::size_t) {
  if (hiddenCount_ == 0) return false;
  --hiddenCount_;
  const std::size_t last = ChatText::LastCharacterStart(hidden_);
  const std::string back = hidden_.substr(last);
  hidden_.erase(last);
  const std::string current = field->getString();
  field->setString(back + current.substr(0, ChatText::LastCharacterStart(current)));
  return true;
}

bool ChatPopupScreen::onTextFieldAttachWithIME(quandor::QNDTextFieldTTF*) {
  keyboardOrSwipe_ = true;
  return false;
}

bool ChatPopupScreen::onTextFieldDetachWithIME(quandor::QNDTextFieldTTF*) {
  keyboardOrSwipe_ = false;
  return false;
}

// Hidden "he" and visible "llo" go out as "hello " with a trailing space. An empty field sends
// nothing. The hidden text and its count are reset together, or a later delete would bring back
// characters of the old message.
void ChatPopupScreen::OnSendButtonClick() {
  if (textField_ && !textField_->getString().empty()) {
    const std::string message = hidden_ + textField_->getString() + " ";
    session()->DoSendChatMessage(sentName_, message);
    if (chatWindow_) chatWindow_->AddText(shownName_ + " : " + message, engine::Color4F(1, 1, 0, 1));
  }
  if (textField_) textField_->setString("");
  hidden_.clear();
  hiddenCount_ = 0;
}

void ChatPopupScreen::OnChatMessageReceived(engine::Object* chat) {
  auto* data = dynamic_cast<GVBChatData*>(chat);
  if (!data) return;
  engine::log("ChatPopupScreen: a line from %s", data->getName().c_str());
  if (chatWindow_)
    chatWindow_->AddText(data->getName() + " : " + data->getMessage() + " ", engine::Color4F(1, 1, 1, 1));
  GameUtil::GetInstance()->setShowChatNotification(true);
}

}  // namespace gvb
