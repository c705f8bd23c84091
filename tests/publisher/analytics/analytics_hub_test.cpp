// test-labels: threading
// The analytics hub against recording sinks: every game tracker's in-house
// and seven-field events, the label rules, the purchase fan-out order, the
// loading timings on a moved clock, the re-initialisers and the one hub's
// class.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnalyticsRecorder.h"
#include "engine/Clock.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/analytics/ZPGameAnalyticsManagers.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"

namespace {

using testsupport::Fields;
using zephrin::ZephrinAnalyticsManager;
using zephrin::ZPBingoAnalyticsManager;

// Owns the hub under test and reads back what reached each sink. In-house events come from the
// tracker's own queue, while Kontagent and social events come from the recorded fakes of the base
// fixture. Each freshHub() call releases the hub before it, so a pointer from an earlier call must
// not be used afterwards.
class AnalyticsHub : public testsupport::AnalyticsFixture {
 protected:
  // A hub with the in-house, Kontagent and social sinks, on an empty store.
  ZPBingoAnalyticsManager* freshHub(bool withSinks = true) {
    // The settings are emptied before the new hub is set up, because a stored user id or Flurry
    // key wins over the argument of an initialiser. A value left by an earlier hub would otherwise
    // change this one.
    quandor::QNDUserDefaults::standardUserDefaults()->resetDefaults();
    // The in-house queue is kept in a journal that outlives the hub, so it needs its own reset.
    // Without it a new tracker could start with events of the one before.
    testsupport::forgetInHouseQueue();
    if (hub_) hub_->release();
    hub_ = new ZPBingoAnalyticsManager();
    // Without sinks the hub exists but has nowhere to send. Tests that set up their own sinks, or
    // want none, pass false.
    if (withSinks) {
      hub_->InitializeInHouseAnalytics("app1", zephrin::PlatFormAndroid, "http://127.0.0.1:9/none");
      hub_->InitializeKontagent(1);
      hub_->InitializeFBAnalytics("unused");
    }
    // Drops whatever the initialisers themselves recorded, so that a test sees only the calls made
    // by its own trackers.
    fakes().kontagent.clearCalls();
    fakes().social.clearCalls();
    return hub_;
  }
  void TearDown() override {
    if (hub_) hub_->release();
    hub_ = nullptr;
    AnalyticsFixture::TearDown();
  }
  // Reads the events still waiting in the tracker, so no server has to receive them first.
  std::vector<Fields> inHouse() const { return testsupport::inHouseEvents(hub_->GetInHouseAnalytics()); }

