// test-labels: gl nosan
// (Out of the sanitizer runs for now, like the card selection harness test:
// LeakSanitizer's tracer crashes, in the tracer itself, at this program's
// exit once the carousel has run; the test passes.)
// Where the back key and the HUDs' back buttons lead, one row per screen.
// A new screen adds one row to kBackKeyRows: its name, how to make it, and
// what the back key does on it (Outcome); a screen that shows the top HUD
// adds its current-screen value to kTopHudBackRows.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "HudTestSupport.h"
#include "framework/QNDJSONParser.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/cards/WaitingRoomView.h"
#include "game/hud/QuitPopup.h"
#include "game/lobby/ConnectionScreens.h"
#include "game/lobby/DailyLoginBonusView.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/lobby/VacationLobby.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/results/RoundCompleteView.h"
#include "game/rewards/AchievementRewarded.h"
#include "game/rewards/FirstTimeReward.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/session/AchievementsVO.h"
#include "game/startup/PlayerLoginScreen.h"
#include "game/widgets/ExitGamePopup.h"

using namespace screentest;
using namespace hudtest;

namespace {

enum class Outcome {
  kOpensExitPopup,      // the quit-the-application confirmation opens over the screen
  kOpensQuitPopup,      // the leave-the-game confirmation opens over the screen
  kCloses,              // the screen leaves the stack
  kStays,               // nothing happens
  kLoadsCarousel,       // a full-screen change to a new room carousel begins
  kLoadsCardSelection,  // a full-screen change to a new card selection begins
};

const char* describe(Outcome o) {
  switch (o) {
    case Outcome::kOpensExitPopup:
      return "opens the exit popup";
    case Outcome::kOpensQuitPopup:
      return "opens the quit popup";
    case Outcome::kCloses:
      return "closes";
    case Outcome::kStays:
      return "stays";
    case Outcome::kLoadsCarousel:
      return "loads the room carousel";
    case Outcome::kLoadsCardSelection:
      return "loads card selection";
  }
  return "?";
}

struct BackKeyRow {
  const char* screen;
  std::function<quandor::QNDGameScreen*()> make;
  Outcome backKey;
};

const BackKeyRow kBackKeyRows[] = {
    {"game screen base (carousel and every screen keeping the default)",
     [] { return new gvb::InteractiveScreen(); }, Outcome::kOpensExitPopup},
    {"login screen", [] { return new gvb::PlayerLoginScreen(); }, Outcome::kOpensExitPopup},
    {"exit popup", [] { return new gvb::ExitGamePopup(); }, Outcome::kStays},
    {"quit popup", [] { return new gvb::QuitPopup(); }, Outcome::kCloses},
    {"purchase-block notice", [] { return new gvb::GVBNewsUpdatePopup("GVBPurchaseBlock"); },
     Outcome::kStays},
    {"room carousel", [] { return new gvb::RoomSelectionScreen(); }, Outcome::kOpensExitPopup},
    {"vacation lobby", [] { return new gvb::VacationLobby(); }, Outcome::kLoadsCarousel},
    {"connecting modal", [] { return new gvb::ConnectingToSerever(); }, Outcome::kOpensExitPopup},
    {"connection lost", [] { return new gvb::ConnectionLostScreen(); }, Outcome::kOpensExitPopup},
    {"daily login bonus", [] { return new gvb::DailyLoginBonusView(); }, Outcome::kCloses},
    // No room selected: the carousel is where a "normal" room was chosen.
    {"card selection", [] { return new gvb::CardSelectionScreen(); }, Outcome::kLoadsCarousel},
    {"waiting room", [] { return new gvb::WaitingRoomView(); }, Outcome::kOpensQuitPopup},
    {"round screen", [] { return new gvb::GamePlayScreen(nullptr); }, Outcome::kOpensQuitPopup},
    {"places banner", [] { return new gvb::RoundCompleteRankView(); }, Outcome::kOpensExitPopup},
    {"round results", [] { return new gvb::RoundCompleteView(); }, Outcome::kLoadsCardSelection},
    {"first-time energy gift", [] { return new gvb::FirstTimeRewardOutOfEnergy(); },
     Outcome::kOpensExitPopup},
    {"first-time coins gift", [] { return new gvb::FirstTimeRewardOutOfCoin(); }, Outcome::kOpensExitPopup},
    {"achievement reward",
     [] {
       auto* a = new gvb::AchievementsVO();  // born autoreleased
       a->InitWithDictionary(static_cast<engine::Dictionary*>(
           quandor::QNDJSONParser::ParseData(R"({"id":"a_7","title":"Lucky","rewardId":"r_11"})")));
       return new gvb::AchievementRewarded(a);
     },
     Outcome::kOpensExitPopup},
};

// What happened on the stack since the screen under test was on top.
void expectOutcome(quandor::QNDGameScreen* screen, Outcome expected) {
  SCOPED_TRACE(describe(expected));
  switch (expected) {
    case Outcome::kOpensExitPopup:
      EXPECT_NE(dynamic_cast<gvb::ExitGamePopup*>(manager()->GetTopScreen()), nullptr);
      EXPECT_EQ(manager()->GetScreenCount(), 3u);
      break;
    case Outcome::kOpensQuitPopup:
      EXPECT_NE(dynamic_cast<gvb::QuitPopup*>(manager()->GetTopScreen()), nullptr);
      EXPECT_EQ(manager()->GetScreenCount(), 3u);
      break;
    case Outcome::kCloses:
      EXPECT_EQ(manager()->GetScreenCount(), 1u);
      break;
    case Outcome::kStays:
      EXPECT_EQ(manager()->GetTopScreen(), screen);
      EXPECT_EQ(manager()->GetScreenCount(), 2u);
      break;
    case Outcome::kLoadsCarousel:
      EXPECT_TRUE(loading()->IsLoadingSomething());
      EXPECT_NE(dynamic_cast<gvb::RoomSelectionScreen*>(loading()->GetNextScreen()), nullptr);
      break;
    case Outcome::kLoadsCardSelection:
      EXPECT_TRUE(loading()->IsLoadingSomething());
      EXPECT_NE(dynamic_cast<gvb::CardSelectionScreen*>(loading()->GetNextScreen()), nullptr);
      break;
  }
}

class BackRouting : public HudStage {};

}  // namespace

