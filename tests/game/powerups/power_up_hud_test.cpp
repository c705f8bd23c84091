// test-labels: gl
// The power-up HUD on a real round screen: the lighthouse room's bundle laid
// out from the documents folder, the app's HUD factory, a player record with
// power-up counts and the "powerUps" sheet's weights; the chat button opens
// the chat popup. Daubs arrive as the daub notification, taps go through the
// screen manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenHarness.h"
#include "TestSupport.h"
#include "engine/Director.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/chat/ChatButton.h"
#include "game/chat/ChatPopupScreen.h"
#include "game/powerups/GamePlayHudView.h"
#include "game/powerups/HudPowerUpScreen.h"
#include "game/powerups/InRoundHuds.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/Card.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/PowerUpsVO.h"
#include "game/session/SessionNotifications.h"
#include "game/session/TournamentVO.h"
#include "game/widgets/Button.h"
#include "game/widgets/MeterObject.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

namespace {

namespace fs = std::filesystem;
using gvb::HudPowerUpScreen;
using gvb::PowerUpMeter;
using Counts = PowerUpMeter::Counts;

// Tests post through the same shared centre the screens observe. A post is delivered by a later
// frame, which is why posts here are followed by screentest::frame().
quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// The sound effects requested, by file name, in order.
class Effects : public engine::Object {
 public:
  // Listening starts with construction, so a test creates this object after the daubs whose sounds
  // it doesn't want to count.
  Effects() {
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(Effects::heard),
                          gvb::SessionNotifications::kPlayEffect);
  }
  // Instances live on a test's stack, so the registration has to end with the scope or the centre
  // would call a dead observer.
  ~Effects() override { centre()->removeObserver(this, gvb::SessionNotifications::kPlayEffect); }
  // A payload that is null or of another type fails the cast and is skipped, so it doesn't show up
  // as an empty name.
  void heard(engine::Object* o) {
    if (auto* s = dynamic_cast<gvb::SoundToPlay*>(o)) files.push_back(s->getFileName());
  }
  std::vector<std::string> files;
};

// Gives null when the text's top-level value is not a JSON object, because the cast then fails.
engine::Dictionary* parse(const std::string& json) {
  return dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
}

