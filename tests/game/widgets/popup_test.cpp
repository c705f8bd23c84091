// test-labels: gl
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "engine/Director.h"
#include "engine/Primitives.h"
#include "engine/ResourcePath.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "game/widgets/ExitGamePopup.h"
#include "game/widgets/PopUp.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

using namespace screentest;
using gvb::ExitGamePopup;

namespace {

// A game screen under the popup: a white window, and a journal of its updates.
class Below : public gvb::InteractiveScreen {
 public:
  // Draw leaves the journal alone and this override skips the base Update, so one entry stands for
  // one update of this screen.
  void Update(long long) override { journal().push_back("Below.Update"); }
  void Draw() override {
    const engine::Point window[4] = {engine::Point(0, 0), engine::Point(960, 0), engine::Point(960, 640),
                                     engine::Point(0, 640)};
    engine::drawSolidPoly(window, 4, engine::Color4F(1, 1, 1, 1));
    InteractiveScreen::Draw();
  }
};

// The file saver, the settings and the session are process-wide, so SetUp and TearDown both reset
// them and no test sees what another one left behind.
class Popups : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    useSamplePackage();
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    shell::JavaRegistry::clearCalls();
    // The back key opens the quit popup once loading is over.
    gvb::GameUtil::discardForTesting();
    // This has to follow the discard: the flag lives on the session instance, and one set earlier
    // would be lost with the old instance.
    gvb::GameUtil::GetInstance()->setLoadingInProgress(false);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    // The OK test registers a lambda that holds a local variable by reference. Removing the class
    // here drops it even when a failed ASSERT ends that test early.
    shell::JavaRegistry::removeClass(gvb::kActivityClass);
    gvb::GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    // docs_ is deleted after TearDown, when the fixture is destroyed, so the saver has to let go
    // of the folder first.
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  // Presses the back key, runs one frame and returns the top screen, or null when that screen is
  // not a quit popup.
  ExitGamePopup* openWithBackKey() {
    manager()->HandleBackButton();
    frame();
    return dynamic_cast<ExitGamePopup*>(manager()->GetTopScreen());
  }
  testsupport::TempDir docs_;
};

}  // namespace

TEST_F(Popups, BackKeyOpensOneQuitPopupAndItsCloseButtonRemovesItOnTheNextUpdate) {
  // The manager takes over a screen added here; the tests release only the objects they keep to
  // themselves.
  manager()->AddScreen(new Below());
  ExitGamePopup* popup = openWithBackKey();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(ExitGamePopup::IsOpen());
  ASSERT_NE(popup->GetCloseButton(), nullptr);
  ASSERT_NE(popup->GetOkButton(), nullptr);
  EXPECT_FALSE(popup->GetLayoutObjectByName("Quit01")->IsVisible());
  EXPECT_EQ(popup->GetQuestionLabel()->GetText(), "Do you wish to exit from game?");
  // The window is 960 pixels wide and a design unit is 2 pixels, so 240 is the middle of the 480
  // unit width.
  EXPECT_FLOAT_EQ(popup->GetQuestionLabel()->GetCenterX(), 240);
  EXPECT_TRUE(engine::fileExists(docs_.file(quandor::QNDUserDefaults::kFileName)))
      << "opening the popup writes the settings store";

  // A second back key while it is open does nothing.
  openWithBackKey();
  // Below and the first popup; a second popup would make it 3.
  EXPECT_EQ(manager()->GetScreenCount(), 2u);

  // Entries from the opening frames are dropped, so the checks below see just what follows the
  // tap.
  journal().clear();
  tapDesign(200, 120);  // the Close button
  EXPECT_EQ(manager()->GetScreenCount(), 2u) << "it leaves on the next update";
  frame();
  EXPECT_EQ(manager()->GetScreenCount(), 1u);
  EXPECT_FALSE(ExitGamePopup::IsOpen());
  EXPECT_TRUE(journal().empty()) << "no screen is updated in the frame the popup leaves";
  frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Below.Update"}));
}

