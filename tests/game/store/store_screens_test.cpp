// test-labels: gl
// The coin, energy and power-up stores and the two carts on the screen
// harness, laid out from the sample package with the local world's sample
// packs: which pack each row buys and shows, offer mode and the struck
// rows, rows and carts whose pack is missing, the links between the stores,
// and the one-off gifts that closing may open.
#include <gtest/gtest.h>

#include "StoreStage.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "game/cards/WaitingRoomView.h"
#include "game/rewards/FirstTimeReward.h"
#include "game/round/RoundNotifications.h"
#include "game/session/RewardVO.h"
#include "game/session/StrikeOutVO.h"
#include "game/store/GVBInGamePurchases.h"
#include "game/store/PurchaseCoinView.h"
#include "game/store/PurchaseEnergyView.h"
#include "game/store/PurchaseItem.h"
#include "game/store/PurchasePowerUpScreen.h"
#include "game/store/StoreCarts.h"
#include "game/store/StoreNotifications.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "game/widgets/ExitGamePopup.h"
#include "publisher/inapp/InAppNotifications.h"

namespace {

using namespace screentest;
using storetest::StoreStage;

std::string labelText(quandor::QNDBMFontLabel* label) { return label ? label->GetText() : "<none>"; }

// The tests below share one pattern: set the seams, session or record first, then show() a screen,
// act on it, and read bought(), the session or the top screen. bought() gives the id of the pack
// handed to the store and is compared with "" when nothing was bought. Tests that loop over cases
// call reset() so that one case's screens and purchase do not leak into the next.
class Stores : public StoreStage {
 protected:
  void tapRow(gvb::PurchaseItem* row) { tapButton(row); }
};

// Rows are found by button name because GetRow() counts the other way: GetRow(0) holds
// "coinpack1", which is "Buy05" on the screen, while "Buy01" holds "coinpack05".
TEST_F(Stores, EachCoinRowBuysAndShowsItsPack) {
  // "Buy01" is the top row and buys the largest pack.
  const struct {
    const char* button;
    const char* pack;
    // Price texts are compared whole, including the space after the dollar sign and the one at the
    // end.
    const char* price;
    // Total and amount differ in each row but the last, so labels bound the wrong way round show
    // up: "coinpack02" must give 6,000 as total and 5,000 as amount. "coinpack1" has 2,000 in
    // both.
    const char* total;
    const char* amount;
  } rows[] = {{"Buy01", "coinpack05", "$ 49.99 ", "90,000", "60,000"},
              {"Buy02", "coinpack04", "$ 19.99 ", "32,000", "24,000"},
              {"Buy03", "coinpack03", "$ 9.99 ", "14,000", "11,000"},
              {"Buy04", "coinpack02", "$ 4.99 ", "6,000", "5,000"},
              {"Buy05", "coinpack1", "$ 1.99 ", "2,000", "2,000"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.button);
    // Each row gets a fresh store, since a tap starts a purchase and the store stays open behind
    // it.
    auto* store = show(new gvb::PurchaseCoinView());
    gvb::PurchaseItem* row = nullptr;
    for (int i = 0; i < gvb::PurchaseCoinView::kRows; ++i)
      if (store->GetRow(i)->GetObjectName() == std::string("PurchaseCoinView_00/") + r.button)
        row = store->GetRow(i);
    // A button name that matches no row leaves the pointer null; the assertion ends the test here,
    // before the row is dereferenced below.
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->GetInappVO(), nullptr);
    EXPECT_EQ(row->GetInappVO()->getId(), r.pack);
    EXPECT_EQ(labelText(row->GetPriceLabel()), r.price);
    EXPECT_EQ(labelText(row->GetTotalLabel()), r.total);
    EXPECT_EQ(labelText(row->GetAmountLabel()), r.amount);
    tapRow(row);
    EXPECT_EQ(bought(), r.pack);
    EXPECT_FALSE(store->IsExitRequested()) << "a store stays open while its purchase runs";
    reset();
  }
}