// Builds the app state a round screen reads (documents folder, room, player record, weight sheet)
// and installs a HUD factory that remembers the HUD it made. A test sets counts with own(), calls
// startRound(), then drives the meter with daub() and tapOffered() and reads the results from
// hud_, record_ and session_.
class PowerUpHud : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shell::setPackagePath(QND_APP_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    // Drops a documents path remembered from an earlier test, so the next lookup asks the saver
    // just registered and finds this test's temporary folder.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    // The discard comes before GetInstance() below, so the room settings go into a fresh state and
    // not into one left by another test.
    gvb::GameUtil::discardForTesting();
    const fs::path machines = fs::path(docs_.path()) / "Assets" / "BingoMachines";
    fs::create_directories(machines);
    fs::copy(QND_ROOM_BUNDLES "/lighthouse_v1", machines, fs::copy_options::recursive);
    gvb::GameUtil* state = gvb::GameUtil::GetInstance();
    state->setLoadingInProgress(false);
    // The prefix belongs to the bundle copied above: the lighthouse room goes with "R2_". The two
    // have to change together.
    state->setRoomPrefix("R2_");
    auto* room = new gvb::TournamentVO();
    // "powerup" set to "1" is what makes the factory below receive powerUpRoom as true; the
    // classic test replaces this room with one that says "0".
    room->InitWithDictionary(parse(R"({"id":"2","name":"Lighthouse","powerup":"1"})"));
    state->setSelectedTournamentVO(room);
    record_ = new gvb::GVBUserData();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record_);
    // Drops the creation reference once the manager holds the record. From here record_ is a
    // borrowed pointer, good until TearDown() clears the manager's user object.
    record_->release();
    record_->InitWithDictionary(parse(R"({"firstName":"Ann","coins":"1000","energy":"50"})"));
    // The seam is global while the lambda captures this fixture, so TearDown() has to reset it. It
    // runs again for every round started, which moves hud_ to the newest HUD.
    gvb::RoundScreenSeams::Get().makeHud = [this](gvb::GamePlayScreen* owner, bool powerUpRoom) {
      powerUpRoom_ = powerUpRoom;
      auto* hud = new gvb::InRoundHuds::ScreenHud<HudPowerUpScreen>(new HudPowerUpScreen(owner, &session_));
      hud_ = hud->screen();
      return hud;
    };
    // An empty results step keeps the round screen on top after a round completes, as the chat
    // test expects.
    gvb::RoundScreenSeams::Get().showResults = [](gvb::GamePlayScreen*, bool) {};
    setWeights({10, 11, 12, 13, 14, 15, 16, 17});
  }
  void TearDown() override {
    // The screens go first, while the seams, the shared data and the documents folder are still in
    // place.
    ScreenTest::TearDown();
    gvb::RoundScreenSeams::Get().makeHud = nullptr;
    gvb::RoundScreenSeams::Get().showResults = nullptr;
    gvb::InRoundHuds::Seams().openChat = nullptr;
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    gvb::GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }

  // The "powerUps" sheet with these "probability" weights (an empty list: no sheet rows).
  static void setWeights(const std::vector<int>& weights) {
    // Sheet ids count from 1 while PowerUpMeter's indices count from 0: the weights {10, 11}
    // become powerItem1 with 10 and powerItem2 with 11.
    std::string rows;
    for (std::size_t i = 0; i < weights.size(); ++i)
      rows += std::string(i ? "," : "") + R"({"id":"powerItem)" + std::to_string(i + 1) +
              R"(","name":"P","probability":)" + std::to_string(weights[i]) + "}";
    // Replaces the whole game data, so "powerUps" is the only sheet left afterwards.
    zephrin::ZPGameDataManager::GetInstance()->setGameData(parse(R"({"powerUps":[)" + rows + "]}"));
  }
  // Sets the owned count of each kind by PowerUpMeter index. Tests call it before startRound(), so
  // the HUD is laid out with the counts in place.
  void own(const Counts& counts) {
    auto* d = new engine::Dictionary();
    for (int i = 0; i < PowerUpMeter::kCount; ++i)
      d->setObject(quandor::QNDString::createWithInt(counts[static_cast<size_t>(i)]),
                   "powerItem" + std::to_string(i + 1));
    // The record's old dictionary is released before the pointer is overwritten; the new one
    // passes its creation reference to the record.
    engine::safeRelease(record_->powerUps);
    record_->powerUps = d;
  }
  // A round screen with `cards` dealt cards, pushed and laid out.
  gvb::GamePlayScreen* startRound(int cards = 2) {
    auto* models = new engine::Array();
    for (int i = 0; i < cards; ++i) {
      auto* m = new gvb::BingoCard(i, session_.GetBingoGameData());
      std::vector<int> numbers(25);
      // Cells run row by row, so c % 5 is the column and c / 5 the row, and each column draws from
      // its own block of 15. Cell 0 holds 1, cell 7 (column 2, row 1) holds 32 and cell 24 holds
      // 65; the centre cell 12 holds 0. Every card gets the same numbers.
      for (int c = 0; c < 25; ++c) numbers[static_cast<size_t>(c)] = c == 12 ? 0 : 15 * (c % 5) + c / 5 + 1;
      m->SetNumbers(numbers);
      models->addObject(m);
      // The array keeps its own reference, so the local one is given up here.
      m->release();
    }
    auto* screen = new gvb::GamePlayScreen(models, &session_);
    models->release();
    screentest::push(screen);
    // This frame lays the screen out; tests use hud_ and its buttons right after the return.
    screentest::frame();
    return screen;
  }
  // One successful daub as the cell view announces it, delivered.
  void daub(int times = 1) {
    for (int i = 0; i < times; ++i) {
      centre()->postNotification(gvb::RoundScreenNotifications::kDaubNumberSucess);
      // One frame per post delivers the daubs one at a time, so the meter can be checked between
      // them.
      screentest::frame();
    }
  }
  void tapOffered() {
    // Reads the offer from the HUD's rules, so a test needn't know where the button lies. A failed
    // assertion here returns from this helper only; the calling test runs on.
    const int selected = hud_->GetRules().GetSelected();
    ASSERT_NE(selected, PowerUpMeter::kNone);
    gvb::Button* b = hud_->GetPowerUpButton(selected);
    ASSERT_NE(b, nullptr);
    screentest::tapDesign(b->GetCenterX(), b->GetCenterY());
  }

  testsupport::TempDir docs_;
  // One session serves every round a test starts, so round data set in one case is still the same
  // object in the next.
  gvb::QNDGVBGameManager session_;
  gvb::GVBUserData* record_ = nullptr;
  // Borrowed from the round screen's HUD wrapper and valid for the latest round; it stays null
  // when a test installs another factory before its first round.
  HudPowerUpScreen* hud_ = nullptr;
  // Filled only by the classic test's own factory, and null if that factory made another kind of
  // HUD.
  gvb::InRoundHuds::ScreenHud<gvb::GamePlayHudView>* classic_ = nullptr;
  bool powerUpRoom_ = false;
};

