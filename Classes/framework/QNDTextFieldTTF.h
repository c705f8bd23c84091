// An editable one-line text field: a TrueType label that receives the system
// keyboard's input. A touch on it opens the keyboard; typed text is appended,
// the keyboard's back key deletes the last character, and a line feed closes
// the keyboard. An optional listener may veto each step.
//
// Text is UTF-8. A character is counted at every byte that is not a
// continuation byte (top two bits 10), and deleting removes one whole
// character (its lead byte and the continuation bytes after it).
// No length limit is applied; a listener may refuse text to enforce one.
//
// Main thread only (keyboard events arrive from the host's frame loop).
#pragma once

#include <cstddef>
#include <string>

#include "engine/TextInput.h"
#include "framework/QNDTTFLabel.h"

namespace quandor {

class QNDTextFieldTTF;

// The field's listener. Every answer defaults to false (no veto).
class QNDTextFieldDelegate {
 public:
  virtual ~QNDTextFieldDelegate() = default;
  // True refuses the keyboard.
  virtual bool onTextFieldAttachWithIME(QNDTextFieldTTF* field);
  // True keeps the keyboard.
  virtual bool onTextFieldDetachWithIME(QNDTextFieldTTF* field);
  // True refuses the text (a line feed is asked as "\n", 1 before it closes
  // the keyboard: true then keeps the keyboard open).
  virtual bool onTextFieldInsertText(QNDTextFieldTTF* field, const char* text, std::size_t length);
  // True refuses the deletion of that character.
  virtual bool onTextFieldDeleteBackward(QNDTextFieldTTF* field, const char* deletedText, std::size_t length);
  virtual bool onDraw(QNDTextFieldTTF* field);
};

class QNDTextFieldTTF : public QNDTTFLabel, public engine::KeyboardDelegate {
 public:
  // The TrueType label (see QNDTTFLabel), with empty text and placeholder, no
  // listener and a count of 0.
  QNDTextFieldTTF(const std::string& fontName, float size, int alignment);
  // Gives the keyboard up (closing it) when it is this field's.
  ~QNDTextFieldTTF() override;

  // The listener (not retained; it must outlive its registration).
  virtual QNDTextFieldDelegate* getDelegate() const;
  virtual void setDelegate(QNDTextFieldDelegate* delegate);
  // UTF-8 characters in the text.
  virtual int getCharCount() const;

  // Becomes the keyboard's receiver and then shows the system keyboard; false
  // (keyboard untouched) when refused.
  bool attachWithKeyboard() override;
  // Stops receiving and then hides the system keyboard; false when refused or
  // not attached.
  bool detachFromKeyboard() override;
  // True without a listener, else the negation of its answer.
  bool mayAttach() override;
  bool mayDetach() override;
  // Typing: the bytes up to the first line feed are appended (unless the
  // listener refuses them, which also drops the line feed); a line feed then
  // closes the keyboard unless the listener refuses "\n".
  void insertText(const char* text, std::size_t length) override;
  // Deletes the last character (unless the listener refuses); the placeholder
  // shows when the text becomes empty.
  void deleteBackward() override;
  std::string currentText() override;

  // Stores the text (null counts as ""), shows it or, when empty, the
  // placeholder, and recounts the characters.
  virtual void setString(const char* text);
  virtual const std::string& getString() const;
  // Shown while the text is empty (at once when it is empty now).
  virtual void setPlaceHolder(const char* text);
  virtual const std::string& getPlaceHolder() const;

  // The system keyboard is closing: posts "KEY_BOARD_DETACHED" without object.
  void keyboardWillHide() override;

  // A touch end at (x, y) in design points: inside the field it attaches the
  // keyboard and gives true; outside it detaches and gives false.
  bool HandleTouchEnd(float x, float y);

  void setString(const std::string& text) { setString(text.c_str()); }
  void setPlaceHolder(const std::string& text) { setPlaceHolder(text.c_str()); }

  // The number of UTF-8 characters in bytes.
  static int CountCharacters(const char* bytes, std::size_t length);

 private:
  std::string inputText_;
  std::string placeHolder_;
  QNDTextFieldDelegate* delegate_ = nullptr;
  int charCount_ = 0;
};

}  // namespace quandor
