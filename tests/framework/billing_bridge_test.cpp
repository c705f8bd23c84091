// test-labels: threading
// The billing bridge against a scripted store whose answers come from its own
// thread through the natives' plain functions: product loads and retries, one
// purchase at a time, receipts out of turn kept and validated in turn, the
// consumption of the validated transaction's own product, the stored queue
// across a restart, and the store time-out.
#include "framework/InAppHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FramePump.h"
#include "JavaFake.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/InAppNatives.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::InAppHelper;
using quandor::InAppPaymentTransaction;
using testsupport::BillingFake;
using testsupport::JavaOutcome;

// The two products storeAnswers knows. Their prices differ, 1.99 and 4.99, so a test can tell from
// a price alone which product a transaction was taken for.
const std::string kCoins = "com.corvessa.harlowtidebingo.coinpack1";
const std::string kChips = "com.corvessa.harlowtidebingo.chippack01";

// Joins the JSON by hand and escapes nothing, so neither argument may hold a quote or a backslash.
// Equal arguments give equal bytes, which the restart test needs when it compares a stored receipt
// with a freshly built one.
std::string purchaseData(const std::string& order, const std::string& product) {
  return "{\"orderId\":\"" + order + "\",\"productId\":\"" + product + "\"}";
}

// The validation callback: keeps what it was given.
class Validator : public engine::Object {
 public:
  // Copies the fields out instead of keeping the pointer, so a record stays readable whatever
  // becomes of the transaction. It sends no verdict: the bridge stays in validation until the test
  // itself calls ValidateProductResponse or queues the transaction.
  void Validate(engine::Object* o) {
    auto* t = static_cast<InAppPaymentTransaction*>(o);
    seen.push_back(
        {t->getProductIdentifier(), t->getTransactionIdentifier(), t->getPrice(), t->getBase64Receipt()});
  }
  struct Seen {
    std::string product, order;
    float price;
    std::string receipt;
  };
  std::vector<Seen> seen;
};

// Every outcome the bridge posts, in order: its name, and the transaction's
// product and error text when it carries one.
class Outcomes : public engine::Object {
 public:
  struct Entry {
    std::string name, product, error;
  };
  // A handler is given only the posted object, not the notification's name, so each name needs a
  // handler of its own to label the entry. Tests that count purchase outcomes create this after
  // load(), which keeps the products-loaded notice out of entries.
  Outcomes() {
    add(InAppHelper::kProductsLoaded, ENGINE_OBJECT_HANDLER(Outcomes::Loaded));
    add(InAppHelper::kProductsLoadFailed, ENGINE_OBJECT_HANDLER(Outcomes::LoadFailed));
    add(InAppHelper::kProductPurchaseFailed, ENGINE_OBJECT_HANDLER(Outcomes::Failed));
    add(InAppHelper::kProductPurchaseCancelled, ENGINE_OBJECT_HANDLER(Outcomes::Cancelled));
    add(InAppHelper::kProductPurchased, ENGINE_OBJECT_HANDLER(Outcomes::Purchased));
    add(InAppHelper::kProductValidated, ENGINE_OBJECT_HANDLER(Outcomes::Validated));
  }
  // The tests keep this object on the stack, so it has to leave the centre under every name add
  // recorded before it goes away.
  ~Outcomes() override {
    for (const std::string& n : names_) centre()->removeObserver(this, n);
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const Entry& e : entries) n += e.name == name;
    return n;
  }
  std::vector<Entry> entries;

 private:
  static quandor::QNDNotificationCenter* centre() {
    return quandor::QNDNotificationCenter::sharedNotificationCenter();
  }
  void add(const char* name, engine::ObjectHandler handler) {
    centre()->addObserver(this, handler, name);
    names_.push_back(name);
  }
  void note(const char* name, engine::Object* o) {
    // Not every outcome carries a transaction. For another type, or for null, the cast gives null
    // and the entry gets empty product and error texts.
    auto* t = dynamic_cast<InAppPaymentTransaction*>(o);
    entries.push_back(
        {name, t ? t->getProductIdentifier() : "", t ? t->getTransactionErrorDescription() : ""});
  }
  void Loaded(engine::Object* o) { note(InAppHelper::kProductsLoaded, o); }
  void LoadFailed(engine::Object* o) { note(InAppHelper::kProductsLoadFailed, o); }
  void Failed(engine::Object* o) { note(InAppHelper::kProductPurchaseFailed, o); }
  void Cancelled(engine::Object* o) { note(InAppHelper::kProductPurchaseCancelled, o); }
  void Purchased(engine::Object* o) { note(InAppHelper::kProductPurchased, o); }
  void Validated(engine::Object* o) { note(InAppHelper::kProductValidated, o); }
  std::vector<std::string> names_;
};

class BillingBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    timertest::pauseTimersAtExit();
    shell::useJavaRegistry();
    // The registry is emptied before the file saver is registered, since clearing it afterwards
    // would drop that registration too.
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/docs/"));
    // The order matters from here: the path of the previous test's directory is forgotten, then
    // the defaults held in memory, and only then is the bridge reset, because its reset reads the
    // stored queue through both. The new directory is empty, so the queue starts empty.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    bridge()->ResetForTesting();
    validator_ = new Validator();
  }
  void TearDown() override {
    // Posts still waiting are delivered while the validator exists. The bridge is reset before the
    // validator is released, so that it no longer holds a callback into it.
    testsupport::deliver();
    bridge()->ResetForTesting();
    validator_->release();
    quandor::QNDUserDefaults::discardForTesting();
    shell::JavaRegistry::clear();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  static InAppHelper* bridge() { return InAppHelper::GetInstance(); }

  // A store that knows both products: queries answer "loaded", purchases pay
  // (a receipt with order "GPA.<n>"), consumptions report "purchased".
  void storeAnswers(BillingFake& store) {
    // Functions set with handles return their value straight to the caller, while those set with
    // answers reply later from the store's thread, through the natives.
    store.store.handles(BillingFake::kProductExist, [](const shell::JavaArgs& a) {
      return shell::JavaValue(a[0].text() == kCoins || a[0].text() == kChips);
    });
    store.store.handles(BillingFake::kGetLocalPrice, [](const shell::JavaArgs& a) {
      return shell::JavaValue(a[0].text() == kCoins ? "1.99" : "4.99");
    });
    // The slots are the replies for success, cancellation and failure. A query has no cancelled
    // reply, so its middle slot is null.
    store.store.answers(BillingFake::kQueryProductDetails,
                        {[](const shell::JavaArgs&) { quandor::InAppNativeProductsLoaded(); }, nullptr,
                         [](const shell::JavaArgs&) { quandor::InAppNativeProductsLoadFailed("offline"); }});
    store.store.answers(
        BillingFake::kMakePurchase,
        {[this](const shell::JavaArgs& a) {
           // The order number is drawn when the reply runs, not when the purchase is requested, so
           // a purchase left pending takes its number once it is answered. The lambda uses the
           // fixture, which outlives the store declared in the test body.
           quandor::InAppNativeGoogleReceipt(a[0].text(), purchaseData(nextOrder(), a[0].text()), "sig", "");
         },
         [](const shell::JavaArgs&) { quandor::InAppNativeProductPurchaseCancelled("canceled"); },
         [](const shell::JavaArgs&) { quandor::InAppNativeProductPurchaseFailed("declined"); }});
    store.store.answers(BillingFake::kConsumePurchase, {[](const shell::JavaArgs& a) {
                          // The report names whatever product it was asked to consume, so a bridge
                          // that consumed the wrong one would show it in its outcome as well.
                          quandor::InAppNativeProductPurchased(a[0].text());
                        }});
  }
  std::string nextOrder() { return "GPA." + std::to_string(++orders_); }

  // Waiting for the store's thread comes first, because frames delivered before its answer is
  // posted would find nothing. A failed assertion here leaves only this helper, and the test body
  // goes on.
  void load(BillingFake& store) {
    auto* ids = engine::Array::create();
    ids->addObject(quandor::QNDString::createWithString(kCoins));
    ids->addObject(quandor::QNDString::createWithString(kChips));
    bridge()->LoadInAppProducts(ids);
    ASSERT_TRUE(store.store.waitIdle());
    testsupport::deliverFrames(2);  // the store's answer, then the bridge's
    ASSERT_EQ(bridge()->GetInAppProductsArray()->count(), 2u);
  }
  // ResetForTesting forgets the callback, so a test that resets the bridge midway has to call this
  // again.
  void install() { bridge()->SetValidationFunction(validator_, ENGINE_OBJECT_HANDLER(Validator::Validate)); }
  // Frames until the store's thread has answered and its answers are delivered.
  void settle(BillingFake& store) {
    // One delivery can make the bridge call the store again, hence several rounds. After an
    // accepted validation, for example, the bridge asks for the consumption, and the store's
    // report must come back and be delivered before the bridge is idle.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(store.store.waitIdle());
      testsupport::deliverFrames(2);
    }
  }

  testsupport::TempDir dir_;
  Validator* validator_ = nullptr;
  // Each test has a fresh fixture, so its first paid purchase is "GPA.1".
  int orders_ = 0;
};

