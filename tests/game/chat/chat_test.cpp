// test-labels: gl net
// The chat log and popup on the headless stage with the application package:
// word wrap, the ten-line window and history, swiping, the sideways-scrolling
// field with multi-byte characters, sending through a scripted game server,
// receiving, closing, and a picture of the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JavaFake.h"
#include "ScreenHarness.h"
#include "SessionPeer.h"
#include "engine/TextInput.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDTTFLabel.h"
#include "framework/QNDUserDefaults.h"
#include "game/chat/ChatButton.h"
#include "game/chat/ChatPopupScreen.h"
#include "game/chat/ChatText.h"
#include "game/chat/ChatWindow.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/ChatHistorySaver.h"
#include "game/session/GVBChatData.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "game/widgets/InteractiveScreen.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/DesktopFileSaver.h"

namespace {

using gvb::ChatPopupScreen;
using gvb::ChatWindow;
using gvb::GameUtil;

const engine::Color4F kWhite(1, 1, 1, 1);
// The colour the popup gives the player's own lines; the send test checks it through the history.
const engine::Color4F kYellow(1, 1, 0, 1);

// Whole UTF-8: every lead byte followed by exactly its continuation bytes.
bool wholeUtf8(const std::string& s) {
  // Each pass starts on a lead byte and jumps over the whole character, so a continuation byte met
  // here is out of place and fails.
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits give the length: 0xc3 >> 5 is 6, so two bytes; 0xe2 >> 4 is 14, so three; 0xf0
    // >> 3 is 30, so four. A stray 0x80 matches none and gives 0.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Also refuses a character cut off by the end of the string, before the loop below could read
    // past it.
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The pixel width of text in the measuring label's font.
float measured(const std::string& text) {
  quandor::QNDTTFLabel label("arial", 15, 0);
  label.setText(text);
  return label.GetTextureSize().width;
}

// Copies the texts out of the shared history, oldest first; a missing array counts as an empty
// history.
std::vector<std::string> historyTexts() {
  std::vector<std::string> out;
  engine::Array* h = GameUtil::GetInstance()->getChatHistoryArray();
  for (std::size_t i = 0; h && i < h->count(); ++i)
    out.push_back(static_cast<gvb::ChatHistorySaver*>(h->objectAtIndex(i))->getChatText());
  return out;
}

// Gives each test its own scripted server, documents folder, player record and session. The
// session is a separate object handed to the popup, not the singleton, and it stays unconnected
// until a test calls connect().
class Chat : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shell::setPackagePath(QND_APP_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    // Comes after the registration, so that the next lookup of the documents path finds this
    // test's folder.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    // The chat history and the unread mark hang on this singleton; without a fresh one, lines from
    // an earlier test would show up in the counts.
    GameUtil::discardForTesting();
    GameUtil::GetInstance()->setLoadingInProgress(false);
    record_ = new gvb::GVBUserData();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record_);
    // Gives up the creator's reference. The user data manager's reference keeps the record alive,
    // which is why record_ can still be used below.
    record_->release();
    record_->firstName = "Ann";
    session_ = new gvb::QNDGVBGameManager();
    // The digits of this player id come back in the guest's shown name, "Guest_4711".
    session_->Initialize("127.0.0.1", peer_.port(), "HarlowTideBingo", "gildvane", "gildvanezone", "ZP_4711",
                         gvb::BingoCurrencyEnergy);
  }
  void TearDown() override {
    // The screens go first, because a popup was given session_ and must not be left with a
    // released one.
    ScreenTest::TearDown();
    session_->release();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  // The one frame after the push lets the popup load, since callers read its widgets straight
  // away.
  ChatPopupScreen* openPopup() {
    auto* popup = new ChatPopupScreen(session_);
    screentest::push(popup);
    screentest::frame();
    return popup;
  }
  // The session logged in to the scripted server.
  void connect() {
    session_->DoConnect();
    // A timeout fails the test but returns only from this helper; the calling test runs on.
    ASSERT_TRUE(testsupport::pollUntil([&] { bingotest::frames(*session_); },
                                       [&] { return session_->GetConnectionStatus(); }));
  }
  // The server records the login and other operations too, so only extension commands named CHAT
  // are kept, in the order they arrived.
  std::vector<std::string> sentMessages() const {
    std::vector<std::string> out;
    for (const auto& op : peer_.ops())
      if (op.kind == mp::codec::ClientOp::Kind::Extension && op.params &&
          op.params->GetUtfString("cmd").value_or("") == "CHAT")
        out.push_back(op.params->GetUtfString("message").value_or(""));
    return out;
  }
  // Enters text the way the keyboard does, through insertText, so the popup can move characters
  // out of the field or refuse them.
  static void type(quandor::QNDTextFieldTTF* field, const std::string& text) {
    field->insertText(text.data(), text.size());
  }
  // Index 0 is the oldest line still in the window.
  static std::string lineText(ChatWindow* w, std::size_t i) {
    return static_cast<quandor::QNDBMFontLabel*>(w->GetLines()->objectAtIndex(i))->GetText();
  }

  // As a member it outlives session_, which TearDown releases before the members are destroyed.
  bingotest::Peer peer_;
  testsupport::TempDir docs_;
  gvb::GVBUserData* record_ = nullptr;
  gvb::QNDGVBGameManager* session_ = nullptr;
};

TEST(ChatText, StepsOverWholeCharacters) {
  const struct {
    const char* text;
    // Both are byte values, not character counts: "été" is five bytes, its first character takes 2
    // and its last one starts at offset 3. An empty text gives 0 for both.
    std::size_t first, lastStart;
  } cases[] = {
      {"", 0, 0},
      {"a", 1, 0},
      {"ab", 1, 1},
      {"\xc3\xa9t\xc3\xa9", 2, 3},          // été
      {"\xe2\x9c\x93x\xe2\x9c\x93", 3, 4},  // ✓x✓
      {"\xf0\x9f\x98\x80", 4, 0},           // one four-byte character
      {"\x80\x80z", 2, 2},                  // stray continuation bytes stay with the byte before
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gvb::ChatText::FirstCharacterLength(c.text), c.first) << c.text;
    EXPECT_EQ(gvb::ChatText::LastCharacterStart(c.text), c.lastStart) << c.text;
  }
}

