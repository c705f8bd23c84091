// test-labels: gl
#include <gtest/gtest.h>

#include "FramePump.h"

#include "HudTestSupport.h"
#include "engine/Director.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "game/hud/HudNotifications.h"
#include "game/hud/QuitPopup.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/widgets/SettingsButton.h"

using namespace screentest;
using namespace hudtest;

namespace {

using testsupport::deliver;

// Expected texts go through the session's own formatter, so the tests pin the balance shown and
// not its punctuation. It works on the current GameUtil, which SetUp replaces before each test.
std::string coins(long n) { return gvb::GameUtil::GetInstance()->CoinFormatter(n); }

class Hud : public HudStage {};

}  // namespace

// The expected values come from the JSON record in HudStage::SetUp: 1000 coins and 50 energy. That
// record has no power-up entry, and the label then reads "0".
TEST_F(Hud, TopHudShowsTheRecordAndIsLaidOutOnceAcrossLoadings) {
  topHud()->LoadContent();
  ASSERT_TRUE(topHud()->IsLoaded());
  const std::size_t buttons = topHud()->GetInteractiveList()->count();
  EXPECT_EQ(buttons, 11u) << "seven buttons, the settings button and its three switches";
  EXPECT_EQ(topHud()->GetCoinLabel()->GetText(), coins(1000));
  EXPECT_EQ(topHud()->GetEnergyLabel()->GetText(), "50");
  EXPECT_EQ(topHud()->GetPowerUpLabel()->GetText(), "0");

  // A reload with another balance: the counters follow, nothing is laid out again.
  record_->coins = 250;
  // Loading takes the new balance as it stands: start is already 250 and no roll runs. A change
  // that arrives through HudUpdate() is rolled instead, as the tests below show.
  topHud()->LoadContent();
  EXPECT_EQ(topHud()->GetInteractiveList()->count(), buttons);
  EXPECT_EQ(topHud()->GetCoinLabel()->GetText(), coins(250));
  EXPECT_DOUBLE_EQ(topHud()->GetCoins().start, 250);
  EXPECT_FALSE(topHud()->GetCoins().rolling);
}

TEST_F(Hud, InRoomHudIsLaidOutOnceHoweverManyRoundsStart) {
  topHud()->LoadContent();
  topHud()->SetCurrentScreen(gvb::kGamePlay);
  // The in-room HUD's LoadContent() is not called here. Entering kGamePlay on the loaded top HUD
  // is what lays it out, so that order has to be kept before its buttons are fetched.
  ASSERT_TRUE(inRoomHud()->IsLoaded());
  ASSERT_NE(inRoomHud()->GetBackButton(), nullptr);
  const std::size_t buttons = inRoomHud()->GetInteractiveList()->count();
  const std::size_t sheets = inRoomHud()->GetLayoutTextures()->count();
  EXPECT_EQ(buttons, 5u) << "back, settings and the three switches";
  // Each pass leaves the round and enters it again. A layout repeated on entry would add buttons
  // or sheets to the lists, and the two counts after the loop would grow.
  for (int round = 0; round < 3; ++round) {
    topHud()->SetCurrentScreen(gvb::kCardSelection);
    topHud()->SetCurrentScreen(gvb::kGamePlay);
  }
  EXPECT_EQ(inRoomHud()->GetInteractiveList()->count(), buttons);
  EXPECT_EQ(inRoomHud()->GetLayoutTextures()->count(), sheets);
}

// The delta is split into thirty equal steps: +3000 gives 100 a step, so the label goes 1,000,
// 1,100, 1,200 and on to 4,000.
TEST_F(Hud, ACreditRollsOverThirtyStepsOneEverySixthDrawWithItsAnimationOnce) {
  showTopHud(gvb::kRoomSelection);
  record_->coins = 4000;  // +3000
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(gvb::kHudPlayerDataUpdate);
  deliver();
  ASSERT_TRUE(topHud()->GetCoins().rolling);
  EXPECT_DOUBLE_EQ(topHud()->GetCoins().delta, 3000);

  std::vector<std::string> shown;
  // Thirty steps at six draws each take 180 frames; 200 leaves a margin, so the roll has ended
  // when the loop does.
  for (int i = 0; i < 200; ++i) {
    frame();
    const std::string text = topHud()->GetCoinLabel()->GetText();
    // Several frames in a row show the same text, so only changes are kept. The list then holds
    // the starting balance at index 0 and the text after step n at index n.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    // Index 6 is the seventh frame, just past the sixth draw, on which the first step falls.
    if (i == 6) {
      EXPECT_TRUE(topHud()->GetCoinCreditAnim()->IsAnimated()) << "the animation starts with the first step";
      EXPECT_FALSE(topHud()->GetCoinCreditAnim()->GetAnimReverse());
    }
  }
  ASSERT_EQ(shown.size(), 31u) << "1,000 and thirty steps";
  EXPECT_EQ(shown[1], coins(1100));
  // Halfway through: 1000 + 15 x 100 = 2500.
  EXPECT_EQ(shown[15], coins(2500));
  EXPECT_EQ(shown.back(), coins(4000));
  EXPECT_FALSE(topHud()->GetCoins().rolling);
  EXPECT_FALSE(topHud()->GetCoinCreditAnim()->IsAnimated()) << "played once";
  EXPECT_FALSE(topHud()->GetEnergyCreditAnim()->IsAnimated()) << "an unchanged counter stays still";

  // The next change rolls from what is shown, and a spend plays backward.
  record_->coins = 3700;
  topHud()->HudUpdate();
  // The finished roll left 4000 as the new start, so the delta is 3700 - 4000 = -300, or -10 a
  // step.
  EXPECT_DOUBLE_EQ(topHud()->GetCoins().delta, -300);
  for (int i = 0; i < 7; ++i) frame();
  EXPECT_TRUE(topHud()->GetCoinCreditAnim()->GetAnimReverse());
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(topHud()->GetCoinLabel()->GetText(), coins(3700));
}

