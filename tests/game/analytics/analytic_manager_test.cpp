// test-labels: threading
// The game's analytics facade against recording sinks: Initialize's sinks,
// the player's texts, every logging function's events in order (with a
// Kontagent sink made for the test, as the game makes none), and the
// purchase and the level reaching the social network twice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnalyticsRecorder.h"
#include "framework/QNDJSONParser.h"
#include "game/analytics/AnalyticManager.h"
#include "game/analytics/DeviceAdapters.h"
#include "game/analytics/KontagentHelper.h"
#include "game/analytics/PurchaseAnalytics.h"
#include "game/rooms/BingoMachines.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/LevelManager.h"
#include "publisher/analytics/ZPGameAnalyticsManagers.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace {

using gvb::AnalyticManager;
using testsupport::Fields;
using zephrin::ZPBingoAnalyticsManager;

// Logs through the analytics facade, the hub or the helpers, then compares what each sink received
// as lists of text fields. In-house events are read from the hub's own queue, Kontagent and social
// events from the calls recorded by the fakes. SetUp places a player record and a selected room in
// process-wide managers, where the facade finds them, and TearDown takes them out again. Tests
// that compare events call start() first, since it replaces the hub and clears what earlier
// logging left behind.
class Facade : public testsupport::AnalyticsFixture {
 protected:
  void SetUp() override {
    AnalyticsFixture::SetUp();
    record_ = new gvb::GVBUserData();
    // The fractions are there to show truncation: 1234.75 must appear as "1234", where rounding
    // would give "1235". These three values also end most in-house rows below as "1234", "10" and
    // "7".
    record_->coins = 1234.75;
    record_->xp = 10.2;
    record_->energy = 7;
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record_);
    auto* room = new gvb::BingoMachines();
    room->InitWithDictionary(
        static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(R"({"id":"1","name":"Paris"})")));
    gvb::GameUtil::GetInstance()->setSelectedBingoMachine(room);
    // The fixture gives up its reference at once, so GameUtil's own reference must keep the room
    // alive; the bingo-won row later reads the name "Paris" from it.
    room->release();
  }
  void TearDown() override {
    gvb::GameUtil::GetInstance()->setSelectedBingoMachine(nullptr);
    // The manager is cleared before the fixture's reference is released, so it is not left
    // pointing at a record that may be gone.
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    record_->release();
    AnalyticsFixture::TearDown();
  }
  // The game's sinks, and a Kontagent one so its events can be seen.
  ZPBingoAnalyticsManager* start() {
    // The old hub, the stored defaults and the in-house queue go before Initialize, so the new hub
    // does not begin with events from an earlier test or table row.
    zephrin::ZephrinAnalyticsManager::DiscardSharedInstanceForTesting();
    quandor::QNDUserDefaults::standardUserDefaults()->resetDefaults();
    testsupport::forgetInHouseQueue();
    AnalyticManager::Initialize(1);
    ZPBingoAnalyticsManager* hub = ZPBingoAnalyticsManager::GetInstance();
    hub->InitializeKontagent(1);
    // Whatever the setup itself sent to these two sinks is dropped, so a test sees only what it
    // logs after start().
    fakes().kontagent.clearCalls();
    fakes().social.clearCalls();
    return hub;
  }
  // Returns the whole queue, not just the latest events. A caller that wants only its own must
  // start from an empty queue or remember the size beforehand.
  std::vector<Fields> inHouse() const {
    return testsupport::inHouseEvents(ZPBingoAnalyticsManager::GetInstance()->GetInHouseAnalytics());
  }
  // Purchases are recorded under a method of their own, apart from the general events that
  // social() returns, so a purchase test has to check both lists.
  std::vector<Fields> purchases() const {
    return testsupport::textsOf(fakes_->social.callsOf("FbLogPurchase"));
  }

  // Tests may change the record directly: the facade reads it at the time of the call, so a new
  // coin value shows in the next text without further setup.
  gvb::GVBUserData* record_ = nullptr;
};