TEST_F(PowerUpHud, IsLaidOutFromTheRoomBundleWithEveryButtonDisabled) {
  // A single owned power-up is enough to keep the mask away, which the last check relies on.
  own({1, 0, 0, 0, 0, 0, 0, 0});
  startRound();
  ASSERT_NE(hud_, nullptr);
  EXPECT_TRUE(powerUpRoom_);
  ASSERT_NE(hud_->GetMeter(), nullptr) << "the meter comes from the room's layout";
  EXPECT_EQ(hud_->GetMeter()->GetObjectName(), "PowerupHudLoadingBar");
  for (int i = 0; i < PowerUpMeter::kCount; ++i) {
    ASSERT_NE(hud_->GetPowerUpButton(i), nullptr) << i;
    // State 0 is a disabled button and 1 an enabled one, here and in the tests below.
    EXPECT_EQ(hud_->GetPowerUpButton(i)->getCurrentState(), 0) << i;
  }
  ASSERT_NE(hud_->GetChatButton(), nullptr);
  ASSERT_NE(hud_->GetYourCardsLabel(), nullptr);
  // The text matches the two cards startRound() deals by default.
  EXPECT_EQ(hud_->GetYourCardsLabel()->GetText(), "2");
  EXPECT_FALSE(hud_->IsMaskShown());
}

// What the player taps on the round screen (cells, BINGO buttons, the chart
// and ranking toggles, the scroll button of three cards) lies clear of the
// HUD's bar in every sample room, and the mask of a player without power-ups
// leaves the chat button open.
TEST_F(PowerUpHud, EveryRoomsRoundScreenKeepsWhatThePlayerTapsClearOfTheHud) {
  struct Rect {
    float left, bottom, right, top;
    bool overlaps(const Rect& o) const {
      // The comparisons are strict, so rectangles that merely share an edge don't overlap: one
      // ending at x 10 and one starting at x 10 are clear of each other.
      return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
  };
  // Turns a centre and a size into edges, with y growing upwards: a width of 100 centred at 50
  // spans 0 to 100.
  auto rectOf = [](const quandor::QNDBasicObject* o) {
    const float w = o->GetDrawRectWidth() / 2, h = o->GetDrawRectHeight() / 2;
    return Rect{o->GetCenterX() - w, o->GetCenterY() - h, o->GetCenterX() + w, o->GetCenterY() + h};
  };
  const fs::path machines = fs::path(docs_.path()) / "Assets" / "BingoMachines";
  const struct Room {
    const char* bundle;
    const char* prefix;
  } rooms[] = {{"lighthouse_v1", "R2_"},
               {"harbour_v1", "R1_"},
               {"captainsclub_v1", "R3_"},
               {"islands_v1", "R5_"},
               {"glacier_v1", "R6_"}};
  own({1, 0, 0, 0, 0, 0, 0, 0});
  for (const Room& room : rooms) {
    SCOPED_TRACE(room.bundle);
    // The lighthouse files are already there from SetUp(), and without overwrite_existing the copy
    // would throw on the first of them. Bundles pile up in one folder, and the prefix set next
    // selects the room.
    fs::copy(fs::path(QND_ROOM_BUNDLES) / room.bundle, machines,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    gvb::GameUtil::GetInstance()->setRoomPrefix(room.prefix);
    // Three cards are dealt because the scroll button is among the things to check, and it belongs
    // to a round with more than two.
    gvb::GamePlayScreen* screen = startRound(3);
    ASSERT_NE(hud_, nullptr);
    const quandor::QNDBasicObject* bar = hud_->GetLayoutObjectByName("GamePlayStatus");
    const quandor::QNDBasicObject* mask = hud_->GetLayoutObjectByName("Mask");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(hud_->GetChatButton(), nullptr);
    EXPECT_FALSE(rectOf(hud_->GetChatButton()).overlaps(rectOf(mask)));
    // The HUD's own buttons are left out of the comparison, since they are part of the HUD that
    // the other buttons must keep clear of.
    std::vector<const quandor::QNDBasicObject*> hudButtons{hud_->GetChatButton()};
    for (int i = 0; i < PowerUpMeter::kCount; ++i) hudButtons.push_back(hud_->GetPowerUpButton(i));
    // Counts the buttons really compared, so a loop that skipped everything can't pass: the check
    // below wants at least 54.
    int checked = 0;
    for (engine::Object* o : *screen->GetInteractiveList()) {
      auto* b = dynamic_cast<gvb::Button*>(o);
      if (!b || std::find(hudButtons.begin(), hudButtons.end(), b) != hudButtons.end()) continue;
      if (!b->IsVisible() || b->GetCenterY() < 0) continue;  // hidden, or in the second row below
      ++checked;
      EXPECT_FALSE(rectOf(b).overlaps(rectOf(bar)))
          << b->GetObjectName() << " at " << b->GetCenterX() << "," << b->GetCenterY();
    }
    // 2 cards of the first row x (25 cells + BINGO), the chart's toggle, the scroll button.
    EXPECT_GE(checked, 2 * 26 + 2);
    // With a power-up offered, its button's widened touch area stops short of
    // the BINGO button above it: a tap at that button's centre claims.
    daub(3);
    ASSERT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kSingleDaub);
    gvb::Button* bingo = screen->GetCard(1)->GetBingoButton();
    ASSERT_NE(bingo, nullptr);
    screentest::tapDesign(bingo->GetCenterX(), bingo->GetCenterY());
    EXPECT_TRUE(screen->GetCard(1)->GetBingoHitStatus());
    EXPECT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kSingleDaub) << "the offer is still there";
  }
}