TEST_F(Chat, WordWrapIndentsContinuationsAndDropsTextAfterTheLastSpace) {
  const float margin = 200;  // the width test's allowance at scale 1
  // One pixel more than "aa bb " needs once the allowance is taken off, so those two words fit and
  // "cc " must go to the next line.
  const float fitsTwo = measured("aa bb ") + margin + 1;
  // With the wrap equal to the margin no width is left at all, so even the first "aa " breaks and
  // the result opens with the line feed and the indent. Only text up to the last space is kept,
  // which is why lines elsewhere end in a space.
  const struct {
    const char* what;
    float wrap;
    const char* text;
    std::string want;
  } cases[] = {
      {"fits", 4000, "hello there ", "hello there "},
      {"text after the last space is dropped", 4000, "one two", "one "},
      {"no space: an empty line", 4000, "hello", ""},
      {"wraps with a nine-space indent", fitsTwo, "aa bb cc ", "aa bb \n         cc "},
      {"a first word too wide starts with a line feed", margin, "aa ", "\n         aa "},
  };
  for (const auto& c : cases) {
    auto* w = new ChatWindow(engine::Rect(0, 0, 480, 200), c.wrap);
    EXPECT_EQ(w->AppendNextLineCharacter(c.text), c.want) << c.what;
    w->release();
  }
}

TEST_F(Chat, TheEleventhLineDropsTheOldestFromWindowAndHistory) {
  auto* w = new ChatWindow(engine::Rect(0, 0, 480, 200), 4000);
  for (int i = 0; i < 10; ++i) w->AddText("line" + std::to_string(i) + " ", kWhite);
  ASSERT_EQ(w->GetLines()->count(), 10u);
  EXPECT_EQ(historyTexts().size(), 10u);
  // Ten lines fill the window exactly; nothing has been dropped yet.
  EXPECT_EQ(w->GetDroppedHeight(), 0);
  w->AddText("line10 ", kYellow);
  EXPECT_EQ(w->GetLines()->count(), 10u);
  const std::vector<std::string> history = historyTexts();
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history.front(), "line1 ");
  EXPECT_EQ(history.back(), "line10 ");
  EXPECT_EQ(lineText(w, 0), "line1 ");
  // Dropping the oldest line takes the total below zero.
  EXPECT_LT(w->GetDroppedHeight(), 0);
  w->release();

  // A new window starts from the history, without recording it again.
  auto* again = new ChatWindow(engine::Rect(0, 0, 480, 200), 4000);
  EXPECT_EQ(again->GetLines()->count(), 10u);
  EXPECT_EQ(lineText(again, 9), "line10 ");
  EXPECT_EQ(historyTexts().size(), 10u);
  again->release();
}