TEST_F(Hud, AChangeDuringARollFinishesTheRollAtOnce) {
  showTopHud(gvb::kRoomSelection);
  // From 50 to 80 is a delta of 30, hence steps of 1. After the 13 frames below the roll is still
  // at 52 of 80.
  record_->energy = 80;
  topHud()->HudUpdate();
  for (int i = 0; i < 13; ++i) frame();  // two steps of 1
  record_->energy = 20;
  topHud()->HudUpdate();
  // The second change starts from the first roll's target, 80, and not from the 52 reached so far.
  // The new delta is therefore 20 - 80 = -60.
  EXPECT_DOUBLE_EQ(topHud()->GetEnergy().start, 80);
  EXPECT_DOUBLE_EQ(topHud()->GetEnergy().delta, -60);
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(topHud()->GetEnergyLabel()->GetText(), "20");
}

TEST_F(Hud, ANewHighestCoinBalanceIsStoredAndSaved) {
  topHud()->LoadContent();
  // The lower balance has to come first. Once 1500 has raised highestCoins, a pass with 900 would
  // find 1500 there and not the 1000 expected. The log capture is made anew in each pass, so a
  // save line cannot carry over.
  for (double balance : {900.0, 1500.0}) {
    SCOPED_TRACE(balance);
    testsupport::LogCapture log;
    record_->coins = balance;
    topHud()->HudUpdate();
    EXPECT_DOUBLE_EQ(record_->highestCoins, balance > 1000 ? balance : 1000);
    EXPECT_EQ(log.contains("saveuserdatatoserver called"), balance > 1000);
  }
}

TEST_F(Hud, TouchesOnTheHudsControlsAreTakenOthersAreNot) {
  topHud()->LoadContent();
  topHud()->SetCurrentScreen(gvb::kGamePlay);
  struct Row {
    const char* control;
    bool taken;
  };
  const Row top[] = {{"MyStats", true},        {"CoinBuyBtn", true}, {"ChipBuyBtn", true},
                     {"EnergyBuyBtn", true},   {"Settings", true},   {"Envelope", true},
                     {"backNavigation", true}, {"User", true}};
  for (const Row& r : top) {
    SCOPED_TRACE(r.control);
    gvb::Button* b = topHud()->GetHudButton(r.control);
    ASSERT_NE(b, nullptr);
    // HUDTouchAtX is called directly with design coordinates. The stage's tap() doubles them
    // because it goes through the screen manager, which works in 960 x 640.
    EXPECT_EQ(topHud()->HUDTouchAtX(static_cast<int>(b->GetCenterX()), static_cast<int>(b->GetCenterY())),
              r.taken);
    topHud()->HUDTouchEndAtX(-100, -100);  // lifted elsewhere: no click
  }
  EXPECT_FALSE(topHud()->HUDTouchAtX(240, 160)) << "the middle of the screen";
  EXPECT_FALSE(topHud()->HUDTouchAtX(300, 270))
      << "under the bar, where the closed panel's switches are hidden";

  // The in-room HUD's buttons exist by now because kGamePlay was set on the loaded top HUD at the
  // start of the test.
  gvb::Button* back = inRoomHud()->GetBackButton();
  gvb::Button* settings = inRoomHud()->GetSettingsButton();
  EXPECT_TRUE(
      inRoomHud()->HUDTouchAtX(static_cast<int>(back->GetCenterX()), static_cast<int>(back->GetCenterY())));
  inRoomHud()->HUDTouchEndAtX(-100, -100);
  EXPECT_TRUE(inRoomHud()->HUDTouchAtX(static_cast<int>(settings->GetCenterX()),
                                       static_cast<int>(settings->GetCenterY())));
  inRoomHud()->HUDTouchEndAtX(-100, -100);
  EXPECT_FALSE(inRoomHud()->HUDTouchAtX(240, 160));
  EXPECT_FALSE(inRoomHud()->HUDTouchAtX(150, 300)) << "the bar between the two buttons";
}