TEST_F(BillingBridge, LoadFailingFourTimesGivesUpOnceAndRepeatsTheIds) {
  BillingFake store;
  storeAnswers(store);
  // One first try and three retries: the fourth failure is the one that ends the loading and posts
  // the single failure outcome.
  store.store.script("QueryProductDetails", {JavaOutcome::Failure, JavaOutcome::Failure, JavaOutcome::Failure,
                                             JavaOutcome::Failure});
  Outcomes outcomes;
  auto* ids = engine::Array::create();
  ids->addObject(quandor::QNDString::createWithString(kCoins));
  bridge()->LoadInAppProducts(ids);
  settle(store);
  settle(store);
  EXPECT_EQ(store.store.count("QueryProductDetails"), 4u);
  EXPECT_EQ(outcomes.count(InAppHelper::kProductsLoadFailed), 1);
  EXPECT_EQ(bridge()->getState(), InAppHelper::kIdle);
  // Each try appends the requested ids to the query list again.
  EXPECT_EQ(store.store.callsOf("QueryProductDetails").back()[0].list().size(), 4u);
}

TEST_F(BillingBridge, WithoutAStoreLoadingEndsAndPurchasesFailAtOnce) {
  // No BillingFake is made and SetUp emptied the registry, so the bridge finds no store class at
  // all.
  Outcomes outcomes;
  bridge()->LoadInAppProducts(engine::Array::create());
  testsupport::deliverFrames(6);
  EXPECT_EQ(outcomes.count(InAppHelper::kProductsLoadFailed), 1);
  bridge()->BuyItem(kCoins);
  testsupport::deliver();
  // The failed load is entry 0 and the refused purchase entry 1. One delivery is enough for the
  // second, as no store thread takes part.
  ASSERT_EQ(outcomes.entries.size(), 2u);
  EXPECT_EQ(outcomes.entries[1].name, InAppHelper::kProductPurchaseFailed);
  EXPECT_EQ(outcomes.entries[1].product, kCoins);
  EXPECT_EQ(outcomes.entries[1].error, InAppHelper::kNotAvailable);
  EXPECT_EQ(bridge()->getState(), InAppHelper::kIdle);
}

TEST_F(BillingBridge, APurchaseIsValidatedConsumedByItsOwnProductAndCompleted) {
  BillingFake store;
  storeAnswers(store);
  load(store);
  install();
  Outcomes outcomes;
  bridge()->BuyItem(kCoins);
  settle(store);
  ASSERT_EQ(validator_->seen.size(), 1u);
  EXPECT_EQ(validator_->seen[0].product, kCoins);
  EXPECT_EQ(validator_->seen[0].order, "GPA.1");
  // The receipt itself has no price; the bridge adds the one the store gave for this product, the
  // text "1.99", as a number.
  EXPECT_FLOAT_EQ(validator_->seen[0].price, 1.99f);
  // A second purchase while this one runs is refused and leaves it alone.
  bridge()->BuyItem(kChips);
  testsupport::deliver();
  // The refusal is the first outcome of all: a receipt waiting for its verdict posts nothing yet.
  // The unchanged MakePurchase count below shows that the refused purchase never reached the
  // store.
  ASSERT_EQ(outcomes.entries.size(), 1u);
  EXPECT_EQ(outcomes.entries[0].product, kChips);
  EXPECT_EQ(outcomes.entries[0].error, InAppHelper::kBusy);
  EXPECT_EQ(store.store.count("MakePurchase"), 1u);

  bridge()->ValidateProductResponse(true, "1.990000");
  settle(store);
  ASSERT_EQ(store.store.callsOf("ConsumePurchase").size(), 1u);
  EXPECT_EQ(store.store.callsOf("ConsumePurchase")[0][0].text(), kCoins);
  EXPECT_EQ(bridge()->getState(), InAppHelper::kIdle);
  // These are the refusal, the validation and the completion. Validated comes with the verdict,
  // purchased only after the store has reported the consumption.
  ASSERT_EQ(outcomes.entries.size(), 3u);
  EXPECT_EQ(outcomes.entries[1].name, InAppHelper::kProductValidated);
  EXPECT_EQ(outcomes.entries[2].name, InAppHelper::kProductPurchased);
  EXPECT_EQ(outcomes.entries[2].product, kCoins);
}

