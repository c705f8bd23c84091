// test-labels: gl
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "engine/Primitives.h"
#include "framework/QNDActivityNatives.h"
#include "framework/ScreenFader.h"

using namespace screentest;
using quandor::QNDLoadingScreen;

namespace {

class ScreenManager : public ScreenTest {};

// Compares addresses only and never reads the screen, so it can also be asked about one that has
// already been freed.
bool onStack(quandor::QNDGameScreen* screen) {
  for (std::size_t i = 0; i < manager()->GetScreenCount(); ++i)
    if (manager()->GetScreenAtIndex(i) == screen) return true;
  return false;
}

}  // namespace

// Counted from LoadScreen, frames 1 to 25 darken, frame 26 empties the stack and frame 27 pushes
// B. After RevealScreen, 25 frames lighten, one more ends the change, and B gets its first update
// in the frame after that.
TEST_F(ScreenManager, FullScreenChangeFadesOutOverTwentyFiveFramesEmptiesTheStackAndFadesInAfterTheReveal) {
  push("A");
  auto* b = new RecordingScreen("B");
  journal().clear();
  loading()->LoadScreen(b);
  ASSERT_TRUE(loading()->IsLoadingSomething());

  // Darkening: the old stack is drawn every frame, never updated.
  frames(25);
  EXPECT_EQ(countOf("A.Draw"), 25);
  EXPECT_EQ(countOf("A.Update"), 0);
  // A bound rather than an exact value leaves room for rounding in the fade steps.
  EXPECT_GE(loading()->GetFadeAlpha(), 1.0f);
  EXPECT_EQ(manager()->GetScreenCount(), 1u);

  // The next update empties the stack.
  frame();
  EXPECT_EQ(countOf("A.UnloadContent"), 1);
  EXPECT_EQ(countOf("A.Destroyed"), 1);
  EXPECT_EQ(manager()->GetScreenCount(), 0u);
  EXPECT_EQ(countOf("B.LoadContent"), 0);

  // The update after that pushes the next screen.
  frame();
  EXPECT_EQ(countOf("B.LoadContent"), 1);
  ASSERT_EQ(manager()->GetTopScreen(), b);
  EXPECT_TRUE(b->IsActive());

  // Black, and no screen updated, until the screen reveals itself.
  frames(30);
  // Thirty idle frames end nothing: B is on the stack and active, yet the black holds until B
  // calls RevealScreen.
  EXPECT_TRUE(loading()->IsLoadingSomething());
  EXPECT_EQ(countOf("B.Update"), 0);
  EXPECT_EQ(loading()->GetPhase(), QNDLoadingScreen::kHoldingBlack);

  b->RevealScreen();
  EXPECT_EQ(loading()->GetPhase(), QNDLoadingScreen::kFadingIn);
  frames(25);
  // The fade has reached zero here but the change still counts as running. The next frame ends it
  // and reports ScreenRevealed, without updating B in that same frame.
  EXPECT_TRUE(loading()->IsLoadingSomething());
  EXPECT_EQ(countOf("B.ScreenRevealed"), 0);
  EXPECT_LE(loading()->GetFadeAlpha(), 0.0f);
  frame();
  EXPECT_FALSE(loading()->IsLoadingSomething());
  EXPECT_EQ(countOf("B.ScreenRevealed"), 1);
  EXPECT_EQ(countOf("B.Update"), 0);
  frame();
  EXPECT_EQ(countOf("B.Update"), 1);
  EXPECT_EQ(countOf("B.ScreenRevealed"), 1);
}