TEST_F(Hud, BuyButtonsOpenThePurchaseBlockNoticeWhichOnlyItsButtonCloses) {
  showTopHud(gvb::kRoomSelection);
  // All three passes share one host screen. Each must end with the notice gone and a screen count
  // of 1, or the next tap would land on the notice instead of the HUD.
  for (const char* name : {"CoinBuyBtn", "ChipBuyBtn", "EnergyBuyBtn"}) {
    SCOPED_TRACE(name);
    tapButton(topHud()->GetHudButton(name));
    frame();
    auto* notice = dynamic_cast<gvb::GVBNewsUpdatePopup*>(manager()->GetTopScreen());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetLayoutName(), "GVBPurchaseBlock");
    manager()->HandleBackButton();
    frame();
    EXPECT_EQ(manager()->GetTopScreen(), notice) << "the back key leaves the notice on screen";
    tapButton(notice->GetButtonByName("ContinueBtn"));
    frame();
    EXPECT_EQ(manager()->GetScreenCount(), 1u);
  }
}

TEST_F(Hud, ACardRefusalRaisesTheFirstTimeFlagsOnlyWhileFriendsWereNotAsked) {
  topHud()->LoadContent();
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    // The session outlives a pass, so both flags are lowered before each one; a value left from
    // the pass before could otherwise decide the result.
    session()->setFirstTimeOutOfEnergy(false);
    session()->setEligibleForEnergyReward(false);
    record_->requestedFriendsForEnergy = asked;
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(gvb::kHudCardSelectionFail);
    deliver();
    EXPECT_EQ(session()->getFirstTimeOutOfEnergy(), !asked);
    EXPECT_EQ(session()->getEligibleForEnergyReward(), !asked);
  }
}

TEST_F(Hud, InviteWithoutASocialLoginStartsOne) {
  topHud()->LoadContent();
  // SetUp discards the session state, so the count starts from zero and the one login seen
  // afterwards comes from the invite.
  EXPECT_EQ(session()->getOutstandingLogins(), 0);
  topHud()->OnInviteClicked();
  EXPECT_EQ(session()->getOutstandingLogins(), 1);
}

TEST_F(Hud, QuitPopupOkOfflineSendsNothingAndCloses) {
  manager()->AddScreen(new HudHost());
  manager()->AddScreen(new gvb::QuitPopup());
  frame();
  auto* popup = dynamic_cast<gvb::QuitPopup*>(manager()->GetTopScreen());
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetOkButton(), nullptr);
  // Capturing starts after the popup is up, so the log covers just the tap on OK. The text checked
  // below is part of the "SMARTFOX NOT CONNECTED" line that a refused leave request writes in the
  // back routing tests.
  testsupport::LogCapture log;
  tapButton(popup->GetOkButton());
  frame();
  EXPECT_EQ(manager()->GetScreenCount(), 1u);
  EXPECT_FALSE(log.contains("NOT CONNECTED")) << "no game command is tried without a connection";
}

// Screenshots of both HUDs with probes on their art.
TEST_F(Hud, ScreenshotsOfTheTopAndInRoomHuds) {
  // Card selection is used because the top HUD's back button is enabled there, while on room
  // selection it is disabled. The orange probe below depends on that.
  HudHost* host = showTopHud(gvb::kCardSelection);
  clearFrame();
  frame();
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/top_hud.png");
  // Probes are given in design units with y counted from the bottom, and doubled to pixels: (240,
  // 314) reads pixel (480, 628), near the top edge.
  auto px = [](float x, float y) { return pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  std::vector<uint8_t> bar = px(240, 314);  // the bar's upper part, above the counters
  EXPECT_LT(bar[0], 60);
  EXPECT_GT(bar[2], 100) << "the blue bar";
  std::vector<uint8_t> coin = px(107, 300);  // the coin's rim, beside its "$"
  EXPECT_GT(coin[0], 150);
  EXPECT_GT(coin[1], 150);
  EXPECT_LT(coin[2], 100) << "the yellow coin";
  std::vector<uint8_t> back = px(10, 300);
  EXPECT_GT(back[0], 180) << "the orange back button, enabled";
  // HudHost paints its window at 0.5 grey, which is about 127 of 255. That value at a probe means
  // no HUD art covers the point.
  EXPECT_NEAR(px(240, 160)[1], 127, 2) << "the screen below the HUD";

  // The same host stays on the stack and just changes its HUD. Both the swap and the move to
  // kGamePlay come before the next frame, so the second picture shows the in-room HUD alone.
  host->SetHUD(inRoomHud());
  topHud()->SetCurrentScreen(gvb::kGamePlay);
  clearFrame();
  frame();
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/in_room_hud.png");
  std::vector<uint8_t> red = px(28, 292);  // beside the arrow
  EXPECT_GT(red[0], 180);
  EXPECT_LT(red[1], 120) << "the red back button";
  std::vector<uint8_t> gear = px(450, 300);
  EXPECT_GT(gear[0], 80);
  // Red and blue lying close together is what tells grey from the top bar, where red is under 60
  // and blue over 100.
  EXPECT_LT(std::abs(gear[0] - gear[2]), 80) << "the grey settings button";
  EXPECT_NEAR(px(240, 300)[2], 127, 2) << "no top bar in the round";
}
