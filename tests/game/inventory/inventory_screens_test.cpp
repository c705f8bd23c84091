// test-labels: inventory gl
// The inventory's screens laid out from the application package over a
// player record and game data: the overview's values, locked and earned
// achievements and a row without a reward, the collectible set's claim
// button (not touchable until the set is complete, paying once), the
// summary's scrolling rule, the dauber grid, colours and the stored choice,
// a missing dauber sheet, and the too-few-coins road to the cart's seam.
#include <gtest/gtest.h>

#include "HudTestSupport.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDSpriteFrameCache.h"
#include "game/inventory/CollectibleSet.h"
#include "game/inventory/InventoryAchievementScreen.h"
#include "game/inventory/InventoryCollectablesDetailsScreen.h"
#include "game/inventory/InventoryCollectablesScreen.h"
#include "game/inventory/InventoryCustomizeScreen.h"
#include "game/inventory/InventoryOverviewScreen.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/roundscreen/Card.h"
#include "game/session/CollectibleVO.h"
#include "game/session/CustomDaubVO.h"
#include "game/store/StoreCarts.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using namespace gvb;
using screentest::frame;
using screentest::frames;
using screentest::manager;

// This is a fragment without outer braces, to be spliced into a larger object. Eleven daubers fill
// two rows of five and begin a third. The price of d_2, 500, is one more than the 499 coins used
// in the out-of-coins test.
constexpr const char* kDaubers =
    R"("CustomDaub":[{"id":"d_1","name":"ClassicRed","value":"0"},{"id":"d_2","name":"OceanBlue","value":"500"},)"
    R"({"id":"d_3","name":"GoldStar","value":"1500"},{"id":"d_4","name":"SunOrange","value":"750"},)"
    R"({"id":"d_5","name":"Heart","value":"1000"},{"id":"d_6","name":"Diamond","value":"1200"},)"
    R"({"id":"d_7","name":"Clover","value":"1400"},{"id":"d_8","name":"Moon","value":"1600"},)"
    R"({"id":"d_9","name":"Square","value":"1800"},{"id":"d_10","name":"Ring","value":"2000"},)"
    R"({"id":"d_11","name":"Crown","value":"2500"}])";

// Makes one collectible record priced at 300, with the id doubling as its name and picture name.
// Records with the same world form one set.
std::string treasure(const std::string& id, const std::string& world) {
  return R"({"id":")" + id + R"(","name":")" + id + R"(","description":"d","value":"300","world":")" + world +
         R"(","feedImageURL":"/collectibles/)" + id + R"(.png"})";
}

