/*
 * Sends touches at chosen points to buttons and checks which of them click. The first tests call a
 * button's touch methods directly, to pin down when a press is held, dropped or turned into a
 * click. The later ones go through an interactive screen, which offers the touch to its HUD and
 * its buttons and also reports swipes. Clicks are counted by a small handler object, and the HUD
 * and screen doubles record what they are told. The window set up before a test matters, because
 * its scale and offsets enter into the translations, the HUD coordinates and the offset moves.
 */
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "game/widgets/BingoHUD.h"
#include "game/widgets/Button.h"
#include "game/widgets/InteractiveScreen.h"

using gvb::Button;
using gvb::InteractiveScreen;
using namespace screentest;

namespace {

// Counts the clicks of the buttons it makes; each button covers the design
// rectangle it is given.
class Clicks : public engine::Object {
 public:
  // The caller owns the returned button and releases it. The Clicks object must outlive the
  // button's last touch, since the button calls back into it.
  Button* make(const std::string& name, float x, float y, float w, float h, bool touchRect = false) {
    auto* b = new Button(this, ENGINE_VOID_HANDLER(Clicks::Clicked), touchRect);
    b->InitializeSimple(0, 0, w, h, nullptr);
    b->SetPosition(x, y);
    b->SetObjectName(name);
    return b;
  }
  void Clicked() { ++count; }
  int count = 0;
};

struct Step {
  char kind;  // 'd' down, 'm' move, 'u' up
  int x, y;
};

class Buttons : public ::testing::Test {
 protected:
  // A plain window with scale 1 and no offsets. Tests that depend on scaling set another one
  // themselves.
  void SetUp() override { setWindow(960, 640, 1.0f, 0, 0); }
};

}  // namespace