TEST_F(Chat, SwipesScrollOnlyOverflowingLinesAndSpringBack) {
  const struct {
    const char* what;
    int lines;
    bool scrolls;
  } cases[] = {{"lines inside the window", 1, false}, {"lines taller than the window", 8, true}};
  for (const auto& c : cases) {
    auto* w = new ChatWindow(engine::Rect(0, 0, 480, 100), 4000);
    for (int i = 0; i < c.lines; ++i) w->AddToChatWindow("line ", kWhite);
    // Without this the arrival animation could still change the velocity and blur the comparison
    // below.
    for (int i = 0; i < 300; ++i) w->Draw();  // the arrival animation settles
    const float before = w->GetVelocity();
    w->ChatSwipeUpdate(-10);
    // A swipe sets the velocity to its distance times the HD factor. Where the lines fit in the
    // window the swipe is ignored and the velocity stays as it was.
    if (c.scrolls)
      EXPECT_FLOAT_EQ(w->GetVelocity(), -10 * w->gethdFactor()) << c.what;
    else
      EXPECT_FLOAT_EQ(w->GetVelocity(), before) << c.what;
    w->release();
  }

  // Pulled below the lower bound, the offset comes back 9 % of the way a frame.
  auto* w = new ChatWindow(engine::Rect(0, 0, 480, 100), 4000);
  for (int i = 0; i < 8; ++i) w->AddToChatWindow("line ", kWhite);
  for (int i = 0; i < 300; ++i) w->Draw();
  w->ChatSwipeUpdate(-30);
  for (int i = 0; i < 40; ++i) w->Draw();  // most of the swipe's speed is spent
  const float o1 = w->GetOffset(), v1 = w->GetVelocity();
  // Makes sure the offset is well past the bound at 0, since the formula below holds only while it
  // is being pulled back.
  ASSERT_LT(o1, -10);
  w->Draw();
  // A frame first adds the velocity and then takes 9 % off the distance to 0: from -20 with a
  // velocity of -1 it goes to -21 and then to -19.11.
  EXPECT_NEAR(w->GetOffset(), (o1 + v1) * 0.91f, 0.01f);
  for (int i = 0; i < 300; ++i) w->Draw();
  // 0.91 to the 300th power is practically nothing, so only a small remainder is allowed for.
  EXPECT_NEAR(w->GetOffset(), 0, 0.5);
  w->release();
}

TEST_F(Chat, PopupLaysOutAndNamesTheGuestOrTheSocialPlayer) {
  ChatPopupScreen* popup = openPopup();
  ASSERT_NE(popup->GetTextField(), nullptr);
  ASSERT_NE(popup->GetSendButton(), nullptr);
  ASSERT_NE(popup->GetCloseButton(), nullptr);
  ASSERT_NE(popup->GetChatWindow(), nullptr);
  EXPECT_EQ(popup->GetTextField()->getPlaceHolder(), ChatPopupScreen::kPlaceHolder);
  EXPECT_TRUE(GameUtil::GetInstance()->getChatActive());
  // The name sent is the bare "Guest", while the name shown adds the number from the player id.
  // The record's "Ann" appears in neither.
  EXPECT_EQ(popup->GetSentName(), "Guest");
  EXPECT_EQ(popup->GetShownName(), "Guest_4711");
  screentest::settle();

  // A social player is named by the social network's first name, not by the
  // record's.
  testsupport::JavaFake social(zephrin::ZPFacebookAdapter::kJavaClass);
  social.returns({"GetFirstName", "()Ljava/lang/String;"}, shell::JavaValue("Bea"));
  // Switches the naming to the social network; it is set before the second popup opens, and both
  // names then become the fake's "Bea".
  GameUtil::GetInstance()->setFacebookLoggingIn(true);
  popup = openPopup();
  EXPECT_EQ(popup->GetSentName(), "Bea");
  EXPECT_EQ(popup->GetShownName(), "Bea");
}

