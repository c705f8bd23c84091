// test-labels: gl
// The limited-time offer popup laid out from the spring sample's downloaded
// resource: its "%T" countdown and closing by time, no countdown for an offer
// without an end, a hidden buy button when its pack is not in the store, and
// closing on a validated purchase. The purchase success popups: their price
// and balance texts, a hidden buy button without the offered pack, and the
// one popup the in-app manager shows for each kind of credited pack. The
// session state keeping the current event alive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NotificationRecorder.h"
#include "ScreenHarness.h"
#include "TimerTestSupport.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/store/GVBInAppManager.h"
#include "game/store/GenericLTEMPopup.h"
#include "game/store/PurchaseSuccessScreens.h"
#include "game/widgets/Button.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/events/LTEventNotifications.h"
#include "publisher/inapp/InAppNotifications.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/inapp/ZPInAppManager.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

using namespace screentest;

namespace {

using gvb::GenericAfterPurchasePopup;
using gvb::GenericLTEMPopup;
using zephrin::LTEMEventVO;

// A text that is not a JSON object is reported with its content, but the test goes on and the
// caller gets null.
engine::Dictionary* parse(const std::string& json) {
  auto* d = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
  EXPECT_NE(d, nullptr) << json;
  return d;
}

// A store pack as the game data gives it, put into the publisher's store.
zephrin::ZPCoinPackageVO* addPack(const std::string& json) {
  auto* pack = new zephrin::ZPCoinPackageVO();
  pack->InitWithDictionary(parse(json));
  zephrin::ZPInAppManager* store = zephrin::ZPInAppManager::GetInstance();
  // The store is keyed by what GetPackage makes of the id, not by the bare id, so the package name
  // has to be set before a pack is added.
  store->getInAppVOs()->setObject(pack, store->GetPackage(pack->getId()));
  return pack;
}

// SetUp gives each test an empty documents folder holding the unpacked spring resource, and fresh
// managers. A test then adds packs, registers an offer with event(), shows it with open(), and
// drives it by the clock, by taps or by posted purchase notifications. No purchase is really made
// here: the notifications stand for its outcome.
class OfferPopups : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    timertest::pauseTimersAtExit();
    shell::setPackagePath(QND_APP_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    // The adapter remembers the documents path, so it has to forget the one from an earlier test
    // once the saver for this folder is registered. ResourceFullPath below depends on it.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    gvb::GameUtil::discardForTesting();
    zephrin::ZPInAppManager::GetInstance()->ResetForTesting();
    // The trailing dot belongs to the prefix: a product id is this text with the pack's id put
    // straight after it.
    zephrin::ZPInAppManager::GetInstance()->setPackageName("com.corvessa.harlowtidebingo.");
    // The spring sample's resource, as the event manager leaves it unpacked.
    const std::string folder = zephrin::LTEventManager::ResourceFullPath("");
    // The documents folder is new and empty, so the resource folder has to be made before the
    // archive is unpacked into it.
    std::filesystem::create_directories(folder);
    // The path for an empty name ends in a separator, which is cut off here because the folder
    // itself is wanted. A failed extraction stops the test, as each popup layout comes from this
    // archive.
    ASSERT_TRUE(quandor::QNDFileSaverAdapter::ExtractFilesIn(QND_WORLD_ASSETS "/offers/spring_offer.zip",
                                                             folder.substr(0, folder.size() - 1)));
  }
  void TearDown() override {
    // The screens go first, while the managers they use still exist.
    ScreenTest::TearDown();
    zephrin::LTEventManager::discardForTesting();
    zephrin::ZPInAppManager::GetInstance()->ResetForTesting();
    gvb::GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    // Forgotten again, because the temporary folder disappears with the fixture and a remembered
    // path would point to nothing.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }

  // An event of the spring sample's layout, enabled in the manager; offer
  // holds the offer record's members beyond the layout names.
  LTEMEventVO* event(const std::string& offer) {
    auto* e = new LTEMEventVO();
    // `offer` is spliced in after a comma, so it must be at least one member without braces, such
    // as "packName":"coinpack1". An empty string would leave a dangling comma and the parse would
    // fail.
    e->InitWithDictionary(parse(R"({"eventId":"spring_1","type":"popup","data":{)"
                                R"("resourceName":"SpringOfferPopup","successPopup":"SpringOfferThanks",)" +
                                offer + "}}"));
    // The key repeats the event's own id. Each call uses the same one, so a later event takes the
    // place of the earlier.
    zephrin::LTEventManager::GetInstance()->getEnabledEvents()->setObject(e, "spring_1");
    return e;
  }
  // Returns the popup after three frames, with a reference that belongs to the caller, who has to
  // release it.
  GenericLTEMPopup* open(LTEMEventVO* e) {
    auto* popup = new GenericLTEMPopup(e);
    popup->retain();  // looked at after the stack lets it go
    manager()->AddScreen(popup);
    frames(3);
    return popup;
  }
  // Outlives TearDown, so the files are still there while the managers are discarded.
  testsupport::TempDir docs_;
};

TEST_F(OfferPopups, TheCountdownReadsHoursMinutesAndSecondsAndTheEndClosesThePopup) {
  struct Case {
    long long left;
    const char* text;
  };
  // 3725 s is 1 h, 2 min and 5 s. Whole days are dropped from the hours: 25 h reads as 01:00:00,
  // not 25:00:00.
  const Case cases[] = {{3725, "01:02:05"}, {25 * 3600, "01:00:00"}, {59, "00:00:59"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GenericLTEMPopup::FormatCountdown(c.left), c.text);
    // Each case has its own moved clock, in place before the local time is read, so the offer's
    // start and end and the popup's countdown share one time base.
    timertest::MovedClock moved;
    const long long local = zephrin::InAppOfferVO::LocalNow();
    // The start lies 10 s back, so the offer is already running when it opens, and the end is
    // exactly `left` seconds ahead.
    LTEMEventVO* e = event(R"("packName":"coinpack1","availabilityType":2,"startTime":)" +
                           std::to_string(local - 10) + R"(,"endTime":)" + std::to_string(local + c.left));
    GenericLTEMPopup* popup = open(e);
    ASSERT_NE(popup->GetCountdownLabel(), nullptr);
    EXPECT_EQ(popup->GetCountdownLabel()->GetText(), c.text);
    EXPECT_NE(popup->GetLayoutObjectByName("CountdownBg"), nullptr);
    // Stops one second short of the end: 3725 - 3724 leaves 1. This shows the label following the
    // clock and the popup still open at the last second.
    moved.clock().advanceSeconds(c.left - 1);
    frames(2);
    EXPECT_EQ(popup->GetCountdownLabel()->GetText(), "00:00:01");
    EXPECT_FALSE(popup->IsExitRequested());
    moved.clock().advanceSeconds(1);
    frames(2);
    EXPECT_TRUE(popup->IsExitRequested()) << "closed when no time is left";
    // The stack has to finish with the closing popup before the next case opens its own.
    settle();
    popup->release();
  }
}

TEST_F(OfferPopups, AnOfferWithoutAnEndHasNoCountdownAndStaysOpen) {
  timertest::MovedClock moved;
  // The buy button depends on the pack being in the store, so it is added before the popup opens.
  addPack(R"({"id":"coinpack1","value":2000,"price":1.99,"category":"coins"})");
  GenericLTEMPopup* popup = open(event(R"("packName":"coinpack1","availabilityType":0)"));
  EXPECT_EQ(popup->GetCountdownLabel(), nullptr);
  EXPECT_EQ(popup->GetLayoutObjectByName("CountdownBg"), nullptr);
  // Ten days on, an offer that wrongly took a missing end for a time in the past would have
  // closed.
  moved.clock().advanceSeconds(10 * 86400);
  frames(3);
  EXPECT_FALSE(popup->IsExitRequested());
  // Its pack is in the store: the buy button is there to press.
  ASSERT_NE(popup->GetBuyButton(), nullptr);
  EXPECT_TRUE(popup->GetBuyButton()->IsVisible());
  EXPECT_EQ(popup->GetProductId(), "com.corvessa.harlowtidebingo.coinpack1");
  ASSERT_TRUE(tap(popup, "NoThanksBtn"));
  frame();
  EXPECT_TRUE(popup->IsExitRequested());
  popup->release();
}

TEST_F(OfferPopups, AnOfferWhosePackIsNotInTheStoreHidesItsBuyButton) {
  // The store was reset in SetUp and nothing is added here, so no name could be found in it.
  GenericLTEMPopup* popup = open(event(R"("packName":"nosuchpack","availabilityType":0)"));
  EXPECT_EQ(popup->GetPack(), nullptr);
  ASSERT_NE(popup->GetBuyButton(), nullptr);
  EXPECT_FALSE(popup->GetBuyButton()->IsVisible());
  // Hidden alone is not enough: the button is disabled too, so it cannot start a purchase of a
  // pack that does not exist.
  EXPECT_EQ(popup->GetBuyButton()->getCurrentState(), gvb::Button::kDisabled);
  popup->release();
}

TEST_F(OfferPopups, AValidatedPurchaseClosesThePopupAndAFailedOneLeavesItOpen) {
  zephrin::ZPCoinPackageVO* own =
      addPack(R"({"id":"coinpack1","value":2000,"price":1.99,"category":"coins"})");
  zephrin::ZPCoinPackageVO* other =
      addPack(R"({"id":"coinpack2","value":6000,"price":4.99,"category":"coins"})");
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  struct Case {
    const char* outcome;
    zephrin::ZPCoinPackageVO* pack;
    bool closes;
  };
  // A failed or cancelled purchase leaves the offer open, so the player can try again. A validated
  // one closes it whichever pack it was for: the third case completes coinpack2 while the offer
  // sells coinpack1.
  const Case cases[] = {{zephrin::InAppNotifications::kPurchaseValidatingFailed, own, false},
                        {zephrin::InAppNotifications::kPurchaseCancelled, own, false},
                        {zephrin::InAppNotifications::kPurchaseValidatingCompleted, other, true},
                        {zephrin::InAppNotifications::kPurchaseValidatingCompleted, own, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outcome) + " " + c.pack->getId());
    GenericLTEMPopup* popup = open(event(R"("packName":"coinpack1","availabilityType":0)"));
    // Posted straight to the centre, so only the popup's own reaction is under test.
    centre->postNotification(c.outcome, c.pack);
    frames(3);
    EXPECT_EQ(popup->IsExitRequested(), c.closes);
    EXPECT_EQ(dynamic_cast<GenericAfterPurchasePopup*>(top()), nullptr)
        << "the thank-you popup is the in-app manager's, for a credited purchase";
    settle();
    popup->release();
  }
}

