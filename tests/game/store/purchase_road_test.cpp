// test-labels: net threading
// A real-money purchase end to end: the desktop store pays and signs from its
// own thread, the bridge hands the receipt to the publisher, the local world
// validates and grants in the ledger, the game credits the record with the
// balances the backend confirmed. Then what must not lose or repeat it:
// refusals, lost answers, a restart with the purchase unconsumed, a store
// that cancels, fails or never answers.
#include <gtest/gtest.h>

#include "PurchaseRoad.h"
#include "framework/Base64.h"
#include "framework/InAppNatives.h"
#include "framework/QNDJSONParser.h"
#include "game/session/GameUtil.h"
#include "game/session/PowerUpPackVO.h"
#include "game/store/StoreNotifications.h"
#include "publisher/events/InAppOfferVO.h"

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

// The validation fields follow the platform given at launch, in their order,
// with the receipt as the store delivered it.
TEST_F(PurchaseRoad, TheValidationFieldsFollowThePlatformInTheirOrder) {
  auto* t = new quandor::InAppPaymentTransaction();
  t->setProductIdentifier(kCoinPack);
  t->setTransactionIdentifier("T.1");
  t->setBase64Receipt("{\"r\":1}");
  t->setTransactionSignature("sig");
  t->setAmazonUserID("amzn-u1");
  t->setCurrencyCode("USD");
  t->setPrice(1.5f);
  zephrin::ZPInAppManager* inApp = zephrin::ZPInAppManager::GetInstance();
  inApp->setCurrentTransaction(t);
  t->release();
  const std::string head =
      R"({"isLive":true,"itemId":"coinpack1","itemValue":2000,"kontagentKey":"","userIdForKontagent":"",)"
      R"("kontagentTestMode":false,"transactionID":"T.1",)";
  const std::string tail = R"("localCurrency":"USD","localPrice":1.500000,"tier":"tier0",)"
                           R"("bundle":{"bonus":0,"initialValue":2000,"strikeOutValue":2000}})";
  const struct {
    zephrin::PlatForm platform;
    std::string middle;
  } cases[] = {
      {zephrin::PlatFormIOS, R"("receipt":"{\"r\":1}",)"},
      {zephrin::PlatFormAndroid, R"("responseData":"eyJyIjoxfQ==","signature":"sig",)"},
      {zephrin::PlatFormAmazon,
       R"("purchaseToken":"{\"r\":1}","responseData":"c2ln","amazonUserId":"amzn-u1",)"},
  };
  for (const auto& c : cases) {
    inApp->setPlatform(c.platform);
    EXPECT_EQ(inApp->BuildValidationFields(pack("coinpack1")), head + c.middle + tail) << c.platform;
  }
  inApp->setPlatform(zephrin::PlatFormAndroid);
}

// Amazon's and iOS's receipts go to their own validation method with their
// own fields and are credited once, also when the store delivers them again.
TEST_F(PurchaseRoad, AmazonAndIOSReceiptsAreValidatedByTheirOwnMethodAndCreditedOnce) {
  zephrin::ZPInAppManager* inApp = zephrin::ZPInAppManager::GetInstance();
  auto sign = [&](const std::string& data) {
    Json::Value body;
    body["data"] = data;
    return world_->control("POST", "/store/sign", body)["signature"].asString();
  };
  // Delivers one receipt of the platform, as the store's callback would.
  auto deliver = [&](zephrin::PlatForm platform, const std::string& order) {
    if (platform == zephrin::PlatFormAmazon) {
      const std::string receipt =
          R"({"receiptId":")" + order + R"(","productId":")" + kCoinPack + R"(","userId":"amzn-u1"})";
      quandor::InAppNativeAmazonReceipt(kCoinPack, receipt, sign(receipt), order, "amzn-u1");
      return;
    }
    const std::string data = R"({"transactionId":")" + order + R"(","productId":")" + kCoinPack + R"("})";
    Json::Value wrapped;
    wrapped["purchase"] = data;
    wrapped["signature"] = sign(data);
    const std::string text = Json::FastWriter().write(wrapped);
    auto* t = new quandor::InAppPaymentTransaction();
    t->setProductIdentifier(kCoinPack);
    t->setTransactionIdentifier(order);
    t->setBase64Receipt(
        quandor::base64_encode(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    bridge()->ValidateProductWithPaymentTransaction(t);
    t->release();
  };
  const struct {
    zephrin::PlatForm platform;
    const char* method;
    const char* order;
    std::vector<const char*> fields;
  } cases[] = {
      {zephrin::PlatFormAmazon,
       "InappPurchase.validateAmazonInAppPurchase",
       "AMZ.7",
       {"purchaseToken", "responseData", "amazonUserId"}},
      {zephrin::PlatFormIOS, "InappPurchase.validateInAppPurchase", "IOS.7", {"receipt"}},
  };
  inApp->ValidatePendingTransaction();  // the validator in place
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    inApp->setPlatform(c.platform);
    const double coins = record()->coins;
    for (int delivery = 0; delivery < 2; ++delivery) {
      Outcomes outcomes;
      deliver(c.platform, c.order);
      settle();
      EXPECT_EQ(outcomes.completed, 1) << "delivery " << delivery;
      // The store reports the consumption the bridge asked for.
      quandor::InAppNativeProductPurchased(kCoinPack);
      settle();
      EXPECT_EQ(bridge()->getState(), quandor::InAppHelper::kIdle);
    }
    const std::vector<Json::Value> calls = worldCalls(c.method);
    ASSERT_EQ(calls.size(), 2u);
    const Json::Value& sent = calls[0]["params"][1];
    for (const char* field : c.fields) EXPECT_TRUE(sent.isMember(field)) << field;
    EXPECT_FALSE(sent.isMember("signature"));
    EXPECT_EQ(sent["transactionID"], c.order);
    int granted = 0;
    const Json::Value ledger = world_->ledger(player());
    for (const Json::Value& e : ledger["entries"]) granted += e["source"].asString() == c.method;
    EXPECT_EQ(granted, 1);
    EXPECT_DOUBLE_EQ(record()->coins, coins + 2000) << "credited once";
    EXPECT_DOUBLE_EQ(record()->coins, ledgerCoins());
    EXPECT_DOUBLE_EQ(coinOffset(), 0);
  }
  EXPECT_TRUE(worldCalls(kValidate).empty());
  inApp->setPlatform(zephrin::PlatFormAndroid);
}

// A power pack paid for in money is granted by the backend as the real-money
// power pack's power-ups: the record takes the confirmed counts, no coins are
// spent (no coin-priced call follows), and the power-up store hears of the
// power pack as a purchase made.
TEST_F(PurchaseRoad, APaidPowerPackCreditsItsPowerUpsAndSpendsNoCoins) {
  gvb::PowerUpPackVO* powerPack = nullptr;
  for (engine::Object* o :
       *zephrin::ZPGameDataManager::GetInstance()->GetVOArray<gvb::PowerUpPackVO>("powerUpPacksCanvas"))
    if (static_cast<gvb::PowerUpPackVO*>(o)->getId() == gvb::GVBInAppManager::kPaidPowerPack)
      powerPack = static_cast<gvb::PowerUpPackVO*>(o);
  ASSERT_NE(powerPack, nullptr) << "the game data sells the real-money power pack";
  engine::Dictionary* packs = gvb::GameUtil::GetInstance()->getPowerUpVOs();
  packs->setObject(powerPack, gvb::GVBInAppManager::kPaidPowerPack);  // as the launch fills it
  CoinOutcomes announced;
  Outcomes outcomes;
  const double coins = record()->coins, ledger = ledgerCoins();
  int before[9];
  for (int i = 1; i <= 8; ++i) before[i] = record()->GetPowerUpCount(i);
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("powerpack01"));
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_DOUBLE_EQ(record()->coins, coins) << "a paid pack costs no coins";
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger);
  EXPECT_TRUE(worldCalls("InGamePurchase.updatePowerUps").empty());
  const int added[9] = {0, 2, 2, 1, 1, 1, 1, 1, 1};  // the power pack's "powerups"
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(record()->GetPowerUpCount(i), before[i] + added[i]) << i;
  const std::string stored = world_->records(player())["stored"]["powerUps_"]["S"].asString();
  EXPECT_NE(stored.find("\"powerItem7\":" + std::to_string(before[7] + 1)), std::string::npos) << stored;
  EXPECT_EQ(announced.succeeded, 1);
  EXPECT_EQ(announced.last, powerPack);
  EXPECT_EQ(gvb::GVBInAppManager::GetInstance()->getPowerPack(), powerPack);
  EXPECT_TRUE(store_->owned().empty());
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
  packs->removeObjectForKey(gvb::GVBInAppManager::kPaidPowerPack);
}

// A limited-time offer's pack ("springoffer1", "limitted" in the sheets:
// 2,000 coins, 5 energy, 2 of power-up 1) bought on behalf of its offer.
zephrin::InAppOfferVO* springOffer() {
  auto* offer = new zephrin::InAppOfferVO();  // autoreleased
  offer->InitWithDictionary(dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
      R"({"packName":"springoffer1","offerType":7,"coins":2000,"energy":5,)"
      R"("successPopup":"SpringOfferThanks","powerups":{"powerItem1":2}})")));
  return offer;
}