  ZPBingoAnalyticsManager* hub_ = nullptr;
};

// One tracker call with everything it must produce. An in-house event has nine fields and a
// Kontagent event seven; an empty list means that the sink must get nothing at all.
struct Row {
  const char* name;
  // Takes the bingo hub, so one table can hold both the general trackers and the bingo ones. The
  // generic lambdas in the rows get their parameter type from here.
  std::function<void(ZPBingoAnalyticsManager*)> track;
  std::vector<Fields> inHouse;
  std::vector<Fields> kontagent;
};

// Each row makes one tracker call on a hub of its own and compares the full event lists of both
// sinks, so a field in the wrong place, an extra event or a missing one all fail. Empty fields
// matter as well: they show which positions a tracker leaves blank.
TEST_F(AnalyticsHub, EveryTrackerSendsItsFieldsInOrder) {
  // Three different values for the last three in-house fields, so that two of them swapped cannot
  // go unnoticed. In these rows they do not appear in the Kontagent event.
  const std::string pc = "1234", xp = "56", en = "7";
  // The type number picks the labels. For sinks 0 is free, 1 is paid and 2 adds no word; with 0 or
  // 1 the Kontagent label also begins with the place, as in "store_sink_free_primary". For sources
  // 0 is free, 1 paid, 2 free one-time, and 3 leaves the Kontagent field empty, while the in-house
  // label stays the same for all. The amount 5000000000 does not fit 32 bits and must arrive
  // whole.
  const std::vector<Row> rows = {
      {"session start",
       [&](auto* h) { h->TrackGameSessionStart("Paris", "x", pc, xp, en); },
       {{"player_action", "session_start", "Paris", "x", "", "", pc, xp, en}},
       {}},
      {"session end",
       [&](auto* h) { h->TrackGameSessionEnd("Paris", "", pc, xp, en); },
       {{"player_action", "session_complete", "Paris", "", "", "", pc, xp, en}},
       {}},
      {"session quit",
       [&](auto* h) { h->TrackGameSessionQuit("Paris", "", pc, xp, en); },
       {{"player_action", "session_quit", "Paris", "", "", "", pc, xp, en}},
       {}},
      {"start loading",
       [](auto* h) { h->TrackStartGameLoading(); },
       {{"sysops", "loading", "started_loading", "", "", "", "", "", ""}},
       {{"sysops", "loading", "", "started_loading", "", "", ""}}},
      {"local notification",
       [](auto* h) { h->TrackLocalNotification("n1"); },
       {},
       {{"sysops", "loading", "", "n1", "", "", ""}}},
      {"product load success",
       [](auto* h) { h->TrackProductLoadSuccess(); },
       {{"sysops", "loading", "iap_loading_success", "", "", "", "", "", ""}},
       {}},
      {"product load failed",
       [](auto* h) { h->TrackProductLoadFailed(); },
       {{"sysops", "loading", "iap_loading_failed", "", "", "", "", "", ""}},
       {}},
      {"validation start",
       [&](auto* h) { h->TrackPurchaseValidationStart("coins", "com.x.pack5", "4.99", "T1", pc, xp, en); },
       {{"economy", "purchase_coins", "validation_start", "com.x.pack5", "T1", "4.99", pc, xp, en}},
       {}},
      {"cancel (extra cut to 20 for Kontagent only)",
       [&](auto* h) {
         // The extra has 25 letters: Kontagent keeps the first 20, a to t, and the in-house event
         // keeps all. The Kontagent label uses only the part of the product after its last dot, so
         // "com.x.pack5" gives "pack5_purchase_cancel"; "bigpack" in the next row has no dot and
         // is used whole.
         h->TrackPurchaseCancel("chips", "com.x.pack5", "1.99", pc, xp, en, "abcdefghijklmnopqrstuvwxy");
       },
       {{"economy", "purchase_chips", "cancel", "com.x.pack5", "abcdefghijklmnopqrstuvwxy", "1.99", pc, xp,
         en}},
       {{"gui", "purchase_cart", "pack5_purchase_cancel", "abcdefghijklmnopqrst", "", "", ""}}},
      {"failure (product without a dot)",
       [&](auto* h) { h->TrackPurchaseFailure("coins", "bigpack", "2", "declined", pc, xp, en, "e"); },
       {{"economy", "purchase_coins", "fail", "bigpack", "e", "2", pc, xp, en}},
       {{"gui", "purchase_cart", "bigpack_purchase_fail", "declined", "", "", ""}}},
      {"success",
       [&](auto* h) { h->TrackPurchaseSuccess("coins", "a.b.pack9", "9.99", "T2", "900", pc, xp, en); },
       {{"economy", "purchase_coins", "success", "a.b.pack9", "T2", "9.99", pc, xp, en}},
       {{"gui", "purchase_cart", "pack9_purchase_success", "pack9_purchased", "", "900", ""}}},
      {"level up",
       [&](auto* h) { h->TrackLevelUp(5, 4, pc, xp, en); },
       {{"game_action", "level_up", "", "5", "", "", pc, xp, en}},
       {}},
      {"tutorial start",
       [](auto* h) { h->TrackTutorialStart(); },
       {},
       {{"gui", "FTP_tutorial", "tutorial", "tutorial_start", "", "", ""}}},
      {"tutorial skip",
       [](auto* h) { h->TrackTutorialSkip(); },
       {},
       {{"gui", "FTP_tutorial", "tutorial", "tutorial_skip", "", "", ""}}},
      {"tutorial complete",
       [](auto* h) { h->TrackTutorialComplete("3"); },
       {},
       {{"gui", "FTP_tutorial", "tutorial", "tutorial_complete", "", "3", ""}}},
      {"invite",
       [](auto* h) { h->TrackFacebookInvite("4"); },
       {{"virality", "invite", "invite_sent", "invite_sent", "4", "", "", "", ""}},
       {{"virality", "invite", "invite_sent", "invite_sent", "", "4", ""}}},
      {"share",
       [](auto* h) { h->TrackFacebookShare(); },
       {{"virality", "stream", "post_sent", "post_sent", "1", "", "", "", ""}},
       {{"virality", "stream", "post_sent", "post_sent", "", "1", ""}}},
      {"GUI event",
       [](auto* h) { h->TrackGUIEvents("a", "b", "c", "d", "e", "f"); },
       {},
       {{"gui", "a", "b", "c", "d", "e", "f"}}},
      {"sink free",
       [&](auto* h) { h->TrackPrimarySink("dauber", 30, "store", pc, xp, en, 0); },
       {{"economy", "free_sink_primary", "dauber", "30", "store", "", pc, xp, en}},
       {{"economy", "sink_free", "store_sink_free_primary", "dauber", "", "30", ""}}},
      {"sink paid",
       [&](auto* h) { h->TrackSecondarySink("card", 4, "room", pc, xp, en, 1); },
       {{"economy", "paid_sink_secondary", "card", "4", "room", "", pc, xp, en}},
       {{"economy", "sink_paid", "room_sink_paid_secondary", "card", "", "4", ""}}},
      {"sink unlabelled",
       [&](auto* h) { h->TrackPrimarySink("x", -3, "w", pc, xp, en, 2); },
       {{"economy", "sink_primary", "x", "-3", "w", "", pc, xp, en}},
       {{"economy", "sink", "sink_primary", "x", "", "-3", ""}}},
      {"source free",
       [&](auto* h) { h->TrackPrimarySource("lvl", 5000000000LL, 0, "w", pc, xp, en); },
       {{"economy", "source_primary", "lvl", "5000000000", "w", "", pc, xp, en}},
       {{"economy", "source_free", "source_primary", "lvl", "", "5000000000", ""}}},
      {"source paid",
       [&](auto* h) { h->TrackSecondarySource("buy", 10, 1, "", pc, xp, en); },
       {{"economy", "source_secondary", "buy", "10", "", "", pc, xp, en}},
       {{"economy", "source_paid", "source_secondary", "buy", "", "10", ""}}},
      {"source one-time",
       [&](auto* h) { h->TrackPrimarySource("gift", 1, 2, "", pc, xp, en); },
       {{"economy", "source_primary", "gift", "1", "", "", pc, xp, en}},
       {{"economy", "source_free_onetime", "source_primary", "gift", "", "1", ""}}},
      {"source of another type",
       [&](auto* h) { h->TrackPrimarySource("odd", 1, 3, "", pc, xp, en); },
       {{"economy", "source_primary", "odd", "1", "", "", pc, xp, en}},
       {{"economy", "", "source_primary", "odd", "", "1", ""}}},
      {"bingo: room",
       [](auto* h) { h->TrackRoomSelection("Paris", "ignored"); },
       {},
       {{"bingo_game_action", "room_Paris", "room_selected", "Paris", "", "", ""}}},
      {"bingo: cards (C in name, price in level)",
       [](auto* h) { h->TrackCardSelection("Paris", "3", "20"); },
       {},
       {{"bingo_game_action", "room_Paris", "card_selected", "cards_3", "", "20", ""}}},
      {"bingo: won (C in st3)",
       [](auto* h) { h->TrackBingoWon("Paris", "3", "e"); },
       {},
       {{"bingo_game_action", "room_Paris", "cards_3", "bingo_won", "", "e", ""}}},
      {"bingo: power-up",
       [](auto* h) { h->TrackPowerUpUsage("Rome", "2", "daub"); },
       {},
       {{"bingo_game_action", "room_Rome", "cards_2", "daub_used", "", "", ""}}},
      {"bingo: bad",
       [](auto* h) { h->TrackBadBingo("Rome", "1"); },
       {},
       {{"bingo_game_action", "room_Rome", "cards_1", "bad_bingo", "", "", ""}}},
      {"bingo: session quit",
       [](auto* h) { h->TrackBingoGameSessionQuit("Rome", "4"); },
       {},
       {{"bingo_game_action", "room_Rome", "cards_4", "game_session_quit", "", "", ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new hub for each row empties the queue and the recorded calls, so no row sees events of
    // the row before it.
    row.track(freshHub());
    EXPECT_EQ(inHouse(), row.inHouse);
    EXPECT_EQ(kontagent(), row.kontagent);
  }
}

// The names given to the hub replace "primary" and "secondary" in the in-house labels:
// "sink_primary" becomes "sink_coins" and "source_secondary" becomes "source_chips".
TEST_F(AnalyticsHub, CurrencyNamesReachTheLabels) {
  ZPBingoAnalyticsManager* hub = freshHub();
  hub->SetInGameCurrencyNames("coins", "chips");
  // Type 2 is used because it puts no "free_" or "paid_" in front of the label.
  hub->TrackPrimarySink("d", 1, "w", "", "", "", 2);
  // The parameter order differs from the sink call above: a source takes its type third, before
  // the place, while a sink takes the type last.
  hub->TrackSecondarySource("s", 2, 0, "w", "", "", "");
  EXPECT_EQ(inHouse()[0][1], "sink_coins");
  // This Kontagent field depends only on the type, so the currency name must not show up in it.
  EXPECT_EQ(kontagent()[0][1], "sink");
  EXPECT_EQ(inHouse()[1][1], "source_chips");
}

// Trackers and session calls must be harmless before any sink has been initialised, and the
// Kontagent getters answer with empty texts.
TEST_F(AnalyticsHub, TrackersWithoutSinksSendNothing) {
  ZPBingoAnalyticsManager* hub = freshHub(false);
  // Cleared after the hub is made, so the check below covers only the tracker and session calls.
  // It looks at the whole registry and so catches a call to any Java class.
  shell::JavaRegistry::clearCalls();
  hub->TrackPurchaseSuccess("coins", "a.b", "1", "T", "1", "", "", "");
  hub->TrackLevelUp(2, 1, "", "", "");
  hub->TrackStartGameLoading();
  hub->StartSession();
  hub->StopSession();
  EXPECT_TRUE(shell::JavaRegistry::calls().empty());
  EXPECT_EQ(hub->GetKontagentSenterId(), "");
  EXPECT_EQ(hub->GetKontagentKey(), "");
}

// The six steps of a validated purchase, in order, across the Java classes.
TEST_F(AnalyticsHub, PurchaseSuccessFansOutInOrder) {
  ZPBingoAnalyticsManager* hub = freshHub();
  // Flurry and Adjust are not among the sinks that freshHub sets up, and their calls are part of
  // the order checked here.
  hub->InitializeFlurry("FLURRYKEY");
  hub->InitializeAdjust("adjusttoken", 1);
  // The two initialisers above may leave calls of their own, which would stand in front of the
  // purchase calls in the list.
  shell::JavaRegistry::clearCalls();
  // The price has letters after the number on purpose: its leading part, 4.99, must be what every
  // sink receives.
  hub->TrackPurchaseSuccess("coins", "com.x.pack5", "4.99abc", "T1", "500", "1", "2", "3");
  std::vector<std::string> order;
  // The common record keeps calls to all Java classes in one sequence. The separate lists of the
  // fakes could not show which sink came first.
  for (const shell::JavaCall& c : shell::JavaRegistry::calls()) order.push_back(c.method);
  // The in-house event is stored first, natively (appended to the queue's
  // journal, no Java call); then the Java sinks in order.
  EXPECT_EQ(order, (std::vector<std::string>{"LogEvent", "LogRevenueEvent", "TrackRevenue", "FbLogEvent",
                                             "FbLogPurchase"}));
  EXPECT_EQ(inHouse().size(), 1u);
  const shell::JavaArgs flurry = fakes().publisherFlurry.callsOf("LogRevenueEvent").at(0);
  EXPECT_EQ(flurry[0].text(), "com.x.pack5");
  // The tolerance leaves room for a price that passed through single precision, where 4.99 is off
  // by far less than 1e-5.
  EXPECT_NEAR(flurry[1].doubleValue(), 4.99, 1e-5);
  // This sink gets the price multiplied by 100, so 4.99 arrives as 499.
  EXPECT_NEAR(fakes().adjust.callsOf("TrackRevenue").at(0)[0].doubleValue(), 499.0, 1e-3);
  EXPECT_EQ(social(), (std::vector<Fields>{{"fb_mobile_purchase", "d:4.99", "fb_num_items=1",
                                            "fb_currency=USD", "fb_content_id=com.x.pack5"}}));
  const shell::JavaArgs log = fakes().social.callsOf("FbLogPurchase").at(0);
  // Stricter than the Flurry check: EXPECT_DOUBLE_EQ allows only a few units in the last place, so
  // a price rounded to single precision on the way would fail here.
  EXPECT_DOUBLE_EQ(log[0].doubleValue(), 4.99);
  EXPECT_EQ(log[1].text(), "USD");
  EXPECT_EQ(log[2].text(), "com.x.pack5");
  EXPECT_EQ(inHouse().size(), 1u);
}

// Four trackers, one social event each, compared as one list so that the order counts too. The
// second entry, "d:0", is the value of the event, which stays 0 in all four.
TEST_F(AnalyticsHub, SocialAppEventsOfLevelsAchievementsCheckoutTutorial) {
  ZPBingoAnalyticsManager* hub = freshHub();
  // Only the first number, the level reached, is sent; the 6 does not appear in the event.
  hub->TrackLevelUp(7, 6, "", "", "");
  // The quotes inside the description must arrive unchanged and not end the text early.
  hub->TrackAchievementUnlocked("ach \"one\"");
  // A price text without a number counts as 0, and the event is still sent with its product and
  // currency.
  hub->TrackCheckoutInitiated("p.q", "not a price");
  hub->TrackTutorialComplete("2");
  EXPECT_EQ(
      social(),
      (std::vector<Fields>{
          {"fb_mobile_level_achieved", "d:0", "fb_level=7"},
          {"fb_mobile_achievement_unlocked", "d:0", "fb_description=ach \"one\""},
          {"fb_mobile_initiated_checkout", "d:0", "fb_num_items=1", "fb_currency=USD", "fb_content_id=p.q"},
          {"fb_mobile_tutorial_completion", "d:0", "fb_num_items=2"},
      }));
}

// Two measurements run side by side. Each step reports the seconds since the step before it, and
// the finish reports the seconds since TrackStartGameLoading. The clock is moved by hand, so the
// expected numbers are exact.
TEST_F(AnalyticsHub, LoadingStepsMeasureFromThePreviousStepAndTheTotalFromTheStart) {
  // Comes before the hub and the first tracker call, so that every time in this test is taken from
  // the clock that the test moves.
  testsupport::ClockScope scope;
  ZPBingoAnalyticsManager* hub = freshHub();
  hub->TrackStartGameLoading();
  scope.clock().advanceSeconds(3);
  hub->TrackFBLoginSuccess();
  // 8 seconds have passed since the start by now, but the next step must report 5, the time since
  // the login.
  scope.clock().advanceSeconds(5);
  hub->TrackUserDataLoading();
  scope.clock().advanceSeconds(2);
  hub->TrackGameDataLoading();
  // The clock has not moved since the last step, so the total is 3 + 5 + 2 = 10.
  hub->TrackFinishGameLoading();
  scope.clock().advanceSeconds(4);
  // A second finish is measured from the same start: 10 + 4 = 14. The first finish must therefore
  // not reset the start time.
  hub->TrackFinishGameLoading();
  std::vector<std::string> seconds;
  // Keeps only the timed events as "name=seconds". In-house events have the name in field 2 and
  // the seconds in field 3; the two names left out mark the start and the completion.
  for (const Fields& f : inHouse())
    if (f[2] != "started_loading" && f[2] != "loading_complete") seconds.push_back(f[2] + "=" + f[3]);
  EXPECT_EQ(seconds, (std::vector<std::string>{"fb_login_success=3", "user_data_loading=5",
                                               "game_data_loading=2", "load_time=10", "load_time=14"}));
  std::vector<std::string> kSeconds;
  // In Kontagent events the name is field 3 and the seconds are field 5. The start event has
  // nothing in field 5, so testing for an empty text is enough to drop it.
  for (const Fields& f : kontagent())
    if (!f[5].empty()) kSeconds.push_back(f[3] + "=" + f[5]);
  EXPECT_EQ(kSeconds, (std::vector<std::string>{"fb_login_success=3", "user_data_loading=5",
                                                "game_data_loading=2", "load_time=10", "load_time=14"}));
}

// Walks through what a change of user does, depending on which sessions run: with none the id is
// only stored, with just the hub's session the tracker takes it and starts, and with a running
// tracker its session is closed and reopened.
TEST_F(AnalyticsHub, ReinitialisingTheInHouseUser) {
  quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
  // Same id: nothing changes, nothing is stored.
  ZPBingoAnalyticsManager* hub = freshHub();
  // A tracker on an empty store has the id "", so this is the same id again.
  hub->ReinitializeInHouseAnalyticsWithUser("");
  EXPECT_FALSE(settings->getObject("IHA_User"));
  // Neither session: the tracker keeps its id, the new one is stored.
  hub->ReinitializeInHouseAnalyticsWithUser("gvb_1");
  EXPECT_EQ(hub->GetInHouseAnalytics()->GetUserId(), "");
  EXPECT_EQ(settings->getString("IHA_User"), "gvb_1");
  // The hub's session only: the tracker takes the id and starts.
  hub = freshHub();
  // freshHub has emptied the store, so "gvb_1" is gone and this tracker again has no id. The hub
  // counts as started, but the tracker waits until it gets one.
  hub->StartSession();
  EXPECT_FALSE(hub->GetInHouseAnalytics()->GetSessionStarted());  // no id yet
  hub->ReinitializeInHouseAnalyticsWithUser("gvb_2");
  EXPECT_TRUE(hub->GetInHouseAnalytics()->GetSessionStarted());
  // While the tracker runs: stop under the old id, start under the new one.
  hub->ReinitializeInHouseAnalyticsWithUser("gvb_3");
  std::vector<std::string> seen;
  // Collects action and user together. The stop must still carry "gvb_2" and the new start
  // "gvb_3", so that no session is split between two users.
  for (const std::string& text : hub->GetInHouseAnalytics()->QueuedEvents()) {
    Json::Value v = testsupport::parsed(text);
    seen.push_back(v["action"].asString() + ":" + v["user_id"].asString());
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"session_start:gvb_2", "session_stop:gvb_2", "session_start:gvb_3"}));
  EXPECT_EQ(settings->getString("IHA_User"), "gvb_3");
  // A new tracker reads the stored id.
  ZephrinAnalyticsManager* next = new ZephrinAnalyticsManager();
  // Works on the same settings as the hub above, as a new start of the app would, and must pick up
  // "gvb_3" without being told.
  next->InitializeInHouseAnalytics("app1", 1, "http://127.0.0.1:9/");
  EXPECT_EQ(next->GetInHouseAnalytics()->GetUserId(), "gvb_3");
  next->release();
}

// The first key given to a hub stays, and only ReinitializeFlurry replaces it. The replacement is
// also stored, and a stored key then wins over the default that a later hub passes in.
TEST_F(AnalyticsHub, InitialisersRunOnceAndStoredKeysWin) {
  ZPBingoAnalyticsManager* hub = freshHub(false);
  hub->InitializeFlurry("FIRST");
  // Must have no effect, since the adapter already exists with its first key.
  hub->InitializeFlurry("SECOND");
  EXPECT_EQ(hub->GetFlurryAdapter()->FlurryKey(), "FIRST");
  hub->StartSession();
  hub->ReinitializeFlurry("THIRD");  // the session restarts at once
  // One start comes from StartSession on the hub and the second from the new key, which opens a
  // session again because the hub's session is running.
  EXPECT_EQ(fakes().publisherFlurry.count("StartSession"), 2u);
  EXPECT_EQ(quandor::QNDUserDefaults::standardUserDefaults()->getString("FlurryKey"), "THIRD");
  // A second hub made directly, not through GetInstance, stands in for the next start of the app.
  // The test has to release it itself.
  ZephrinAnalyticsManager* next = new ZephrinAnalyticsManager();
  next->InitializeFlurry("DEFAULT");
  EXPECT_EQ(next->GetFlurryAdapter()->FlurryKey(), "THIRD");
  next->release();
}

// freshHub has already created the in-house tracker when the version is set, so the hub must pass
// the version on. Keeping it only for trackers made later would leave it out of this event.
TEST_F(AnalyticsHub, TheVersionReachesATrackerMadeBeforeItWasKnown) {
  ZPBingoAnalyticsManager* hub = freshHub();
  hub->SetVersion("2.4.1");
  hub->TrackProductLoadFailed();
  EXPECT_EQ(testsupport::parsed(hub->GetInHouseAnalytics()->QueuedEvents().at(0))["version"].asString(),
            "2.4.1");
}

// Asking the base class for the shared hub creates the bingo variant, and both GetInstance calls
// return the same object. The other variants get null while it exists, so their callers must check
// the pointer.
TEST_F(AnalyticsHub, TheOneHubIsAlwaysTheBingoVariant) {
  ZephrinAnalyticsManager* plain = ZephrinAnalyticsManager::GetInstance();
  ASSERT_NE(plain, nullptr);
  ZPBingoAnalyticsManager* bingo = ZPBingoAnalyticsManager::GetInstance();
  EXPECT_EQ(static_cast<ZephrinAnalyticsManager*>(bingo), plain);
  EXPECT_NE(dynamic_cast<ZPBingoAnalyticsManager*>(plain), nullptr);
  // Another variant is never handed out over it.
  EXPECT_EQ(zephrin::ZPSlotsAnalyticsManager::GetInstance(), nullptr);
  EXPECT_EQ(zephrin::ZPPokerAnalyticsManager::GetInstance(), nullptr);
  // This tracker is static and finds the hub itself. With a bingo hub in place it has to return
  // without doing anything.
  zephrin::ZPSlotsAnalyticsManager::TrackBigWinAwarded("m", "1", "2");  // skipped, no crash
}

// The shared hub takes the variant that is asked for first, so each half of this test discards it
// before requesting its own.
TEST_F(AnalyticsHub, SlotsAndPokerTrackers) {
  // Without this a hub left over from earlier use could make the slots GetInstance return null.
  ZephrinAnalyticsManager::DiscardSharedInstanceForTesting();
  zephrin::ZPSlotsAnalyticsManager* slots = zephrin::ZPSlotsAnalyticsManager::GetInstance();
  ASSERT_NE(slots, nullptr);
  slots->InitializeKontagent(1);
  // Removes what the initialiser recorded, so the comparison starts with the first tracker call.
  fakes().kontagent.clearCalls();
  // The symbol is joined to its label without a separator, giving "symbol_wincherry". The last two
  // arguments change places on the way: "b" comes before "a" in the event.
  slots->TrackSymbolWin("M1", "cherry", "a", "b");
  slots->TrackBetButtonTap("M1", "5");
  // Called without the pointer, yet it appears in the same record, because it goes through the
  // shared slots hub.
  zephrin::ZPSlotsAnalyticsManager::TrackBigWinAwarded("M1", "a", "b");
  EXPECT_EQ(kontagent(),
            (std::vector<Fields>{
                {"slots_game_action", "machine_M1", "symbol_win", "symbol_wincherry", "b", "a", ""},
                {"slots_game_action", "machine_M1", "button_press", "bet_button", "5", "1", ""},
                {"slots_game_action", "machine_M1", "big_win", "big_win_awarded", "b", "a", ""}}));
  // From here on the slots pointer must not be used; the next GetInstance call can now create the
  // poker variant.
  ZephrinAnalyticsManager::DiscardSharedInstanceForTesting();
  zephrin::ZPPokerAnalyticsManager* poker = zephrin::ZPPokerAnalyticsManager::GetInstance();
  poker->InitializeKontagent(1);
  fakes().kontagent.clearCalls();
  // The room and the stake become the labels "room_R" and "ante_10". The hand is the event name
  // and the amount won goes into the next-to-last field; TrackBetMaxWin differs only in its fixed
  // name "bet_max".
  poker->TrackHandWin("R", "10", "flush", "300");
  poker->TrackBetMaxWin("R", "10", "50");
  EXPECT_EQ(kontagent(),
            (std::vector<Fields>{{"poker_game_action", "room_R", "ante_10", "flush", "", "300", ""},
                                 {"poker_game_action", "room_R", "ante_10", "bet_max", "", "50", ""}}));
}

}  // namespace