TEST_F(BillingBridge, AReceiptOutOfTurnIsKeptThenValidatedAndConsumedAsItself) {
  BillingFake store;
  storeAnswers(store);
  load(store);
  install();
  // Pending makes the store take the call and stay silent until answerPending, which holds the
  // purchase open while another receipt arrives.
  store.store.script("MakePurchase", {JavaOutcome::Pending});
  bridge()->BuyItem(kCoins);
  testsupport::deliver();
  // The store delivers an older purchase of another product meanwhile.
  store.store.post(
      [] { quandor::InAppNativeGoogleReceipt(kChips, purchaseData("GPA.old", kChips), "sig", ""); });
  settle(store);
  // A receipt for chips cannot be the answer to a purchase of coins, so it goes to the pending
  // queue without disturbing the one under way.
  EXPECT_TRUE(validator_->seen.empty());
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 1u);
  // The purchase under way goes on and completes.
  store.store.answerPending("MakePurchase", JavaOutcome::Success);
  settle(store);
  ASSERT_EQ(validator_->seen.size(), 1u);
  EXPECT_EQ(validator_->seen[0].product, kCoins);
  bridge()->ValidateProductResponse(true, "");
  settle(store);
  EXPECT_EQ(bridge()->getState(), InAppHelper::kIdle);
  // Then the kept one, priced and consumed as its own product.
  bridge()->ValidateOnePendingTransaction();
  ASSERT_EQ(validator_->seen.size(), 2u);
  EXPECT_EQ(validator_->seen[1].order, "GPA.old");
  // 4.99 is the price of chips. 1.99 would mean the price had been taken from the purchase made
  // just before.
  EXPECT_FLOAT_EQ(validator_->seen[1].price, 4.99f);
  bridge()->ValidateProductResponse(true, "");
  settle(store);
  ASSERT_EQ(store.store.callsOf("ConsumePurchase").size(), 2u);
  EXPECT_EQ(store.store.callsOf("ConsumePurchase")[1][0].text(), kChips);
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 0u);
}

