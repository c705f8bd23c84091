// test-labels: net threading
// The fault matrix of a real-money purchase: each fault at each step of the
// road (the store cancelling, failing, answering late or never; the
// validation call failing in every way the local world can script; its
// answer lost after the grant; a kill of the application between steps),
// followed by what the road does next (a new start, the room carousel's
// loads). After every cell no paid purchase is lost and none is credited
// twice: the ledger holds one grant per payment, the record holds one credit
// per payment and agrees with the ledger with nothing left in its offsets,
// every payment is consumed and the store owns nothing. A payment the store
// cancelled or failed is no payment: crediting it would be the fault.
#include <gtest/gtest.h>

#include <cstdio>

#include "PurchaseRoad.h"

namespace purchasetest {
namespace {

using Outcome = host::DesktopStore::Outcome;

// How the store answers the purchase.
enum class Store {
  Pays,
  Cancels,
  Fails,
  PaysLate,          // pending, then paid while the purchase still waits
  PaysAfterTimeOut,  // pending past the bridge's store time-out, then paid
  NeverAnswers,      // the bridge's store time-out ends the purchase
};

struct Cell {
  const char* step;
  Store store;
  const char* fault;  // the local world's fault kind on the validation call; "" for none
  bool applied;       // the call took effect before its answer was lost
  bool killAfter;     // the application is killed once the fault has happened
};

const char* storeName(Store s) {
  switch (s) {
    case Store::Pays:
      return "pays";
    case Store::Cancels:
      return "cancels";
    case Store::Fails:
      return "fails";
    case Store::PaysLate:
      return "late";
    case Store::PaysAfterTimeOut:
      return "timed out";
    case Store::NeverAnswers:
      return "never";
  }
  return "?";
}

class FaultMatrix : public PurchaseRoad {
 protected:
  // Buys once with the cell's store answer and lets the road settle.
  void buy(Store store) {
    Outcomes outcomes;
    switch (store) {
      case Store::Pays:
        break;
      case Store::Cancels:
        store_->script({Outcome::Cancel});
        break;
      case Store::Fails:
        store_->script({Outcome::Fail});
        break;
      case Store::PaysLate:
      case Store::PaysAfterTimeOut:
        store_->script({Outcome::PendingThenPay});
        break;
      case Store::NeverAnswers:
        store_->script({Outcome::NeverAnswer});
        break;
    }
    const bool timesOut = store == Store::PaysAfterTimeOut || store == Store::NeverAnswers;
    std::unique_ptr<timertest::MovedClock> clock;
    if (timesOut) clock = std::make_unique<timertest::MovedClock>();
    gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
    settle();
    if (timesOut) {
      EXPECT_EQ(outcomes.total(), 0) << "waiting for the store";
      clock->clock().advanceSeconds(quandor::InAppHelper::kStoreTimeoutSeconds + 1);
      EXPECT_TRUE(testsupport::pumpUntil([&] { return outcomes.failed == 1; })) << "the time-out ends it";
    }
    if (store == Store::PaysLate || store == Store::PaysAfterTimeOut) {
      EXPECT_TRUE(store_->payPending());
      settle();
    }
  }
};

TEST_F(FaultMatrix, NoPaymentIsLostOrCreditedTwice) {
  const Cell cells[] = {
      {"store", Store::Cancels, "", false, false},
      {"store", Store::Fails, "", false, false},
      {"store", Store::PaysLate, "", false, false},
      {"store", Store::PaysAfterTimeOut, "", false, false},
      {"store", Store::NeverAnswers, "", false, false},
      {"validate", Store::Pays, "error", false, false},
      {"validate", Store::Pays, "http500", false, false},
      {"validate", Store::Pays, "garbage", false, false},
      {"validate", Store::Pays, "empty", false, false},
      {"validate", Store::Pays, "noresult", false, false},
      {"validate", Store::Pays, "delay", false, false},
      {"validate", Store::Pays, "http500", true, false},
      {"validate", Store::Pays, "garbage", true, false},
      {"validate", Store::Pays, "empty", true, false},
      {"validate", Store::Pays, "noresult", true, false},
      {"store late, validate", Store::PaysAfterTimeOut, "http500", true, false},
      {"pay, then kill", Store::Pays, "error", false, true},
      {"grant, then kill", Store::Pays, "http500", true, true},
      {"none", Store::Pays, "", false, false},
      {"none, then kill", Store::Pays, "", false, true},
  };
  const std::string product = "com.corvessa.harlowtidebingo.coinpack1";
  const double packCoins = 2000;
  std::printf("%-20s %-9s %-9s %-7s | %4s %7s %8s %8s %5s %s\n", "step", "store", "fault", "applied", "paid",
              "granted", "credited", "consumed", "owned", "verdict");
  int lost = 0, twice = 0;
  for (const Cell& cell : cells) {
    SCOPED_TRACE(std::string(cell.step) + " / " + storeName(cell.store) + " / " + cell.fault);
    const double before = record()->coins;
    const int grantsBefore = grants();
    int paid = 0, consumed = 0;
    int paidBase = store_->paidCount(product), consumedBase = store_->consumedCount(product);
    auto count = [&] {
      paid += store_->paidCount(product) - paidBase;
      consumed += store_->consumedCount(product) - consumedBase;
    };
    if (*cell.fault) {
      Json::Value fault;
      fault["method"] = kValidate;
      fault["kind"] = cell.fault;
      fault["apply"] = cell.applied;
      if (std::string(cell.fault) == "delay") fault["delayMs"] = 300;
      world_->fault(fault);
    }
    buy(cell.store);
    if (cell.killAfter) {
      count();
      restart();
      paidBase = consumedBase = 0;  // a new store process counts from 0
    }
    // The road goes on: the room carousel loads (twice, say).
    for (int i = 0; i < 2; ++i) {
      zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
      settle();
    }
    count();
    world_->clearFaults();
    const int granted = grants() - grantsBefore;
    const double credited = (record()->coins - before) / packCoins;
    const std::size_t owned = store_->owned().size();
    const bool good = granted == paid && credited == paid && consumed == paid && owned == 0 &&
                      record()->coins == ledgerCoins() && coinOffset() == 0 &&
                      bridge()->getPendingTransactions()->count() == 0 &&
                      bridge()->getState() == quandor::InAppHelper::kIdle;
    lost += paid > granted ? paid - granted : 0;
    twice += granted > paid ? granted - paid : 0;
    twice += credited > paid ? static_cast<int>(credited - paid) : 0;
    std::printf("%-20s %-9s %-9s %-7s | %4d %7d %8.0f %8d %5zu %s\n", cell.step, storeName(cell.store),
                *cell.fault ? cell.fault : "-", cell.applied ? "yes" : "no", paid, granted, credited,
                consumed, owned, good ? "ok" : "WRONG");
    const bool pays =
        cell.store != Store::Cancels && cell.store != Store::Fails && cell.store != Store::NeverAnswers;
    EXPECT_EQ(paid, pays ? 1 : 0) << "the store's answer as scripted";
    EXPECT_EQ(granted, paid) << "a payment lost or granted twice";
    EXPECT_DOUBLE_EQ(credited, paid) << "a payment lost or credited twice";
    EXPECT_EQ(consumed, paid);
    EXPECT_DOUBLE_EQ(record()->coins, ledgerCoins());
    EXPECT_DOUBLE_EQ(coinOffset(), 0);
    EXPECT_EQ(owned, 0u);
    EXPECT_EQ(bridge()->getPendingTransactions()->count(), 0u);
    EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kIdle);
  }
  std::printf("lost: %d, credited twice: %d\n", lost, twice);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(twice, 0);
}

}  // namespace
}  // namespace purchasetest
