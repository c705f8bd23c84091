// test-labels: net threading
// Whole rounds played by the real session against the local world's game
// server, with its bots, over loopback.
#include <gtest/gtest.h>

#include <memory>

#include "LocalWorld.h"
#include "SessionPeer.h"
#include "TestSupport.h"
#include "game/round/BingoCard.h"

namespace bingotest {
namespace {

using gvb::QNDGVBGameManager;

// The recorder is built with these names, so a test that counts another notification must add it
// here or make its own recorder.
const std::vector<std::string> kNames = {
    "QNDGVBGamePlayEventsOnPlayerLoggedIn",    "QNDGVBGamePlayEventsOnConnectionLost",
    "QNDGVBGamePlayEventsInMaintenance",       "QNDGVBGamePlayEventsOnRoundStart",
    "QNDGVBGamePlayEventsOnNotifyRoundStart",  "QNDGVBGamePlayEventsOnRoundCompleted",
    "QNDGVBGamePlayEventsOnNotifyBingoNumber", "QNDGVBGamePlayEventsOnCardSelectionSucess",
    "QNDGVBGamePlayEventsOnCardSelectionFail", "QNDGVBGamePlayEventsOnUserRankUpdate",
    "QNDGVBGamePlayEventsOnPlayerDataUpdate",  "QNDGVBGamePlayEventsOnPlayerChatUpdate",
};

// Runs one real session, s, against a game server started for each test. The tests steer the
// server through its control requests, drive the session through its Do... methods, and compare
// the recorded notifications with the server's own ledger. The session is released in TearDown,
// before the world and the recorder are destroyed as members.
class WorldSession : public ::testing::Test {
 protected:
  testsupport::LocalWorld world;
  testsupport::NotificationRecorder rec{kNames};
  QNDGVBGameManager* s = new QNDGVBGameManager();

  void SetUp() override {
    // The timing is set before the session is initialized, so each round a test joins runs fast:
    // 75 numbers at 20 ms apart take about 1.5 seconds.
    Json::Value timing;
    timing["dealDelayMs"] = 300;
    timing["countdownSeconds"] = 2;
    timing["tickMs"] = 200;
    timing["startDelayMs"] = 200;
    timing["callIntervalMs"] = 20;
    timing["bingosPerRound"] = 50;  // every card claims: the round ends after all 75 numbers
    world.control("POST", "/control/game/timing", timing);
    start(*s, "ZP_777");
  }
  void TearDown() override {
    s->release();
    engine::AutoreleasePool::instance().drain();
  }
  void start(QNDGVBGameManager& session, const std::string& id) {
    session.Initialize("127.0.0.1", world.gamePort(), "HarlowTideBingo", "gildvane", "gildvanezone", id,
                       gvb::BingoCurrencyEnergy);
  }
  // Pumps only s between checks. A test with a second session has to pump both itself, or the
  // other one's events stay undelivered.
  bool until(const std::function<bool()>& done) {
    return testsupport::pollUntil([&] { frames(*s); }, done);
  }
  // Reads the balance held by the server, so a check on it does not depend on what the client
  // believes.
  int ledger(const char* key) { return world.ledger("ZP_777")[key].asInt(); }
  void loginWithEnergy(int energy) {
    s->DoConnect();
    ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 1; }));
    // Waiting for the ledger to equal the amount added relies on the player starting with no
    // energy. It also makes sure the server has booked the energy before a test spends it.
    s->DoAddEnergy(energy);
    ASSERT_TRUE(until([&] { return ledger("energy") == energy; }));
  }
  // Daubs every called number on every card and claims each bingo, like the
  // round screen with automatic daubing.
  void daubAndClaim() {
    engine::Array* cards = s->GetBingoGameData()->GetCards();
    for (engine::Object* o : *cards) {
      auto* card = static_cast<gvb::BingoCard*>(o);
      // The order of the conditions does the work: 1 means the number is called and the cell still
      // open, only then is the cell daubed, and only a daub that completes a bingo leads to a
      // claim. GetClaimSent keeps each card to one claim, although later numbers can complete more
      // lines.
      for (int cell = 0; cell < gvb::BingoCard::kCells; ++cell)
        if (s->CheckDoubCardNumber(card, cell) == 1 && s->DoDoubCardNumber(card, cell) &&
            !card->GetClaimSent())
          s->DoCallBingo(card);
    }
  }
};