// Tests here combine two inputs: the game data, which SetUp fills and a test may replace, and the
// player record, which setRecord fills. Both should be in place before show() builds a screen from
// them.
class InventoryScreens : public hudtest::HudStage {
 protected:
  // The tests rely on several details here: r_61 is the set reward and pays 9 energy, a_2 names a
  // reward that does not exist, and the worlds Harbour and plinda give two sets, of three pieces
  // and one.
  void SetUp() override {
    HudStage::SetUp();
    setGameData(std::string("{") + kDaubers +
                R"(,"rewards":[{"id":"r_61","name":"Set","coins":"0","energy":"9"},)" +
                R"({"id":"r_10","name":"Bronze","coins":"1250","energy":"3"}],)" +
                R"("achievements":[{"id":"a_1","title":"First","description":"one","rewardId":"r_10"},)" +
                R"({"id":"a_2","title":"Second","description":"two","rewardId":"r_none"},)" +
                R"({"id":"a_3","title":"Third","description":"three","rewardId":"r_10"}],)" +
                R"("treasures":[)" + treasure("c1", "Harbour") + "," + treasure("c2", "Harbour") + "," +
                treasure("c3", "Harbour") + "," + treasure("p1", "plinda") + "]}");
    // Online, so the picture downloads and the network checks raise no
    // connection-lost screen.
    shell::JavaRegistry::add("com/quandor/qndjavalib/ZPGenericUtils", "IsConnectedToNetwork", "()Z",
                             [](const shell::JavaArgs&) { return shell::JavaValue(true); });
  }
  // The stage goes down first, so the game data is still present while its screens are torn down.
  void TearDown() override {
    HudStage::TearDown();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
  }
  // Replaces the whole game data, so sheets left out of the new text are gone. The assertion
  // returns from this helper only: after a parse failure the calling test still runs on, with the
  // previous data in place.
  static void setGameData(const std::string& json) {
    auto* data = static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
    ASSERT_NE(data, nullptr) << json;
    zephrin::ZPGameDataManager::GetInstance()->setGameData(data);
  }
  // The fields are pasted straight after the defaults, so they must be empty or begin with a
  // comma. A field that repeats a default wins because it comes later: adding "coins":"499" gives
  // 499 instead of 1000.
  void setRecord(const std::string& fields) {
    record_->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        R"({"firstName":"Ann","blobVersion":"24","coins":"1000","energy":"50")" + fields + "}")));
  }
  // Hands the screen to the manager and runs three frames so it is laid out before the test reads
  // it. The returned pointer is good only while the manager keeps the screen; it may be freed once
  // the screen exits.
  template <class T>
  T* show(T* screen) {
    manager()->AddScreen(screen);
    frames(3);
    return screen;
  }
  // The set's records of the game data for a world (autoreleased).
  static engine::Array* setOf(const std::string& world) {
    // Keeps the order of the sheet, which is why grid button 0 belongs to c1, button 1 to c2 and
    // button 2 to c3 in the claim test.
    engine::Array* out = engine::Array::create();
    for (engine::Object* o :
         *zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CollectibleVO>("treasures"))
      if (static_cast<CollectibleVO*>(o)->getWorld() == world) out->addObject(o);
    return out;
  }
  int count(const char* id) const { return CollectibleSet::OwnedCount(record_->collectibles, id); }
};

// The third row is left out of the table because its text comes from the coin formatter. Its
// stored value, 1234567.9, must lose its fraction before formatting, so it is compared with the
// formatted 1234567.
TEST_F(InventoryScreens, OverviewShowsTheRecordsStatisticsAndTheUserId) {
  setRecord(R"(,"gamesStarted":"12","highestCoins":"1234567.9","currentRank":"4","achievements":{})");
  auto* screen = show(new InventoryOverviewScreen());
  ASSERT_EQ(screen->GetRows()->count(), 5u);
  const char* const values[5] = {"0", "12", nullptr, "4", "0"};
  for (int i = 0; i < 5; ++i) {
    if (!values[i]) continue;
    EXPECT_EQ(static_cast<InventoryOverviewCell*>(screen->GetRows()->objectAtIndex(i))->GetValue()->GetText(),
              values[i])
        << "row " << i + 1;
  }
  EXPECT_EQ(static_cast<InventoryOverviewCell*>(screen->GetRows()->objectAtIndex(2))->GetValue()->GetText(),
            GameUtil::GetInstance()->CoinFormatter(1234567));
  ASSERT_NE(screen->GetUserIdLabel(), nullptr);
  EXPECT_EQ(screen->GetUserIdLabel()->GetText(),
            "User ID: " + zephrin::ZPUserDataManager::GetInstance()->GetUserIdWithPrefix());
  EXPECT_EQ(screen->GetNameLabel()->GetText(), "Ann");
  // Checked before the limit, since a clip that was never laid out would have height 0 on both
  // sides of the next comparison and pass unnoticed.
  EXPECT_GT(screen->GetClipRect().size.height, 0);
  // The expected limit is computed from the screen's own clip height and scale, so the test holds
  // for whatever size the layout package gives.
  EXPECT_FLOAT_EQ(screen->GetScroll().limit,
                  RowListScrollLimit(40, 5, screen->GetClipRect().size.height, InventoryScaleFactor()));
}