// The one popup the in-app manager shows after crediting a validated pack.
TEST_F(OfferPopups, ACreditedPurchaseShowsExactlyOneSuccessPopupOfItsKind) {
  // These are the packs a success popup can offer next. "nosuchpack" is left out on purpose, and
  // the bought packs are built separately in the loop.
  addPack(R"({"id":"coinpack2","value":6000,"price":4.99,"category":"coins","bonusOfferId":"coinpack4"})");
  addPack(R"({"id":"coinpack4","value":1500,"price":0.99,"category":"coins","isOffer":true})");
  addPack(R"({"id":"chippack01","value":20,"price":1.99,"category":"chips","bonusOfferId":"chippack02"})");
  addPack(R"({"id":"chippack02","value":60,"price":4.99,"category":"chips"})");
  // The record is installed by hand because crediting needs a user; the test keeps its own
  // reference until the end.
  auto* record = new gvb::GVBUserData();
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record);
  gvb::GVBInAppManager* inApp = gvb::GVBInAppManager::GetInstance();
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  // A run of members without braces, to be joined into a pack's record. The "successPopup" in it
  // names the layout expected for the thank-you popup.
  const std::string offerRecord =
      R"("bundle":{"offerType":1,"packName":"springoffer1","successPopup":"SpringOfferThanks"})";
  enum Shown { kNothing, kCoin, kEnergy, kBonus, kThanks };
  struct Case {
    std::string pack;  // the validated pack's record
    Shown shown;
    const char* offered;     // the success popup's offered pack
    // True unless a row says otherwise; only the last one does.
    bool boughtHere = true;  // the current pack, not one delivered from an earlier run
  };
  // The offer record decides before the category: coinpack1 is a coin pack, but with a "bundle" it
  // gets the thank-you popup. An "isOffer" pack gets the bonus popup even among coins. Otherwise
  // coins and chips get their own popups, and power or a limited pack without its offer gets none.
  // The last row repeats the first, differing only in not being bought here.
  const Case cases[] = {
      {R"("id":"coinpack2","category":"coins","bonusOfferId":"coinpack4")", kCoin, "coinpack4"},
      {R"("id":"coinpack4","category":"coins","isOffer":true)", kBonus, ""},
      {R"("id":"chippack01","category":"chips","bonusOfferId":"chippack02")", kEnergy, "chippack02"},
      {R"("id":"chippack02","category":"chips","bonusOfferId":"nosuchpack")", kEnergy, ""},
      {R"("id":"springoffer1","category":"limitted",)" + offerRecord, kThanks, ""},
      {R"("id":"coinpack1","category":"coins",)" + offerRecord, kThanks, ""},
      {R"("id":"springoffer1","category":"limitted")", kNothing, ""},  // its offer is gone
      {R"("id":"powerpack01","category":"power")", kNothing, ""},
      {R"("id":"coinpack2","category":"coins","bonusOfferId":"coinpack4")", kNothing, "", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack);
    // Counting screens catches a second popup hidden beneath the top one, which looking at the top
    // alone would miss.
    const int before = static_cast<int>(manager()->GetScreenCount());
    auto* pack = new zephrin::ZPCoinPackageVO();
    pack->InitWithDictionary(parse("{" + c.pack + R"(,"price":1.99})"));
    // The identifiers run t-1, t-2 and so on, so no case can pass for a repeat of an earlier
    // payment.
    pack->setTransactionIdentifier("t-" + std::to_string(++n));
    // The result and the balances are filled in here as a validation answer would leave them,
    // since no validation call runs.
    pack->setResultBundle(parse(R"({"coins":"10"})"));
    pack->setConfirmedBalances(parse(R"({"coins":10,"energy":0})"));
    // The manager tells a purchase made now from one delivered late by its current pack. With null
    // the pack is still validated, but no popup interrupts the player.
    inApp->setCurrentInAppVO(c.boughtHere ? pack : nullptr);
    centre->postNotification(zephrin::InAppNotifications::kPurchaseValidatingCompleted, pack);
    frames(2);
    EXPECT_EQ(static_cast<int>(manager()->GetScreenCount()), before + (c.shown == kNothing ? 0 : 1));
    quandor::QNDGameScreen* shown = c.shown == kNothing ? nullptr : top();
    // The energy screen derives from the coin screen, so it has to be tried first; a plain cast to
    // the coin screen would succeed for both.
    auto* energy = dynamic_cast<gvb::PurchaseSuccessEnergyScreen*>(shown);
    auto* coin = energy ? nullptr : dynamic_cast<gvb::PurchaseSuccessCoinScreen*>(shown);
    EXPECT_EQ(coin != nullptr, c.shown == kCoin);
    EXPECT_EQ(energy != nullptr, c.shown == kEnergy);
    EXPECT_EQ(dynamic_cast<gvb::BonusPurchaseSuccessScreen*>(shown) != nullptr, c.shown == kBonus);
    auto* thanks = dynamic_cast<GenericAfterPurchasePopup*>(shown);
    EXPECT_EQ(thanks != nullptr, c.shown == kThanks);
    if (thanks) {
      EXPECT_EQ(thanks->GetLayoutName(), "SpringOfferThanks");
    }
    // Both kinds offer a next pack through the same base class. A "bonusOfferId" that is not in
    // the store gives no offered pack and a hidden buy button.
    if (gvb::PurchaseSuccessCoinScreen* offering = coin ? coin : energy) {
      zephrin::ZPCoinPackageVO* offered = offering->GetOfferedPack();
      EXPECT_EQ(offered ? offered->getId() : std::string(), c.offered);
      ASSERT_NE(offering->GetNamedButton("BuyNow"), nullptr);
      EXPECT_EQ(offering->GetNamedButton("BuyNow")->IsVisible(), offered != nullptr);
    }
    // The offer must be dropped after each purchase, or the next one would be thanked with this
    // one's popup.
    EXPECT_EQ(inApp->getInAppOfferVO(), nullptr);
    if (shown) shown->ExitScreen();
    settle();
  }
  // The manager lets go of the record before the test's last reference does, so it is never left
  // pointing at a freed one.
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
  record->release();
}

