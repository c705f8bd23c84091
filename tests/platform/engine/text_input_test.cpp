/*
 * Checks how typed text finds its way to the one delegate attached to the keyboard. Text and key
 * presses enter as SDL events or host calls, pass the system keyboard only while it is shown, and
 * go on to the dispatcher's current receiver. The test delegates write what they hear into a log
 * shared by the test, so its order and contents can be compared. Dispatcher and keyboard are
 * single instances that outlive each test, so a test has to leave no receiver behind and the
 * keyboard hidden.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/TextInput.h"
#include "engine/sdl/SdlTextInput.h"

namespace {

// A delegate that logs what it hears and can refuse attaching or detaching.
struct Field : engine::KeyboardDelegate {
  // The log is borrowed and must outlive the delegate. The tests pass the fixture's log, which
  // outlasts their local variables.
  explicit Field(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  bool mayAttach() override { return allowAttach; }
  bool mayDetach() override { return allowDetach; }
  void insertText(const char* text, std::size_t length) override {
    text_.append(text, length);
    log_->push_back(name_ + " insert " + std::string(text, length));
  }
  void deleteBackward() override {
    // Removes one byte, not one character, so half of a two-byte UTF-8 letter can remain. The
    // check is needed because pop_back on an empty string is undefined; the call is logged either
    // way.
    if (!text_.empty()) text_.pop_back();
    log_->push_back(name_ + " delete");
  }
  std::string currentText() override { return text_; }
  void keyboardWillHide() override { log_->push_back(name_ + " willHide"); }

  bool allowAttach = true;
  bool allowDetach = true;
  std::string name_;
  std::string text_;
  std::vector<std::string>* log_;
};

class TextInputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The hook goes first, because hide could otherwise call a lambda that refers to a local
    // variable of the finished test.
    engine::SystemKeyboard::instance().setHostHook(nullptr);
    engine::SystemKeyboard::instance().hide();
  }
  engine::KeyboardDispatcher& dispatcher() { return engine::KeyboardDispatcher::instance(); }
  std::vector<std::string> log_;
};

TEST_F(TextInputTest, AttachAndDetachAskBothDelegates) {
  Field a("a", &log_), b("b", &log_);
  struct Case {
    const char* what;
    bool aMayDetach, bMayAttach;
    bool attached;
  };
  const std::vector<Case> cases = {
      {"b refuses to attach", true, false, false},
      {"a refuses to let go", false, true, false},
      {"both agree", true, true, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(a.attachWithKeyboard()) << c.what;
    a.allowDetach = c.aMayDetach;
    b.allowAttach = c.bMayAttach;
    EXPECT_EQ(b.attachWithKeyboard(), c.attached) << c.what;
    // The cast gives both branches a common pointer type. When either side refuses, a must still
    // be the receiver.
    EXPECT_EQ(dispatcher().receiver(), c.attached ? static_cast<engine::KeyboardDelegate*>(&b) : &a)
        << c.what;
    // Both permissions are restored first, or a delegate that refuses to detach would stay the
    // receiver in the next case. Only one of the two is attached here, and the other call changes
    // nothing.
    a.allowDetach = true;
    b.allowAttach = true;
    b.detachFromKeyboard();
    a.detachFromKeyboard();
    EXPECT_EQ(dispatcher().receiver(), nullptr);
  }
  // Attaching twice is fine; detaching what is not attached is refused.
  EXPECT_TRUE(a.attachWithKeyboard());
  EXPECT_TRUE(a.attachWithKeyboard());
  EXPECT_FALSE(b.detachFromKeyboard());
  a.allowDetach = false;
  EXPECT_FALSE(a.detachFromKeyboard());
  EXPECT_TRUE(a.isAttached());
  a.allowDetach = true;
  EXPECT_TRUE(a.detachFromKeyboard());
  EXPECT_FALSE(a.isAttached());
}

TEST_F(TextInputTest, HostKeysReachTheReceiverOnlyWhileTheKeyboardIsShown) {
  auto& kb = engine::SystemKeyboard::instance();
  std::vector<bool> hook;
  kb.setHostHook([&](bool shown) { hook.push_back(shown); });
  Field a("a", &log_);
  kb.hostTypedText("lost");  // hidden: ignored
  ASSERT_TRUE(a.attachWithKeyboard());
  kb.hostTypedText("ignored too");  // attached, keyboard still hidden
  kb.show();
  kb.show();  // once only
  kb.hostTypedText("h\xC3\xA9");
  kb.hostTypedText("");  // nothing
  kb.hostBackspace();
  kb.hostTypedText("\n");
  // The backspace took the last byte of the two-byte letter, so its first byte is left in front of
  // the newline.
  EXPECT_EQ(dispatcher().currentText(), "h\xC3\n");
  // Closing from the host's side counts as hiding: the delegate gets its notice, the hook hears
  // false, and the text after it is dropped although a is still attached.
  kb.hostClosed();
  kb.hostTypedText("after");
  EXPECT_EQ(log_, (std::vector<std::string>{"a insert h\xC3\xA9", "a delete", "a insert \n", "a willHide"}));
  EXPECT_EQ(hook, (std::vector<bool>{true, false}));
  EXPECT_FALSE(kb.isShown());
}

TEST_F(TextInputTest, KeyboardWillHideReachesEveryLiveDelegate) {
  auto& kb = engine::SystemKeyboard::instance();
  Field a("a", &log_);
  {
    Field gone("gone", &log_);
    ASSERT_TRUE(gone.attachWithKeyboard());
  }
  // The destroyed receiver left the dispatcher; nothing dangles.
  EXPECT_EQ(dispatcher().receiver(), nullptr);
  // Without a receiver these calls do nothing, and the current text is empty.
  dispatcher().insertText("x", 1);
  dispatcher().deleteBackward();
  EXPECT_EQ(dispatcher().currentText(), "");
  Field b("b", &log_);
  kb.show();
  kb.hide();
  kb.hide();  // already hidden: no second notice
  // Neither delegate is attached: the notice goes to those that exist, not just to the receiver.
  // The destroyed one is absent.
  EXPECT_EQ(log_, (std::vector<std::string>{"a willHide", "b willHide"}));
}

TEST_F(TextInputTest, DelegateMayDestroyAnotherWhileHearingTheNotice) {
  struct Killer : engine::KeyboardDelegate {
    Field** victim = nullptr;
    void keyboardWillHide() override {
      delete *victim;
      *victim = nullptr;
    }
  };
  // Created before the victim, so it hears the notice first and deletes the victim before its
  // turn. The dispatcher must cope with its list shrinking during the round; the empty log shows
  // that the victim was not called.
  Killer k;
  Field* victim = new Field("victim", &log_);
  k.victim = &victim;
  engine::SystemKeyboard::instance().show();
  engine::SystemKeyboard::instance().hide();
  EXPECT_EQ(victim, nullptr);
  EXPECT_TRUE(log_.empty());
}

TEST_F(TextInputTest, NullOrEmptyInsertIsIgnored) {
  Field a("a", &log_);
  ASSERT_TRUE(a.attachWithKeyboard());
  // A null pointer is ignored even with a length of 3, and a valid pointer is ignored with a
  // length of 0.
  dispatcher().insertText(nullptr, 3);
  dispatcher().insertText("abc", 0);
  EXPECT_TRUE(log_.empty());
  a.detachFromKeyboard();
}

TEST_F(TextInputTest, SdlEventsFeedTheKeyboardWhileItIsShown) {
  Field a("a", &log_);
  ASSERT_TRUE(a.attachWithKeyboard());
  // The event holds its text in a fixed array, so the copy is bounded and always ends in a zero
  // byte.
  auto text = [](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    return e;
  };
  auto key = [](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
  };
  EXPECT_FALSE(engine::feedSdlTextEvent(text("hidden")));
  engine::SystemKeyboard::instance().show();
  struct Case {
    SDL_Event event;
    bool consumed;
  };
  // Return and keypad Enter both arrive as a newline. The key press of an ordinary letter is not
  // consumed, since SDL sends its text in a separate SDL_TEXTINPUT event.
  const std::vector<Case> cases = {
      {text("b\xC3\xA9"), true},  {key(SDLK_BACKSPACE), true}, {key(SDLK_RETURN), true},
      {key(SDLK_KP_ENTER), true}, {key(SDLK_a), false},        {SDL_Event{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::feedSdlTextEvent(c.event), c.consumed);
  EXPECT_EQ(log_, (std::vector<std::string>{"a insert b\xC3\xA9", "a delete", "a insert \n", "a insert \n"}));
  a.detachFromKeyboard();
}

}  // namespace