TEST_F(WorldSession, WholeRoundWithBots) {
  loginWithEnergy(20);
  s->DoRoomSelect(1, 2);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess") == 1; }));
  EXPECT_EQ(s->GetBingoGameData()->GetCards()->count(), 2u);
  EXPECT_EQ(ledger("energy"), 18);  // the category's price of two cards ("card2": 2)

  // Daubing has to run on every poll, after the frames that deliver new numbers. All 75 numbers
  // are called, so both cards are sure to reach a bingo before the round completes.
  ASSERT_TRUE(testsupport::pollUntil(
      [&] {
        frames(*s);
        daubAndClaim();
      },
      [&] { return rec.count("QNDGVBGamePlayEventsOnRoundCompleted") == 1; }));
  // The countdown may be reported several times, but the start of a round only once.
  EXPECT_GE(rec.count("QNDGVBGamePlayEventsOnNotifyRoundStart"), 1u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnRoundStart"), 1u);
  gvb::BingoGameData* round = s->GetBingoGameData();
  for (const std::string& n : rec.texts("QNDGVBGamePlayEventsOnNotifyBingoNumber"))
    EXPECT_TRUE(round->IsNumberCalled(std::stoi(n))) << n;
  EXPECT_FALSE(rec.texts("QNDGVBGamePlayEventsOnNotifyBingoNumber").empty());
  EXPECT_GE(round->GetPlayerCount(), 1);  // the bots
  // One claim for each of the two cards.
  EXPECT_EQ(round->GetBingosCalled(), 2);
  EXPECT_GE(rec.count("QNDGVBGamePlayEventsOnUserRankUpdate"), 1u);
  EXPECT_EQ(round->GetPlaceResult(), 1);
  EXPECT_FALSE(round->GetPlacesText().empty());

  // Asks the server which claims it accepted, since the count kept by the session only tells what
  // was sent.
  const Json::Value state = world.control("GET", "/control/game/state");
  int accepted = 0;
  for (const auto& claim : state["claims"])
    if (claim["player"].asString() == "ZP_777" && claim["accepted"].asBool()) ++accepted;
  EXPECT_EQ(accepted, 2);

  // Data updates may already have arrived, so the wait is for one more than the count taken before
  // the request.
  const std::size_t replies = rec.count("QNDGVBGamePlayEventsOnPlayerDataUpdate");
  s->DoUpdatePlayer(100, 30, 0);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerDataUpdate") > replies; }));
  EXPECT_EQ(ledger("coins"), 100);
  EXPECT_EQ(ledger("xp"), 30);
  // The gains start from zero coins and xp, while the energy gain of 0 leaves the 18 that remained
  // after buying the cards.
  const std::string last = rec.texts("QNDGVBGamePlayEventsOnPlayerDataUpdate").back();
  EXPECT_NE(last.find("coins=100;xp=30;energy=18;"), std::string::npos) << last;
}

TEST_F(WorldSession, RefusedPurchaseAndMaintenance) {
  loginWithEnergy(20);
  Json::Value refuse;
  // Only the next purchase is refused; the later attempt is stopped by maintenance instead.
  refuse["times"] = 1;
  refuse["details"] = "Not enough energy";
  world.control("POST", "/control/game/refuse-cards", refuse);
  s->DoRoomSelect(1, 1);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnCardSelectionFail") == 1; }));
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnCardSelectionFail")[0], "Not enough energy");
  EXPECT_FALSE(s->GetCurrentRoom());
  EXPECT_EQ(ledger("energy"), 20);

  Json::Value on;
  on["on"] = true;
  world.control("POST", "/control/game/maintenance", on);
  s->DoRoomSelect(1, 1);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsInMaintenance") >= 1; }));
  // Counts over the whole test, so neither the refused purchase nor the one during maintenance may
  // have succeeded.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess"), 0u);
}

// A room selection or purchase the server refuses closes the connecting
// modal at once and leaves the room, and sells nothing.
TEST_F(WorldSession, RefusedRoomEntryClosesTheConnectingModal) {
  Json::Value slow;
  slow["dealDelayMs"] = 60000;  // the room stays open for purchases throughout
  world.control("POST", "/control/game/timing", slow);
  loginWithEnergy(20);
  s->DoRoomSelect(1, 1);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess") == 1; }));
  struct Case {
    const char* what;
    int category;
  };
  // The order matters little to the server's answer but both cases follow a successful purchase,
  // whose round is still open when category 1 is tried again.
  const Case cases[] = {
      {"an unknown category", 99},
      {"a second purchase in the same round", 1},  // the server answers "CLIENT_REQUEST_FAILED"
  };
  for (const Case& c : cases) {
    // A new recorder for each case, made before the request, so that the modal's notices from the
    // login and the first purchase are not counted.
    testsupport::NotificationRecorder modal{std::vector<std::string>{"ZPNetworkEventsConnectingToServer", "ZPNetworkEventsConnectionComplete"}};
    s->DoRoomSelect(c.category, 1);
    EXPECT_TRUE(until([&] {
      return modal.count("ZPNetworkEventsConnectingToServer") == 1 &&
             modal.count("ZPNetworkEventsConnectionComplete") == 1;
    })) << c.what;
    EXPECT_FALSE(s->GetCurrentRoom()) << c.what;
  }
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess"), 1u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnCardSelectionFail"), 0u);
  // 20 less the price of the first card; neither refused request was charged.
  EXPECT_EQ(ledger("energy"), 19);
}