// Daubs to a full meter and the effect of each, by the charge running.
TEST_F(PowerUpHud, MeterFillsByItsStepAndTheFillingDaubMakesTheOffer) {
  struct Case {
    const char* what;
    int charge;  // power-up used first to start a charge, or kNone
    // The meter's total after each daub; its length is also the number of daubs the case makes.
    std::vector<float> totals;
    std::vector<std::string> effects;
  } cases[] = {
      {"normal step",
       PowerUpMeter::kNone,
       {0.34f, 0.68f, 1.02f},
       {"powerbar1.mp3", "powerbar2.mp3", "powerupactive.mp3"}},
      {"super charge", PowerUpMeter::kSuperCharge, {0.5f, 1.0f}, {"powerbar1.mp3", "powerupactive.mp3"}},
      {"extreme charge", PowerUpMeter::kExtremeCharge, {1.0f}, {"powerupactive.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screentest::settle();
    // Five single daubs are owned beside one of each charge, because charges alone never fill the
    // meter. They also leave something to offer once the charge has been used up.
    own({5, 0, 0, 0, 0, 1, 1, 0});
    std::vector<int> weights = {1, 0, 0, 0, 0, 0, 0, 0};
    // All the weight goes to one kind, so the random pick has a single possible result.
    if (c.charge != PowerUpMeter::kNone) weights = {0, 0, 0, 0, 0, 0, 0, 0}, weights[c.charge] = 1;
    setWeights(weights);
    startRound();
    // A charge has to be earned like any other power-up: three daubs at the normal step, the
    // offer, then the tap that starts it.
    if (c.charge != PowerUpMeter::kNone) {
      daub(3);
      ASSERT_EQ(hud_->GetRules().GetSelected(), c.charge);
      EXPECT_TRUE(hud_->IsChargeGlowShown());
      tapOffered();
      // Waits out the cool-down with one frame to spare, because daubs made while it runs don't
      // move the meter.
      screentest::frames(hud_->GetRules().GetCoolDown() + 1);
      ASSERT_FALSE(hud_->GetRules().IsCooling());
      setWeights({1, 0, 0, 0, 0, 0, 0, 0});
      // The HUD on screen is given the new rows directly, so the next offer is the single daub and
      // not the charge again.
      hud_->setPowerUpsArray(
          zephrin::ZPGameDataManager::GetInstance()->GetVOArray<gvb::PowerUpsVO>("powerUps"));
    }
    // Created after the charge was set up, so the sounds of those first daubs stay out of the
    // list.
    Effects heard;
    for (std::size_t i = 0; i < c.totals.size(); ++i) {
      daub();
      EXPECT_NEAR(hud_->GetRules().GetTotal(), c.totals[i], 1e-4) << "daub " << i + 1;
    }
    // The last daub's sound is itself posted while that daub is being handled, so it takes one
    // more frame to be heard.
    screentest::frame();
    EXPECT_EQ(heard.files, c.effects);
    // The total may pass 1, as 1.02 does at the normal step, while the meter's shown fraction
    // stops at 1.
    EXPECT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kSingleDaub);
    EXPECT_EQ(hud_->GetPowerUpButton(PowerUpMeter::kSingleDaub)->getCurrentState(), 1) << "offered by button";
    EXPECT_FLOAT_EQ(hud_->GetMeter()->GetFraction(), 1.0f) << "shown full, never over";
  }
}

TEST_F(PowerUpHud, AFullMeterOffersOnceAndFurtherDaubsOnlyClink) {
  own({3, 0, 0, 0, 0, 0, 0, 0});
  startRound();
  daub(3);
  ASSERT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kSingleDaub);
  screentest::frame();  // the offer's own effect
  Effects heard;
  // Four more daubs at 0.34 would be enough to fill a meter again, so a second offer would show up
  // here.
  daub(4);
  screentest::frame();
  EXPECT_EQ(heard.files, std::vector<std::string>(4, "coinCount1.mp3"));
  EXPECT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kSingleDaub);
  // Counts over all the buttons, so an extra offer of another kind would be noticed too.
  int enabled = 0;
  for (int i = 0; i < PowerUpMeter::kCount; ++i) enabled += hud_->GetPowerUpButton(i)->getCurrentState() == 1;
  EXPECT_EQ(enabled, 1);
}