// A reward is shown when the row is locked and its reward record exists; the third row has a
// reward but hides it because it is earned. The rows mix these states so that anything carried
// over from a neighbouring row would show.
TEST_F(InventoryScreens, AchievementRowsAreLockedUntilEarnedAndARowWithoutARewardShowsNone) {
  setRecord(R"(,"achievements":{"a_1":"0","a_3":"1"})");
  auto* screen = show(new InventoryAchievementScreen());
  ASSERT_EQ(screen->GetRows()->count(), 3u);
  auto row = [screen](int i) {
    return static_cast<InventoryAchievementCell*>(screen->GetRows()->objectAtIndex(i));
  };
  struct Case {
    bool locked, reward, rewardShown;
  } cases[] = {
      {true, true, true},    // count 0: locked, its reward shown
      {true, false, false},  // missing: locked; its reward id names no record, so nothing is shown
      {false, true, false},  // earned: the completed mark, no reward
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    InventoryAchievementCell* r = row(i);
    EXPECT_EQ(r->getAchievementLocked(), cases[i].locked);
    EXPECT_EQ(r->HasReward(), cases[i].reward);
    EXPECT_EQ(r->GetCoinLabel()->IsVisible(), cases[i].rewardShown);
    EXPECT_EQ(r->GetEnergyLabel()->IsVisible(), cases[i].rewardShown);
    // The icon must exist even in the row without a reward, where it is hidden and not left out.
    ASSERT_NE(r->GetRewardsIcon(), nullptr);
    EXPECT_EQ(r->GetRewardsIcon()->IsVisible(), cases[i].rewardShown);
    EXPECT_EQ(r->GetCompletedMark()->IsVisible(), !cases[i].locked);
  }
  EXPECT_EQ(row(0)->GetCoinLabel()->GetText(), "1,250");
  EXPECT_EQ(row(1)->GetCoinLabel()->GetText(), "") << "not the reward of the row before";
  frames(2);  // drawing a row without a reward is safe
}

// With no rows the scroll limit is negative, so the swipe must die away and the list return to 0.
// The 300 frames give the velocity and the spring time to fade.
TEST_F(InventoryScreens, AnEmptyAchievementsSheetGivesNoRowsAndNothingToScroll) {
  setGameData(R"({"achievements":[]})");
  setRecord("");
  auto* screen = show(new InventoryAchievementScreen());
  EXPECT_EQ(screen->GetRows()->count(), 0u);
  screen->Scroll().Swipe(20);
  frames(300);
  EXPECT_NEAR(screen->GetScroll().offset, 0, 0.5f);
}

