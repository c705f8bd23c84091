// test-labels: net threading
// Coin-priced purchases against the local world: the backend takes the price
// from the ledger and writes the holding; the record takes the holdings and
// the stated coin balance, so the coin offset is untouched. Answers that are
// not an explicit success with a stated balance change nothing.
#include <gtest/gtest.h>

#include "PurchaseRoad.h"
#include "framework/QNDString.h"
#include "game/session/CollectibleVO.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/PowerUpPackVO.h"
#include "game/store/GVBInGamePurchases.h"
#include "game/store/StoreNotifications.h"

namespace purchasetest {
namespace {

using gvb::GVBInGamePurchases;

int ZPBasicVOInt(engine::Object* value) { return value ? zephrin::ZPBasicVO::IntValue(value) : 0; }

class CoinPurchases : public PurchaseRoad {
 protected:
  void TearDown() override {
    kept_->release();
    PurchaseRoad::TearDown();
  }
  int powerUp(int n) const { return record()->GetPowerUpCount(n); }
  // A record of a game-data sheet, kept by the test for its whole run (the
  // sheet's array is autoreleased, as a store screen's would be).
  template <class T>
  T* item(const char* sheet, const std::string& id) {
    for (engine::Object* o : *zephrin::ZPGameDataManager::GetInstance()->GetVOArray<T>(sheet))
      if (static_cast<T*>(o)->getId() == id) {
        kept_->addObject(o);
        return static_cast<T*>(o);
      }
    return nullptr;
  }

 private:
  engine::Array* kept_ = engine::Array::createRetained();
};

TEST_F(CoinPurchases, APowerUpPackIsPaidFromTheLedgerAndTheOffsetIsUntouched) {
  CoinOutcomes outcomes;
  gvb::PowerUpPackVO* pack = item<gvb::PowerUpPackVO>("powerUpPacksCanvas", "pp_1");
  ASSERT_NE(pack, nullptr);
  const double coins = record()->coins, ledger = ledgerCoins();
  const int first = powerUp(1), third = powerUp(3), eighth = powerUp(8);
  EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchasePowerUp(pack));
  EXPECT_FALSE(GVBInGamePurchases::GetInstance()->PurchasePowerUp(pack)) << "one at a time";
  settle();
  EXPECT_EQ(outcomes.succeeded, 1);
  EXPECT_EQ(outcomes.failed, 1);
  EXPECT_EQ(outcomes.last, pack);
  EXPECT_DOUBLE_EQ(record()->coins, coins - 500);
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger - 500);
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
  EXPECT_EQ(powerUp(1), first + 1);
  EXPECT_EQ(powerUp(3), third + 1);
  EXPECT_EQ(powerUp(8), eighth) << "an item the pack does not hold keeps its count";
  EXPECT_EQ(worldCalls("InGamePurchase.updatePowerUps").size(), 1u);

  // A pack the ledger cannot pay is refused and changes nothing.
  gvb::PowerUpPackVO* dear = item<gvb::PowerUpPackVO>("powerUpPacksCanvas", "pp_2");
  ASSERT_NE(dear, nullptr);
  EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchasePowerUp(dear));
  settle();
  EXPECT_EQ(outcomes.failed, 2);
  EXPECT_DOUBLE_EQ(record()->coins, coins - 500);
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger - 500);
}

TEST_F(CoinPurchases, OnlyAnExplicitSuccessWithAStatedBalanceIsASuccess) {
  gvb::PowerUpPackVO* pack = item<gvb::PowerUpPackVO>("powerUpPacksCanvas", "pp_1");
  ASSERT_NE(pack, nullptr);
  const char* const answers[] = {
      R"({"status":"Failed","coinBalance":"10","powerUps_":{"powerItem1":"99"}})",
      R"({"status":"success","powerUps_":{"powerItem1":"99"}})",
      R"({"status":"success","coinBalance":"lots","powerUps_":{"powerItem1":"99"}})",
      R"({"coinBalance":"10","powerUps_":{"powerItem1":"99"}})",
      R"({"status":"error","coinBalance":"10"})",
      R"([])",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    Json::Value result;
    ASSERT_TRUE(Json::Reader().parse(answer, result));
    world_->answerNext("InGamePurchase.updatePowerUps", result);
    CoinOutcomes outcomes;
    const double coins = record()->coins;
    const int first = powerUp(1);
    EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchasePowerUp(pack));
    settle();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_DOUBLE_EQ(record()->coins, coins);
    EXPECT_DOUBLE_EQ(coinOffset(), 0);
    EXPECT_EQ(powerUp(1), first);
  }
  // A failed call (a server error) is a failure too.
  world_->faultNext("InGamePurchase.updatePowerUps", "http500");
  CoinOutcomes outcomes;
  EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchasePowerUp(pack));
  settle();
  EXPECT_EQ(outcomes.failed, 1);
}

