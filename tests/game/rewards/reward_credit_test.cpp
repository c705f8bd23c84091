// test-labels: net threading
// The first-time gifts pay once into the shared balance of the local world:
// through the game server while it is connected (the record's next offsets
// carry nothing), through the record's offsets without it.
#include <gtest/gtest.h>

#include "PurchaseRoad.h"
#include "SessionPeer.h"
#include "framework/QNDJSONParser.h"
#include "game/rewards/FirstTimeReward.h"
#include "game/rewards/RewardCredit.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"

namespace purchasetest {
namespace {

gvb::QNDGVBGameManager* server() { return gvb::QNDGVBGameManager::GetInstance(); }

class RewardCredit : public PurchaseRoad {
 protected:
  void SetUp() override {
    PurchaseRoad::SetUp();
    if (HasFatalFailure()) return;
    auto* rewards = engine::Dictionary::create();
    for (const char* json :
         {R"({"id":"r_50","coins":0,"energy":7})", R"({"id":"r_53","coins":250,"energy":0})"}) {
      auto* vo = new gvb::RewardVO();  // born autoreleased
      vo->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json)));
      rewards->setObject(vo, vo->getId());
    }
    gvb::GameUtil::GetInstance()->setRewards(rewards);
  }
  void TearDown() override {
    if (server()->GetConnectionStatus()) {
      server()->DoDisconnect();
      for (int i = 0; i < 20; ++i) bingotest::frames(*server());
    }
    gvb::GameUtil::GetInstance()->setRewards(engine::Dictionary::create());
    PurchaseRoad::TearDown();
  }
  void connect() {
    server()->Initialize("127.0.0.1", world_->gamePort(), "HarlowTideBingo", "gildvane", "gildvanezone",
                         player(), gvb::BingoCurrencyEnergy);
    server()->DoConnect();
    ASSERT_TRUE(testsupport::pollUntil([] { bingotest::frames(*server()); },
                                       [] { return server()->GetConnectionStatus(); }));
  }
  int ledger(const char* key) { return world_->ledger(player())[key].asInt(); }
  // Saves the record's offsets and lets them and the game server's commands
  // reach the world, until the ledger holds the expected balances (or time
  // runs out).
  bool saveAndSettle(int coins, int energy) {
    const std::size_t saves = worldCalls("User.setOffsetData").size();
    manager()->SaveOffsetUserData();
    if (!testsupport::pollUntil([] { bingotest::frames(*server()); },
                                [&] { return worldCalls("User.setOffsetData").size() > saves && idle(); }))
      return false;
    testsupport::pollUntil([] { bingotest::frames(*server()); },
                           [&] { return ledger("coins") == coins && ledger("energy") == energy; }, 3000);
    for (int i = 0; i < 20; ++i) bingotest::frames(*server());
    return testsupport::pumpUntil([] { return idle(); });
  }
  static double offset(const char* key) {
    auto* s = dynamic_cast<engine::String*>(record()->GetOffsetUserDataDictionary()->objectForKey(key));
    return s ? std::stod(s->text()) : 0;
  }
};

TEST_F(RewardCredit, EachGiftReachesTheLedgerOnceWithAndWithoutTheGameServer) {
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "game server connected" : "no game server");
    if (connected) connect();
    if (HasFatalFailure()) return;
    record()->requestedCoinsFromFriends = false;
    record()->requestedFriendsForEnergy = false;
    const int coins = ledger("coins"), energy = ledger("energy");
    const double recordCoins = record()->coins;
    const int recordEnergy = record()->energy;

    auto* coinGift = new gvb::FirstTimeRewardOutOfCoin();  // the test's creation reference
    coinGift->OnCollectButtonClicked();
    auto* energyGift = new gvb::FirstTimeRewardOutOfEnergy();
    energyGift->OnCloseClicked();
    coinGift->release();
    energyGift->release();
    EXPECT_EQ(record()->coins, recordCoins + 250);
    EXPECT_EQ(record()->energy, recordEnergy + 7);

    // Two saves of the offsets: the gifts reach the ledger once, and stay
    // there once.
    for (int save = 0; save < 2; ++save) {
      ASSERT_TRUE(saveAndSettle(coins + 250, energy + 7));
      EXPECT_EQ(ledger("coins"), coins + 250) << save;
      EXPECT_EQ(ledger("energy"), energy + 7) << save;
    }
    EXPECT_EQ(offset("coins"), 0);
    EXPECT_EQ(offset("energy"), 0);
    if (connected) {
      server()->DoDisconnect();
      ASSERT_TRUE(testsupport::pollUntil([] { bingotest::frames(*server()); },
                                         [] { return !server()->GetConnectionStatus(); }));
    }
  }
}

TEST_F(RewardCredit, TheHelperSendsOnlyTheAmountsItIsGiven) {
  // Without a record only the game server is told; nothing is returned as
  // made while it is not connected.
  EXPECT_FALSE(gvb::CreditCoinsAndEnergy(nullptr, 10, 0));
  connect();
  if (HasFatalFailure()) return;
  const int coins = ledger("coins"), energy = ledger("energy");
  EXPECT_TRUE(gvb::CreditCoinsAndEnergy(record(), 40, 0));
  ASSERT_TRUE(saveAndSettle(coins + 40, energy));
  EXPECT_EQ(ledger("coins"), coins + 40);
  EXPECT_EQ(ledger("energy"), energy);
  EXPECT_EQ(offset("coins"), 0);
}

}  // namespace
}  // namespace purchasetest