TEST_F(ScreenManager, FadeDarkensWhatIsDrawnBelowIt) {
  push("A");
  loading()->LoadScreen(new RecordingScreen("B"));
  // A white window under the fade: the first frame's fade is 1/25 black.
  clearFrame();
  const engine::Point window[4] = {engine::Point(0, 0), engine::Point(960, 0), engine::Point(960, 640),
                                   engine::Point(0, 640)};
  engine::drawSolidPoly(window, 4, engine::Color4F(1, 1, 1, 1));
  // Update and Draw are called directly so that the white quad drawn just before stays beneath the
  // fade. The fade moves one step even though the time passed is 0, so it counts updates and not
  // seconds.
  manager()->Update(0);
  manager()->Draw();
  std::vector<uint8_t> p = pixel(480, 320);
  ASSERT_EQ(p.size(), 4u);
  // One step of 25 leaves 24/25 of white: 255 * 24 / 25 is 244 in whole numbers, and the tolerance
  // of 2 covers rounding in the blend.
  EXPECT_NEAR(p[0], 255 * 24 / 25, 2);
  // Goes past the 27 frames needed to darken, empty the stack and push B. B never reveals itself,
  // so full black must remain.
  frames(30);
  clearFrame();
  engine::drawSolidPoly(window, 4, engine::Color4F(1, 1, 1, 1));
  manager()->Draw();
  EXPECT_EQ(pixel(480, 320)[0], 0) << "held black before the next screen reveals itself";
}

// A popup that reveals itself (as every popup does) while another screen's
// change runs must not end that change: the screen being changed to is
// shown, and every screen is freed once it leaves.
TEST_F(ScreenManager, RevealOfAnotherScreenDoesNotTakeOverARunningChange) {
  struct Moment {
    const char* what;
    int framesBeforePopup;
  };
  // The counts follow from the frame order of a change: 5 is within the 25 darkening frames, 26 is
  // the frame that empties the stack, and 27 is the one that pushes B.
  const Moment moments[] = {
      {"while darkening", 5}, {"after the stack was emptied", 26}, {"after B was pushed", 27}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    push("A");
    auto* b = new RecordingScreen("B");
    loading()->LoadScreen(b);
    frames(m.framesBeforePopup);
    const int phase = loading()->GetPhase();
    const float alpha = loading()->GetFadeAlpha();

    auto* popup = new RecordingScreen("P");
    // Must be set before AddScreen, because the screen is loaded, and so reveals itself, inside
    // that call.
    popup->revealOnLoad = true;
    manager()->AddScreen(popup);
    EXPECT_TRUE(popup->IsRevealed());
    EXPECT_EQ(loading()->GetPhase(), phase);
    EXPECT_FALSE(loading()->IsRevealing());
    // Exact equality is right for this float, since no frame runs between the two readings and the
    // reveal must not touch the fade.
    EXPECT_EQ(loading()->GetFadeAlpha(), alpha);
    EXPECT_EQ(loading()->GetNextScreen(), b);

    // The change goes on to B.
    for (int i = 0; i < 60 && !onStack(b); ++i) frame();
    ASSERT_TRUE(onStack(b));
    EXPECT_TRUE(loading()->IsLoadingSomething());
    b->RevealScreen();
    // Twenty-five frames of fading in and one that ends the change. The report at the end goes to
    // B, the screen changed to, and not to the popup.
    frames(26);
    EXPECT_FALSE(loading()->IsLoadingSomething());
    EXPECT_EQ(countOf("B.ScreenRevealed"), 1);
    EXPECT_EQ(countOf("P.ScreenRevealed"), 0);
    settle();
    EXPECT_EQ(liveScreens(), 0) << "a screen leaked";
  }
}

TEST_F(ScreenManager, SecondChangeWhileTheFirstStillWaitsToPushIsRefusedAndFreed) {
  testsupport::LogCapture log;
  push("A");
  auto* b = new RecordingScreen("B");
  loading()->LoadScreen(b);
  frames(3);
  // LoadScreen takes ownership even when it refuses: C is destroyed before the call returns, so
  // the caller must not keep a pointer to it.
  loading()->LoadScreen(new RecordingScreen("C"));
  EXPECT_EQ(countOf("C.Destroyed"), 1);
  EXPECT_TRUE(log.contains("already running"));
  // With the 3 frames before, this makes 30, past the 27th in which B is pushed, so the refused
  // call has neither restarted nor replaced the first change.
  frames(27);
  EXPECT_EQ(manager()->GetTopScreen(), b);
  settle();
  EXPECT_EQ(liveScreens(), 0);
}