// Follows one set through its life on a single record: incomplete, complete, claimed and collected
// again. Energy starts at 50 and may rise once, by the 9 of r_61, to 59.
TEST_F(InventoryScreens, TheClaimButtonOfAnIncompleteSetIsNotTouchableAndACompleteSetPaysOnce) {
  setRecord(R"(,"collectibles":{"c1":"3","c2":"1"})");
  auto* screen = show(new InventoryCollectablesDetailsScreen(setOf("Harbour")));
  Button* claim = screen->GetClaimButton();
  ASSERT_NE(claim, nullptr);
  EXPECT_FALSE(claim->IsVisible());
  EXPECT_EQ(claim->getCurrentState(), Button::kDisabled);
  // A tap on its spot pays nothing and uses nothing up.
  tap(claim->GetCenterX(), claim->GetCenterY());
  frame();
  EXPECT_EQ(record_->energy, 50);
  EXPECT_EQ(count("c1"), 3);
  EXPECT_FALSE(screen->IsClaimed());
  // Three pieces: two buttons in the first row, one in the second.
  ASSERT_EQ(screen->GetGridButtons()->count(), 3u);
  auto* b0 = static_cast<Button*>(screen->GetGridButtons()->objectAtIndex(0));
  auto* b1 = static_cast<Button*>(screen->GetGridButtons()->objectAtIndex(1));
  auto* b2 = static_cast<Button*>(screen->GetGridButtons()->objectAtIndex(2));
  EXPECT_FLOAT_EQ(b0->GetCenterY(), b1->GetCenterY());
  // The step of 65 between columns is the one CollectibleGridPosition gives in the rules test.
  EXPECT_FLOAT_EQ(b1->GetCenterX() - b0->GetCenterX(), 65);
  EXPECT_FLOAT_EQ(b2->GetCenterX(), b0->GetCenterX());
  // The third button falls back to the first column and lies lower, as y decreases down the
  // screen.
  EXPECT_LT(b2->GetCenterY(), b0->GetCenterY());

  // The last piece arrives: the button appears; one claim pays.
  record_->collectibles->setObject(quandor::QNDString::createWithInt(1), "c3");
  // The record was changed behind the screen's back, so a frame has to pass before the button
  // reflects it.
  frame();
  EXPECT_TRUE(claim->IsVisible());
  EXPECT_EQ(claim->getCurrentState(), Button::kEnabled);
  tap(claim->GetCenterX(), claim->GetCenterY());
  frame();
  EXPECT_TRUE(screen->IsClaimed());
  EXPECT_EQ(record_->energy, 59);
  EXPECT_EQ(count("c1"), 2);
  // The single c2 was used up, so its key is gone, while c1 went from 3 to 2 and keeps its entry.
  EXPECT_EQ(record_->collectibles->objectForKey("c2"), nullptr);
  // The claim is stored in the player record under the set's world name, which is how later
  // screens learn of it.
  EXPECT_EQ(zephrin::ZPBasicVO::IntValue(record_->collectibleSetComplete->objectForKey("Harbour")), 1);
  EXPECT_FALSE(claim->IsVisible());
  EXPECT_TRUE(static_cast<InventoryCollectablesButton*>(b1)->IsLocked()) << "its last piece was used up";
  EXPECT_FALSE(static_cast<InventoryCollectablesButton*>(b0)->IsLocked());

  // Collected again: no second payment, on this screen or a new one.
  record_->collectibles->setObject(quandor::QNDString::createWithInt(1), "c2");
  // Together with the c1 still owned, c2 and c3 make the set complete again, so any refusal below
  // comes from the claim mark and not from a missing piece.
  record_->collectibles->setObject(quandor::QNDString::createWithInt(1), "c3");
  frame();
  tap(claim->GetCenterX(), claim->GetCenterY());
  // Called directly to go past the hidden button: the refusal must hold in the claim itself, not
  // just in what can be touched.
  screen->ClaimReward();
  frame();
  EXPECT_EQ(record_->energy, 59);
  // The second screen shares nothing with the first but the record and the game data, so it must
  // read the claimed state from there.
  auto* again = show(new InventoryCollectablesDetailsScreen(setOf("Harbour")));
  EXPECT_TRUE(again->IsClaimed());
  EXPECT_FALSE(again->GetClaimButton()->IsVisible());
  again->ClaimReward();
  EXPECT_EQ(record_->energy, 59);
  // The refused claims must not use up pieces either.
  EXPECT_EQ(count("c2"), 1);
}

// The world has one piece here and it is owned, so the set is complete and the missing reward
// record is the only thing that stops the claim. Paying nothing while taking the piece would lose
// it for the player.
TEST_F(InventoryScreens, WithoutTheSetRewardRecordTheClaimIsNotOfferedAndThePiecesStay) {
  setGameData(std::string(R"({"rewards":[],"treasures":[)") + treasure("c1", "Harbour") + "]}");
  setRecord(R"(,"collectibles":{"c1":"1"})");
  auto* screen = show(new InventoryCollectablesDetailsScreen(setOf("Harbour")));
  EXPECT_EQ(screen->getReward(), nullptr);
  EXPECT_FALSE(screen->GetClaimButton()->IsVisible());
  // The direct call has to cope with the null reward and leave energy, piece and claim mark
  // unchanged.
  screen->ClaimReward();
  frame();
  EXPECT_EQ(record_->energy, 50);
  EXPECT_EQ(count("c1"), 1);
  EXPECT_FALSE(screen->IsClaimed());
}