TEST_F(PurchaseRoad, AnOfferIsGrantedByTheBackendAndCreditedOnceAsItsTransactionSays) {
  Outcomes outcomes;
  const double coins = record()->coins, ledger = ledgerCoins();
  const int energy = record()->energy, power1 = record()->GetPowerUp1Count();
  gvb::GVBInAppManager* inApp = gvb::GVBInAppManager::GetInstance();
  zephrin::InAppOfferVO* offer = springOffer();
  inApp->BuyProduct(pack("springoffer1"), offer);
  EXPECT_EQ(inApp->getInAppOfferVO(), offer);
  ASSERT_NE(inApp->getCurrentInAppVO()->getBundle(), nullptr);
  EXPECT_EQ(inApp->getCurrentInAppVO()->getBundle(), offer->getParameters()) << "the copy carries the offer";
  EXPECT_NE(pack("springoffer1")->getBundle(), offer->getParameters()) << "the store's pack is not touched";
  settle();
  EXPECT_EQ(outcomes.completed, 1);
  EXPECT_EQ(inApp->getInAppOfferVO(), nullptr) << "cleared by the outcome";
  EXPECT_EQ(grants(), 1);
  EXPECT_DOUBLE_EQ(ledgerCoins(), ledger + 2000);
  EXPECT_DOUBLE_EQ(record()->coins, coins + 2000);
  EXPECT_EQ(record()->energy, energy + 5);
  EXPECT_EQ(record()->GetPowerUp1Count(), power1 + 2);
  EXPECT_DOUBLE_EQ(coinOffset(), 0) << "the grant is confirmed, not an offset";
  EXPECT_EQ(store_->consumedCount("com.corvessa.harlowtidebingo.springoffer1"), 1);
}