TEST_F(OfferPopups, TheSuccessPopupsTexts) {
  addPack(R"({"id":"coinpack2","value":6000,"price":4.99,"category":"coins"})");
  addPack(R"({"id":"chippack01","value":20,"price":1.99,"category":"chips"})");
  auto* coins = new gvb::PurchaseSuccessCoinScreen("coinpack2");
  coins->retain();
  manager()->AddScreen(coins);
  frames(2);
  // The blanks are part of the expected text: two before the price on the coin popup, one on the
  // energy popup below.
  EXPECT_EQ(coins->PriceText(), "For $  4.99 ");
  ASSERT_NE(coins->GetLabel("PurchasedItemCount"), nullptr);
  // The count shown is the offered pack's value, 6000, with a thousands separator.
  EXPECT_EQ(coins->GetLabel("PurchasedItemCount")->GetText(), "6,000");
  ASSERT_NE(coins->GetLabel("BonusItemPrice"), nullptr);
  EXPECT_EQ(coins->GetLabel("BonusItemPrice")->GetText(), "For $  4.99 ");
  ASSERT_NE(coins->GetNamedButton("BuyNow"), nullptr);
  EXPECT_TRUE(coins->GetNamedButton("BuyNow")->IsVisible());
  settle();
  coins->release();

  auto* energy = new gvb::PurchaseSuccessEnergyScreen("chippack01");
  energy->retain();
  manager()->AddScreen(energy);
  frames(2);
  ASSERT_NE(energy->GetLabel("BonusItemPrice"), nullptr);
  EXPECT_EQ(energy->GetLabel("BonusItemPrice")->GetText(), "For $ 1.99 ");
  EXPECT_EQ(energy->GetLabel("BonusItemCount")->GetText(), "20");
  settle();
  energy->release();

  // A "bonusOfferId" naming no pack: nothing offered, nothing to buy.
  auto* none = new gvb::PurchaseSuccessCoinScreen("nosuchpack");
  none->retain();
  manager()->AddScreen(none);
  frames(2);
  EXPECT_EQ(none->GetOfferedPack(), nullptr);
  ASSERT_NE(none->GetNamedButton("BuyNow"), nullptr);
  EXPECT_FALSE(none->GetNamedButton("BuyNow")->IsVisible());
  EXPECT_EQ(none->GetNamedButton("BuyNow")->getCurrentState(), gvb::Button::kDisabled);
  // Without a pack there is no count label at all, rather than one showing 0.
  EXPECT_EQ(none->GetLabel("PurchasedItemCount"), nullptr);
  ASSERT_NE(none->GetNamedButton("Close"), nullptr);
  EXPECT_EQ(none->GetNamedButton("Close")->GetTouchExtraOffsetX(), 15);
  settle();
  none->release();
}