// Calls Initialize without start(), because start() adds the Kontagent sink that this test expects
// to be absent.
TEST_F(Facade, InitializeMakesTheFourSinks) {
  AnalyticManager::Initialize(1);
  ZPBingoAnalyticsManager* hub = ZPBingoAnalyticsManager::GetInstance();
  ASSERT_NE(hub->GetInHouseAnalytics(), nullptr);
  EXPECT_EQ(hub->GetInHouseAnalytics()->getURL(), QND_TRACKER_URL);
  EXPECT_EQ(hub->GetInHouseAnalytics()->getPlatform(), "Android");
  EXPECT_EQ(hub->GetInHouseAnalytics()->getAppID(), AnalyticManager::kSocialNetworkAppId);
  EXPECT_EQ(hub->GetFlurryAdapter()->FlurryKey(), AnalyticManager::kFlurryApiKey);
  EXPECT_EQ(hub->GetAdjustAdapter()->AdjustKey(), AnalyticManager::kAdjustAppToken);
  // The mode is the 1 passed to Initialize above.
  EXPECT_EQ(hub->GetAdjustAdapter()->GetMode(), 1);
  EXPECT_NE(hub->GetSocialSink(), nullptr);
  EXPECT_EQ(hub->GetKontagentAdapter(), nullptr);
  EXPECT_EQ(hub->GetAdvanceAnalyticsManager(), nullptr);
}

TEST_F(Facade, ThePlayersTextsAreTruncated) {
  EXPECT_EQ(AnalyticManager::GetCoinsAsString(), "1234");
  EXPECT_EQ(AnalyticManager::GetXpAsString(), "10");
  EXPECT_EQ(AnalyticManager::GetEnergyAsString(), "7");
  // A negative amount tells truncation from rounding down: -3.9 becomes "-3", where a floor would
  // give "-4".
  record_->coins = -3.9;
  EXPECT_EQ(AnalyticManager::GetCoinsAsString(), "-3");
}

struct Row {
  const char* name;
  std::function<void()> log;
  // The expected events in sending order; an empty list is a check too, that the action sends
  // nothing to this sink. Where the player's state is included, coins, xp and energy are the last
  // three fields.
  std::vector<Fields> inHouse;
  // Kontagent events have seven fields, and the sixth carries the number: for a card selection of
  // 3 cards at 20, "cards_3" is the fourth field and "20" the sixth.
  std::vector<Fields> kontagent;
};