TEST_F(Buttons, AClickNeedsTheTouchToGoDownStayAndComeUpInside) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int clicks;
  };
  // The button covers (100, 100) to (140, 120), edges included.
  const Case cases[] = {
      {"down and up inside", {{'d', 110, 110}, {'u', 110, 110}}, 1},
      {"on the edges", {{'d', 100, 100}, {'u', 140, 120}}, 1},
      {"moving inside", {{'d', 110, 110}, {'m', 130, 115}, {'u', 135, 118}}, 1},
      {"up outside", {{'d', 110, 110}, {'u', 150, 110}}, 0},
      {"leaving and coming back", {{'d', 110, 110}, {'m', 200, 110}, {'m', 110, 110}, {'u', 110, 110}}, 0},
      {"down outside, moving in", {{'d', 90, 110}, {'m', 110, 110}, {'u', 110, 110}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new counter and button for each case, so no held state or click carries over.
    Clicks clicks;
    Button* b = clicks.make("b", 100, 100, 40, 20);
    // In "leaving and coming back", the move to x = 200 drops the hold and the move back to 110
    // does not restore it, so the touch coming up inside gives no click.
    for (const Step& s : c.steps) {
      if (s.kind == 'd') b->HandleTouchAtX(s.x, s.y);
      if (s.kind == 'm') b->HandleTouchMoveAtX(s.x, s.y);
      if (s.kind == 'u') b->HandleTouchEndAtX(s.x, s.y);
    }
    EXPECT_EQ(clicks.count, c.clicks);
    // Holds for every case, clicked or not: once the touch is over, the button is enabled, not
    // held and without its grey tint.
    EXPECT_EQ(b->getCurrentState(), Button::kEnabled);
    EXPECT_FALSE(b->IsHeld());
    EXPECT_FLOAT_EQ(b->GetRed(), 1.0f);
    b->release();
  }
}

TEST_F(Buttons, PressingHoldsAndGreysLeavingReleasesDisabledAndHiddenButtonsIgnoreTouches) {
  Clicks clicks;
  Button* b = clicks.make("b", 0, 0, 10, 10);
  EXPECT_TRUE(b->HandleTouchAtX(5, 5));
  EXPECT_EQ(b->getCurrentState(), Button::kHeld);
  EXPECT_FLOAT_EQ(b->GetRed(), 0.5f);
  b->HandleTouchMoveAtX(50, 50);
  EXPECT_EQ(b->getCurrentState(), Button::kEnabled);
  EXPECT_FLOAT_EQ(b->GetRed(), 1.0f);
  // The point is inside, but the hold was lost when the touch moved to (50, 50), so the button
  // does not take the end.
  EXPECT_FALSE(b->HandleTouchEndAtX(5, 5));

  b->DisableButton();
  EXPECT_FALSE(b->HandleTouchAtX(5, 5));
  EXPECT_FALSE(b->HandleTouchEndAtX(5, 5));
  EXPECT_EQ(b->getCurrentState(), Button::kDisabled);
  EXPECT_FLOAT_EQ(b->GetRed(), 0.5f) << "keeps its grey tint";

  b->EnableButton();
  b->SetVisible(false);
  EXPECT_FALSE(b->HandleTouchAtX(5, 5));
  b->SetVisible(true);
  b->setIndicateTouch(false);
  b->HandleTouchAtX(5, 5);
  EXPECT_FLOAT_EQ(b->GetRed(), 1.0f) << "no tint when touches are not indicated";
  EXPECT_TRUE(b->HandleTouchEndAtX(5, 5));
  // Of all the touches above, only the last pair clicks. Turning the tint off does not affect the
  // click.
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(b->getButtonSound(), "menu_close.mp3");
  b->release();
}

TEST_F(Buttons, TranslationIsInDesignPointsOfTheDisplay) {
  Clicks clicks;
  Button* b = clicks.make("b", 0, 0, 10, 10);
  setWindow(2048, 1536, 2.1333334f, 0, 85, true);
  b->SetTranslationX(64);  // window pixels on an HD display: 64 / (2 · 2.1333334) = 15 points
  b->SetTranslationY(-64);
  EXPECT_FLOAT_EQ(b->GetTranslationX(), 15.0f);
  // The touch area moves with the translation: the button now covers (15, -15) to (25, -5), so (5,
  // 5) misses it and (20, -10) hits its centre.
  EXPECT_FALSE(b->HandleTouchAtX(5, 5));
  EXPECT_TRUE(b->HandleTouchAtX(20, -10));
  b->release();
}

namespace {

// Records what the screen passes on to its HUD. The flag takes is the answer to a begin, which
// decides whether the buttons get to see that begin.
class Hud : public gvb::BingoHUD {
 public:
  void HUDDraw() override {}
  bool HUDTouchAtX(int x, int y) override {
    seen.push_back("begin " + std::to_string(x) + "," + std::to_string(y));
    return takes;
  }
  void HUDTouchMoveAtX(int x, int y) override { seen.push_back("move"); }
  void HUDTouchEndAtX(int x, int y) override { seen.push_back("end"); }
  bool takes = false;
  std::vector<std::string> seen;
};

// Makes the screen's two permission questions switchable and records the reported swipes as text,
// so that their order and distances can be compared in one go.
class Screen : public InteractiveScreen {
 public:
  bool CanEnableTouchAtPoint(int x, int y) override { return allowTouchRect; }
  bool CanSwipeAtPoint(int x, int y) override { return allowSwipe; }
  void UpdateSwipeSpeed(int dx, int dy) override {
    swipes.push_back(std::to_string(dx) + "," + std::to_string(dy));
  }
  void UpdateSwipeEndSpeed(int dx, int dy) override {
    swipes.push_back("end " + std::to_string(dx) + "," + std::to_string(dy));
  }
  bool allowTouchRect = true, allowSwipe = true;
  std::vector<std::string> swipes;
};

// Hands the touch to the screen and not to a button, so the screen chooses who receives it.
void tap(InteractiveScreen* s, int x, int y) {
  s->HandleTouchAtX(x, y);
  s->HandleTouchEndAtX(x, y);
}

}  // namespace

TEST_F(Buttons, TheLaterAddedOfOverlappingButtonsTakesTheTouch) {
  Clicks under, over;
  auto* screen = new Screen();
  Button* a = under.make("Lobby_00/Under", 0, 0, 50, 50);
  Button* b = over.make("Lobby_00/Over", 20, 20, 50, 50);
  screen->AddToInteractiveList(a);
  screen->AddToInteractiveList(b);
  // The buttons share the area from (20, 20) to (50, 50). The point (30, 30) lies in both, while
  // (5, 5) below lies only in the first.
  tap(screen, 30, 30);
  EXPECT_EQ(over.count, 1);
  EXPECT_EQ(under.count, 0);
  tap(screen, 5, 5);
  EXPECT_EQ(under.count, 1);

  // A first-layer button never keeps a later-visited one from the touch.
  b->setInFirstLayer(true);
  tap(screen, 30, 30);
  // Both counts go up by one from this single tap: the upper button still clicks, and the touch
  // goes on to the one under it.
  EXPECT_EQ(over.count, 2);
  EXPECT_EQ(under.count, 2);

  // Touch-rect buttons answer only where the screen allows it.
  Clicks gated;
  Button* g = gated.make("Lobby_00/Gated", 200, 200, 10, 10, true);
  screen->AddToInteractiveList(g);
  // The last argument of make marked this button as a touch-rect one, so it depends on
  // CanEnableTouchAtPoint. The same tap fails and then works with nothing but that answer changed.
  screen->allowTouchRect = false;
  tap(screen, 205, 205);
  EXPECT_EQ(gated.count, 0);
  screen->allowTouchRect = true;
  tap(screen, 205, 205);
  EXPECT_EQ(gated.count, 1);

  EXPECT_EQ(screen->GetButtonByName("Ove"), b) << "a substring after \"_00/\"";
  EXPECT_EQ(screen->GetButtonByName("Missing"), nullptr);
  for (Button* x : {a, b, g}) x->release();
  screen->release();
}

TEST_F(Buttons, AHudThatTakesTheTouchHidesTheBeginFromTheButtonsButNotTheMoveAndEnd) {
  setWindow(2048, 1536, 2.1333334f, 0, 85, true);
  Clicks clicks;
  auto* screen = new Screen();  // caches the height offset 85
  Hud hud;
  screen->SetHUD(&hud);
  Button* b = clicks.make("b", 0, 0, 50, 50);
  screen->AddToInteractiveList(b);
  hud.takes = true;
  // The HUD will keep the next begin from the buttons, so the hold is set by hand. The end at (10,
  // 10) falls inside the button and completes the click.
  b->HoldButton();  // held from an earlier touch
  screen->HandleTouchAtX(10, 100);
  screen->HandleTouchEndAtX(10, 10);
  // y for the HUD: integer(100 − 85 / (2 · 2.1333334)) = 80.
  EXPECT_EQ(hud.seen, (std::vector<std::string>{"begin 10,80", "end"}));
  EXPECT_EQ(clicks.count, 1) << "the end still reached the button";
  // With the HUD declining, the begin reaches the button as well, so an ordinary tap clicks again.
  hud.takes = false;
  tap(screen, 10, 10);
  EXPECT_EQ(clicks.count, 2);
  b->release();
  screen->release();
}

TEST_F(Buttons, SwipesReportTheDistanceSinceTheLastPointFromTheSecondMoveOn) {
  auto* screen = new Screen();
  screen->HandleTouchAtX(0, 0);
  screen->HandleTouchMoveAtX(10, 10);
  EXPECT_TRUE(screen->swipes.empty()) << "tracking is off";
  screen->EnableSwipeUpdate();
  // The first move only stores (10, 10). The move to (15, 7) reports 5,-3. The move to (40, 40) is
  // refused and not stored, so (20, 9) is measured from (15, 7) and gives 5,2. The end at (21, 9)
  // reports 1,0.
  screen->HandleTouchAtX(0, 0);
  screen->HandleTouchMoveAtX(10, 10);
  screen->HandleTouchMoveAtX(15, 7);
  screen->allowSwipe = false;
  screen->HandleTouchMoveAtX(40, 40);
  screen->allowSwipe = true;
  screen->HandleTouchMoveAtX(20, 9);
  screen->HandleTouchEndAtX(21, 9);
  EXPECT_EQ(screen->swipes, (std::vector<std::string>{"5,-3", "5,2", "end 1,0"}));
  screen->release();
}

TEST_F(Buttons, OffsetMovesUseHalfTheWidthOffsetTruncated) {
  setWindow(1920, 1080, 1.6875f, 85, 0, false, true);
  auto* screen = new Screen();
  auto* o = new quandor::QNDBasicObject();
  o->SetPosition(100, 0);
  // Half of the width offset 85 is 42.5, truncated to 42: 100 - 42 = 58, and two moves to the
  // right give 58 + 84 = 142.
  screen->MoveToLeftOffset(o);
  EXPECT_FLOAT_EQ(o->GetX(), 58);
  screen->MoveToRightOffset(o);
  screen->MoveToRightOffset(o);
  EXPECT_FLOAT_EQ(o->GetX(), 142);
  o->release();
  screen->release();
}