TEST_F(ScreenManager, ExitingScreensLeaveOnePerFrameAndNoScreenIsUpdatedInThoseFrames) {
  RecordingScreen* a = push("A");
  RecordingScreen* b = push("B");
  RecordingScreen* c = push("C");
  EXPECT_FALSE(a->IsActive());
  EXPECT_TRUE(c->IsActive());
  journal().clear();
  // Both screens ask to leave before any frame runs. The lower one, B, goes in the first frame and
  // C in the second; each pointer is dead after its frame.
  b->ExitScreen();
  c->ExitScreen();

  frame();
  EXPECT_EQ(entriesOf("B."), (std::vector<std::string>{"B.UnloadContent", "B.Destroyed"}));
  EXPECT_EQ(manager()->GetScreenCount(), 2u);
  EXPECT_EQ(countOf("A.Update") + countOf("C.Update"), 0);

  frame();
  EXPECT_EQ(countOf("C.UnloadContent"), 1);
  EXPECT_EQ(countOf("A.Update"), 0);
  // A is on top and active as soon as C has left, but its first update waits for a frame in which
  // no screen leaves.
  EXPECT_EQ(manager()->GetTopScreen(), a);
  EXPECT_TRUE(a->IsActive());

  frame();
  EXPECT_EQ(countOf("A.Update"), 1);
}

TEST_F(ScreenManager, UpdatesAndDrawsBottomToTopAndUpdatesAScreenPushedDuringTheLoop) {
  push("A");
  RecordingScreen* b = push("B");
  push("C");
  b->onUpdate = [b] {
    b->onUpdate = nullptr;
    manager()->AddScreen(new RecordingScreen("D"));
  };
  journal().clear();
  frame();
  // D is loaded inside AddScreen, hence between the updates of B and C, and is then updated after
  // C in the same pass. An update loop that fixed its length at the start would miss D.Update.
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.Update", "B.Update", "D.LoadContent", "C.Update",
                                                 "D.Update", "A.Draw", "B.Draw", "C.Draw", "D.Draw"}));
}

TEST_F(ScreenManager, AFullStackRefusesTheNextScreenWithALogLine) {
  for (int i = 0; i < 10; ++i) push("S" + std::to_string(i));
  ASSERT_EQ(manager()->GetScreenCount(), 10u);
  testsupport::LogCapture log;
  auto* extra = new RecordingScreen("X");
  // The full stack refuses the screen before loading it and frees it at once, so the pointer is
  // dead after this call. The refusal must also leave the old top, S9, active and updated.
  manager()->AddScreen(extra);
  EXPECT_EQ(manager()->GetScreenCount(), 10u);
  EXPECT_EQ(countOf("X.LoadContent"), 0);
  EXPECT_EQ(countOf("X.Destroyed"), 1);
  EXPECT_TRUE(log.contains("refused"));
  EXPECT_TRUE(manager()->GetTopScreen()->IsActive());
  frame();
  EXPECT_EQ(countOf("S9.Update"), 1);
}

TEST_F(ScreenManager, TouchesAreConvertedToDesignPointsForTheTopScreen) {
  struct Case {
    int w, h;
    float scale;
    int widthOffset, heightOffset;
    int x, y;    // window pixels, y from the bottom
    int dx, dy;  // design points
  };
  // The results equal (pixel - offset) / (2 * scale), cut to a whole number. For example, y 1000
  // gives (1000 - 85) / 4.267 = 214.4, so 214, while x 1024 lands just under 240 and gives 239.
  const Case cases[] = {
      {2048, 1536, 2.1333334f, 0, 85, 1024, 768, 239, 160},  // truncated, not rounded
      {2048, 1536, 2.1333334f, 0, 85, 0, 85, 0, 0},
      {2048, 1536, 2.1333334f, 0, 85, 2047, 1450, 479, 319},
      {2048, 1536, 2.1333334f, 0, 85, 100, 1000, 23, 214},
      {1920, 1080, 1.6875f, 1, 0, 960, 540, 284, 160},
      {1920, 1080, 1.6875f, 1, 0, 1, 0, 0, 0},
      {960, 640, 1.0f, 0, 0, 959, 639, 479, 319},
      {1280, 800, 1.1267606f, 0, 39, 640, 400, 284, 160},
      {1280, 800, 1.1267606f, 0, 39, 1279, 760, 567, 319},
  };
  push("Below");
  push("Top");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    setWindow(c.w, c.h, c.scale, c.widthOffset, c.heightOffset);
    journal().clear();
    manager()->HandleTouchAtX(c.x, c.y);
    manager()->HandleTouchMoveAtX(c.x, c.y);
    manager()->HandleTouchEndAtX(c.x, c.y);
    const std::string at = std::to_string(c.dx) + "," + std::to_string(c.dy);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Touch " + at, "Top.Move " + at, "Top.End " + at}));
  }
}