// Typing past the field's width moves whole characters out in front; the
// send carries them all; backspace brings the last one back.
TEST_F(Chat, TypingPastTheFieldKeepsWholeCharactersAndSendsThemAll) {
  connect();
  ChatPopupScreen* popup = openPopup();
  quandor::QNDTextFieldTTF* field = popup->GetTextField();
  // Mixes characters of one, two, three and four bytes, so a cut at the wrong byte shows up
  // whichever character crosses the field's edge.
  const std::vector<std::string> pieces = {
      "G", "r", "\xc3\xbc", "\xc3\x9f", "e", " ", "\xe2\x9c\x93", "\xf0\x9f\x98\x80", " "};
  std::string typed;
  // The hidden count is tested only between full passes over the pieces, so it may end above 6;
  // the 40 passes bound the typing if the field never fills.
  for (int round = 0; popup->GetHiddenCount() < 6 && round < 40; ++round)
    for (const std::string& p : pieces) {
      type(field, p);
      typed += p;
      ASSERT_TRUE(wholeUtf8(popup->GetHiddenText())) << "after " << typed.size() << " bytes";
      ASSERT_TRUE(wholeUtf8(field->getString())) << "after " << typed.size() << " bytes";
      // The rule behind the scrolling: hidden text followed by the visible field is the whole
      // message, after each piece typed.
      ASSERT_EQ(popup->GetHiddenText() + field->getString(), typed);
    }
  ASSERT_GE(popup->GetHiddenCount(), 6) << "the field never filled";
  // The hidden count is kept in characters, not bytes.
  EXPECT_EQ(
      quandor::QNDTextFieldTTF::CountCharacters(popup->GetHiddenText().data(), popup->GetHiddenText().size()),
      popup->GetHiddenCount());

  // Backspace with hidden characters: the last hidden one comes back in front
  // and the field's last character goes.
  const std::string hidden = popup->GetHiddenText();
  // Both halves are saved before the backspace because both change. With "Gr" hidden and "eat"
  // shown, the result is "G" hidden and "rea" shown.
  const std::string shown = field->getString();
  const std::size_t lastHidden = gvb::ChatText::LastCharacterStart(hidden);
  const int count = popup->GetHiddenCount();
  field->deleteBackward();
  EXPECT_EQ(popup->GetHiddenCount(), count - 1);
  EXPECT_EQ(popup->GetHiddenText(), hidden.substr(0, lastHidden));
  EXPECT_EQ(field->getString(),
            hidden.substr(lastHidden) + shown.substr(0, gvb::ChatText::LastCharacterStart(shown)));
  // The backspace removed a character, so the expected message is put together again before
  // sending.
  typed = popup->GetHiddenText() + field->getString();

  popup->OnSendButtonClick();
  EXPECT_EQ(field->getString(), "");
  EXPECT_EQ(popup->GetHiddenCount(), 0);
  ChatWindow* w = popup->GetChatWindow();
  ASSERT_EQ(historyTexts().size(), 1u);
  // The log line carries the shown name and a closing space; without that space the word wrap
  // would drop the last word.
  EXPECT_EQ(historyTexts()[0], "Guest_4711 : " + typed + " ");
  const engine::Color4F mine =
      static_cast<gvb::ChatHistorySaver*>(GameUtil::GetInstance()->getChatHistoryArray()->objectAtIndex(0))
          ->getColor();
  EXPECT_EQ(std::vector<float>({mine.r, mine.g, mine.b}), std::vector<float>({1, 1, 0})) << "yellow";
  EXPECT_EQ(w->GetLines()->count(), 1u);
  ASSERT_TRUE(
      testsupport::pollUntil([&] { bingotest::frames(*session_); }, [&] { return !sentMessages().empty(); }));
  // The server gets the message with its closing space but without the name.
  EXPECT_EQ(sentMessages(), std::vector<std::string>{typed + " "});
}