TEST_F(BillingBridge, ANetworkFailureKeepsTheReceiptUnconsumedAcrossARestartARefusalConsumesIt) {
  BillingFake store;
  storeAnswers(store);
  load(store);
  install();
  Outcomes outcomes;
  bridge()->BuyItem(kCoins);
  settle(store);
  ASSERT_EQ(validator_->seen.size(), 1u);
  // Stands for a validation server out of reach: the player has paid but there is no verdict, so
  // the receipt must be kept and must not be consumed.
  bridge()->QueueCurrentTransactionAndSendFailResponse();
  settle(store);
  EXPECT_EQ(store.store.count("ConsumePurchase"), 0u);
  ASSERT_EQ(outcomes.entries.size(), 1u);
  EXPECT_EQ(outcomes.entries[0].error, InAppHelper::kNetworkFailure);

  // A new process: products, validator and queue from scratch; the stored
  // queue brings the receipt back, and the store's redelivery adds nothing.
  quandor::QNDUserDefaults::discardForTesting();
  // With the defaults in memory discarded first, the reset has to read the queue back from the
  // file in dir_, which is still there.
  bridge()->ResetForTesting();
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 1u);
  store.store.post(
      [] { quandor::InAppNativeGoogleReceipt(kCoins, purchaseData("GPA.1", kCoins), "sig", ""); });
  settle(store);
  // The redelivered receipt has the same order, GPA.1, as the stored one, so the queue still holds
  // one entry instead of two.
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 1u);
  load(store);
  install();
  bridge()->ValidateOnePendingTransaction();
  ASSERT_EQ(validator_->seen.size(), 2u);
  EXPECT_EQ(validator_->seen[1].order, "GPA.1");
  EXPECT_EQ(validator_->seen[1].receipt, purchaseData("GPA.1", kCoins))
      << "byte for byte: the signature covers it";
  // A refusal is a final verdict, unlike a network failure: the product is consumed and the
  // receipt leaves the queue, though the purchase is reported as failed.
  bridge()->ValidateProductResponse(false, "");
  settle(store);
  EXPECT_EQ(store.store.count("ConsumePurchase"), 1u);
  // The last entry is read because outcomes also recorded the second load's notice, which shifts
  // the positions.
  EXPECT_EQ(outcomes.entries.back().error, InAppHelper::kValidationFailed);
  // Settled: nothing is stored any more.
  quandor::QNDUserDefaults::discardForTesting();
  // Reading from the file once more proves that the removal was stored and not just made in
  // memory.
  bridge()->ResetForTesting();
  EXPECT_EQ(bridge()->getPendingTransactions()->count(), 0u);
}

TEST_F(BillingBridge, AConsumptionReportNotAskedForEndsNothing) {
  BillingFake store;
  storeAnswers(store);
  load(store);
  install();
  bridge()->BuyItem(kCoins);
  settle(store);
  // The receipt is waiting for its verdict and ConsumePurchase has not been called. Even a report
  // naming the right product must therefore not complete the purchase.
  store.store.post([] { quandor::InAppNativeProductPurchased(kCoins); });
  settle(store);
  EXPECT_EQ(bridge()->getState(), InAppHelper::kPurchasing);
  EXPECT_TRUE(bridge()->isValidating());
}

TEST_F(BillingBridge, AReceiptWhosePurchaseDataIsNotAnObjectHasNoTransactionId) {
  BillingFake store;
  storeAnswers(store);
  load(store);
  install();
  // Text that is no JSON, JSON that is no object, and an object whose orderId is a number instead
  // of a string.
  for (const char* data : {"not json", "[1,2]", "{\"orderId\":5}"}) {
    store.store.post([data] { quandor::InAppNativeGoogleReceipt(kCoins, data, "sig", ""); });
    settle(store);
    // The receipt still reaches the validator, with no BuyItem before it: an idle bridge validates
    // an incoming receipt at once. Only the transaction id is left empty.
    ASSERT_FALSE(validator_->seen.empty()) << data;
    EXPECT_EQ(validator_->seen.back().order, "") << data;
    // The verdict frees the bridge for the next round; without it the next receipt would arrive
    // out of turn.
    bridge()->ValidateProductResponse(false, "");
    settle(store);
  }
}

TEST_F(BillingBridge, AStoreThatNeverAnswersFailsThePurchaseAndALateReceiptIsStillValidated) {
  timertest::MovedClock clock;
  BillingFake store;
  storeAnswers(store);
  load(store);
  install();
  bridge()->SetTimeouts(30, 30);
  Outcomes outcomes;
  store.store.script("MakePurchase", {JavaOutcome::Pending});
  bridge()->BuyItem(kCoins);
  testsupport::deliver();
  // One second past the 30 second limit, on the moved clock, so the test does not really wait. The
  // timer still needs frames to fire, hence the pumping below.
  clock.clock().advanceSeconds(31);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.entries.empty(); }));
  EXPECT_EQ(outcomes.entries[0].error, InAppHelper::kStoreTimeout);
  EXPECT_EQ(bridge()->getState(), InAppHelper::kIdle);
  // The purchase has already been reported as failed, yet the player has paid. The bridge is idle
  // again, so the receipt goes straight to the validator and not to the queue.
  store.store.answerPending("MakePurchase", JavaOutcome::Success);
  settle(store);
  ASSERT_EQ(validator_->seen.size(), 1u);
  EXPECT_EQ(validator_->seen[0].product, kCoins);
}

}  // namespace
