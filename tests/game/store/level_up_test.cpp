// test-labels: gl
// The level-up popup pays the levels just reached once, at loading: the sums
// shown and credited for one, several and no levels, a skipped count beyond
// the level table, and the single credit when the game server is told.
#include <gtest/gtest.h>

#include "SessionPeer.h"
#include "StoreStage.h"
#include "framework/QNDBMFontLabel.h"
#include "game/popups/LevelUp.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/widgets/SettingsButton.h"

namespace {

using namespace screentest;

gvb::QNDGVBGameManager* game() { return gvb::QNDGVBGameManager::GetInstance(); }

std::string text(quandor::QNDBMFontLabel* l) { return l ? l->GetText() : "<none>"; }
// Gives the amount the record still carries as an offset under `key`. An absent entry, or one that
// is not a string, gives -1, which keeps "no entry" apart from an offset of 0.
int offset(gvb::GVBUserData* record, const char* key) {
  auto* s = dynamic_cast<engine::String*>(record->GetOffsetUserDataDictionary()->objectForKey(key));
  return s ? s->intValue() : -1;
}

// Each test queues levels in the session state, shows a popup, and compares what it paid with the
// record, the labels and the session flags. The levels to pay reach the popup through the session
// state and the record alone; its constructor takes nothing.
class LevelUpPopup : public storetest::StoreStage {
 protected:
  void SetUp() override {
    StoreStage::SetUp();
    // Set on the class, not on one popup, so TearDown has to put 0 back or the choice would stay
    // for later tests.
    gvb::LevelUp::SetVoiceChoiceForTesting(1);
    record_->GetLevelmanager()->InitializeLevelManager();
  }
  void TearDown() override {
    gvb::LevelUp::SetVoiceChoiceForTesting(0);
    StoreStage::TearDown();
  }
  // The record at level `level` (xp only, no gain counted), then `skipped`
  // levels queued.
  void reach(int level, int skipped) {
    // The test table takes 100 xp a level and level 1 starts at 0, so level 4 is (4 - 1) * 100 =
    // 300 xp.
    record_->GetLevelmanager()->UpdateXp((level - 1) * 100);
    session()->setSkipedLevelCount(skipped);
    session()->setQueueLevelUpPopup(true);
  }
};

TEST_F(LevelUpPopup, PaysTheLevelsJustReachedOnceAndShowsTheirSums) {
  // Level n pays 100 · n coins and n energy; the player is at level 4.
  const struct {
    // The levels paid are counted down from the current one. At level 4, 3 skipped pays 4 + 3 + 2
    // = 9 energy and 900 coins; 6 skipped stops at level 1, so 4 + 3 + 2 + 1 = 10 energy and 1000
    // coins; 0 pays nothing.
    int skipped;
    int coins, energy;
    const char* coinText;
  } cases[] = {{1, 400, 4, "400"}, {3, 900, 9, "900"}, {0, 0, 0, "0"}, {6, 1000, 10, "1,000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skipped);
    reach(4, c.skipped);
    // The record is carried from case to case, so the balances are taken afresh and only the
    // difference is checked.
    const double coins = record_->coins;
    const int energy = record_->energy;
    auto* popup = new gvb::LevelUp();
    popup->retain();
    show(popup);
    EXPECT_EQ(popup->GetCoinsPaid(), c.coins);
    EXPECT_EQ(popup->GetEnergyPaid(), c.energy);
    EXPECT_EQ(record_->coins, coins + c.coins);
    EXPECT_EQ(record_->energy, energy + c.energy);
    EXPECT_EQ(text(popup->GetCoinLabel()), c.coinText);
    EXPECT_EQ(text(popup->GetEnergyLabel()), std::to_string(c.energy));
    EXPECT_EQ(text(popup->GetLevelNumberLabel()), "4");
    EXPECT_EQ(text(popup->GetLevelTextLabel()), "4");
    // Loading uses up the count and the queue flag, so a later popup finds nothing left to pay.
    EXPECT_EQ(session()->getSkipedLevelCount(), 0);
    EXPECT_FALSE(session()->getQueueLevelUpPopup());
    EXPECT_TRUE(session()->getLevelUpPopupActive());
    // Close and Collect pay nothing more.
    popup->OnCloseClick();
    frame();
    frame();
    EXPECT_EQ(record_->coins, coins + c.coins);
    // The active flag is read only after the test's own reference is gone, since that reference
    // can keep the popup alive beyond its closing.
    popup->release();
    EXPECT_FALSE(session()->getLevelUpPopupActive());
    reset();
  }
}

TEST_F(LevelUpPopup, WithoutAGameServerTheRecordsOffsetCarriesTheCoinsOnce) {
  // A connected game server would take the coins out of the offset, so the case means something
  // only while disconnected.
  ASSERT_FALSE(game()->GetConnectionStatus());
  reach(3, 1);
  // The "coins" entry has to exist already: a missing one would read -1 and put the expected sum
  // off by one.
  const int before = offset(record_, "coins");
  show(new gvb::LevelUp());
  EXPECT_EQ(offset(record_, "coins"), before + 300);
  EXPECT_EQ(offset(record_, "energy"), 3);
}

TEST_F(LevelUpPopup, TheGameServersCreditIsTheOnlyOne) {
  bingotest::Peer peer;
  game()->Initialize("127.0.0.1", peer.port(), "HarlowTideBingo", "gildvane", "gildvanezone", "ZP_123",
                     gvb::BingoCurrencyEnergy);
  game()->DoConnect();
  // The first function pumps frames on both ends while the second is polled; without the pumping
  // the connection would not progress.
  ASSERT_TRUE(testsupport::pollUntil([] { bingotest::frames(*game()); },
                                     [] { return game()->GetConnectionStatus(); }));
  reach(3, 2);
  const int before = offset(record_, "coins");
  show(new gvb::LevelUp());
  // The wait ends at the first AENERGY. The ACOINS commands are gathered right after it with no
  // further wait, so they must have arrived by then.
  ASSERT_TRUE(testsupport::pollUntil([] { bingotest::frames(*game()); },
                                     [&] {
                                       int n = 0;
                                       for (const auto& op : peer.ops())
                                         n += op.params &&
                                              op.params->GetUtfString("cmd").value_or("") == "AENERGY";
                                       return n > 0;
                                     }));
  // Holds the amount of each ACOINS command, with -1 for one without a "coins" field. Comparing
  // the whole list proves both the sum, 300 + 200 = 500, and that it was sent once.
  std::vector<int> coins;
  for (const auto& op : peer.ops())
    if (op.params && op.params->GetUtfString("cmd").value_or("") == "ACOINS")
      coins.push_back(op.params->GetInt("coins").value_or(-1));
  EXPECT_EQ(coins, std::vector<int>{500});
  EXPECT_EQ(record_->coins, 1000 + 500);
  // The record's next offsets do not carry the coins the game server added.
  EXPECT_EQ(offset(record_, "coins"), before);
  EXPECT_EQ(offset(record_, "energy"), 0);
  game()->DoDisconnect();
  // Lets the disconnect run through while `peer` still exists; it is destroyed when the test
  // returns.
  for (int i = 0; i < 20; ++i) bingotest::frames(*game());
}

TEST_F(LevelUpPopup, TheSampleLevelTablePaysAndShowsTheLevelJustReached) {
  auto* data = engine::Dictionary::create();
  data->setObject(storetest::sheet("levels"), "levels");
  zephrin::ZPGameDataManager::GetInstance()->setGameData(data);
  // The level manager was set up from the earlier game data in SetUp, so it has to be initialized
  // again after the table is replaced.
  record_->GetLevelmanager()->InitializeLevelManager();
  // "Level 2" needs 100 xp and pays 150 coins and 6 energy; "Level 3" 250 xp,
  // 200 coins and 7 energy.
  const struct {
    // Reaching the needed xp exactly is enough for a level. Two levels at once add up: 150 + 200 =
    // 350 coins and 6 + 7 = 13 energy.
    int xp, skipped, coins, energy;
    const char* level;
  } cases[] = {{100, 1, 150, 6, "2"}, {250, 2, 350, 13, "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // reach() does not fit this table: it would give level 3 only 200 xp, short of the 250 needed.
    record_->GetLevelmanager()->UpdateXp(c.xp);
    session()->setSkipedLevelCount(c.skipped);
    session()->setQueueLevelUpPopup(true);
    const double coins = record_->coins;
    auto* popup = new gvb::LevelUp();
    popup->retain();
    show(popup);
    EXPECT_EQ(popup->GetCoinsPaid(), c.coins);
    EXPECT_EQ(popup->GetEnergyPaid(), c.energy);
    EXPECT_EQ(record_->coins, coins + c.coins);
    EXPECT_EQ(text(popup->GetLevelNumberLabel()), c.level);
    EXPECT_EQ(text(popup->GetLevelTextLabel()), c.level);
    popup->OnCloseClick();
    frame();
    frame();
    popup->release();
    reset();
  }
}

TEST_F(LevelUpPopup, NotLoggedInTheShareSwitchAndItsTitleAreHiddenAndCollectOnlyCloses) {
  session()->setFacebookLoggingIn(false);
  reach(2, 1);
  auto* popup = show(new gvb::LevelUp());
  EXPECT_FALSE(popup->IsShareOn());
  // The switch is still created when logged out; it is hidden, not absent.
  ASSERT_NE(popup->GetShareSwitch(), nullptr);
  EXPECT_FALSE(popup->GetShareSwitch()->IsVisible());
  quandor::QNDBasicObject* title = popup->GetLayoutObjectByName("ShareWithFriendsTittle");
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->IsVisible());
  // Drawn over the dimmed stack: the Collect button's green and the popup's
  // violet panel.
  clearFrame();
  frame();
  // The colour bounds are loose, so small changes in blending pass, while a missing button or
  // panel should not.
  const std::vector<uint8_t> collect = pixel(492, 164), panel = pixel(330, 250);
  ASSERT_EQ(collect.size(), 4u);
  EXPECT_LT(collect[0], 140);
  EXPECT_GT(collect[1], 130);
  EXPECT_LT(collect[2], 140);
  EXPECT_GT(panel[2], panel[1] + 40) << "violet";
  tapButton(popup->GetCollectButton());
  EXPECT_TRUE(popup->IsExitRequested());
}

}  // namespace