TEST_F(Chat, HiddenTextStopsAtItsLimitInWholeCharacters) {
  ChatPopupScreen* popup = openPopup();
  quandor::QNDTextFieldTTF* field = popup->GetTextField();
  const std::string check = "\xe2\x9c\x93";  // three bytes
  // The 40 extra cover the characters that stay visible in the field, so the hidden part does
  // reach its limit.
  for (int i = 0; i < ChatPopupScreen::kMaxHiddenCharacters + 40; ++i) type(field, check);
  EXPECT_EQ(popup->GetHiddenCount(), ChatPopupScreen::kMaxHiddenCharacters);
  // Three bytes for each check mark: the limit counts characters, so the byte size may be larger
  // than the limit.
  EXPECT_EQ(popup->GetHiddenText().size(), 3u * ChatPopupScreen::kMaxHiddenCharacters);
  const std::string shown = field->getString();
  type(field, check);
  EXPECT_EQ(field->getString(), shown) << "refused once the hidden text is full";
  EXPECT_TRUE(wholeUtf8(shown));
}

TEST_F(Chat, AnEmptySendSendsNothingButClearsTheHiddenText) {
  connect();
  ChatPopupScreen* popup = openPopup();
  quandor::QNDTextFieldTTF* field = popup->GetTextField();
  while (popup->GetHiddenCount() == 0) type(field, "w");
  // Empties the visible field directly, not by backspace, which would bring the hidden characters
  // back one by one.
  field->setString("");
  popup->OnSendButtonClick();
  EXPECT_EQ(popup->GetHiddenCount(), 0);
  EXPECT_EQ(popup->GetHiddenText(), "");
  EXPECT_TRUE(historyTexts().empty());
  // Gives a message sent by mistake time to reach the server before the absence is checked.
  for (int i = 0; i < 3; ++i) bingotest::frames(*session_);
  EXPECT_TRUE(sentMessages().empty());
}

// Lines from others: while the popup is closed the session state keeps them;
// while it is open the popup records each once, under the server's name.
TEST_F(Chat, IncomingLinesAreKeptOnceWhetherThePopupIsOpenOrNot) {
  auto post = [](const char* name, const char* message) {
    auto* chat = new gvb::GVBChatData("ZP_9", name, message);
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        gvb::RoundNotifications::kChatUpdate, chat);
    // Gives up the creator's reference once the line has been posted; the delivery that follows
    // comes before any check by the caller.
    chat->release();
    testsupport::deliver();
  };
  post("Guest_9", "before");
  EXPECT_EQ(historyTexts(), std::vector<std::string>{"Guest_9 : before "});
  // Lowered here so that the mark checked further down can only come from the line received while
  // the popup is open.
  GameUtil::GetInstance()->setShowChatNotification(false);

  ChatPopupScreen* popup = openPopup();
  // This line comes from the history: it arrived before the popup existed.
  ASSERT_EQ(popup->GetChatWindow()->GetLines()->count(), 1u);
  post("Guest_9", "during");
  // If the popup and the session state both recorded lines while it is open, "during" would stand
  // here twice.
  EXPECT_EQ(historyTexts(), (std::vector<std::string>{"Guest_9 : before ", "Guest_9 : during "}));
  EXPECT_EQ(popup->GetChatWindow()->GetLines()->count(), 2u);
  EXPECT_TRUE(GameUtil::GetInstance()->getShowChatNotification());

  popup->OnCloseButtonClick();
  // Lets the close take effect before the next line is posted.
  screentest::frame();
  post("Guest_9", "after");
  EXPECT_EQ(historyTexts().size(), 3u) << "the session state listens again";
}