TEST_F(InventoryScreens, TheDailyChipsLabelBelongsToThePlindaSetOnly) {
  setRecord("");
  auto* plinda = show(new InventoryCollectablesDetailsScreen(setOf("plinda")));
  ASSERT_NE(plinda->GetDailyChipsLabel(), nullptr);
  EXPECT_EQ(plinda->GetDailyChipsLabel()->GetText(), "+5 Daily Chips");
  auto* harbour = show(new InventoryCollectablesDetailsScreen(setOf("Harbour")));
  // For other sets the label is not created at all, so code using it must allow for null.
  EXPECT_EQ(harbour->GetDailyChipsLabel(), nullptr);
}

// The two cases lie well below and just above the threshold: the fixture's two worlds, then seven
// worlds of one piece each. The count label reads 1/3 because one of Harbour's three pieces is
// owned.
TEST_F(InventoryScreens, TheSummaryMovesOnlyWithMoreThanSixSets) {
  setRecord(R"(,"collectibles":{"c1":"1"})");
  auto* few = show(new InventoryCollectablesScreen());
  ASSERT_EQ(few->GetCells()->count(), 2u);
  EXPECT_EQ(
      static_cast<InventoryCollectibleCell*>(few->GetCells()->objectAtIndex(0))->GetCountLabel()->GetText(),
      "1/3");
  few->Scroll().Swipe(-20);
  // The offset is compared exactly after the swipe: a short list must ignore it, not move and
  // spring back.
  frames(5);
  EXPECT_FLOAT_EQ(few->GetScroll().offset, 0) << "two sets stay put";
  // The first summary leaves before the game data under it is replaced.
  few->ExitThisScreen();
  frame();

  std::string seven = R"({"treasures":[)";
  // Each treasure gets a world of its own, w0 to w6, because the summary shows one cell per world.
  for (int i = 0; i < 7; ++i)
    seven += (i ? "," : "") + treasure("x" + std::to_string(i), "w" + std::to_string(i));
  setGameData(seven + "]}");
  auto* many = show(new InventoryCollectablesScreen());
  ASSERT_EQ(many->GetCells()->count(), 7u);
  EXPECT_TRUE(many->ListMoves());
  many->Scroll().Swipe(-20);
  // The offset is read after a single frame: this swipe drives the list below 0, and the spring
  // would bring it back if more frames ran.
  frame();
  EXPECT_NE(many->GetScroll().offset, 0) << "seven sets scroll";
}