TEST_F(ScreenManager, DuringAChangeTouchesAndKeysGoToTheLoadingScreenButPinchesToTheTop) {
  push("Top");
  loading()->LoadScreen(new RecordingScreen("Next"));
  journal().clear();
  manager()->HandleTouchAtX(10, 10);
  manager()->HandleTouchEndAtX(10, 10);
  manager()->HandleBackButton();
  // The back key waits for a notification delivery, so without this line the check that Top saw
  // nothing would prove nothing about the key.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  EXPECT_TRUE(entriesOf("Top.").empty());
  // The pinch point arrives as given, 30,40, without the conversion that touches go through.
  // Comparing the whole journal also shows that no other recording screen was called.
  manager()->HandlePinchZoom(1.5f, engine::Point(30, 40), 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Top.Pinch 1.500000 30,40"}));
}

TEST_F(ScreenManager, WithAnEmptyStackInputReachesNobody) {
  manager()->HandleTouchAtX(10, 10);
  manager()->HandlePinchZoom(1.2f, engine::Point(1, 1), 1);
  manager()->HandleBackButton();
  // Delivers the waiting back key while there is no top screen to take it.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  EXPECT_TRUE(journal().empty());
}

TEST_F(ScreenManager, BackKeyIsHandledByTheTopScreenAtTheNextNotificationDelivery) {
  push("Below");
  push("Top");
  journal().clear();
  manager()->HandleBackButton();
  quandor::HandleNativeBackButton();
  EXPECT_TRUE(journal().empty()) << "handled before the delivery";
  frame();
  // The manager's handler and the native entry point each queue one key press, and a single frame
  // delivers both.
  EXPECT_EQ(countOf("Top.Back"), 2);
  EXPECT_EQ(countOf("Below.Back"), 0);
}

TEST_F(ScreenManager, NewestFaderDrawsAndTheOlderTakesOverOnceItIsGone) {
  const engine::Point window[4] = {engine::Point(0, 0), engine::Point(960, 0), engine::Point(960, 640),
                                   engine::Point(0, 640)};
  // The older fader draws first, so it must already know that a newer one exists; the order of the
  // Draw calls does not decide which one darkens.
  auto drawBoth = [&](quandor::ScreenFader* older, quandor::ScreenFader* newer) {
    clearFrame();
    engine::drawSolidPoly(window, 4, engine::Color4F(1, 1, 1, 1));
    older->Draw();
    if (newer) newer->Draw();
    return static_cast<int>(pixel(480, 320)[0]);
  };
  auto* older = new quandor::ScreenFader();
  older->setAlpha(0.5f);
  auto* newer = new quandor::ScreenFader();
  newer->setAlpha(0.25f);
  // 255 * 0.75 is about 191. If both faders drew, the pixel would be near 96.
  EXPECT_NEAR(drawBoth(older, newer), 191, 2) << "only the newer (alpha 0.25) darkens";
  newer->release();
  EXPECT_NEAR(drawBoth(older, nullptr), 127, 2) << "the older draws from the next frame on";
  older->release();
  EXPECT_EQ(quandor::ScreenFader::GetLiveCount(), 0);
}
