// test-labels: inventory net threading gl
// The inventory's coin-priced purchases and the set claim against the local
// world: a dauber bought from its popup with exactly enough coins unlocks its
// cell after the backend's success; a collectible bought from the details
// panel unlocks its grid button; a claimed set stays claimed through a kill
// and a new start, and the reward reaches the ledger once.
#include <gtest/gtest.h>

#include "PurchaseRoad.h"
#include "ScreenHarness.h"
#include "framework/QNDString.h"
#include "game/inventory/CollectibleSet.h"
#include "game/inventory/InventoryCollectablesDetailsScreen.h"
#include "game/inventory/InventoryCustomizeScreen.h"
#include "game/session/CollectibleVO.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/GameUtil.h"
#include "game/store/GVBInGamePurchases.h"
#include "shell/ApplicationPackage.h"

namespace purchasetest {
namespace {

using namespace gvb;

// Puts a headless GL screen stack on top of PurchaseRoad's world, so a test presses the real popup
// buttons and then compares three places: the screens, the player's record and the world's ledger.
class InventoryWorld : public PurchaseRoad {
 protected:
  void SetUp() override {
    // A failed ASSERT returns from SetUp at once, and googletest then skips the test body, so no
    // test runs without a GL context.
    ASSERT_NE(screentest::glView(), nullptr) << "no headless GL context";
    screentest::setWindow(960, 640, 1.0f, 0, 0);
    shell::setPackagePath(QND_APP_PACKAGE);
    // Dropped before the base set-up, so the GetInstance() call below cannot hand back session
    // state left by an earlier test.
    GameUtil::discardForTesting();
    PurchaseRoad::SetUp();
    GameUtil::GetInstance()->setLoadingInProgress(false);
    shell::JavaRegistry::add(kUtils, "IsConnectedToNetwork", "()Z",
                             [](const shell::JavaArgs&) { return shell::JavaValue(true); });
  }
  void TearDown() override {
    // The screens go first, while the world and the session they were built on still exist.
    screentest::settle();
    PurchaseRoad::TearDown();
    GameUtil::discardForTesting();
  }
  // Hands back the same pointer with its own type, so callers need no cast. The three frames let
  // the screen load and update before anything is read from it.
  template <class T>
  T* show(T* screen) {
    screentest::manager()->AddScreen(screen);
    screentest::frames(3);
    return screen;
  }
  // Frames of the stack until the world is quiet.
  void settleScreens() {
    // The two steps alternate because a reply can change the screens, and frames can start more
    // work. The unqualified settle() is the fixture's, not screentest::settle(), which is always
    // named in full here.
    for (int i = 0; i < 4; ++i) {
      settle();
      screentest::frames(3);
    }
  }
  // Builds a new array from the game data current at the time of the call, so it has to be called
  // again after restart().
  static engine::Array* harbour() {
    engine::Array* out = engine::Array::create();
    for (engine::Object* o :
         *zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CollectibleVO>("treasures"))
      if (static_cast<CollectibleVO*>(o)->getWorld() == "Harbour") out->addObject(o);
    return out;
  }
  // Writes the count straight into the player's record, replacing any earlier one. No purchase is
  // made.
  static void own(const std::string& id, int n) {
    record()->collectibles->setObject(quandor::QNDString::createWithInt(n), id);
  }
  // Read from the world's side, so it shows what was delivered and not merely what the local
  // record says.
  double ledgerEnergy() { return world_->ledger(player())["energy"].asDouble(); }
};

TEST_F(InventoryWorld, ADauberBoughtWithExactlyEnoughCoinsUnlocksItsCell) {
  auto* screen = show(new InventoryCustomizeScreen());
  auto* cell = static_cast<InventoryCustomDaubCell*>(screen->GetCells()->objectAtIndex(1));
  ASSERT_EQ(cell->getCustomDaub()->getId(), "d_2");
  ASSERT_TRUE(cell->IsLocked());
  // With the balance equal to the price, a check that demanded more than the price would refuse
  // the purchase.
  record()->coins = 500;  // exactly the price (the ledger holds more)
  const double ledger = ledgerCoins();
  cell->DaubCellSelected();
  screentest::frames(3);
  // The cast gives null if any other class of screen is on top, which the next assertion catches.
  auto* popup = dynamic_cast<CustomDaubPurchase*>(screentest::manager()->GetTopScreen());
  ASSERT_NE(popup, nullptr);
  popup->OnBuyClicked();
  settleScreens();
  EXPECT_FALSE(cell->IsLocked()) << "the cell shows USE after the backend's success";
  EXPECT_EQ(screentest::manager()->GetTopScreen(), screen) << "the popup and the modal closed";
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger - 500);
  EXPECT_EQ(worldCalls(GVBInGamePurchases::kDaubMethod).size(), 1u);
  // Chosen now, it is the current dauber.
  cell->DaubCellSelected();
  screentest::frame();
  EXPECT_EQ(GameUtil::GetInstance()->getCurrentDauber()->getId(), "d_2");
}

TEST_F(InventoryWorld, ACollectibleBoughtFromThePanelUnlocksItsButton) {
  auto* screen = show(new InventoryCollectablesDetailsScreen(harbour()));
  auto* first = static_cast<InventoryCollectablesButton*>(screen->GetGridButtons()->objectAtIndex(0));
  ASSERT_TRUE(first->IsLocked());
  screen->GetPanel()->OnBuyButtonClicked();
  screentest::frames(3);
  auto* popup = dynamic_cast<CollectiblePurchaseScreen*>(screentest::manager()->GetTopScreen());
  ASSERT_NE(popup, nullptr);
  popup->OnBuyClicked();
  settleScreens();
  EXPECT_FALSE(first->IsLocked());
  EXPECT_FALSE(screen->GetPanel()->IsLocked());
  EXPECT_EQ(CollectibleSet::OwnedCount(record()->collectibles, first->GetCollectible()->getId()), 1);
  EXPECT_EQ(worldCalls(GVBInGamePurchases::kCollectiblesMethod).size(), 1u);
}

TEST_F(InventoryWorld, AClaimedSetStaysClaimedAfterARestartAndItsRewardReachesTheLedgerOnce) {
  engine::Array* set = harbour();
  for (engine::Object* o : *set) own(static_cast<CollectibleVO*>(o)->getId(), 1);
  // The claim takes one copy, so t_1 goes from 2 to 1. If the second ClaimReward() also took one,
  // the count below would be 0.
  own("t_1", 2);
  const double energy = ledgerEnergy();
  auto* screen = show(new InventoryCollectablesDetailsScreen(set));
  ASSERT_TRUE(screen->GetClaimButton()->IsVisible());
  screen->ClaimReward();
  screen->ClaimReward();
  EXPECT_EQ(CollectibleSet::OwnedCount(record()->collectibles, "t_1"), 1);
  manager()->SaveOffsetUserData();
  settleScreens();
  EXPECT_DOUBLE_EQ(ledgerEnergy(), energy + 10) << "the set reward's energy, once";
  // Empties the stack before the restart. The old screen and set belong to the run that ends here
  // and are not used again.
  screentest::settle();

  restart();
  EXPECT_TRUE(CollectibleSet::IsClaimed(harbour(), record()->collectibleSetComplete));
  // Owning the full set again leaves the claimed mark as the only reason for the button to stay
  // hidden.
  for (engine::Object* o : *harbour()) own(static_cast<CollectibleVO*>(o)->getId(), 1);
  auto* again = show(new InventoryCollectablesDetailsScreen(harbour()));
  EXPECT_TRUE(again->IsClaimed());
  EXPECT_FALSE(again->GetClaimButton()->IsVisible());
  again->ClaimReward();
  manager()->SaveOffsetUserData();
  settleScreens();
  EXPECT_DOUBLE_EQ(ledgerEnergy(), energy + 10);
}

}  // namespace
}  // namespace purchasetest