TEST_F(InventoryScreens, TheDauberGridShowsOwnedOnesAndAChoiceIsStoredWithItsColour) {
  setRecord(R"(,"daubSymbols":["d_1","d_3"],"currentDaubSymbol":{"d_1":"16329552"})");
  // Copies the choice stored in the record into GameUtil, so the screen opens with d_1 as the
  // current dauber. It must follow setRecord, which supplies that choice.
  GameUtil::GetInstance()->SetCurrentDauberFromBlob();
  auto* screen = show(new InventoryCustomizeScreen());
  EXPECT_TRUE(GameUtil::GetInstance()->getInventoryCustomizeActive());
  ASSERT_EQ(screen->GetCells()->count(), 11u);
  // The extent counts rows begun, so the lone eleventh dauber adds a full 60.
  EXPECT_FLOAT_EQ(screen->GetExtent(), 180) << "three rows: 5, 5, 1";
  auto cell = [screen](int i) {
    return static_cast<InventoryCustomDaubCell*>(screen->GetCells()->objectAtIndex(i));
  };
  EXPECT_FALSE(cell(0)->IsLocked());
  EXPECT_TRUE(cell(1)->IsLocked());
  EXPECT_FALSE(cell(2)->IsLocked());
  // The sixth cell starts the second row under the first, 60 lower, which checks that the screen
  // uses the grid arithmetic for its real cells.
  EXPECT_FLOAT_EQ(cell(5)->GetCenterX(), cell(0)->GetCenterX());
  EXPECT_FLOAT_EQ(cell(0)->GetCenterY() - cell(5)->GetCenterY(), 60);

  // The green box, then an owned dauber.
  tapButton(screen->GetColourBox(1));
  frame();
  EXPECT_EQ(record_->currentDaubSymbol->count(), 1u) << "a colour alone changes no record";
  EXPECT_NE(record_->currentDaubSymbol->objectForKey("d_1"), nullptr);
  cell(2)->DaubCellSelected();
  frame();
  // The record holds a single choice, dauber id to colour text, so choosing d_3 must replace the
  // d_1 entry and not stand beside it.
  ASSERT_EQ(record_->currentDaubSymbol->count(), 1u);
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(record_->currentDaubSymbol->objectForKey("d_3")), "454463");
  EXPECT_EQ(GameUtil::GetInstance()->getCurrentDauber()->getId(), "d_3");
  // The stored 454463 is 0x06EF3F, whose green byte is 0xEF; the same division by 255 allows an
  // exact comparison.
  EXPECT_EQ(GameUtil::GetInstance()->getCurrentDaubColor().g, 0xEF / 255.0f);

  // The coin store opening keeps the flag; the Close button clears it.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(kInCoinPurchaseCartScreen,
                                                                               nullptr);
  frames(2);
  // Gone from the top (and maybe freed), or on its way out.
  EXPECT_TRUE(manager()->GetTopScreen() != screen || screen->IsExitRequested());
  EXPECT_TRUE(GameUtil::GetInstance()->getInventoryCustomizeActive());
  // The first screen is already leaving, so a new one is needed to try the Close button. The flag
  // was still set beforehand, so finding it cleared is the work of this close.
  auto* second = show(new InventoryCustomizeScreen());
  second->OnCloseClicked();
  frame();
  EXPECT_FALSE(GameUtil::GetInstance()->getInventoryCustomizeActive());
}

// Carries a choice from the inventory to a round's card with no shared screen in between. The
// colour box is tapped first because selecting the cell is what stores dauber and colour together.
TEST_F(InventoryScreens, TheChosenDauberAndColourAreTheRoundCardsDaubMarks) {
  setRecord(R"(,"daubSymbols":["d_1","d_2"])");
  GameUtil::GetInstance()->SetCurrentDauberFromBlob();
  auto* screen = show(new InventoryCustomizeScreen());
  screen->OnColorBoxBlueClicked();
  // Index 1 is d_2, OceanBlue, which the record lists as owned, so selecting it makes a choice and
  // does not lead to a purchase.
  static_cast<InventoryCustomDaubCell*>(screen->GetCells()->objectAtIndex(1))->DaubCellSelected();
  screen->OnCloseClicked();
  frames(2);

  // A card of the next round, laid out as the round screen lays out its cells.
  auto* session = new QNDGVBGameManager();
  auto* model = new BingoCard(0, session->GetBingoGameData());
  auto* card = new Card(model);
  card->SetSession(session);
  card->SetObject("box", "R2_GamePlayScreen_00/CustomDaub", 150, 240);
  quandor::QNDBasicObject* mark = card->GetBox(7)->GetDaubMark();
  // These two assertions stop the test before a missing mark or a missing frame is dereferenced
  // below.
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(mark->GetCurrentSpriteFrame(), nullptr);
  EXPECT_EQ(mark->GetCurrentSpriteFrame()->getName(), "OceanBlue")
      << "the sheet \"CustomDaubIcon_00\" frame of the chosen dauber";
  const engine::Color4F blue = GameUtil::GetRGBvalues(0x45D3FB);
  EXPECT_FLOAT_EQ(mark->GetRed(), blue.r);
  EXPECT_FLOAT_EQ(mark->GetGreen(), blue.g);
  EXPECT_FLOAT_EQ(mark->GetBlue(), blue.b);
  // The test created these three objects and gives up its own references itself. The card goes
  // first, since it was built on the model and was given the session.
  card->release();
  model->release();
  session->release();
}

