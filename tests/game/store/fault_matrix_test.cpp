// test-labels: net threading
// The fault matrix of a real-money purchase: each fault at each step of the
// road (the validation call failing in every way the local world can script,
// its answer lost after the grant, a kill of the application between steps),
// followed by what the road does next (a new start, the room carousel's
// loads). After every cell no paid purchase is lost and none is credited
// twice: the ledger holds one grant per payment, the record agrees with the
// ledger with nothing left in its offsets, and the store owns nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "PurchaseRoad.h"

namespace purchasetest {
namespace {

struct Cell {
  const char* step;
  const char* fault;  // the local world's fault kind on the validation call; "" for none
  bool applied;       // the call took effect before its answer was lost
  bool killAfter;     // the application is killed once the fault has happened
};

class FaultMatrix : public PurchaseRoad {};

TEST_F(FaultMatrix, NoPaymentIsLostOrCreditedTwice) {
  const Cell cells[] = {
      {"validate", "error", false, false},
      {"validate", "http500", false, false},
      {"validate", "garbage", false, false},
      {"validate", "empty", false, false},
      {"validate", "noresult", false, false},
      {"validate", "delay", false, false},
      {"validate", "http500", true, false},
      {"validate", "garbage", true, false},
      {"validate", "empty", true, false},
      {"validate", "noresult", true, false},
      {"pay, then kill", "error", false, true},
      {"grant, then kill", "http500", true, true},
      {"none", "", false, false},
      {"none, then kill", "", false, true},
  };
  std::printf("%-18s %-9s %-7s | %4s %7s %8s %6s %s\n", "step", "fault", "applied", "paid", "granted",
              "credited", "owned", "verdict");
  const std::string product = "com.corvessa.harlowtidebingo.coinpack1";
  int paid = 0;
  bool allGood = true;
  for (const Cell& cell : cells) {
    SCOPED_TRACE(std::string(cell.step) + " / " + cell.fault);
    const double before = record()->coins;
    if (*cell.fault) {
      Json::Value fault;
      fault["method"] = kValidate;
      fault["kind"] = cell.fault;
      fault["apply"] = cell.applied;
      if (std::string(cell.fault) == "delay") fault["delayMs"] = 300;
      world_->fault(fault);
    }
    gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
    settle();
    ++paid;
    if (cell.killAfter) restart();
    // The road goes on: the room carousel loads (twice, say).
    for (int i = 0; i < 2; ++i) {
      zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
      settle();
    }
    const int granted = grants();
    const double credited = record()->coins - before;
    const std::size_t owned = store_->owned().size();
    const bool good = granted == paid && record()->coins == ledgerCoins() && coinOffset() == 0 &&
                      owned == 0 && bridge()->getPendingTransactions()->count() == 0;
    allGood = allGood && good;
    std::printf("%-18s %-9s %-7s | %4d %7d %8.0f %6zu %s\n", cell.step, *cell.fault ? cell.fault : "-",
                cell.applied ? "yes" : "no", paid, granted, credited, owned, good ? "ok" : "WRONG");
    EXPECT_EQ(granted, paid) << "a payment lost or granted twice";
    EXPECT_DOUBLE_EQ(record()->coins, ledgerCoins());
    EXPECT_DOUBLE_EQ(coinOffset(), 0);
    EXPECT_EQ(owned, 0u);
  }
  std::printf("lost: %d, credited twice: %d\n", paid - grants() > 0 ? paid - grants() : 0,
              grants() - paid > 0 ? grants() - paid : 0);
  EXPECT_TRUE(allGood);
}

}  // namespace
}  // namespace purchasetest