TEST_F(Chat, ClosesAtTheRoundsEndAndOnATapOverTheLogWithTheKeyboardClosed) {
  ChatPopupScreen* popup = openPopup();
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      gvb::RoundNotifications::kRoundCompleted);
  testsupport::deliver();
  EXPECT_TRUE(popup->IsExitRequested());
  // Lets the closed popup leave before the next one is opened.
  screentest::settle();

  // With the keyboard open a tap over the log only closes the keyboard; the
  // next one closes the popup.
  popup = openPopup();
  quandor::QNDTextFieldTTF* field = popup->GetTextField();
  screentest::tapDesign(field->GetCenterX(), field->GetCenterY());
  EXPECT_TRUE(engine::SystemKeyboard::instance().isShown());
  // A point over the log, used twice: the first tap is spent on closing the keyboard, and the same
  // tap then closes the popup.
  screentest::tapDesign(240, 100);
  EXPECT_FALSE(popup->IsExitRequested());
  EXPECT_FALSE(engine::SystemKeyboard::instance().isShown());
  screentest::tapDesign(240, 100);
  EXPECT_TRUE(popup->IsExitRequested());
}

TEST_F(Chat, OpeningTheChatPushesThePopupOverTheScreenAndClearsTheUnreadMark) {
  // Raised first, so that finding it lowered afterwards proves that opening the chat did it.
  GameUtil::GetInstance()->setShowChatNotification(true);
  screentest::push(new gvb::InteractiveScreen());  // the round
  gvb::ChatButton::OpenChat();
  screentest::frame();
  EXPECT_NE(dynamic_cast<ChatPopupScreen*>(screentest::top()), nullptr) << "over it";
  EXPECT_FALSE(GameUtil::GetInstance()->getShowChatNotification());
  EXPECT_TRUE(GameUtil::GetInstance()->getChatActive());
}

// The panel with one line of each colour: the newest under the input bar, the
// older one below it.
TEST_F(Chat, PanelPicture) {
  ChatPopupScreen* popup = openPopup();
  ChatWindow* w = popup->GetChatWindow();
  w->AddText("Guest_1 : mine ", kYellow);
  w->AddText("Guest_2 : theirs ", kWhite);
  screentest::frames(200);  // the arrival animation settles
  // Starts from an empty frame, so the pixels read below come from this one draw.
  screentest::clearFrame();
  screentest::manager()->Draw();
  // Kept for a person to look at; the test itself judges only the pixels it reads.
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/chat_panel.png");
  // Ink of each colour in a band of design rows (window pixels, y up).
  auto inkIn = [](int fromY, int toY, bool yellow) {
    // Design rows are doubled to window pixels, and the scan stops at the first match. White and
    // yellow both need red and green above 200; blue tells them apart, above 200 for white and
    // below 80 for yellow.
    for (int y = fromY * 2; y < toY * 2; ++y)
      for (int x = 0; x < 400; x += 2) {
        std::vector<uint8_t> p = screentest::pixel(x, y);
        if (p.size() == 4 && p[0] > 200 && p[1] > 200 && (yellow ? p[2] < 80 : p[2] > 200)) return true;
      }
    return false;
  };
  const float top = w->GetWindowHeight();  // the input bar's lower edge
  // Two bands of 28 rows with 4 rows between them: with top at 200 the newest line is looked for
  // in rows 172 to 199 and the older one in 140 to 167.
  const int newest = static_cast<int>(top) - 28, older = newest - 32;
  EXPECT_TRUE(inkIn(newest, newest + 28, false)) << "the newest line, white, under the bar";
  // Checking each band for the other colour as well proves the order of the lines, not just their
  // presence.
  EXPECT_FALSE(inkIn(newest, newest + 28, true));
  EXPECT_TRUE(inkIn(older, older + 28, true)) << "the older line, yellow, below it";
  EXPECT_FALSE(inkIn(older, older + 28, false));
  // From here on, single points given in window pixels; the entries are red, green, blue and
  // alpha.
  std::vector<uint8_t> panel = screentest::pixel(20, 600);
  EXPECT_GT(panel[2], 100) << "the blue input bar";
  std::vector<uint8_t> send = screentest::pixel(812, 556);
  EXPECT_GT(send[1], 150) << "the green Send button";
  EXPECT_LT(send[0], 150);
  // The three channels are added up, so the log must be nearly black and not merely lack one
  // colour.
  std::vector<uint8_t> below = screentest::pixel(900, 100);
  EXPECT_LT(below[0] + below[1] + below[2], 30) << "the dimmed log";
}

}  // namespace