TEST_F(Facade, EveryLogSendsItsEventsInOrder) {
  // The texts of the record made in SetUp; change its numbers and these must change with them.
  const std::string c = "1234", x = "10", e = "7";
  // Some rows depend on details of the input. The third argument of a source event picks the
  // Kontagent group: 1 gives "source_paid", 0 gives "source_free". Product ids are cut to the part
  // after the last dot for Kontagent, so "a.b.pk" becomes "pk_purchase_fail", while the in-house
  // event keeps the full id. A failed purchase is sent to Kontagent twice and a cancelled one
  // once. The last three rows call the Kontagent helper directly, so nothing goes in-house.
  const std::vector<Row> rows = {
      {"card selection",
       [] { AnalyticManager::LogCardSelection("R", 3, 20); },
       {{"player_action", "card_selected", "3", "", "", "", c, x, e}},
       {{"bingo_game_action", "room_R", "card_selected", "cards_3", "", "20", ""},
        {"R_room", "cards_selected_lobby", "cards_x_3", "R_cards_selection_lobby", "", "", ""}}},
      {"room selection",
       [] { AnalyticManager::LogRoomSelection("R"); },
       {{"player_action", "room_selected", "R", "", "", "", c, x, e}},
       {{"bingo_game_action", "room_R", "room_selected", "R", "", "", ""},
        {"room_selected", "R", "", "room_selection", "", "", ""}}},
      {"collectible set",
       [] { AnalyticManager::LogCollectibleSetComplete("gems"); },
       {{"player_action", "collectible_set_complete", "gems", "", "", "", c, x, e}},
       {{"collectibles", "treasure_collectibles", "", "gems", "", "", ""}}},
      {"treasure",
       [] { AnalyticManager::LogCollectibleOnTreasureBox("ruby"); },
       {{"player_action", "treasure", "ruby", "", "", "", c, x, e}},
       {{"collectibles", "treasure_collectibles", "", "ruby", "", "", ""}}},
      {"power-up",
       [] { AnalyticManager::LogPowerupActivated("daub"); },
       {{"player_action", "powerup_activated", "daub", "", "", "", c, x, e}},
       {{"powerups", "activated", "", "daub", "", "", ""}}},
      {"session start",
       [] { AnalyticManager::LogGameSessionStart("R"); },
       {{"player_action", "session_start", "R", "", "", "", c, x, e}},
       {{"R_room", "gamesessions", "started", "R_gamesession_started", "", "", ""}}},
      {"session end",
       [] { AnalyticManager::LogGameSessionEnd("R"); },
       {{"player_action", "session_complete", "R", "", "", "", c, x, e}},
       {{"R_room", "gamesessions", "completed", "R_gamesession_completed", "", "", ""}}},
      {"session quit",
       [] { AnalyticManager::LogGameSessionQuit("R"); },
       {{"player_action", "session_quit", "R", "", "", "", c, x, e}},
       {{"R_room", "gamesessions", "game_quit", "R_gamesession_quit", "", "", ""}}},
      {"bingo won (selected room)",
       [] { AnalyticManager::LogBingoWonEvent(); },
       {},
       {{"bingo_game_action", "room_Paris", "cards_0", "bingo_won", "", "", ""},
        {"Paris_room", "bingos_won", "cards_x_0", "Paris_bingos_won", "", "", ""}}},
      {"coin sink",
       [] { AnalyticManager::LogCoinSink("dauber", 50, "store"); },
       {{"economy", "sink_coins", "dauber", "50", "store", "", c, x, e}},
       {{"economy", "sink", "sink_coins", "dauber", "", "50", ""}}},
      {"energy sink",
       [] { AnalyticManager::LogEnergySink("card_select", 4, ""); },
       {{"economy", "sink_chips", "card_select", "4", "", "", c, x, e}},
       {{"economy", "sink", "sink_chips", "card_select", "", "4", ""}}},
      {"coin source",
       [] { AnalyticManager::LogCoinSource("purchase_coins", 500, 1, ""); },
       {{"economy", "source_coins", "purchase_coins", "500", "", "", c, x, e}},
       {{"economy", "source_paid", "source_coins", "purchase_coins", "", "500", ""}}},
      {"energy source",
       [] { AnalyticManager::LogEnergySource("bonus", 5, 0, "daily"); },
       {{"economy", "source_chips", "bonus", "5", "daily", "", c, x, e}},
       {{"economy", "source_free", "source_chips", "bonus", "", "5", ""}}},
      {"out of coins",
       [] { AnalyticManager::LogOutOfCoinsGUIEvent("close"); },
       {},
       {{"gui", "out_of_coins", "coins", "close", "", c, ""}}},
      {"out of energy",
       [] { AnalyticManager::LogOutOfEnergyGUIEvent("buy"); },
       {},
       {{"gui", "out_of_chips", "chips", "buy", "", e, ""}}},
      {"purchase fail",
       [] { AnalyticManager::LogEnergyPurchaseFail("a.b.pk", "why", "1.99"); },
       {{"economy", "purchase_chips", "fail", "a.b.pk", "", "1.99", c, x, e}},
       {{"gui", "purchase_cart", "pk_purchase_fail", "why", "", "", ""},
        {"gui", "purchase_cart", "pk_purchase_fail", "why", "", "", ""}}},
      {"purchase cancel",
       [] { AnalyticManager::LogPowerupPurchaseCancel("a.b.pk", "0.99"); },
       {{"economy", "purchase_powerup", "cancel", "a.b.pk", "", "0.99", c, x, e}},
       {{"gui", "purchase_cart", "pk_purchase_cancel", "", "", "", ""}}},
      {"collectible with coins",
       [] { AnalyticManager::LogcollectiblePurchaseWIthCoins("shell", 300); },
       {{"player_action", "collectible_purchased", "shell", "", "", "", c, x, e}},
       {{"collectibles", "purchase", "", "shell", "", "300", ""}}},
      {"power-up with coins",
       [] { AnalyticManager::LogPowerupPurchaseWIthCoins("pack3", 90); },
       {{"player_action", "powerup_purchased", "pack3", "", "", "", c, x, e}},
       {{"powerups", "purchase", "", "pack3", "", "90", ""}}},
      {"loading start",
       [] { AnalyticManager::LogLoadingStart(); },
       {},
       {{"sysops", "loading", "", "started_loading", "", "", ""}}},
      {"virality builder",
       [] { gvb::KontagentHelper::KTLogVirality("a", "b", "c", 3); },
       {},
       {{"virality", "a", "b", "c", "", "3", ""}}},
      {"sink builder (negative)",
       [] { gvb::KontagentHelper::KTLogSink("s2", "s3", "n", -12); },
       {},
       {{"economy", "s2", "s3", "n", "", "-12", ""}}},
      {"cart builder",
       [] { gvb::KontagentHelper::KTLogPurchaseCartGUI("s3", "n", "9"); },
       {},
       {{"gui", "purchase_cart", "s3", "n", "", "9", ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh start for each row keeps the rows independent: both lists hold only this row's
    // events, and rows can be added or moved freely.
    start();
    row.log();
    EXPECT_EQ(inHouse(), row.inHouse);
    EXPECT_EQ(kontagent(), row.kontagent);
  }
}

// Kept as designed: the publisher's in-app manager logs a validated purchase
// through the hub, then the game's in-app manager through the facade; the
// social network gets both pairs, hub first.
TEST_F(Facade, AValidatedPurchaseReachesTheSocialNetworkTwice) {
  start();
  // First pair, through the hub: the price "4.99" is sent as the number 4.99, with the id
  // "coins_small".
  ZPBingoAnalyticsManager::GetInstance()->TrackPurchaseSuccess("coins", "coins_small", "4.99", "T1", "500",
                                                               "", "", "");
  // Second pair, through the facade: the price text "abc" is not a number and is sent as 0, and
  // here the social network gets the full product id.
  AnalyticManager::LogCoinPurchaseSuccess("com.x.coins5", "abc", "unused", 500);
  EXPECT_EQ(
      social(),
      (std::vector<Fields>{
          {"fb_mobile_purchase", "d:4.99", "fb_num_items=1", "fb_currency=USD", "fb_content_id=coins_small"},
          {"fb_mobile_purchase", "d:0", "fb_num_items=1", "fb_currency=USD", "fb_content_id=com.x.coins5"}}));
  EXPECT_EQ(purchases(),
            (std::vector<Fields>{{"d:4.99", "USD", "coins_small"}, {"d:0", "USD", "com.x.coins5"}}));
  const std::vector<Fields> k = kontagent();
  // Kontagent gets the shortened id: "com.x.coins5" becomes "coins5" in both the third and the
  // fourth field, with the 500 coins as the value.
  EXPECT_EQ(k.back(),
            (Fields{"gui", "purchase_cart", "coins5_purchase_success", "coins5_purchased", "", "500", ""}));
  AnalyticManager::LogPowerupPurchaseSuccess("a.pu", "1", "", 3, "Daub");
  // The last event of a power-up purchase carries the name "Daub" only; neither the price nor the
  // count of 3 appears in it.
  EXPECT_EQ(kontagent().back(), (Fields{"powerups", "purchase", "", "Daub", "", "", ""}));
}

// A credited limited-time offer logs what its type credits, in its order;
// without its record, what the backend granted.
TEST_F(Facade, ACreditedOfferLogsWhatItsTypeCreditsInItsOrder) {
  struct Case {
    const char* bundle;  // the bought copy's "bundle": the offer's record, or a store display bundle
    // The third field of the in-house economy events, in sending order; "purchase_chips" is the
    // energy.
    std::vector<std::string> sources;
    // Whether a Kontagent event of the "powerups" group was sent at all; how many and what they
    // hold is not checked.
    bool powerups;
  };
  // The order matters as well as the content: type 7 logs energy before coins, type 4 coins before
  // energy. Type 3 credits power-ups alone, and type 9 logs nothing. The last row has no
  // offerType, so the granted coins, energy and power-ups are all logged.
  const Case cases[] = {
      {R"({"offerType":7})", {"purchase_chips", "purchase_coins"}, true},
      {R"({"offerType":4})", {"purchase_coins", "purchase_chips"}, false},
      {R"({"offerType":6})", {"purchase_chips"}, true},
      {R"({"offerType":3})", {}, true},
      {R"({"offerType":9})", {}, false},
      {R"({"initialValue":2000})", {"purchase_coins", "purchase_chips"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle);
    start();
    testsupport::forgetInHouseQueue();
    // Counting starts here, so only events added by the credited purchase are collected below.
    const std::size_t before = inHouse().size();
    auto* pack = new zephrin::ZPCoinPackageVO();
    pack->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        std::string(R"({"id":"springoffer1","category":"limitted","price":1.99,"bundle":)") + c.bundle +
        "}")));
    // The same grant of all three kinds is used in every row, so a difference between rows can
    // come only from the bundle. Type 6, for example, must leave out the 2000 coins although they
    // were granted.
    pack->setResultBundle(static_cast<engine::Dictionary*>(
        quandor::QNDJSONParser::ParseData(R"({"coins":"2000","energy":"5","powerup":"2"})")));
    fakes().kontagent.clearCalls();
    gvb::LogCreditedPurchase(pack);
    std::vector<std::string> sources;
    const std::vector<Fields> events = inHouse();
    // Walks the queue in order, since the sources are compared as a sequence. The size check
    // guards the access to the third field, and other categories are passed over.
    for (std::size_t i = before; i < events.size(); ++i)
      if (events[i].size() > 2 && events[i][0] == "economy") sources.push_back(events[i][2]);
    EXPECT_EQ(sources, c.sources);
    bool powerups = false;
    for (const Fields& k : kontagent()) powerups = powerups || (k.size() > 1 && k[0] == "powerups");
    EXPECT_EQ(powerups, c.powerups);
  }
}

// Kept as designed: each level gained sends the level event twice.
TEST_F(Facade, EachLevelGainedReachesTheSocialNetworkTwice) {
  start();
  AnalyticManager::LogLevelUp(5, 4);
  AnalyticManager::LogLevelUp(6, 4);
  EXPECT_EQ(social(), (std::vector<Fields>{{"fb_mobile_level_achieved", "d:0", "fb_level=5"},
                                           {"fb_mobile_level_achieved", "d:0", "fb_level=5"},
                                           {"fb_mobile_level_achieved", "d:0", "fb_level=6"},
                                           {"fb_mobile_level_achieved", "d:0", "fb_level=6"}}));
  // The doubling is limited to the social network: the same two calls leave one in-house event per
  // level.
  const std::vector<Fields> ih = inHouse();
  ASSERT_EQ(ih.size(), 2u);
  // The level is the fourth field and the third stays empty; the second argument of LogLevelUp, 4,
  // does not appear.
  EXPECT_EQ(ih[0], (Fields{"game_action", "level_up", "", "5", "", "", "1234", "10", "7"}));
  EXPECT_EQ(ih[1][3], "6");
}

// The level manager's gain of two levels at once: each level, in order, once
// through the hub's in-house and social events and once more from the facade.
TEST_F(Facade, TwoLevelsGainedAtOnceReachTheSocialNetworkTwiceEach) {
  start();
  // The level table must be in place before the first update: level 2 is reached at 100 xp and
  // level 3 at 300.
  zephrin::ZPGameDataManager::GetInstance()->setGameData(static_cast<engine::Dictionary*>(
      quandor::QNDJSONParser::ParseData(R"({"levels":[{"id":1,"xpRequired":0},{"id":2,"xpRequired":100},
                                                       {"id":3,"xpRequired":300}]})")));
  auto* levels = new gvb::LevelManager();
  levels->UpdateXp(50);  // the first update only sets level 1
  EXPECT_TRUE(social().empty());
  // From 50 to 350 xp passes both 100 and 300, so the gain is 2 and levels 2 and 3 are logged
  // separately, not just the final one.
  EXPECT_EQ(levels->UpdateXp(350), 2);
  EXPECT_EQ(social(), (std::vector<Fields>{{"fb_mobile_level_achieved", "d:0", "fb_level=2"},
                                           {"fb_mobile_level_achieved", "d:0", "fb_level=2"},
                                           {"fb_mobile_level_achieved", "d:0", "fb_level=3"},
                                           {"fb_mobile_level_achieved", "d:0", "fb_level=3"}}));
  // Only one in-house event per level here too, so of the two routes only one writes in-house.
  const std::vector<Fields> ih = inHouse();
  ASSERT_EQ(ih.size(), 2u);
  EXPECT_EQ(ih[0][3], "2");
  EXPECT_EQ(ih[1][3], "3");
  levels->release();
  // The game data belongs to a process-wide manager, so this table is removed lest later tests
  // compute levels from it.
  zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
}

TEST_F(Facade, LoadingTimeAndAchievement) {
  // The clock is replaced before start(), so the loading time depends only on the seconds advanced
  // here and not on how fast the test runs.
  testsupport::ClockScope scope;
  start();
  AnalyticManager::LogLoadingStart();
  scope.clock().advanceSeconds(9);
  AnalyticManager::LogLoadingEnd();
  // 9 seconds passed between the two calls, so the value is "9". Only the last event is read, as
  // the loading start sent one of its own.
  EXPECT_EQ(kontagent().back(), (Fields{"sysops", "loading", "", "load_time", "", "9", ""}));
  AnalyticManager::LogAchievementEarned("first_win");
  EXPECT_EQ(social().back(), (Fields{"fb_mobile_achievement_unlocked", "d:0", "fb_description=first_win"}));
}

TEST_F(Facade, DeviceAdapters) {
  testsupport::JavaFake misc(gvb::MiscAdapter::kJavaClass);
  // With the class present but the method unregistered, the adapter answers with an empty string.
  EXPECT_EQ(gvb::MiscAdapter::GetInstance()->GetIdentifierForVendor(), "");  // method missing
  misc.returns({"GetDeviceID", "()Ljava/lang/String;"}, shell::JavaValue("dev-42"));
  // The earlier empty answer was not kept: the adapter asks Java again and gets the id once the
  // method exists.
  EXPECT_EQ(gvb::MiscAdapter::GetInstance()->GetIdentifierForVendor(), "dev-42");
  gvb::KontagentAdapter* k = gvb::KontagentAdapter::GetInstance();
  k->SetLoggingKey("key1");
  k->StartTestSession();
  k->LogEvent("1", "2", "3", "4", "5", "6", "7");
  EXPECT_EQ(k->GetLoggingKey(), "key1");
  // The key goes two ways: the adapter keeps it for GetLoggingKey and also passes it to Java as
  // the first argument of SetAPIKey.
  EXPECT_EQ(fakes().kontagent.callsOf("SetAPIKey").at(0)[0].text(), "key1");
  EXPECT_EQ(fakes().kontagent.count("StartTestSession"), 1u);
  // Seven different digits are used so that two swapped or dropped fields would show.
  EXPECT_EQ(kontagent().back(), (Fields{"1", "2", "3", "4", "5", "6", "7"}));
}

}  // namespace