TEST_F(CoinPurchases, ADauberIsAddedToTheOwnedOnesAndAnAnswerWithoutTheListKeepsThem) {
  gvb::CustomDaubVO* dauber = item<gvb::CustomDaubVO>("CustomDaub", "d_2");
  ASSERT_NE(dauber, nullptr);
  CoinOutcomes outcomes;
  const double coins = record()->coins;
  EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchaseCustomDaub(dauber));
  settle();
  ASSERT_EQ(outcomes.succeeded, 1);
  EXPECT_DOUBLE_EQ(record()->coins, coins - 500);
  ASSERT_NE(record()->daubSymbols, nullptr);
  const std::size_t owned = record()->daubSymbols->count();
  ASSERT_GE(owned, 1u);
  auto* lastOwned = dynamic_cast<engine::String*>(record()->daubSymbols->lastObject());
  ASSERT_NE(lastOwned, nullptr);
  EXPECT_EQ(lastOwned->text(), "d_2");

  Json::Value result;
  result["status"] = "success";
  result["coinBalance"] = std::to_string(static_cast<long long>(ledgerCoins()));
  world_->answerNext("InGamePurchase.updateDaub", result);
  EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchaseCustomDaub(dauber));
  settle();
  EXPECT_EQ(outcomes.succeeded, 2);
  EXPECT_EQ(record()->daubSymbols->count(), owned);
}

// A collectible of the game data's "treasures" sheet, bought with coins: the
// backend prices it by its record and pays from the ledger; the record holds
// the backend's count of it and the stated balance; a refusal changes
// nothing.
TEST_F(CoinPurchases, ACollectibleIsPaidFromTheLedgerAndHeldAsTheBackendCountsIt) {
  gvb::CollectibleVO* shell = item<gvb::CollectibleVO>("treasures", "t_1");
  ASSERT_NE(shell, nullptr) << "the game data holds the collectibles";
  ASSERT_NE(record()->collectibles, nullptr);
  auto held = [](const char* id) { return ZPBasicVOInt(record()->collectibles->objectForKey(id)); };
  const int shells = held("t_1");
  CoinOutcomes outcomes;
  const double coins = record()->coins, ledger = ledgerCoins();
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchaseCollectible(shell));
    settle();
    EXPECT_EQ(outcomes.succeeded, i);
    EXPECT_EQ(outcomes.last, shell);
    EXPECT_EQ(held("t_1"), shells + i);
  }
  EXPECT_DOUBLE_EQ(record()->coins, coins - 2 * shell->getValue());
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger - 2 * shell->getValue());
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
  EXPECT_EQ(worldCalls("InGamePurchase.updateCollectibles").size(), 2u);
  const Json::Value sent = worldCalls("InGamePurchase.updateCollectibles")[0]["params"];
  EXPECT_EQ(sent[1], "t_1");
  EXPECT_EQ(sent[2].asInt(), 1) << "one of it";
  const std::string stored = world_->records(player())["stored"]["collectibles_"]["S"].asString();
  EXPECT_NE(stored.find("\"t_1\":" + std::to_string(shells + 2)), std::string::npos) << stored;

  // One the backend does not sell is refused and changes nothing.
  auto* unknown = new gvb::CollectibleVO();  // autoreleased; the purchase retains it
  auto* fields = engine::Dictionary::create();
  fields->setObject(quandor::QNDString::createWithString("t_none"), "id");
  fields->setObject(quandor::QNDString::createWithLong(1), "value");
  unknown->InitWithDictionary(fields);
  const double left = record()->coins;
  EXPECT_TRUE(GVBInGamePurchases::GetInstance()->PurchaseCollectible(unknown));
  settle();
  EXPECT_EQ(outcomes.failed, 1);
  EXPECT_EQ(held("t_none"), 0);
  EXPECT_DOUBLE_EQ(record()->coins, left);
  EXPECT_DOUBLE_EQ(ledgerCoins(), left);
}

}  // namespace
}  // namespace purchasetest