TEST_F(OfferPopups, TheBonusPopupShowsTheNewBalanceOfItsKind) {
  addPack(R"({"id":"coinpack1","value":2000,"price":1.99,"category":"coins"})");
  addPack(R"({"id":"chippack01","value":20,"price":1.99,"category":"chips"})");
  addPack(R"({"id":"powerpack01","value":5,"price":2.99,"category":"power"})");
  auto* record = new gvb::GVBUserData();
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record);
  struct Case {
    const char* pack;
    double coins;
    int energy;
    gvb::BonusPurchaseSuccessScreen::Kind kind;
    std::string text;
  };
  // 999999 is written out with separators, while 1000001 goes through CoinFormatter. That row
  // takes its expected text from the same function, so it checks that the formatter is used, not
  // how it formats. Chips show the energy, 1234, and not the 10 coins; power has no balance to
  // show.
  const Case cases[] = {
      {"coinpack1", 999999, 5, gvb::BonusPurchaseSuccessScreen::kCoins, "999,999"},
      {"coinpack1", 1000001, 5, gvb::BonusPurchaseSuccessScreen::kCoins,
       gvb::GameUtil::GetInstance()->CoinFormatter(1000001)},
      {"chippack01", 10, 1234, gvb::BonusPurchaseSuccessScreen::kEnergy, "1,234"},
      {"powerpack01", 10, 5, gvb::BonusPurchaseSuccessScreen::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.coins));
    // The balances are set before the popup is built, because its text is read right after
    // construction, with no frame in between.
    record->coins = c.coins;
    record->energy = c.energy;
    // A local object, never given to the screen stack: kind and text are ready without a layout
    // being shown.
    gvb::BonusPurchaseSuccessScreen bonus(c.pack);
    EXPECT_EQ(bonus.GetKind(), c.kind);
    EXPECT_EQ(bonus.GetBalanceText(), c.text);
  }
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
  record->release();
}