TEST_F(PurchaseRoad, AnOfferPurchaseLeftQueuedIsCreditedOnceAfterARestartWithoutItsOffer) {
  world_->failNext(kValidate);
  Outcomes outcomes;
  const double coins = record()->coins;
  const int energy = record()->energy;
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("springoffer1"), springOffer());
  settle();
  ASSERT_EQ(outcomes.failed, 1);
  EXPECT_EQ(gvb::GVBInAppManager::GetInstance()->getInAppOfferVO(), nullptr);
  EXPECT_EQ(grants(), 0);

  // A new start: no offer any more; the backend grants by the pack alone.
  restart();
  Outcomes later;
  settle();
  zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
  settle();
  EXPECT_EQ(later.completed, 1);
  EXPECT_EQ(grants(), 1);
  EXPECT_DOUBLE_EQ(record()->coins, coins + 2000);
  EXPECT_EQ(record()->energy, energy + 5);
  EXPECT_DOUBLE_EQ(record()->coins, ledgerCoins());
  EXPECT_DOUBLE_EQ(coinOffset(), 0);
  EXPECT_TRUE(store_->owned().empty());
  zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
  settle();
  EXPECT_EQ(later.completed, 1) << "nothing left to validate again";
  EXPECT_EQ(grants(), 1);
}

}  // namespace
}  // namespace purchasetest