// The buttons count down from the largest pack while the price texts count up from the smallest,
// so the two must be paired crosswise: "EnergyButton05" and "PriceTextbox01" both belong to
// "chippack01".
TEST_F(Stores, EnergyButtonsBindInReverseAndPriceTextsStraight) {
  const struct {
    const char* button;
    const char* pack;
    const char* price;
    const char* total;
  } rows[] = {{"EnergyButton01", "chippack05", "$ 49.99 ", "=900 Chips"},
              {"EnergyButton02", "chippack04", "$ 19.99 ", "=320 Chips"},
              {"EnergyButton03", "chippack03", "$ 9.99 ", "=140 Chips"},
              {"EnergyButton04", "chippack02", "$ 4.99 ", "=60 Chips"},
              {"EnergyButton05", "chippack01", "$ 1.99 ", "=20 Chips"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.button);
    auto* store = show(new gvb::PurchaseEnergyView());
    gvb::PurchaseItem* row = nullptr;
    for (int i = 0; i < gvb::PurchaseEnergyView::kRows; ++i)
      if (store->GetRow(i)->GetObjectName() == std::string("PurchaseEnergyView_00/") + r.button)
        row = store->GetRow(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetInappVO()->getId(), r.pack);
    // "PriceTextbox01" (the bottom row's price) shows "chippack01": each
    // row's price sits on its own button.
    EXPECT_EQ(labelText(row->GetPriceLabel()), r.price);
    // labelText() accepts a missing label but the position check below does not, hence this
    // assertion between them.
    ASSERT_NE(row->GetPriceLabel(), nullptr);
    // The text alone would not prove the pairing, because a right price could still stand beside
    // another button. The label's y origin must be its own row's centre less 6.
    EXPECT_EQ(row->GetPriceLabel()->GetOrigin().y, row->GetCenterY() - 6);
    EXPECT_EQ(labelText(row->GetTotalLabel()), r.total);
    tapRow(row);
    EXPECT_EQ(bought(), r.pack);
    reset();
  }
}

// In a waiting room a tap does not reach the store. It leaves two things in the session: the flag
// that a purchase is due in card selection, and the very pack object of the tapped row, here row
// 0's "coinpack1".
TEST_F(Stores, InAWaitingRoomARowLeavesTheGameAndKeepsItsPackForCardSelection) {
  session()->setInWaitingRoom(true);
  auto* store = show(new gvb::PurchaseCoinView());
  tapRow(store->GetRow(0));
  EXPECT_EQ(bought(), "") << "nothing is bought inside the game";
  EXPECT_TRUE(session()->getPurchaseInCardSelection());
  EXPECT_EQ(session()->getInAppItemSelected(), pack("coinpack1"));
}

// Types 3 and 6 put both stores in offer mode, type 4 the coin store alone, type 5 the energy
// store alone and type 2 neither. The first case has type 3 without a present offer, so a store
// that looked at the type alone would fail it.
TEST_F(Stores, OfferModeFollowsTheOffersPopupType) {
  const struct {
    bool present;
    int popupType;
    bool coin, energy;
  } cases[] = {{false, 3, false, false}, {true, 2, false, false}, {true, 3, true, true},
               {true, 4, true, false},   {true, 5, false, true},  {true, 6, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.present) + " type " + std::to_string(c.popupType));
    // The seam is set before the stores are made, and the lambda keeps its own copy of the case.
    // The sale type stays 1 throughout, so the popup type and the offer's presence are what
    // varies.
    gvb::StoreSeams::Get().currentOffer = [c] { return gvb::StoreOffer{c.present, c.popupType, 1}; };
    auto* coin = show(new gvb::PurchaseCoinView());
    EXPECT_EQ(coin->IsOfferMode(), c.coin);
    auto* energy = show(new gvb::PurchaseEnergyView());
    EXPECT_EQ(energy->IsOfferMode(), c.energy);
    reset();
  }
}