TEST_F(Popups, OkCallsTheActivitysQuitGameAndNothingHappensWithoutIt) {
  int quits = 0;
  // The lambda counts in a local of this test, so the class is removed again before the test ends.
  // "()V" is the JNI signature for no arguments and no result.
  shell::JavaRegistry::add(gvb::kActivityClass, "QuitGame", "()V", [&](const shell::JavaArgs&) {
    ++quits;
    return shell::JavaValue();
  });
  manager()->AddScreen(new Below());
  ASSERT_NE(openWithBackKey(), nullptr);
  tapDesign(280, 120);  // the Ok button
  // No frame runs between the tap and this check, so the call is made within the touch handling
  // itself.
  EXPECT_EQ(quits, 1);
  std::vector<shell::JavaCall> calls = shell::JavaRegistry::callsOf(gvb::kActivityClass, "QuitGame");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].className, "com/corvessa/harlowtidebingo/HarlowTideBingo");
  EXPECT_EQ(calls[0].signature, "()V");
  // The return value tells whether the Java method was found: 1 with the class registered, 0 once
  // it is removed below.
  EXPECT_EQ(gvb::ExitGameJni(nullptr), 1);

  shell::JavaRegistry::removeClass(gvb::kActivityClass);
  EXPECT_EQ(gvb::ExitGameJni(nullptr), 0);
  EXPECT_EQ(manager()->GetScreenCount(), 2u);
}

TEST_F(Popups, QuitPopupDimsTheScreenBelowAndShowsItsButtons) {
  manager()->AddScreen(new Below());
  ASSERT_NE(openWithBackKey(), nullptr);
  // Clears what the opening frame drew, so the pixels read below come from the next frame alone.
  clearFrame();
  frame();
  // White is 255, and 255 * 0.3 = 76.5, hence 77 with a tolerance for rounding.
  EXPECT_NEAR(pixel(40, 40)[0], 77, 2) << "the white screen below, dimmed to 0.3";
  // Pixels are read in window coordinates, twice the design ones: (400, 240) is the point (200,
  // 120) that the close test taps.
  EXPECT_EQ(pixel(400, 240), (std::vector<uint8_t>{255, 0, 0, 255})) << "Close";
  EXPECT_EQ(pixel(560, 240), (std::vector<uint8_t>{0, 255, 0, 255})) << "Ok";
  EXPECT_EQ(pixel(480, 300)[1], 255) << "the backdrop layout, over the dimming";
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/quit_popup.png");
}

TEST_F(Popups, ALayoutButtonNamedCloseAndOkBecomesTheCloseButton) {
  auto* popup = new ExitGamePopup();
  // The name holds both "Close" and "Ok", and the close role wins. The result is null because the
  // popup keeps the button itself, reachable through its getter.
  EXPECT_EQ(popup->CreateCustomObject("QuitPopup_00/CloseOkBtn", "Button", 10, 10, 5, 5), nullptr);
  EXPECT_NE(popup->GetCloseButton(), nullptr);
  EXPECT_EQ(popup->GetOkButton(), nullptr);
  EXPECT_EQ(popup->CreateCustomObject("QuitPopup_00/OkBtn", "bo", 10, 10, 5, 5), nullptr);
  EXPECT_EQ(popup->GetOkButton(), nullptr) << "only the type \"Button\" makes buttons";
  // This popup was not given to a manager, so the test releases it, and its destruction clears the
  // open flag.
  popup->release();
  EXPECT_FALSE(ExitGamePopup::IsOpen());
}

namespace {

// Counts the popup's closing callbacks, so that a repeated report shows up as a count above 1.
class Closed : public engine::Object {
 public:
  void OnClosed() { ++count; }
  int count = 0;
};

}  // namespace

