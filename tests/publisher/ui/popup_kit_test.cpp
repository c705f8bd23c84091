// test-labels: gl
// The kit's popup and its queue on the real screen stack: popups shown one
// after another, overlays at once, the back key and the close button, touches
// held back while a popup scales, each popup freed exactly once whether it
// was shown or still waiting when the queue was emptied, and a screenshot of
// a popup over its darkened backdrop.
#include <gtest/gtest.h>

#include <functional>

#include "ScreenHarness.h"
#include "framework/GLUtils.h"
#include "publisher/ui/ZPButton.h"
#include "publisher/ui/ZPPopupManager.h"
#include "publisher/ui/ZPPopupScreen.h"

using namespace screentest;

namespace {

int& livePopups() {
  static int n = 0;
  return n;
}

// A popup that counts itself and the touches that reach it, and draws a red
// 200 x 100 pixel panel at the window centre.
class TestPopup : public zephrin::ZPPopupScreen {
 public:
  explicit TestPopup(bool animated) : ZPPopupScreen(animated) { ++livePopups(); }
  ~TestPopup() override { --livePopups(); }
  void HandleTouchAtX(int x, int y) override {
    const bool routed = !IsPopUpTweening();
    ZPPopupScreen::HandleTouchAtX(x, y);
    touches += routed;
  }
  void DrawPopUp() override {
    const float cx = 480, cy = 320;
    const engine::Point panel[] = {engine::Point(cx - 100, cy - 50), engine::Point(cx - 100, cy + 50),
                                   engine::Point(cx + 100, cy + 50), engine::Point(cx + 100, cy - 50)};
    quandor::GLUtils::DrawPolygon(panel, 4, 1, 0, 0, 1, true);
  }
  int touches = 0;
};

// A screen that fills the window white.
class WhiteScreen : public quandor::QNDGameScreen {
 public:
  void Draw() override {
    const engine::Point quad[] = {engine::Point(0, 0), engine::Point(0, 640), engine::Point(960, 640),
                                  engine::Point(960, 0)};
    quandor::GLUtils::DrawPolygon(quad, 4, 1, 1, 1, 1, true);
  }
};

class PopupKit : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    livePopups() = 0;
  }
  void TearDown() override {
    popups()->RemoveAllPopupsFromQueue();
    ScreenTest::TearDown();
    EXPECT_EQ(livePopups(), 0);
  }
  static zephrin::ZPPopupManager* popups() { return zephrin::ZPPopupManager::GetInstance(); }
};

TEST_F(PopupKit, TheSecondPopupIsShownOneDeliveryAfterTheFirstLeaves) {
  auto* a = new TestPopup(false);
  auto* b = new TestPopup(false);
  popups()->AddPopup(a, false);
  popups()->AddPopup(b, false);
  EXPECT_EQ(top(), a);
  EXPECT_EQ(popups()->GetPopupQueueSize(), 2u);
  EXPECT_EQ(popups()->GetShownCount(), 1);
  frame();
  EXPECT_EQ(top(), a);

  a->HandleBackButton();  // not animated: leaves at once, no tween
  EXPECT_TRUE(a->IsExitRequested());
  EXPECT_FALSE(quandor::Tweener::IsTweenerActive());
  frame();  // the stack lets a go; the manager posts
  EXPECT_EQ(livePopups(), 1);
  EXPECT_EQ(top(), nullptr);
  frame();  // the delivery shows b
  EXPECT_EQ(top(), b);
  EXPECT_EQ(popups()->GetPopupQueueSize(), 1u);

  b->ClosePopUp();
  frames(3);
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(popups()->GetPopupQueueSize(), 0u);
  EXPECT_EQ(popups()->GetShownCount(), 0);
  EXPECT_EQ(livePopups(), 0);
}

TEST_F(PopupKit, AnOverlayIsShownAtOnceOnTopAndTheQueueWaitsForBoth) {
  auto* a = new TestPopup(false);
  auto* waiting = new TestPopup(false);
  auto* overlay = new TestPopup(false);
  popups()->AddPopup(a, false);
  popups()->AddPopup(waiting, false);
  popups()->AddPopup(overlay, true);
  EXPECT_EQ(top(), overlay);
  EXPECT_TRUE(overlay->getOverlayPopUp());
  EXPECT_EQ(popups()->GetShownCount(), 2);

  a->ClosePopUp();
  frames(3);
  EXPECT_EQ(top(), overlay);  // one queued popup still shown: the next waits
  overlay->ClosePopUp();
  frames(2);
  EXPECT_EQ(top(), waiting);
  EXPECT_EQ(livePopups(), 1);
}

