// test-labels: net threading
// A real-money purchase end to end: the desktop store pays and signs from its
// own thread, the bridge hands the receipt to the publisher, the local world
// validates and grants in the ledger, the game credits the record with the
// balances the backend confirmed. Then what must not lose or repeat it:
// refusals, lost answers, a restart with the purchase unconsumed, a store
// that cancels, fails or never answers.
#include <gtest/gtest.h>

#include "PurchaseRoad.h"
#include "framework/InAppNatives.h"
#include "game/store/StoreNotifications.h"

namespace purchasetest {
namespace {

using Outcome = host::DesktopStore::Outcome;
const std::string kCoinPack = "com.corvessa.harlowtidebingo.coinpack1";

TEST_F(PurchaseRoad, APaidPackIsGrantedOnceCreditedAndConsumedAndTheOffsetCarriesNothing) {
  Outcomes outcomes;
  const double coins = record()->coins, ledger = ledgerCoins();
  const int energy = record()->energy;
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("chippack01"));  // refused: one at a time
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_EQ(outcomes.failed, 1);
  EXPECT_DOUBLE_EQ(record()->coins, coins + 2000);
  EXPECT_EQ(record()->energy, energy);
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger + 2000);
  EXPECT_EQ(grants(), 1);
  EXPECT_DOUBLE_EQ(coinOffset(), 0) << "the grant is confirmed, not an offset";
  EXPECT_EQ(store_->consumedCount(kCoinPack), 1);
  EXPECT_TRUE(store_->owned().empty());
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 0u);
  EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kIdle);

  // Energy the same way, with its own pack.
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("chippack01"));
  settle();
  EXPECT_EQ(outcomes.completed, 2);
  EXPECT_EQ(record()->energy, energy + 20);
  EXPECT_EQ(world_->ledger(player())["energy"].asInt(), record()->energy);
  EXPECT_EQ(grants(), 2);
}

// Answers that are not a definitive verdict keep the purchase, unconsumed,
// for the next try; the next try is answered as the first and credited once.
TEST_F(PurchaseRoad, AnAnswerThatIsNoVerdictKeepsThePurchaseForALaterTry) {
  struct Case {
    const char* kind;
    bool granted;  // the world applied the call before its answer was lost
  };
  const Case cases[] = {{"http500", false},  {"garbage", false}, {"error", false},
                        {"noresult", false}, {"http500", true},  {"garbage", true}};
  int expectedGrants = 0;
  double expectedCoins = record()->coins;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.granted ? " after granting" : ""));
    Json::Value fault;
    fault["method"] = kValidate;
    fault["kind"] = c.kind;
    fault["apply"] = c.granted;
    world_->fault(fault);
    Outcomes outcomes;
    gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
    settle();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_DOUBLE_EQ(record()->coins, expectedCoins);
    EXPECT_EQ(store_->owned().size(), 1u) << "not consumed";
    EXPECT_EQ(bridge()->getPendingTransactions()->count(), 1u);
    // The room carousel's next load sends it again.
    zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
    settle();
    ++expectedGrants;
    expectedCoins += 2000;
    EXPECT_EQ(outcomes.completed, 1);
    EXPECT_EQ(grants(), expectedGrants);
    EXPECT_DOUBLE_EQ(record()->coins, expectedCoins);
    EXPECT_DOUBLE_EQ(ledgerCoins(), record()->coins);
    EXPECT_DOUBLE_EQ(coinOffset(), 0);
    EXPECT_TRUE(store_->owned().empty());
  }
}

TEST_F(PurchaseRoad, APurchaseLeftUnvalidatedSurvivesARestartAndIsCreditedOnce) {
  Json::Value fault;
  fault["method"] = kValidate;
  fault["kind"] = "http500";
  fault["apply"] = true;  // granted, answer lost
  world_->fault(fault);
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
  settle();
  ASSERT_EQ(store_->owned().size(), 1u);
  EXPECT_EQ(grants(), 1);

  // A new start: the stored queue holds it and the store delivers it again
  // at the product load; once the record is loaded it goes to the backend.
  restart();
  Outcomes outcomes;
  settle();
  EXPECT_EQ(outcomes.completed, 1) << "the kept receipt passes as the store signed it";
  EXPECT_EQ(outcomes.failed, 0);
  EXPECT_EQ(worldCalls(kValidate).size(), 2u) << "sent once more, not twice";
  EXPECT_EQ(grants(), 1);
  EXPECT_TRUE(store_->owned().empty());
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 0u);
  // The reloaded record held the grant already; the repeated answer adds nothing.
  EXPECT_DOUBLE_EQ(record()->coins, ledgerCoins());
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
}