TEST_F(Popups, GenericPopupIgnoresInputWhileItScalesAndReportsItsClosingOnce) {
  Closed closed;
  auto* popup = new gvb::PopUp();
  popup->SetCallbackTargetAndFunction(&closed, ENGINE_VOID_HANDLER(Closed::OnClosed));
  popup->LayoutScreen("QuitPopup", 1);  // the sheet of its close button
  // Unlike the quit popup, the generic one returns the button it makes, here for the type in lower
  // case.
  ASSERT_NE(popup->CreateCustomObject("QuitPopup_00/CloseBtn", "button", 100, 100, 1, 1), nullptr);
  manager()->AddScreen(popup);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_LT(popup->GetTweenScale(), 1.0f);
  tapDesign(100, 100);
  EXPECT_FALSE(popup->IsClosing()) << "touches are ignored while it scales in";
  // With the 5 frames above this makes the 30 that scaling in takes.
  for (int i = 0; i < 25; ++i) frame();
  EXPECT_FLOAT_EQ(popup->GetTweenScale(), 1.0f) << "30 frames of scaling in";
  EXPECT_FALSE(popup->IsTweening());

  tapDesign(100, 100);
  EXPECT_TRUE(popup->IsClosing());
  frame();
  // The scale after the first closing frame is the base for measuring the next single step.
  const float closing = popup->GetTweenScale();
  popup->HandleBackButton();  // ignored while closing: no second scale-out
  frame();
  // Closing takes 1/6 a frame: one frame before the back key, this one and the four below make 6,
  // which ends at 0. A restarted scale-out would break this step.
  EXPECT_NEAR(popup->GetTweenScale(), closing - 1.0f / 6, 1e-5);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_FLOAT_EQ(popup->GetTweenScale(), 0.0f);
  // Drawn at scale 0: it leaves and reports; a second draw reports nothing more.
  manager()->Draw();
  // The popup may still be used here, because the manager removes it in the frame that follows.
  popup->Draw();
  EXPECT_EQ(closed.count, 1);
  EXPECT_TRUE(popup->IsExitRequested());
  frame();
  EXPECT_EQ(manager()->GetScreenCount(), 0u);
  // Being removed from the manager must not report the closing a second time.
  EXPECT_EQ(closed.count, 1);
  EXPECT_FALSE(quandor::Tweener::IsTweenerActive());
}

TEST_F(Popups, GenericPopupStretchesFramePiecesAboutTheirCentreAndDropsItsTweens) {
  auto* popup = new gvb::PopUp();
  popup->LayoutScreen("QuitPopup", 1);  // loads the sheet of the pieces
  // Set before the pieces are created, so that the "scaleX" piece below is made with this colour.
  popup->SetFrameColor(0.2f, 0.4f, 0.6f, 1);
  quandor::QNDBasicObject* piece = popup->CreateCustomObject("QuitPopup_00/Quit01", "scaleX", 100, 100, 1, 1);
  ASSERT_NE(piece, nullptr);
  // "scaleX" stretches the width alone, and the centre stays at the given (100, 100) despite the
  // scale.
  EXPECT_FLOAT_EQ(piece->GetXScale(), 4.02f);
  EXPECT_FLOAT_EQ(piece->GetYScale(), 1.0f);
  EXPECT_FLOAT_EQ(piece->GetCenterX(), 100);
  EXPECT_FLOAT_EQ(piece->GetCenterY(), 100);
  EXPECT_FLOAT_EQ(piece->GetGreen(), 0.4f);
  quandor::QNDBasicObject* plain = popup->CreateCustomObject("QuitPopup_00/Quit01", "scaleXY", 50, 50, 1, 1);
  EXPECT_FLOAT_EQ(plain->GetYScale(), 4.02f);
  EXPECT_FLOAT_EQ(plain->GetGreen(), 1.0f) << "scaleXY keeps its own colour";

  popup->StartTweenIn();
  EXPECT_TRUE(quandor::Tweener::IsTweenerActive());
  // Released in the middle of scaling in: a tween that outlived the popup would go on writing to
  // freed memory.
  popup->release();
  EXPECT_FALSE(quandor::Tweener::IsTweenerActive());
}