TEST_F(OfferPopups, TheSessionStateKeepsTheCurrentEventAndItsSpecialOfferFlag) {
  // SetUp discarded the session state, so this creates it anew; it has to exist before the event
  // is posted or nothing would receive it.
  gvb::GameUtil* session = gvb::GameUtil::GetInstance();
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  for (const int icon : {0, 1}) {
    SCOPED_TRACE(icon);
    // Cleared first, so a true flag afterwards can only come from this event.
    session->setShowSpecialOffer(false);
    auto* e = new LTEMEventVO();
    e->InitWithDictionary(
        parse(R"({"eventId":"x","data":{"showSpecialOfferIcon":)" + std::to_string(icon) + "}}"));
    // Keeps the event alive during the post, so the release below is the moment when the session
    // state's own reference starts to matter.
    e->retain();
    centre->postNotification(zephrin::LTEventNotifications::kEventEnabled, e);
    frame();
    e->release();  // the poster's reference: the session state must still hold one
    // Drains the pending autoreleased references too. If the session state had kept only a bare
    // pointer, the reads below would touch a freed event.
    engine::AutoreleasePool::instance().drain();
    auto* current = dynamic_cast<LTEMEventVO*>(session->getCurrentLTEvent());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getEventId(), "x");
    EXPECT_EQ(session->getShowSpecialOffer(), icon == 1);
    // The end of the event clears both the pointer and the flag. Only the pass with icon 1 proves
    // the second, as the flag was false all along with icon 0.
    centre->postNotification(zephrin::LTEventNotifications::kEventDisabled, current);
    frame();
    EXPECT_EQ(session->getCurrentLTEvent(), nullptr);
    EXPECT_FALSE(session->getShowSpecialOffer());
  }
}

}  // namespace