TEST_F(PurchaseRoad, AQueuedPurchaseIsCreditedAsItsOwnPackWhileAnotherIsBought) {
  world_->failNext(kValidate);
  Outcomes outcomes;
  const double coins = record()->coins;
  const int energy = record()->energy;
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("chippack01"));
  settle();
  ASSERT_EQ(outcomes.failed, 1);
  ASSERT_EQ(bridge()->getPendingTransactions()->count(), 1u);
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_DOUBLE_EQ(record()->coins, coins + 2000);
  EXPECT_EQ(record()->energy, energy) << "the queued energy pack is not the current coin pack";
  zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
  settle();
  EXPECT_EQ(outcomes.completed, 2);
  EXPECT_DOUBLE_EQ(record()->coins, coins + 2000);
  EXPECT_EQ(record()->energy, energy + 20);
  EXPECT_EQ(store_->consumedCount("com.corvessa.harlowtidebingo.chippack01"), 1);
  EXPECT_EQ(store_->consumedCount(kCoinPack), 1);
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
}

TEST_F(PurchaseRoad, AForgedReceiptIsRefusedForGoodConsumedAndNotCredited) {
  Outcomes outcomes;
  zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();  // the validator in place
  const double coins = record()->coins, ledger = ledgerCoins();
  const std::string data =
      "{\"orderId\":\"FORGED.1\",\"productId\":\"" + kCoinPack + "\",\"purchaseToken\":\"x\"}";
  quandor::InAppNativeGoogleReceipt(kCoinPack, data, "0000", "");
  settle();
  EXPECT_EQ(outcomes.failed, 1);
  EXPECT_EQ(outcomes.completed, 0);
  EXPECT_DOUBLE_EQ(record()->coins, coins);
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger);
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 0u) << "a final refusal is settled";
}

TEST_F(PurchaseRoad, AStoreThatCancelsFailsOrNeverAnswersEndsThePurchaseWithoutACredit) {
  timertest::MovedClock clock;
  bridge()->SetTimeouts(30, 30);
  const double coins = record()->coins;
  store_->script({Outcome::Cancel, Outcome::Fail, Outcome::NeverAnswer});
  Outcomes outcomes;
  for (int i = 0; i < 3; ++i) {
    gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
    settle();
  }
  EXPECT_EQ(outcomes.cancelled, 1);
  EXPECT_EQ(outcomes.failed, 1);
  EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kPurchasing) << "waiting for the store";
  clock.clock().advanceSeconds(31);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return outcomes.failed == 2; }));
  EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kIdle);
  EXPECT_DOUBLE_EQ(record()->coins, coins);
  EXPECT_EQ(grants(), 0);
  // The store is not blocked: the next purchase goes through.
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_EQ(grants(), 1);
}

TEST_F(PurchaseRoad, APurchasePaidLaterIsCreditedWhenItsReceiptComes) {
  store_->script({Outcome::PendingThenPay});
  Outcomes outcomes;
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
  settle();
  EXPECT_EQ(outcomes.total(), 0);
  ASSERT_TRUE(store_->payPending());
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_EQ(grants(), 1);
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
}

// Outcomes added one at a time come after those scripted, in order; a held
// consumption keeps the purchase owned and the bridge waiting (the credit is
// made) until the store answers it.
TEST_F(PurchaseRoad, OutcomesAddedOneByOneAndAHeldConsumption) {
  store_->script({Outcome::Cancel});
  store_->scriptNext(Outcome::Fail);
  Outcomes outcomes;
  for (int i = 0; i < 2; ++i) {
    gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
    settle();
  }
  EXPECT_EQ(outcomes.cancelled, 1);
  EXPECT_EQ(outcomes.failed, 1);
  const double coins = record()->coins;
  store_->holdConsumptions(true);
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_EQ(grants(), 1);
  EXPECT_DOUBLE_EQ(record()->coins, coins + 2000);
  EXPECT_EQ(store_->owned().size(), 1u) << "held, not consumed";
  EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kPurchasing) << "waiting for the consumption";
  store_->holdConsumptions(false);
  settle();
  EXPECT_TRUE(store_->owned().empty());
  EXPECT_EQ(store_->consumedCount("com.corvessa.harlowtidebingo.coinpack1"), 1);
  EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kIdle);
  EXPECT_EQ(grants(), 1);
}

}  // namespace
}  // namespace purchasetest