// The popup type is fixed at 3, which puts the coin store in offer mode whenever the offer is
// present. Sale type 0 keeps the "Welcome" title even then, and sale type 2 without a present
// offer must not bring up "Strikeout".
TEST_F(Stores, TitlesFollowTheSaleType) {
  const struct {
    bool offer;
    int saleType;
    std::vector<std::string> shown;
  } cases[] = {{false, 2, {"Welcome"}},
               {true, 0, {"Welcome"}},
               {true, 1, {"Weekend", "Star1", "Star2"}},
               {true, 2, {"Strikeout", "Star1", "Star2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offer) + " sale " + std::to_string(c.saleType));
    gvb::StoreSeams::Get().currentOffer = [c] { return gvb::StoreOffer{c.offer, 3, c.saleType}; };
    auto* store = show(new gvb::PurchaseCoinView());
    // Titles that do not apply are gone from the layout, so a lookup by name tells which are left.
    // The names are tried in the same order as the expected lists, because the vectors are
    // compared element by element.
    std::vector<std::string> shown;
    for (const char* t : {"Welcome", "Weekend", "Strikeout", "Star1", "Star2"})
      if (store->GetLayoutObjectByName(std::string("PurchaseCoinView_00/") + t)) shown.push_back(t);
    EXPECT_EQ(shown, c.shown);
    reset();
  }
}

TEST_F(Stores, InOfferModeOnlyAStruckRowShowsItsSale) {
  // Popup type 3 covers the coin store and sale type 2 is the one with the "Strikeout" title.
  gvb::StoreSeams::Get().currentOffer = [] { return gvb::StoreOffer{true, 3, 2}; };
  auto* store = show(new gvb::PurchaseCoinView());
  gvb::PurchaseItem* plain = store->GetRow(0);   // "coinpack1": 2,000 struck to 2,000
  gvb::PurchaseItem* struck = store->GetRow(1);  // "coinpack02": 6,000 struck to 5,000
  ASSERT_FALSE(plain->IsStruck());
  ASSERT_TRUE(struck->IsStruck());
  EXPECT_EQ(labelText(plain->GetAmountLabel()), "2,000");
  EXPECT_EQ(plain->GetStrikeLabel(), nullptr);
  EXPECT_EQ(plain->GetStrikeImage(), nullptr);
  // Striking changes what the amount label says. Outside offer mode "coinpack02" shows 5,000 as
  // its amount; here the amount label carries 6,000 and the 5,000 moves to the strike label.
  EXPECT_EQ(labelText(struck->GetAmountLabel()), "6,000");
  EXPECT_EQ(labelText(struck->GetStrikeLabel()), "5,000");
  EXPECT_NE(struck->GetStrikeImage(), nullptr);
}

TEST_F(Stores, ABonusAboveZeroIsShownElseTheEnergyRowsPlusIsHidden) {
  auto* store = show(new gvb::PurchaseEnergyView());
  // "chippack01" has no bonus: its "Plus5" is hidden and kept by the row.
  gvb::PurchaseItem* none = store->GetRow(0);
  // The row holds on to the image when it hides it, which is why the image is reached through the
  // row here, while the visible "Plus4" below is reached through the layout.
  ASSERT_NE(none->GetPlusImage(), nullptr);
  EXPECT_EQ(none->GetPlusImage()->GetObjectName(), "Plus5");
  EXPECT_FALSE(none->GetPlusImage()->IsVisible());
  // "chippack02" has 20 %: its "Plus4" stays.
  EXPECT_EQ(store->GetRow(1)->GetPlusImage(), nullptr);
  EXPECT_TRUE(store->GetLayoutObjectByName("Plus4")->IsVisible());
}

TEST_F(Stores, ARowWhosePackIsMissingIsDisabledAndBuysNothing) {
  // The packs are keyed by their full package name, so the short id goes through GetPackage()
  // first. The pack must be removed before the store is made, because the row takes its pack while
  // the store is laid out.
  inApp()->getInAppVOs()->removeObjectForKey(inApp()->GetPackage("coinpack03"));
  auto* store = show(new gvb::PurchaseCoinView());
  gvb::PurchaseItem* row = store->GetRow(2);
  EXPECT_EQ(row->GetInappVO(), nullptr);
  EXPECT_EQ(row->getCurrentState(), gvb::Button::kDisabled);
  EXPECT_EQ(row->GetPriceLabel(), nullptr);
  EXPECT_EQ(row->GetTotalLabel(), nullptr);
  // The handler is called directly as well as through a tap: the disabled state may stop the tap,
  // but the handler itself must also cope with a null pack.
  row->ProcessButton();
  tapRow(row);
  frame();  // and it draws
  EXPECT_EQ(bought(), "");
  EXPECT_EQ(manager()->GetTopScreen(), store);
}

TEST_F(Stores, ACartWhosePackIsMissingShowsNoOfferAndBuysNothing) {
  // As with the rows, the pack goes before the cart is made. The cart then has no pack, price or
  // amount, yet it still has its button, only disabled.
  inApp()->getInAppVOs()->removeObjectForKey(inApp()->GetPackage("chippack01"));
  auto* cart = show(new gvb::OutOfEnergyCart());
  EXPECT_EQ(cart->GetPack(), nullptr);
  EXPECT_EQ(cart->GetPriceLabel(), nullptr);
  EXPECT_EQ(cart->GetAmountLabel(), nullptr);
  ASSERT_NE(cart->GetBuyNowButton(), nullptr);
  EXPECT_EQ(cart->GetBuyNowButton()->getCurrentState(), gvb::Button::kDisabled);
  // Called past the disabled button, the handler must neither buy nor close the cart, so the cart
  // is still the top screen after a frame.
  cart->OnPurchaseButtonClicked();
  frame();
  EXPECT_EQ(bought(), "");
  EXPECT_EQ(manager()->GetTopScreen(), cart);
}

// The two carts differ in when they close. The coins cart asks to exit with the tap that buys,
// whereas the energy cart stays until a validation is announced.
TEST_F(Stores, CartsOfferTheirPackAndTheCoinsCartLeavesBeforeBuying) {
  auto* coins = show(new gvb::OutOfCoinsCart());
  EXPECT_EQ(labelText(coins->GetPriceLabel()), "$ 1.99 ");
  EXPECT_EQ(labelText(coins->GetAmountLabel()), "2,000");
  tapButton(coins->GetBuyNowButton());
  EXPECT_EQ(bought(), "coinpack1");
  EXPECT_TRUE(coins->IsExitRequested());
  reset();

  auto* energy = new gvb::OutOfEnergyCart();
  energy->retain();  // looked at after the stack let it go
  show(energy);
  EXPECT_EQ(labelText(energy->GetAmountLabel()), "20");
  tapButton(energy->GetBuyNowButton());
  EXPECT_EQ(bought(), "chippack01");
  EXPECT_FALSE(energy->IsExitRequested()) << "the energy cart waits for the validation";
  // Any validated purchase closes it.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      zephrin::InAppNotifications::kPurchaseValidatingCompleted, pack("coinpack02"));
  // The pack announced above is "coinpack02" although the cart sold "chippack01": the cart does
  // not compare the pack with its own.
  frame();
  EXPECT_TRUE(energy->IsExitRequested());
  // Balances the retain() above. It comes after the last look at the cart, which the stack may
  // have let go by now.
  energy->release();
}

// The tap stores the pack and the flag in the session as a coin row does, but the cart asks for no
// exit, although nothing will be validated for it here.
TEST_F(Stores, TheEnergyCartInAWaitingRoomLeavesTheGameAndStays) {
  session()->setInWaitingRoom(true);
  auto* cart = show(new gvb::OutOfEnergyCart());
  tapButton(cart->GetBuyNowButton());
  EXPECT_EQ(bought(), "");
  EXPECT_EQ(session()->getInAppItemSelected(), pack("chippack01"));
  EXPECT_TRUE(session()->getPurchaseInCardSelection());
  EXPECT_FALSE(cart->IsExitRequested());
}

// On a store the back key closes, as the dauber customisation test shows; on this cart it opens
// the exit popup on top and the out-of-coins flag reads true.
TEST_F(Stores, TheBackKeyOnACartIsTheExitPopupNotClose) {
  show(new gvb::OutOfCoinsCart());
  manager()->GetTopScreen()->HandleBackButton();
  frame();
  EXPECT_NE(topAs<gvb::ExitGamePopup>(), nullptr);
  EXPECT_TRUE(session()->getOutOfCoinsActive());
}

// Closing a store or cart: the one-off gift opens only when the player ran
// out, never had it, and is eligible.
TEST_F(Stores, ClosingOpensTheOneOffGiftOnlyUnderAllThreeConditions) {
  // The first case meets all three conditions and opens the gift. Each of the others breaks
  // exactly one: not the first time, already requested, not eligible.
  const struct {
    bool firstTime, requested, eligible, gift;
  } cases[] = {{true, false, true, true},
               {false, false, true, false},
               {true, true, true, false},
               {true, false, false, false}};
  // Each way of closing is run against each case, 4 by 4. The coins member picks which session
  // flags and record field are set, and which gift is looked for.
  struct Closer {
    const char* name;
    bool coins;
    std::function<void()> open;
  };
  const Closer closers[] = {
      {"coin store", true, [] { show(new gvb::PurchaseCoinView())->OnCloseClicked(); }},
      {"coins cart", true, [] { show(new gvb::OutOfCoinsCart())->OnCloseClicked(); }},
      {"energy store", false, [] { show(new gvb::PurchaseEnergyView())->OnCloseClicked(); }},
      {"energy cart", false, [] { show(new gvb::OutOfEnergyCart())->OnCloseClicked(); }}};
  for (const Closer& closer : closers) {
    for (const auto& c : cases) {
      // The trace ends in the three conditions as digits, so "coins cart 101" is the first time,
      // not requested and eligible.
      SCOPED_TRACE(std::string(closer.name) + " " + std::to_string(c.firstTime) +
                   std::to_string(c.requested) + std::to_string(c.eligible));
      // Coins and energy have separate flags, so setting the wrong pair would leave the tested
      // screen with whatever it had before.
      if (closer.coins) {
        session()->setFirstTimeOutOfCoins(c.firstTime);
        session()->setEligibleForCoinReward(c.eligible);
        record_->requestedCoinsFromFriends = c.requested;
      } else {
        session()->setFirstTimeOutOfEnergy(c.firstTime);
        session()->setEligibleForEnergyReward(c.eligible);
        record_->requestedFriendsForEnergy = c.requested;
      }
      closer.open();
      frame();
      const bool gift = closer.coins ? topAs<gvb::FirstTimeRewardOutOfCoin>() != nullptr
                                     : topAs<gvb::FirstTimeRewardOutOfEnergy>() != nullptr;
      EXPECT_EQ(gift, c.gift);
      reset();
    }
  }
}

// Runs the out-of-coins gift twice in a row. The first closing of a cart opens it, closing the
// gift marks the record, and that mark alone is enough to keep the second closing from opening it
// again, as in the third case of the test above.
TEST_F(Stores, TheGiftOpensOnceBecauseItMarksTheRecord) {
  auto* gift53 = new gvb::RewardVO();  // born autoreleased
  gift53->InitWithDictionary(static_cast<engine::Dictionary*>(
      quandor::QNDJSONParser::ParseData(R"({"id":"r_53","coins":250,"energy":0})")));
  // The reward is put into the session under its own id before the gift screen can open.
  session()->getRewards()->setObject(gift53, "r_53");
  session()->setFirstTimeOutOfCoins(true);
  session()->setEligibleForCoinReward(true);
  show(new gvb::OutOfCoinsCart())->OnCloseClicked();
  frame();
  auto* gift = topAs<gvb::FirstTimeRewardOutOfCoin>();
  ASSERT_NE(gift, nullptr);
  gift->OnCloseClicked();
  frame();
  EXPECT_TRUE(record_->requestedCoinsFromFriends);
  show(new gvb::OutOfCoinsCart())->OnCloseClicked();
  frame();
  EXPECT_EQ(topAs<gvb::FirstTimeRewardOutOfCoin>(), nullptr);
}

TEST_F(Stores, TheLinksOpenEachOtherAndCloseTheScreenTheyLeave) {
  // run() opens a screen, follows one link and returns the screen it left; opened() then looks at
  // what is on top.
  const struct {
    const char* name;
    std::function<quandor::QNDGameScreen*()> run;
    std::function<bool()> opened;
  } links[] = {
      {"coin store to energy",
       [] {
         auto* s = show(new gvb::PurchaseCoinView());
         s->OnBuyEnergyClicked();
         return s;
       },
       [] { return topAs<gvb::PurchaseEnergyView>() != nullptr; }},
      {"coin store to power-ups",
       [] {
         auto* s = show(new gvb::PurchaseCoinView());
         s->OnBuyPowerUpClicked();
         return s;
       },
       [] { return topAs<gvb::PurchasePowerUpScreen>() != nullptr; }},
      {"energy store to coins",
       [] {
         auto* s = show(new gvb::PurchaseEnergyView());
         s->OnBuyCoinClicked();
         return s;
       },
       [] { return topAs<gvb::PurchaseCoinView>() != nullptr; }},
      {"energy store to power-ups",
       [] {
         auto* s = show(new gvb::PurchaseEnergyView());
         s->OnBuyPowerUpClicked();
         return s;
       },
       [] { return topAs<gvb::PurchasePowerUpScreen>() != nullptr; }},
      {"power-ups to energy",
       [] {
         auto* s = show(new gvb::PurchasePowerUpScreen());
         s->OnBuyEnergyClicked();
         return s;
       },
       [] { return topAs<gvb::PurchaseEnergyView>() != nullptr; }},
      {"coins cart to the coin store",
       [] {
         auto* s = show(new gvb::OutOfCoinsCart());
         // The carts' links go through a real tap on the store button, so the button's binding is
         // covered too; the stores' links call their handlers directly.
         tapButton(s->GetStoreButton());
         return s;
       },
       [] { return topAs<gvb::PurchaseCoinView>() != nullptr; }},
      {"energy cart to the energy store",
       [] {
         auto* s = show(new gvb::OutOfEnergyCart());
         tapButton(s->GetStoreButton());
         return s;
       },
       [] { return topAs<gvb::PurchaseEnergyView>() != nullptr; }},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    quandor::QNDGameScreen* from = link.run();
    // The loop runs no frame() between the link and these checks: the old screen must already be
    // marked for exit and the new one already on top.
    EXPECT_TRUE(from->IsExitRequested());
    EXPECT_TRUE(link.opened());
    reset();
  }
}

TEST_F(Stores, OpeningTheCoinStoreClosesThePowerUpStore) {
  auto* power = new gvb::PurchasePowerUpScreen();
  power->retain();  // looked at after the stack let it go
  show(power);
  gvb::OpenCoinStore();
  frame();
  frame();
  EXPECT_TRUE(power->IsExitRequested());
  EXPECT_NE(topAs<gvb::PurchaseCoinView>(), nullptr);
  // The power-up store is not just covered by the coin store but gone from the stack, leaving one
  // screen after the two frames.
  EXPECT_EQ(manager()->GetScreenCount(), 1u);
  power->release();
}

// Both ways out are used, the back key with the flag set and the close button with it cleared. The
// count goes to 1 on the first and must stay there on the second.
TEST_F(Stores, ClosingTheCoinStoreReopensTheDauberCustomisationItWasOpenedFrom) {
  int reopened = 0;
  gvb::StoreSeams::Get().openDauberCustomisation = [&] { ++reopened; };
  session()->setInventoryCustomizeActive(true);
  show(new gvb::PurchaseCoinView())->HandleBackButton();
  EXPECT_EQ(reopened, 1);
  reset();
  session()->setInventoryCustomizeActive(false);
  show(new gvb::PurchaseCoinView())->OnCloseClicked();
  EXPECT_EQ(reopened, 1);
}

// Rows run from the highest power pack down: row 0 is "purchasePowerUp01" and holds
// "powerPackItem4". Object names count from 1, row indices from 0.
TEST_F(Stores, PowerUpRowsBindTheirPowerPacks) {
  auto* store = show(new gvb::PurchasePowerUpScreen());
  const struct {
    const char* pack;
    const char* quantity;
    const char* price;
  } rows[] = {{"powerPackItem4", "10", "$ 2.99 "},
              {"powerPackItem3", "10", "2,500"},
              {"powerPackItem2", "6", "1,200"},
              {"powerPackItem1", "3", "500"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].pack);
    gvb::PurchaseItem* row = store->GetRow(i);
    EXPECT_EQ(row->GetObjectName(), "PurchasePowerUpScreen_00/purchasePowerUp0" + std::to_string(i + 1));
    ASSERT_NE(row->GetPowerPack(), nullptr);
    EXPECT_EQ(row->GetPowerPack()->getId(), rows[i].pack);
    EXPECT_EQ(labelText(row->GetAmountLabel()), rows[i].quantity);
    EXPECT_EQ(labelText(row->GetPriceLabel()), rows[i].price);
  }
  // Row 0 is priced in dollars, so besides its power pack it has a store pack to buy; the other
  // rows show plain coin prices.
  ASSERT_NE(store->GetRow(0)->GetInappVO(), nullptr);
  EXPECT_EQ(store->GetRow(0)->GetInappVO()->getId(), "poweruppack01");
}

TEST_F(Stores, EachCountTextShowsItsPowerUp) {
  engine::assignRetained(record_->powerUps, engine::Dictionary::create());
  // Power-up n gets a count of n times 10, so a text names its source: "DoubleCoins" showing 40
  // reads "powerItem4", although it is the second label.
  for (int n = 1; n <= 8; ++n)
    record_->powerUps->setObject(quandor::QNDString::createWithInt(n * 10), "powerItem" + std::to_string(n));
  auto* store = show(new gvb::PurchasePowerUpScreen());
  const std::pair<const char*, const char*> expected[] = {
      {"FreeDaub", "10"},     {"DoubleCoins", "40"},  {"MagicDaub", "20"},     {"DoubleXp", "30"},
      {"InstantBingo", "50"}, {"TreasureDaub", "80"}, {"ExtremeCharge", "70"}, {"SuperCharge", "60"}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(gvb::PurchasePowerUpScreen::kCountKeys[i], std::string(expected[i].first));
    EXPECT_EQ(labelText(store->GetCountLabel(i)), expected[i].second);
  }
  // A coin purchase's success refreshes them; another kind of item does not.
  record_->powerUps->setObject(quandor::QNDString::createWithInt(99), "powerItem4");
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  // The record is posted as an object that is no power pack. The count of "powerItem4" is 99 by
  // now, but the label must still say 40.
  centre->postNotification(gvb::StoreNotifications::kInGamePurchaseSuccess, record_);
  frame();
  EXPECT_EQ(labelText(store->GetCountLabel(1)), "40");
  int successes = 0;
  // The quantities are summed, so the 3 expected at the end is the size of "powerPackItem1"
  // announced once; a second announcement would make it 6.
  gvb::StoreSeams::Get().showPowerUpSuccess = [&](int quantity) { successes += quantity; };
  centre->postNotification(gvb::StoreNotifications::kInGamePurchaseSuccess, store->GetRow(3)->GetPowerPack());
  frame();
  EXPECT_EQ(labelText(store->GetCountLabel(1)), "99");
  EXPECT_EQ(successes, 3);
}

TEST_F(Stores, ACoinRowBuysWithEnoughCoinsElseOpensTheOutOfCoinsCart) {
  // "powerPackItem1" costs 500 coins (row 4).
  const struct {
    // The price counts as affordable when it is met exactly: 500 coins buy, 499 open the cart.
    // With 499 the free coins are armed just when they were not requested before.
    double coins;
    bool requested;
    bool buys, armed;
  } cases[] = {{500, false, true, false}, {499, false, false, true}, {499, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + (c.requested ? " requested" : ""));
    record_->coins = c.coins;
    record_->requestedCoinsFromFriends = c.requested;
    // Both flags start cleared, so finding them set afterwards can come from this tap alone.
    session()->setFirstTimeOutOfCoins(false);
    session()->setEligibleForCoinReward(false);
    auto* store = show(new gvb::PurchasePowerUpScreen());
    tapButton(store->GetRow(3));
    frame();
    EXPECT_EQ(topAs<gvb::ValidatePurchaseScreen>() != nullptr, c.buys);
    EXPECT_EQ(topAs<gvb::OutOfCoinsCart>() != nullptr, !c.buys);
    EXPECT_EQ(session()->getFirstTimeOutOfCoins(), c.armed);
    EXPECT_EQ(session()->getEligibleForCoinReward(), c.armed);
    EXPECT_EQ(record_->coins, c.coins) << "coins go down only on the backend's answer";
    reset();
    testsupport::deliverFrames(3);
  }
}

TEST_F(Stores, TheRealMoneyPowerRowBuysInTheStoreAndSpendsNoCoins) {
  // More than the dearest coin row costs (2,500), so a row wrongly paid in coins could afford it
  // and would not be hidden by a lack of coins.
  record_->coins = 5000;
  auto* store = show(new gvb::PurchasePowerUpScreen());
  tapButton(store->GetRow(0));
  EXPECT_EQ(bought(), "poweruppack01");
  EXPECT_EQ(record_->coins, 5000);
  // No coin-priced power-up purchase is under way: a new one may start.
  EXPECT_TRUE(gvb::GVBInGamePurchases::GetInstance()->PurchasePowerUp(store->GetRow(3)->GetPowerPack()));
}

TEST_F(Stores, APowerRowWhosePowerPackIsMissingIsDisabled) {
  // Power packs are keyed by their plain id, unlike the store packs, which need GetPackage().
  session()->getPowerUpVOs()->removeObjectForKey("powerPackItem2");
  // With this many coins the out-of-coins cart cannot be the answer to the click, so an unchanged
  // top screen means the missing pack was noticed.
  record_->coins = 100000;
  auto* store = show(new gvb::PurchasePowerUpScreen());
  gvb::PurchaseItem* row = store->GetRow(2);
  EXPECT_EQ(row->GetPowerPack(), nullptr);
  EXPECT_EQ(row->getCurrentState(), gvb::Button::kDisabled);
  EXPECT_EQ(row->GetPriceLabel(), nullptr);
  // Handler three belongs to row 2. It is called directly because the row is disabled.
  store->OnPowerUpPackThreeClicked();
  frame();
  EXPECT_EQ(manager()->GetTopScreen(), store);
}

// The ways in.
TEST_F(Stores, EachEntranceOpensItsScreen) {
  // enter() takes one way in and opened() checks the result after two frames. Popup type 2 opens
  // nothing: it returns null and must leave the stack empty.
  const struct {
    const char* name;
    std::function<void()> enter;
    std::function<bool()> opened;
  } entrances[] = {
      {"special offer type 3", [] { gvb::OpenStoreForPopupType(3); },
       [] { return topAs<gvb::PurchaseCoinView>() != nullptr; }},
      {"special offer type 4", [] { gvb::OpenStoreForPopupType(4); },
       [] { return topAs<gvb::PurchaseCoinView>() != nullptr; }},
      {"special offer type 5", [] { gvb::OpenStoreForPopupType(5); },
       [] { return topAs<gvb::PurchaseEnergyView>() != nullptr; }},
      {"special offer type 2", [] { EXPECT_EQ(gvb::OpenStoreForPopupType(2), nullptr); },
       [] { return manager()->GetScreenCount() == 0; }},
      {"refused card purchase",
       [] {
         // The HUD is loaded before the notification is posted, as it is the one to answer a
         // refused card selection with the energy cart.
         topHud()->LoadContent();
         quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
             gvb::RoundNotifications::kCardSelectionFail, quandor::QNDString::createWithString("energy"));
       },
       [] { return topAs<gvb::OutOfEnergyCart>() != nullptr; }},
      {"waiting room power-up button", [] { gvb::WaitingRoomView().onPowerUpClicked(); },
       [] { return topAs<gvb::PurchasePowerUpScreen>() != nullptr; }},
      {"lack of coins", [] { gvb::BuyWithCoins(1e9, [] { ADD_FAILURE() << "bought without coins"; }); },
       [] { return topAs<gvb::OutOfCoinsCart>() != nullptr; }},
  };
  for (const auto& e : entrances) {
    SCOPED_TRACE(e.name);
    e.enter();
    frame();
    frame();
    EXPECT_TRUE(e.opened());
    // Besides separating the cases, this empties the stack, which the popup type 2 case relies on
    // when it expects no screens.
    reset();
  }
}

TEST_F(Stores, ARefusedCardPurchaseArmsTheFreeEnergyOnlyWhenNeverGiven) {
  topHud()->LoadContent();
  // The cart opens in both runs. What differs is the first-time flag, which is cleared before the
  // call and must come back set only while the record shows no earlier request.
  for (bool requested : {false, true}) {
    SCOPED_TRACE(requested);
    record_->requestedFriendsForEnergy = requested;
    session()->setFirstTimeOutOfEnergy(false);
    // The handler is called directly with no object, so it must open the cart without one.
    topHud()->CardSelectionFailed(nullptr);
    frame();
    EXPECT_NE(topAs<gvb::OutOfEnergyCart>(), nullptr);
    EXPECT_EQ(session()->getFirstTimeOutOfEnergy(), !requested);
    reset();
  }
}

}  // namespace
