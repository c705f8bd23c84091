#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FramePump.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "engine/TextInput.h"
#include "framework/EngineUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextFieldTTF.h"

namespace {

using quandor::QNDTextFieldDelegate;
using quandor::QNDTextFieldTTF;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans";

// The keyboard's detach notices delivered so far (each without an object).
std::vector<std::string> detaches(const testsupport::NotificationRecorder& watcher) {
  testsupport::deliver();
  return watcher.texts();
}

// A listener that records what it is asked and answers as told.
class Listener : public QNDTextFieldDelegate {
 public:
  bool refuseAttach = false, refuseDetach = false, refuseText = false, refuseLineFeed = false,
       refuseDelete = false;
  std::vector<std::string> inserted, deleted;
  bool onTextFieldAttachWithIME(QNDTextFieldTTF*) override { return refuseAttach; }
  bool onTextFieldDetachWithIME(QNDTextFieldTTF*) override { return refuseDetach; }
  bool onTextFieldInsertText(QNDTextFieldTTF*, const char* text, std::size_t length) override {
    inserted.emplace_back(text, length);
    return std::string(text, length) == "\n" ? refuseLineFeed : refuseText;
  }
  bool onTextFieldDeleteBackward(QNDTextFieldTTF*, const char* text, std::size_t length) override {
    deleted.emplace_back(text, length);
    return refuseDelete;
  }
};

class KeyboardField : public ::testing::Test {
 protected:
  void SetUp() override {
    quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    e->setIsHDDisplay(false);
    e->setResolutionHandler(1.0f);
    field_ = new QNDTextFieldTTF(kFont, 12, 0);
    field_->SetPosition(10, 10);
    field_->SetDimensions(engine::Size(100, 20));  // touch box x 10..110, y 10..30
  }
  void TearDown() override {
    field_->setDelegate(nullptr);
    field_->release();
    engine::SystemKeyboard::instance().hide();
    engine::AutoreleasePool::instance().drain();
  }
  // Attached and the system keyboard shown.
  bool keyboardOpen() const {
    return field_->isAttached() && engine::KeyboardDispatcher::instance().receiver() == field_ &&
           engine::SystemKeyboard::instance().isShown();
  }
  void type(const std::string& bytes) { field_->insertText(bytes.data(), bytes.size()); }
  // What the label shows.
  std::string shown() const { return field_->getEngineLabel()->getString(); }

