// Text input through the system keyboard.
//
// A KeyboardDelegate is an object that can receive typed text. At most one
// delegate is attached (the receiver) at a time; the KeyboardDispatcher hands
// it the keyboard's events. The SystemKeyboard is the view's side: shown and
// hidden on request, and fed by the host's key events.
//
// Threads: main thread only (the host feeds key events from its frame loop).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class KeyboardDelegate {
 public:
  // Registers with the dispatcher (for the keyboard-will-hide notice).
  KeyboardDelegate();
  // Detaches when attached, and unregisters.
  virtual ~KeyboardDelegate();
  KeyboardDelegate(const KeyboardDelegate&) = delete;
  KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

  // Becomes the keyboard's receiver. False when mayAttach() refuses or the
  // current receiver's mayDetach() refuses; true when already attached.
  // Showing the system keyboard is left to the caller.
  virtual bool attachWithKeyboard();
  // Stops receiving. False when not attached or mayDetach() refuses.
  virtual bool detachFromKeyboard();
  bool isAttached() const;

  // Asked by the dispatcher before attaching and detaching. Default: true.
  virtual bool mayAttach() { return true; }
  virtual bool mayDetach() { return true; }
  // Typed bytes (UTF-8; may hold a line feed for the return key), with their
  // count. Default: ignored.
  virtual void insertText(const char* text, std::size_t length) {}
  // The keyboard's back key. Default: ignored.
  virtual void deleteBackward() {}
  // The receiver's text as the keyboard should see it. Default: "".
  virtual std::string currentText() { return ""; }
  // The system keyboard is closing; every registered delegate hears it,
  // attached or not. Default: ignored.
  virtual void keyboardWillHide() {}
};

class KeyboardDispatcher {
 public:
  static KeyboardDispatcher& instance();

  // See KeyboardDelegate::attachWithKeyboard and detachFromKeyboard.
  bool attach(KeyboardDelegate* d);
  bool detach(KeyboardDelegate* d);
  // The receiver, or nullptr.
  KeyboardDelegate* receiver() const { return receiver_; }

  // Events for the receiver; ignored without one. A null text or a zero
  // length inserts nothing.
  void insertText(const char* text, std::size_t length);
  void deleteBackward();
  // The receiver's current text, "" without one.
  std::string currentText() const;
  // Tells every registered delegate that the keyboard is closing.
  void keyboardWillHide();

 private:
  friend class KeyboardDelegate;
  void add(KeyboardDelegate* d);
  void remove(KeyboardDelegate* d);
  std::vector<KeyboardDelegate*> delegates_;
  KeyboardDelegate* receiver_ = nullptr;
};

// The view's system keyboard.
class SystemKeyboard {
 public:
  static SystemKeyboard& instance();

  // Opens the keyboard (the host starts taking text input).
  void show();
  // Closes it; when it was open, registered delegates hear keyboardWillHide().
  void hide();
  bool isShown() const { return shown_; }

  // The host's hook, called with true on show() and false on hide() (for
  // example to start and stop the window's text input). May be empty.
  void setHostHook(std::function<void(bool shown)> hook) { hook_ = std::move(hook); }

  // Key events from the host, given to the receiver while the keyboard is
  // shown (ignored while hidden): typed UTF-8 text (the return key as "\n"),
  // the back key, and the keyboard closed by the user.
  void hostTypedText(const std::string& utf8);
  void hostBackspace();
  void hostClosed();

 private:
  bool shown_ = false;
  std::function<void(bool)> hook_;
};

}  // namespace engine