TEST_F(BackRouting, TheBackKeyOnEachScreen) {
  for (const BackKeyRow& row : kBackKeyRows) {
    SCOPED_TRACE(row.screen);
    manager()->AddScreen(new HudHost());
    quandor::QNDGameScreen* screen = row.make();
    manager()->AddScreen(screen);
    frame();
    // Offline (as here), card selection raises the connection-lost popup at
    // load; it is dismissed so that the back key reaches the screen itself.
    if (quandor::QNDGameScreen* raised = manager()->GetTopScreen();
        raised != screen && dynamic_cast<gvb::ConnectionLostScreen*>(raised)) {
      raised->ExitScreen();
      frame();
      frame();
    }
    ASSERT_EQ(manager()->GetTopScreen(), screen) << typeid(*manager()->GetTopScreen()).name();
    manager()->HandleBackButton();
    frame();
    frame();
    expectOutcome(screen, row.backKey);
    settle();
  }
}

TEST_F(BackRouting, TheTopHudsBackButtonByCurrentScreen) {
  struct Row {
    int currentScreen;
    bool enabled;
    Outcome tap;
    bool leavesRoom;  // the game server is asked to leave the room
  };
  const Row rows[] = {
      {gvb::kRoomSelection, false, Outcome::kStays, false},
      {gvb::kCardSelection, true, Outcome::kLoadsCarousel, true},  // no room selected
      {gvb::kWaitingRoom, true, Outcome::kOpensQuitPopup, false},
      {gvb::kGamePlay, true, Outcome::kStays, false},
      {gvb::kVacationLobby, true, Outcome::kLoadsCarousel, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.currentScreen);
    HudHost* host = showTopHud(r.currentScreen);
    gvb::Button* back = topHud()->GetBackButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCurrentState() != gvb::Button::kDisabled, r.enabled);
    testsupport::LogCapture log;
    // A host that is the HUD's screen stands for the screen under test; the
    // expectations count it and a base, so push the base below it.
    manager()->RemoveAllScreens();
    frame();
    manager()->AddScreen(new HudHost());
    host = new HudHost();
    host->SetHUD(topHud());
    manager()->AddScreen(host);
    frame();
    tapButton(back);
    frame();
    expectOutcome(host, r.tap);
    // Offline, the leave request is refused by the session with its log line.
    EXPECT_EQ(log.contains("SMARTFOX NOT CONNECTED"), r.leavesRoom);
    settle();
  }
}

TEST_F(BackRouting, TheInRoomHudsBackButtonAsksBeforeLeaving) {
  topHud()->LoadContent();
  topHud()->SetCurrentScreen(gvb::kGamePlay);
  manager()->AddScreen(new HudHost());
  auto* round = new HudHost();
  round->SetHUD(inRoomHud());
  manager()->AddScreen(round);
  frame();
  tapButton(inRoomHud()->GetBackButton());
  frame();
  expectOutcome(round, Outcome::kOpensQuitPopup);
  // Its back key closes it again.
  manager()->HandleBackButton();
  frame();
  frame();
  EXPECT_EQ(manager()->GetTopScreen(), round);
}