  QNDTextFieldTTF* field_ = nullptr;
};

TEST_F(KeyboardField, TypingAndDeletingKeepCharactersWhole) {
  const std::string e = "\xC3\xA9";             // é, two bytes
  const std::string euro = "\xE2\x82\xAC";      // €, three bytes
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
  struct Step {
    const char* what;
    std::string typed;  // "" means the back key
    std::string text;
    int count;
  } steps[] = {
      {"plain", "ab", "ab", 2},
      {"two bytes", e, "ab" + e, 3},
      {"three and four bytes in one piece", euro + face, "ab" + e + euro + face, 5},
      {"back over four bytes", "", "ab" + e + euro, 4},
      {"back over three bytes", "", "ab" + e, 3},
      {"back over two bytes", "", "ab", 2},
      {"back over one byte", "", "a", 1},
      {"back to empty", "", "", 0},
      {"back on empty changes nothing", "", "", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.typed.empty())
      field_->deleteBackward();
    else
      type(s.typed);
    EXPECT_EQ(field_->getString(), s.text);
    EXPECT_EQ(field_->currentText(), s.text);
    EXPECT_EQ(field_->getCharCount(), s.count);
    EXPECT_EQ(shown(), s.text);
  }
}

TEST_F(KeyboardField, PlaceholderShowsWhileTheTextIsEmpty) {
  EXPECT_EQ(shown(), "");  // a new field shows its empty placeholder
  field_->setPlaceHolder("Say hello");
  EXPECT_EQ(shown(), "Say hello");
  EXPECT_EQ(field_->getString(), "");
  type("h");
  EXPECT_EQ(shown(), "h");
  field_->setPlaceHolder("Other");  // not shown while there is text
  EXPECT_EQ(shown(), "h");
  field_->deleteBackward();
  EXPECT_EQ(shown(), "Other");
  EXPECT_EQ(field_->getCharCount(), 0);
  field_->setString("x\xC3\xA9");
  EXPECT_EQ(field_->getCharCount(), 2);
  field_->setString(static_cast<const char*>(nullptr));
  EXPECT_EQ(field_->getString(), "");
  EXPECT_EQ(shown(), "Other");
}

TEST_F(KeyboardField, LineFeedEndsThePieceAndClosesTheKeyboard) {
  testsupport::deliver();  // nothing left from before
  testsupport::NotificationRecorder watcher("KEY_BOARD_DETACHED");
  ASSERT_TRUE(field_->attachWithKeyboard());
  ASSERT_TRUE(keyboardOpen());
  type("two words\nlost");
  EXPECT_EQ(field_->getString(), "two words");
  EXPECT_EQ(field_->getCharCount(), 9);
  EXPECT_FALSE(field_->isAttached());
  EXPECT_FALSE(engine::SystemKeyboard::instance().isShown());
  EXPECT_EQ(detaches(watcher), std::vector<std::string>{""});

  // A bare line feed inserts nothing and closes again.
  ASSERT_TRUE(field_->attachWithKeyboard());
  type("\n");
  EXPECT_EQ(field_->getString(), "two words");
  EXPECT_FALSE(field_->isAttached());
}

TEST_F(KeyboardField, ListenerVetoes) {
  Listener listener;
  field_->setDelegate(&listener);
  EXPECT_EQ(field_->getDelegate(), &listener);
  ASSERT_TRUE(field_->attachWithKeyboard());

  // Refused text: nothing inserted, and its line feed is ignored.
  listener.refuseText = true;
  type("no\n");
  EXPECT_EQ(field_->getString(), "");
  EXPECT_TRUE(keyboardOpen());
  EXPECT_EQ(listener.inserted, (std::vector<std::string>{"no"}));

  // Accepted text, refused line feed: the text goes in, the keyboard stays.
  listener.refuseText = false;
  listener.refuseLineFeed = true;
  type("ok\xC3\xA9\n");
  EXPECT_EQ(field_->getString(), "ok\xC3\xA9");
  EXPECT_TRUE(keyboardOpen());
  EXPECT_EQ(listener.inserted.back(), "\n");

  // Refused deletion: the listener saw the whole character.
  listener.refuseDelete = true;
  field_->deleteBackward();
  EXPECT_EQ(field_->getString(), "ok\xC3\xA9");
  EXPECT_EQ(listener.deleted, (std::vector<std::string>{"\xC3\xA9"}));
  EXPECT_EQ(field_->getCharCount(), 3);

  // A listener that keeps the keyboard: the accepted line feed cannot close it.
  listener.refuseLineFeed = false;
  listener.refuseDetach = true;
  type("\n");
  EXPECT_TRUE(keyboardOpen());
  EXPECT_FALSE(field_->detachFromKeyboard());
  listener.refuseDetach = false;
  EXPECT_TRUE(field_->detachFromKeyboard());

  // A listener that refuses the keyboard.
  listener.refuseAttach = true;
  EXPECT_FALSE(field_->attachWithKeyboard());
  EXPECT_FALSE(field_->isAttached());
  EXPECT_FALSE(engine::SystemKeyboard::instance().isShown());
}

TEST_F(KeyboardField, TouchesOpenAndCloseTheKeyboard) {
  testsupport::deliver();  // nothing left from before
  testsupport::NotificationRecorder watcher("KEY_BOARD_DETACHED");
  EXPECT_TRUE(field_->HandleTouchEnd(50, 20));
  EXPECT_TRUE(keyboardOpen());
  EXPECT_TRUE(field_->HandleTouchEnd(110, 30));  // edges belong to the field
  EXPECT_TRUE(keyboardOpen());

  // The host's keys reach the field while the keyboard is open.
  engine::SystemKeyboard::instance().hostTypedText("hi");
  engine::SystemKeyboard::instance().hostBackspace();
  EXPECT_EQ(field_->getString(), "h");

  EXPECT_FALSE(field_->HandleTouchEnd(200, 20));
  EXPECT_FALSE(field_->isAttached());
  EXPECT_FALSE(engine::SystemKeyboard::instance().isShown());
  EXPECT_EQ(detaches(watcher), std::vector<std::string>{""});
  EXPECT_FALSE(field_->HandleTouchEnd(5, 5));  // already closed: nothing more posted
  EXPECT_EQ(detaches(watcher), std::vector<std::string>{""});
}

TEST_F(KeyboardField, ClosingTheSystemKeyboardPostsDetached) {
  testsupport::deliver();  // nothing left from before
  testsupport::NotificationRecorder watcher("KEY_BOARD_DETACHED");
  ASSERT_TRUE(field_->attachWithKeyboard());
  engine::SystemKeyboard::instance().hostClosed();
  EXPECT_FALSE(engine::SystemKeyboard::instance().isShown());
  EXPECT_EQ(detaches(watcher), std::vector<std::string>{""});
}

TEST_F(KeyboardField, MalformedTextIsDeletedWithoutLeavingIt) {
  // Continuation bytes with no lead byte, and a lead byte cut short.
  field_->setString(
      "\x80\x80\x80\x80\x80"
      "a\xE2\x82");
  EXPECT_EQ(field_->getCharCount(), 2);
  int presses = 0;
  while (!field_->getString().empty() && presses < 10) {
    field_->deleteBackward();
    ++presses;
  }
  EXPECT_TRUE(field_->getString().empty());
  EXPECT_LE(presses, 4);
  EXPECT_EQ(field_->getCharCount(), 0);
}

TEST_F(KeyboardField, FieldThatGoesAwayGivesTheKeyboardUp) {
  auto* other = new QNDTextFieldTTF(kFont, 12, 1);
  ASSERT_TRUE(other->attachWithKeyboard());
  other->release();
  EXPECT_EQ(engine::KeyboardDispatcher::instance().receiver(), nullptr);
  EXPECT_FALSE(engine::SystemKeyboard::instance().isShown());
}

}  // namespace