TEST_F(PopupKit, EmptyingTheQueueFreesShownAndWaitingPopupsOnce) {
  auto* shown = new TestPopup(true);
  auto* overlay = new TestPopup(true);
  auto* waiting1 = new TestPopup(false);
  auto* waiting2 = new TestPopup(true);
  popups()->AddPopup(shown, false);
  popups()->AddPopup(waiting1, false);
  popups()->AddPopup(overlay, true);
  popups()->AddPopup(waiting2, false);
  frame();
  ASSERT_EQ(livePopups(), 4);

  popups()->RemoveAllPopupsFromQueue();
  EXPECT_EQ(popups()->GetPopupQueueSize(), 0u);
  EXPECT_EQ(popups()->GetShownCount(), 0);
  EXPECT_EQ(livePopups(), 2);  // the waiting ones are gone now
  frames(3);                   // the shown ones leave the stack
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(livePopups(), 0);

  // The queue works as before afterwards.
  auto* next = new TestPopup(false);
  popups()->AddPopup(next, false);
  EXPECT_EQ(top(), next);
}

TEST_F(PopupKit, AnAnimatedPopupScalesInHoldsTouchesBackAndHonoursItsCloseButton) {
  auto* p = new TestPopup(true);
  popups()->AddPopup(p, false);
  EXPECT_EQ(p->GetScale(), 0.0f);
  EXPECT_TRUE(p->IsPopUpTweening());
  tapDesign(240, 160);
  EXPECT_EQ(p->touches, 0);
  frames(31);
  EXPECT_FLOAT_EQ(p->GetScale(), 1.0f);
  EXPECT_FALSE(p->IsPopUpTweening());
  tapDesign(240, 160);
  EXPECT_EQ(p->touches, 1);

  auto* close = new zephrin::ZPButton(nullptr, nullptr, nullptr);
  p->SetCloseButton(close);
  close->release();
  close->DisableButton();
  p->HandleBackButton();
  EXPECT_FALSE(p->IsClosing());
  close->EnableButton();
  close->SetVisible(false);
  p->HandleBackButton();
  EXPECT_FALSE(p->IsClosing());
  close->SetVisible(true);
  p->HandleBackButton();
  EXPECT_TRUE(p->IsClosing());
  tapDesign(240, 160);
  EXPECT_EQ(p->touches, 1);  // closing: held back

  frames(5);
  EXPECT_EQ(top(), p);  // the out-tween runs six frames
  frames(3);
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(livePopups(), 0);
}

TEST_F(PopupKit, APopupDrawsOverItsDarkenedBackdropScaledAboutTheCentre) {
  push(new WhiteScreen());
  auto* p = new TestPopup(true);
  popups()->AddPopup(p, false);
  clearFrame();
  frames(6);  // scale still small: the panel's corner is backdrop
  const int cornerX = 480 - 95, cornerY = 320 - 45;
  gltest::Rgba edge = gltest::pixelAt(cornerX, cornerY);
  EXPECT_GT(edge[0], 0);
  EXPECT_EQ(edge[1], edge[0]);  // grey, not red
  frames(30);
  clearFrame();
  frame();
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/publisher_popup.png");
  // White under black at 0.8: 0.2 of white is left.
  EXPECT_PIXEL(10, 10, (gltest::Rgba{51, 51, 51, 255}), 3);
  EXPECT_PIXEL(950, 630, (gltest::Rgba{51, 51, 51, 255}), 3);
  EXPECT_PIXEL(480, 320, (gltest::Rgba{255, 0, 0, 255}), 3);
  EXPECT_PIXEL(cornerX, cornerY, (gltest::Rgba{255, 0, 0, 255}), 3);
  EXPECT_PIXEL(480 + 110, 320, (gltest::Rgba{51, 51, 51, 255}), 3);
}

}  // namespace
