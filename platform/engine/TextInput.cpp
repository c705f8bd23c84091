// The system keyboard, its dispatcher and the delegate base.
#include "engine/TextInput.h"

#include <algorithm>

namespace engine {

// Registration lasts exactly as long as the object, which is what lets the dispatcher hold plain
// pointers without owning them.
KeyboardDelegate::KeyboardDelegate() { KeyboardDispatcher::instance().add(this); }

KeyboardDelegate::~KeyboardDelegate() { KeyboardDispatcher::instance().remove(this); }

bool KeyboardDelegate::attachWithKeyboard() { return KeyboardDispatcher::instance().attach(this); }

bool KeyboardDelegate::detachFromKeyboard() { return KeyboardDispatcher::instance().detach(this); }

bool KeyboardDelegate::isAttached() const { return KeyboardDispatcher::instance().receiver() == this; }

KeyboardDispatcher& KeyboardDispatcher::instance() {
  // Never deleted, so delegates destroyed during exit can still unregister.
  static auto* d = new KeyboardDispatcher();
  return *d;
}

void KeyboardDispatcher::add(KeyboardDelegate* d) { delegates_.push_back(d); }

void KeyboardDispatcher::remove(KeyboardDelegate* d) {
  delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), d), delegates_.end());
  // A destroyed receiver cannot refuse; it is simply gone.
  if (receiver_ == d) receiver_ = nullptr;
}

// The newcomer is asked first, then the current receiver; a refusal from either leaves the
// receiver as it was. Attaching the current receiver again succeeds without asking anyone.
bool KeyboardDispatcher::attach(KeyboardDelegate* d) {
  if (!d) return false;
  if (receiver_ == d) return true;
  if (!d->mayAttach()) return false;
  if (receiver_ && !receiver_->mayDetach()) return false;
  receiver_ = d;
  return true;
}

// Fails for a delegate that is not the receiver, so one delegate cannot detach another.
bool KeyboardDispatcher::detach(KeyboardDelegate* d) {
  if (!d || receiver_ != d) return false;
  if (!d->mayDetach()) return false;
  receiver_ = nullptr;
  return true;
}

void KeyboardDispatcher::insertText(const char* text, std::size_t length) {
  if (receiver_ && text && length > 0) receiver_->insertText(text, length);
}

void KeyboardDispatcher::deleteBackward() {
  if (receiver_) receiver_->deleteBackward();
}

std::string KeyboardDispatcher::currentText() const {
  return receiver_ ? receiver_->currentText() : std::string();
}

void KeyboardDispatcher::keyboardWillHide() {
  // A delegate may destroy itself or others while hearing the notice: walk a
  // copy and skip the ones that are gone.
  std::vector<KeyboardDelegate*> snapshot = delegates_;
  // Only the pointer value is compared before the call, so a destroyed delegate is never touched.
  // Delegates added during the walk are not in the copy and hear nothing this time.
  for (KeyboardDelegate* d : snapshot)
    if (std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end()) d->keyboardWillHide();
}

SystemKeyboard& SystemKeyboard::instance() {
  static auto* k = new SystemKeyboard();
  return *k;
}

void SystemKeyboard::show() {
  if (shown_) return;
  shown_ = true;
  if (hook_) hook_(true);
}

void SystemKeyboard::hide() {
  if (!shown_) return;
  // Cleared before the hook runs, so a hook that calls hostClosed() in turn returns at once and
  // the delegates are told only once.
  shown_ = false;
  if (hook_) hook_(false);
  KeyboardDispatcher::instance().keyboardWillHide();
}

void SystemKeyboard::hostTypedText(const std::string& utf8) {
  // Input arriving while the keyboard is hidden is dropped, even if a receiver is still attached.
  if (shown_) KeyboardDispatcher::instance().insertText(utf8.data(), utf8.size());
}

void SystemKeyboard::hostBackspace() {
  if (shown_) KeyboardDispatcher::instance().deleteBackward();
}

// Shares the path of hide(), so the hook is called with false here too.
void SystemKeyboard::hostClosed() { hide(); }

}  // namespace engine