// The game data has no CustomDaub sheet, so there is nothing to match the owned ids against. The
// record must keep both ids through opening and closing, or one visit with missing data would
// erase the player's daubers.
TEST_F(InventoryScreens, AMissingDauberSheetGivesAnEmptyGridAndKeepsTheOwnedDaubers) {
  setGameData(R"({"rewards":[]})");
  setRecord(R"(,"daubSymbols":["d_1","d_3"])");
  auto* screen = show(new InventoryCustomizeScreen());
  EXPECT_EQ(screen->GetCells()->count(), 0u);
  screen->OnCloseClicked();
  frames(2);
  // Stops here if the list itself is gone, before the count is read.
  ASSERT_NE(record_->daubSymbols, nullptr);
  EXPECT_EQ(record_->daubSymbols->count(), 2u);
}

// Both purchases fall short by one coin: 499 against the 500 of d_2, then 299 against 300. The
// record's count of coin requests to friends differs between them, and it decides the first-time
// flag: 0 sets it, 1 leaves it clear.
TEST_F(InventoryScreens, TooFewCoinsForADauberOrACollectibleOpensTheOutOfCoinsCartAndSendsNothing) {
  setRecord(R"(,"coins":"499","daubSymbols":["d_1"],"requestedCoinsFromFriends":"0")");
  auto* screen = show(new InventoryCustomizeScreen());
  auto* locked = static_cast<InventoryCustomDaubCell*>(screen->GetCells()->objectAtIndex(1));
  ASSERT_TRUE(locked->IsLocked());
  tapButton(locked);  // a tap on the cell, through the screen's touch routing
  frames(3);
  // The cast checks the kind of screen on top as well as its presence: it gives null if the tap
  // opened some other screen.
  auto* popup = dynamic_cast<CustomDaubPurchase*>(manager()->GetTopScreen());
  ASSERT_NE(popup, nullptr);
  tapButton(popup->GetButtonByName("BuyBtn"));
  frames(2);
  EXPECT_NE(dynamic_cast<OutOfCoinsCart*>(manager()->GetTopScreen()), nullptr)
      << "the out-of-coins cart is up";
  // No coins have been asked from friends yet, so this shortage counts as the first and also makes
  // the player eligible for a coin reward.
  EXPECT_TRUE(GameUtil::GetInstance()->getFirstTimeOutOfCoins());
  EXPECT_TRUE(GameUtil::GetInstance()->getEligibleForCoinReward());
  EXPECT_EQ(record_->coins, 499) << "nothing was sent";
  // The dauber must stay locked as well: a purchase that fails for lack of coins may neither take
  // coins nor hand over the item.
  EXPECT_TRUE(locked->IsLocked());
  EXPECT_EQ(record_->coins, 499);

  // A collectible priced 300 with 299 coins.
  GameUtil::GetInstance()->setFirstTimeOutOfCoins(false);
  // The same record object is filled again, now one coin short of the collectible's price and with
  // one request to friends already made.
  setRecord(R"(,"coins":"299","requestedCoinsFromFriends":"1")");
  auto* details = show(new InventoryCollectablesDetailsScreen(setOf("Harbour")));
  details->GetPanel()->OnBuyButtonClicked();
  frames(3);
  auto* buy = dynamic_cast<CollectiblePurchaseScreen*>(manager()->GetTopScreen());
  // Without this stop, a missing purchase screen would make the next line call through a null
  // pointer.
  ASSERT_NE(buy, nullptr);
  buy->OnBuyClicked();
  frames(2);
  EXPECT_NE(dynamic_cast<OutOfCoinsCart*>(manager()->GetTopScreen()), nullptr)
      << "the out-of-coins cart is up";
  EXPECT_FALSE(GameUtil::GetInstance()->getFirstTimeOutOfCoins()) << "coins were asked from friends already";
}

}  // namespace