// Firing each kind through its button: the owner applies it, the count goes
// down by one, the meter empties and drains over the cool-down.
TEST_F(PowerUpHud, FiringAppliesThePowerUpToTheOwnerAndCoolsDown) {
  struct Case {
    int index;
    int displayMode;
  } cases[] = {{PowerUpMeter::kXp, HudPowerUpScreen::kShowXpIcons},
               {PowerUpMeter::kDoubleCoins, HudPowerUpScreen::kShowCoinAnimations},
               {PowerUpMeter::kSingleDaub, HudPowerUpScreen::kShowNothing},
               {PowerUpMeter::kTreasure, HudPowerUpScreen::kShowNothing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    screentest::settle();
    Counts owned{};
    // Two are owned, so firing leaves one, which tells a decrease by one from a count set to zero.
    owned[static_cast<size_t>(c.index)] = 2;
    own(owned);
    std::vector<int> weights(8, 0);
    weights[static_cast<size_t>(c.index)] = 5;
    setWeights(weights);
    gvb::GamePlayScreen* screen = startRound();
    gvb::BingoGameData* round = session_.GetBingoGameData();
    // Taken before the power-up fires, so the check is on the increase and doesn't depend on how
    // many treasures the card starts with.
    const int treasuresBefore = screen->GetCard(0)->GetModel()->GetTreasureCount();
    daub(3);
    tapOffered();
    // The record numbers power-ups from 1, hence the index plus one.
    EXPECT_EQ(record_->GetPowerUpCount(c.index + 1), 1);
    EXPECT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kNone);
    EXPECT_TRUE(hud_->GetRules().IsCooling());
    EXPECT_EQ(hud_->GetEffectDisplayMode(), c.displayMode);
    EXPECT_EQ(hud_->GetPowerUpButton(c.index)->getCurrentState(), 0);
    // Checked in both directions: the session is shared by all the cases, so the doubling fired in
    // the XP case must be gone again in the double coins case.
    EXPECT_EQ(round->GetXpDoubled(), c.index == PowerUpMeter::kXp);
    EXPECT_EQ(round->GetCoinsDoubled(), c.index == PowerUpMeter::kDoubleCoins);
    if (c.index == PowerUpMeter::kXp) {
      // Looks at icon 4 on each of the two dealt cards; card index 2 has icons as well, but they
      // stay hidden without a third card.
      for (int card = 0; card < 2; ++card) EXPECT_TRUE(hud_->GetXpIcon(card, 4)->IsImageShown()) << card;
      EXPECT_FALSE(hud_->GetXpIcon(2, 0)->IsImageShown()) << "no third card";
    }
    if (c.index == PowerUpMeter::kDoubleCoins) {
      EXPECT_TRUE(hud_->GetCoinAnimation(1)->IsAnimated());
    }
    if (c.index == PowerUpMeter::kTreasure) {
      EXPECT_EQ(screen->GetCard(0)->GetModel()->GetTreasureCount(), treasuresBefore + 1);
    }
    if (c.index == PowerUpMeter::kSingleDaub) {
      int autoDaubed = 0;
      // Adds up the cells the power-up daubed on the second card; one single daub marks exactly
      // one of its 25.
      for (int cell = 0; cell < 25; ++cell) autoDaubed += screen->GetCard(1)->GetBox(cell)->IsAutoDaubed();
      EXPECT_EQ(autoDaubed, 1);
    }

    daub();  // during the cool-down: neither the meter nor an offer moves
    EXPECT_FLOAT_EQ(hud_->GetRules().GetTotal(), 0.0f);
    screentest::frames(PowerUpMeter::kNormalCoolDown / 2);
    // The daub above already used a frame of the cool-down, so the half-way value is compared with
    // a tolerance of 0.02.
    EXPECT_NEAR(hud_->GetMeter()->GetFraction(), 0.5f, 0.02f) << "drains linearly";
    // Two frames beyond the second half make sure the cool-down has ended.
    screentest::frames(PowerUpMeter::kNormalCoolDown / 2 + 2);
    EXPECT_FALSE(hud_->GetRules().IsCooling());
    EXPECT_EQ(hud_->GetEffectDisplayMode(), HudPowerUpScreen::kShowNothing);
  }
}

