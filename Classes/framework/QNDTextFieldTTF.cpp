/*
 * Edits one line of UTF-8 text from keyboard events and shows it through the label it derives
 * from. The typed text and the placeholder are kept apart: setString stores the first, hands
 * setText whichever of the two should be visible, and recounts the characters. Typing and deleting
 * ask the listener first and change the text only when it does not refuse. HandleTouchEnd opens or
 * closes the keyboard according to where the touch ended.
 */
#include "framework/QNDTextFieldTTF.h"

#include "framework/FrameworkNotifications.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

namespace {

// For "é", bytes C3 A9, the mask turns A9 into 80, a continuation, and C3 into C0, a lead byte.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A character is a lead byte and at most three continuation bytes.
constexpr std::size_t kMaxContinuationBytes = 3;

}  // namespace

bool QNDTextFieldDelegate::onTextFieldAttachWithIME(QNDTextFieldTTF*) { return false; }
bool QNDTextFieldDelegate::onTextFieldDetachWithIME(QNDTextFieldTTF*) { return false; }
bool QNDTextFieldDelegate::onTextFieldInsertText(QNDTextFieldTTF*, const char*, std::size_t) { return false; }
bool QNDTextFieldDelegate::onTextFieldDeleteBackward(QNDTextFieldTTF*, const char*, std::size_t) {
  return false;
}
bool QNDTextFieldDelegate::onDraw(QNDTextFieldTTF*) { return false; }

int QNDTextFieldTTF::CountCharacters(const char* bytes, std::size_t length) {
  int count = 0;
  for (std::size_t i = 0; i < length; ++i)
    if (!isContinuation(static_cast<unsigned char>(bytes[i]))) ++count;
  return count;
}

QNDTextFieldTTF::QNDTextFieldTTF(const std::string& fontName, float size, int alignment)
    : QNDTTFLabel(fontName, size, alignment) {
  // The empty field shows its (empty) placeholder, not the label's start text.
  setString("");
}

QNDTextFieldTTF::~QNDTextFieldTTF() {
  // The listener may already be gone; nothing may veto a field that goes away.
  delegate_ = nullptr;
  // With the listener cleared, mayDetach answers true, so the listener cannot keep a dying field
  // attached.
  if (isAttached()) detachFromKeyboard();
}

QNDTextFieldDelegate* QNDTextFieldTTF::getDelegate() const { return delegate_; }
void QNDTextFieldTTF::setDelegate(QNDTextFieldDelegate* delegate) { delegate_ = delegate; }
int QNDTextFieldTTF::getCharCount() const { return charCount_; }

bool QNDTextFieldTTF::attachWithKeyboard() {
  if (!engine::KeyboardDelegate::attachWithKeyboard()) return false;
  // Reached only after the base class has accepted the field, so a refusal does not bring up the
  // keyboard.
  engine::SystemKeyboard::instance().show();
  return true;
}

bool QNDTextFieldTTF::detachFromKeyboard() {
  if (!engine::KeyboardDelegate::detachFromKeyboard()) return false;
  engine::SystemKeyboard::instance().hide();
  return true;
}

bool QNDTextFieldTTF::mayAttach() { return !delegate_ || !delegate_->onTextFieldAttachWithIME(this); }

bool QNDTextFieldTTF::mayDetach() { return !delegate_ || !delegate_->onTextFieldDetachWithIME(this); }

void QNDTextFieldTTF::insertText(const char* text, std::size_t length) {
  if (!text || length == 0) return;
  std::string piece(text, length);
  const std::size_t lineFeed = piece.find('\n');
  const bool closes = lineFeed != std::string::npos;
  // Bytes after the first line feed are dropped: "ab\ncd" appends "ab" and then asks to close. A
  // lone "\n" leaves an empty piece and goes straight to the closing step.
  if (closes) piece.resize(lineFeed);

  if (!piece.empty()) {
    if (delegate_ && delegate_->onTextFieldInsertText(this, piece.c_str(), piece.size())) return;
    setString(inputText_ + piece);
  }
  if (!closes) return;
  if (delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1)) return;
  detachFromKeyboard();
}

void QNDTextFieldTTF::deleteBackward() {
  if (inputText_.empty()) return;
  std::size_t start = inputText_.size() - 1;
  std::size_t stepped = 0;
  // Steps back from the last byte to its lead byte. For "aé", bytes 61 C3 A9, start goes from 2 to
  // 1 and both bytes of "é" are removed. The step limit means malformed text loses at most four
  // bytes per call.
  while (start > 0 && stepped < kMaxContinuationBytes &&
         isContinuation(static_cast<unsigned char>(inputText_[start]))) {
    --start;
    ++stepped;
  }
  const std::string deleted = inputText_.substr(start);
  if (delegate_ && delegate_->onTextFieldDeleteBackward(this, deleted.c_str(), deleted.size())) return;
  if (start > 0) {
    setString(inputText_.substr(0, start));
  } else {
    // Nothing is left, so this reaches the same state as setString with an empty text: count 0 and
    // the placeholder showing.
    inputText_.clear();
    charCount_ = 0;
    setText(placeHolder_);
  }
}

std::string QNDTextFieldTTF::currentText() { return inputText_; }

void QNDTextFieldTTF::setString(const char* text) {
  inputText_ = text ? text : "";
  setText(inputText_.empty() ? placeHolder_ : inputText_);
  charCount_ = CountCharacters(inputText_.data(), inputText_.size());
}

// Gives only what was entered. The inherited getText gives what the label shows, which is the
// placeholder while the field is empty.
const std::string& QNDTextFieldTTF::getString() const { return inputText_; }

void QNDTextFieldTTF::setPlaceHolder(const char* text) {
  placeHolder_ = text ? text : "";
  if (inputText_.empty()) setText(placeHolder_);
}

const std::string& QNDTextFieldTTF::getPlaceHolder() const { return placeHolder_; }

void QNDTextFieldTTF::keyboardWillHide() {
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      FrameworkNotifications::kKeyboardDetached);
}

bool QNDTextFieldTTF::HandleTouchEnd(float x, float y) {
  if (ContainsPoint(x, y)) {
    // The touch counts as handled even when the listener refuses the keyboard, because the result
    // of the attach is not used.
    attachWithKeyboard();
    return true;
  }
  detachFromKeyboard();
  return false;
}

}  // namespace quandor