TEST_F(WorldSession, DroppedMidRoundThenReconnectsAndMissingPongIsDetected) {
  loginWithEnergy(20);
  s->DoRoomSelect(1, 1);
  // Waits for a called number, so that the connection drops while a round is really running.
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnNotifyBingoNumber") >= 1; }));
  Json::Value drop;
  drop["player"] = "ZP_777";
  world.control("POST", "/control/game/drop", drop);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnConnectionLost") == 1; }));
  EXPECT_FALSE(s->GetConnectionStatus());
  EXPECT_FALSE(s->GetCurrentRoom());
  s->DoPingToServer();  // the ping tick reconnects
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 2; }));

  Json::Value silent;
  silent["answer"] = false;
  world.control("POST", "/control/game/pong", silent);
  s->DoPingToServer();
  s->DoPingToServer();  // still no PONG: the connection is closed
  // The second loss; the first came from the drop above.
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnConnectionLost") == 2; }));
  EXPECT_FALSE(s->GetConnectionStatus());
}

TEST_F(WorldSession, ChatBetweenTwoPlayersInOneRoom) {
  loginWithEnergy(20);
  auto* other = new QNDGVBGameManager();
  start(*other, "10203040");
  // until() pumps s alone, so waits that depend on the other session use this instead.
  auto both = [&] {
    frames(*s);
    frames(*other);
  };
  other->DoConnect();
  ASSERT_TRUE(
      testsupport::pollUntil(both, [&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 2; }));
  other->DoAddEnergy(5);
  s->DoRoomSelect(1, 1);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess") == 1; }));
  ASSERT_TRUE(testsupport::pollUntil(both, [&] { return world.ledger("10203040")["energy"].asInt() == 5; }));
  other->DoRoomSelect(1, 1);
  ASSERT_TRUE(testsupport::pollUntil(
      both, [&] { return rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess") == 2; }));
  ASSERT_TRUE(other->GetCurrentRoom() && s->GetCurrentRoom());
  // Both chose category 1 and must have been put in the same room, or the chat below would not
  // connect them.
  EXPECT_EQ(other->GetCurrentRoom()->GetName(), s->GetCurrentRoom()->GetName());
  s->DoSendChatMessage("", "good luck");
  ASSERT_TRUE(
      testsupport::pollUntil(both, [&] { return rec.count("QNDGVBGamePlayEventsOnPlayerChatUpdate") == 1; }));
  other->release();
}

}  // namespace
}  // namespace bingotest