TEST_F(PowerUpHud, NeverFiresWithNothingOffered) {
  own({2, 2, 2, 2, 2, 2, 2, 2});
  gvb::GamePlayScreen* screen = startRound();
  // Two steps stop at 0.68, so every button is still disabled when it is tapped.
  daub(2);  // not full yet
  for (int i = 0; i < PowerUpMeter::kCount; ++i) {
    gvb::Button* b = hud_->GetPowerUpButton(i);
    screentest::tapDesign(b->GetCenterX(), b->GetCenterY());
  }
  // Calling the handlers directly goes around the disabled buttons, so the refusal has to come
  // from the handlers themselves.
  hud_->PowerUpXpClicked();  // a handler run without an offer
  hud_->PowerUpTreasureBingoClicked();
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(record_->GetPowerUpCount(i), 2) << i;
  EXPECT_FALSE(session_.GetBingoGameData()->GetXpDoubled());
  EXPECT_FALSE(hud_->GetRules().IsCooling());
  // The refused taps must also leave the charge collected so far, which a real firing would have
  // emptied.
  EXPECT_NEAR(hud_->GetRules().GetTotal(), 0.68f, 1e-4);
  EXPECT_EQ(hud_->GetEffectDisplayMode(), HudPowerUpScreen::kShowNothing);
  (void)screen;
}

// Owning nothing, or only charges: every daub clinks, the meter never fills;
// owning nothing also shows the mask.
TEST_F(PowerUpHud, WithoutAnOfferablePowerUpTheMeterNeverFills) {
  struct Case {
    const char* what;
    Counts owned;
    bool mask;
  } cases[] = {{"nothing", {0, 0, 0, 0, 0, 0, 0, 0}, true},
               {"only charges", {0, 0, 0, 0, 0, 3, 3, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screentest::settle();
    own(c.owned);
    startRound();
    Effects heard;
    // Six steps of 0.34 would come to 2.04, well past a full meter, if these daubs counted.
    daub(6);
    screentest::frame();
    EXPECT_EQ(heard.files, std::vector<std::string>(6, "coinCount1.mp3"));
    EXPECT_FLOAT_EQ(hud_->GetRules().GetTotal(), 0.0f);
    EXPECT_EQ(hud_->IsMaskShown(), c.mask);
  }
}

// The pick with a seeded generator: weights that sum to nothing never divide
// (and pick nothing); a single owned kind is always the pick.
TEST_F(PowerUpHud, PickFollowsTheWeightsAndNeverDividesByZero) {
  // Only the weights of owned kinds matter. In "owned kinds weigh nothing" the rest of the sheet
  // adds up to 63, yet the one owned kind has 0, so the sum to draw from is 0 and nothing is
  // picked.
  struct Case {
    const char* what;
    Counts owned;
    std::vector<int> weights;
    int pick;
  } cases[] = {
      {"all weights zero", {1, 1, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, PowerUpMeter::kNone},
      {"no sheet rows", {1, 1, 0, 0, 0, 0, 0, 1}, {}, PowerUpMeter::kNone},
      {"owned kinds weigh nothing", {1, 0, 0, 0, 0, 0, 0, 0}, {0, 9, 9, 9, 9, 9, 9, 9}, PowerUpMeter::kNone},
      {"only treasure owned",
       {0, 0, 0, 0, 0, 0, 0, 4},
       {10, 11, 12, 13, 14, 15, 16, 17},
       PowerUpMeter::kTreasure},
  };
  for (const Case& c : cases) {
    // Each row runs with three seeds, so a result that held for only one random draw would show.
    for (long seed : {1L, 7L, 12345L}) {
      SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
      screentest::settle();
      own(c.owned);
      setWeights(c.weights);
      startRound();
      // Seeded after the round is laid out, so random numbers drawn during the layout don't shift
      // the ones used for the pick.
      srand48(seed);
      Effects heard;
      daub(3);
      screentest::frame();
      EXPECT_EQ(hud_->GetRules().GetSelected(), c.pick);
      // back() on an empty vector is undefined, so the test stops here if no sound was heard.
      ASSERT_FALSE(heard.files.empty());
      EXPECT_EQ(heard.files.back(), "powerupactive.mp3") << "the full meter sounds even without a pick";
      int enabled = 0;
      for (int i = 0; i < PowerUpMeter::kCount; ++i)
        enabled += hud_->GetPowerUpButton(i)->getCurrentState() == 1;
      EXPECT_EQ(enabled, c.pick == PowerUpMeter::kNone ? 0 : 1);
    }
  }
}

TEST_F(PowerUpHud, CountersFollowTheRoomAndTheRoundEnd) {
  own({1, 0, 0, 0, 0, 0, 0, 0});
  gvb::BingoGameData* round = session_.GetBingoGameData();
  // Set before the round starts, so the later change to 5 is a drop the HUD can notice.
  round->SetRemainingBingos(9);
  startRound();
  Effects heard;
  round->SetRemainingBingos(5);
  centre()->postNotification(gvb::RoundNotifications::kRoomDataUpdate);
  // The first frame delivers the room update, the second the sound that its handling requested.
  screentest::frames(2);
  EXPECT_EQ(hud_->GetBingosLeftLabel()->GetText(), "5");
  EXPECT_EQ(heard.files, std::vector<std::string>{"bump.mp3"});
  centre()->postNotification(gvb::RoundNotifications::kRoundCompleted);
  screentest::frame();
  // The round data still changes after the end; what is tested is that the label no longer follows
  // it.
  round->SetRemainingBingos(3);
  centre()->postNotification(gvb::RoundNotifications::kRoomDataUpdate);
  screentest::frame();
  EXPECT_EQ(hud_->GetBingosLeftLabel()->GetText(), "0") << "after the round end the label stays 0";
  // The treasure count, unlike the label, still goes up after the round has ended.
  centre()->postNotification(gvb::InRoundHuds::kTreasurePowerUpActivated);
  screentest::frame();
  EXPECT_EQ(round->GetTreasureBoxes(), 1);
}

// The meter full on screen, its button offered: a screenshot with probes on
// the green fill's far end, the offered button and the bar beside the meter.
TEST_F(PowerUpHud, ScreenshotOfAFullMeterAndItsOffer) {
  // Only the treasure is owned, at index 7, so the full meter is certain to offer the button
  // probed below.
  own({0, 0, 0, 0, 0, 0, 0, 2});
  startRound(1);
  daub(3);
  ASSERT_EQ(hud_->GetRules().GetSelected(), PowerUpMeter::kTreasure);
  // The cleared frame is drawn anew before the shot, so the probes read this state of the HUD and
  // nothing older.
  screentest::clearFrame();
  screentest::frame();
  engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/power_up_meter_full.png");
  auto px = [](float x, float y) {
    // Design units are doubled to get pixels: the probe at (250, 40) reads pixel (500, 80).
    return screentest::pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
  };
  const gvb::MeterObject* meter = hud_->GetMeter();
  const float right = meter->GetCenterX() + 56, left = meter->GetCenterX() - 56, y = meter->GetCenterY() - 3;
  // Both ends of the fill are probed, since a partly filled meter would already be green at one of
  // them.
  for (float x : {left, right}) {
    std::vector<uint8_t> fill = px(x, y);
    EXPECT_GT(fill[1], 150) << "green fill at x " << x;
    EXPECT_LT(fill[0], 120) << x;
  }
  gvb::Button* offered = hud_->GetPowerUpButton(PowerUpMeter::kTreasure);
  std::vector<uint8_t> chest = px(offered->GetCenterX() - 12, offered->GetCenterY() + 8);
  // Gold here means high red and green with low blue, read from channels 0, 1 and 2.
  EXPECT_GT(chest[0], 150) << "the treasure button's gold";
  EXPECT_GT(chest[1], 100);
  EXPECT_LT(chest[2], 120);
  std::vector<uint8_t> bar = px(250, 40);  // between the energy icon and the meter
  EXPECT_LT(bar[1], 60) << "the dark HUD bar";
}

}  // namespace

namespace {

// The factory by room kind, and the classic HUD's sounds.
TEST_F(PowerUpHud, ClassicRoomsGetTheClassicHudThatClinksOnClassicDaubs) {
  // Replaces the fixture's factory with the app's own MakeHud(), so the choice by room kind is
  // what runs. It has to be in place before startRound().
  gvb::RoundScreenSeams::Get().makeHud = [this](gvb::GamePlayScreen* owner, bool powerUpRoom) {
    gvb::RoundHud* hud = gvb::InRoundHuds::MakeHud(owner, powerUpRoom, &session_);
    classic_ = dynamic_cast<gvb::InRoundHuds::ScreenHud<gvb::GamePlayHudView>*>(hud);
    return hud;
  };
  auto* room = new gvb::TournamentVO();
  room->InitWithDictionary(parse(R"({"id":"3","name":"Classic","powerup":"0"})"));
  // Takes the place of the power-up room chosen in SetUp(), and must do so before the round screen
  // asks for its HUD.
  gvb::GameUtil::GetInstance()->setSelectedTournamentVO(room);
  own({1, 0, 0, 0, 0, 0, 0, 0});
  gvb::BingoGameData* round = session_.GetBingoGameData();
  startRound();
  ASSERT_NE(classic_, nullptr);
  EXPECT_TRUE(classic_->screen()->IsLoaded());
  Effects heard;
  centre()->postNotification(gvb::RoundScreenNotifications::kDaubSuccessClassic);
  centre()->postNotification(gvb::RoundScreenNotifications::kDaubNumberSucess);  // a power-up room's daub
  round->SetRemainingBingos(4);
  centre()->postNotification(gvb::RoundNotifications::kRoomDataUpdate);
  screentest::frames(2);
  // Two sounds for four steps: the classic daub clinks and the drop to 4 bumps, while the other
  // room kind's daub adds nothing.
  EXPECT_EQ(heard.files, (std::vector<std::string>{"coinCount1.mp3", "bump.mp3"}));
  centre()->postNotification(gvb::RoundNotifications::kRoundCompleted);
  // Posted after the round's end, so it must be the end, and not an unchanged count of 4 alone,
  // that the HUD has seen by the next frames.
  centre()->postNotification(gvb::RoundNotifications::kRoomDataUpdate);
  screentest::frames(2);
  EXPECT_EQ(heard.files.size(), 2u) << "no warning after the round end";
}

}  // namespace

namespace {

// The HUD's chat button clears the unread mark and runs the app's opening:
// the chat popup over the round, until the round ends.
TEST_F(PowerUpHud, TheChatButtonOpensTheChatOverTheRoundUntilTheRoundEnds) {
  // Installs the real opening for this test; TearDown() resets the seam.
  gvb::InRoundHuds::Seams().openChat = gvb::ChatButton::OpenChat;
  own({1, 0, 0, 0, 0, 0, 0, 0});
  gvb::GamePlayScreen* round = startRound();
  ASSERT_NE(hud_, nullptr);
  gvb::Button* chat = hud_->GetChatButton();
  ASSERT_NE(chat, nullptr);
  // The mark is set first, so finding it cleared after the tap shows that the button did it.
  gvb::GameUtil::GetInstance()->setShowChatNotification(true);
  screentest::tapDesign(chat->GetCenterX(), chat->GetCenterY());
  screentest::frame();
  // The cast gives null if any other screen is on top, including the round itself when nothing
  // opened.
  auto* popup = dynamic_cast<gvb::ChatPopupScreen*>(screentest::top());
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(gvb::GameUtil::GetInstance()->getShowChatNotification());
  centre()->postNotification(gvb::RoundNotifications::kRoundCompleted);
  screentest::frames(2);
  EXPECT_EQ(screentest::top(), round) << "the round's end closed the chat";

  // Without an opening installed the button only clears the mark.
  gvb::InRoundHuds::Seams().openChat = nullptr;
  // Marked again because the first tap cleared it; otherwise the last check would pass without the
  // button doing anything.
  gvb::GameUtil::GetInstance()->setShowChatNotification(true);
  screentest::tapDesign(chat->GetCenterX(), chat->GetCenterY());
  screentest::frame();
  EXPECT_EQ(screentest::top(), round);
  EXPECT_FALSE(gvb::GameUtil::GetInstance()->getShowChatNotification());
}

}  // namespace
