// test-labels: net
// Whole rounds against the local world program's game server, played with the
// multiplayer client: login, room, cards paid from the shared ledger,
// countdown, numbers, claims verified by the room's policy, ranks, round end,
// gains.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gameserver_client.h"

using namespace gstest;

namespace {

class GameRound : public ::testing::Test {
 protected:
  void SetUp() override { setTiming(fastTiming()); }
  void setTiming(const Json::Value& t) { lw->control("POST", "/control/game/timing", t); }
  Json::Value state() { return lw->control("GET", "/control/game/state"); }
  std::unique_ptr<testsupport::LocalWorld> lw = std::make_unique<testsupport::LocalWorld>();
};

// Waits for the numbers until one of the cards has a line; claims it.
// Returns the card index claimed, or -1 when the round ended first.
int playUntilLine(Player& p, const std::vector<std::vector<int32_t>>& cards,
                  std::vector<int32_t>* called = nullptr) {
  while (auto update = p.waitExt("bingoNumberUpdate", 3000)) {
    auto list = bingoList(update);
    if (called) *called = list;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      auto line = completedLine(cards[i], list);
      if (!line.empty()) {
        p.claim(static_cast<int>(i), true, line);
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

TEST_F(GameRound, PlaysAWholeRoundFromLoginToGains) {
  backendOffset(*lw, "ZP_1024", "energy", 20);
  Player p(lw->gamePort(), "ZP_1024");
  ASSERT_TRUE(p.login());

  // The connecting modal's zero update answers the ledger's totals.
  auto zero = DataObject::Create();
  zero->PutInt("coin", 0);
  zero->PutInt("xp", 0);
  zero->PutInt("energy", 0);
  p.ext("UPDATE_PLAYERDATA", zero);
  auto info = p.waitExt("setuserdata");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetDataObject("playerInfo")->GetInt("energy"), 20);

  std::string roomName = p.selectRoom(3);
  EXPECT_EQ(roomName.rfind("Room_3_", 0), 0u) << roomName;
  ASSERT_TRUE(p.join(roomName));
  EXPECT_EQ(p.room()->GetName(), roomName);

  // Category 3's "card2" costs 6 energy.
  auto reply = p.buy(2);
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->GetUtfString("result"), "OK");
  auto cards = reply->GetDataObject("playerCards");
  ASSERT_EQ(cards->Size(), 2u);
  EXPECT_EQ(lw->ledger("ZP_1024")["energy"].asInt(), 14);

  // Countdown: every second's timer down to 1 (3 included), then the start.
  std::vector<int> timers;
  while (true) {
    auto update = p.waitExt("update");
    ASSERT_TRUE(update);
    auto [gameState, timer] = updateState(update);
    ASSERT_EQ(update->GetDataObject("roomInfo")->GetInt("gameState"), gameState);
    if (gameState == 102) break;
    ASSERT_EQ(gameState, 105);
    timers.push_back(timer);
    EXPECT_EQ(update->GetDataObject("roomInfo")->GetInt("totalCards"), 2);
  }
  EXPECT_EQ(timers, (std::vector<int>{4, 3, 2, 1}));

  // Waiting-room destruction resynchronises the balance.
  p.ext("SYNCOINSG");
  EXPECT_EQ(p.waitExt("setuserdata")->GetDataObject("playerInfo")->GetInt("energy"), 14);

  std::vector<std::vector<int32_t>> held = {*cards->GetIntArray("0"), *cards->GetIntArray("1")};
  std::vector<int32_t> called;
  int card = playUntilLine(p, held, &called);
  ASSERT_GE(card, 0);
  // Numbers come cumulative, without repetition, all of 1..75.
  EXPECT_EQ(std::set<int32_t>(called.begin(), called.end()).size(), called.size());
  for (int32_t n : called) EXPECT_TRUE(n >= 1 && n <= 75) << n;

  auto ranks = p.waitExt("RANK_LIST");
  ASSERT_TRUE(ranks);
  EXPECT_EQ(ranks->GetUtfStringArray("ranks"), (std::vector<std::string>{"ZP_1024"}));
  // One bingo a round here: the claim ends it.
  DataObjectPtr update;
  while ((update = p.waitExt("update")) && updateState(update).first != 104) {
  }
  ASSERT_TRUE(update);

  // Gains: the totals come back, and the ledger holds them for the backend.
  auto gains = DataObject::Create();
  gains->PutInt("coin", 40);
  gains->PutInt("xp", 25);
  gains->PutInt("energy", 1);
  p.ext("UPDATE_PLAYERDATA", gains);
  auto totals = p.waitExt("setuserdata")->GetDataObject("playerInfo");
  EXPECT_EQ(totals->GetInt("coins"), 40);
  EXPECT_EQ(totals->GetInt("xp"), 25);
  EXPECT_EQ(totals->GetInt("energy"), 15);
  EXPECT_EQ(totals->GetInt("totalBingos"), 1);
  Json::Value ledger = lw->ledger("ZP_1024");
  EXPECT_EQ(ledger["coins"].asDouble(), 40);
  EXPECT_EQ(ledger["energy"].asInt(), 15);

  // Nothing more about this round; the next round is a fresh room.
  p.leave();
  EXPECT_NE(p.selectRoom(3), roomName);
}

TEST_F(GameRound, DealsByTheColumnRuleAndRefusesBadPurchases) {
  backendOffset(*lw, "ZP_1", "energy", 4);
  Player p(lw->gamePort(), "ZP_1");
  auto cards = p.enter(1, 4);  // category 1: "card4" costs 4
  ASSERT_EQ(cards.size(), 4u);
  std::set<int32_t> all;
  for (const auto& card : cards) {
    ASSERT_EQ(card.size(), 25u);
    EXPECT_EQ(card[12], 0);
    std::set<int32_t> numbers(card.begin(), card.end());
    EXPECT_EQ(numbers.size(), 25u);  // 24 distinct numbers and the free 0
    for (int cell = 0; cell < 25; ++cell) {
      if (cell == 12) continue;
      int column = cell % 5;
      EXPECT_GE(card[cell], 15 * column + 1) << cell;
      EXPECT_LE(card[cell], 15 * column + 15) << cell;
    }
  }
  EXPECT_EQ(lw->ledger("ZP_1")["energy"].asInt(), 0);

  // A second purchase in the same round, and counts outside 1..4, are not
  // sales: no refusal (which would open the out-of-energy cart), no charge.
  for (int count : {1, 0, 5}) {
    auto p2 = DataObject::Create();
    p2->PutInt("count", count);
    p.ext("CARDSELECT", p2);
    EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED")) << count;
  }

  // Lack of energy is refused and nothing is deducted.
  Player poor(lw->gamePort(), "ZP_2");
  ASSERT_TRUE(poor.login());
  ASSERT_TRUE(poor.join(poor.selectRoom(1)));
  auto refused = poor.buy(1);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->GetUtfString("result"), "OK");
  EXPECT_EQ(refused->GetUtfString("details"), "Not enough energy");
  EXPECT_FALSE(lw->ledger("ZP_2")["exists"].asBool());
}

// The room's policy: strict in classic rooms, the client trusted in power-up
// rooms; either way one claim per card, on the claimant's own card, in play.
TEST(GameVerify, ChecksClaimsByTheRoomsPolicy) {
  struct Case {
    const char* name;
    int powerup;
    bool trueLine;
    bool accepted;
  };
  const Case cases[] = {
      {"classic, a called line", 0, true, true},
      {"classic, uncalled numbers", 0, false, false},
      {"power-up, a called line", 1, true, true},
      {"power-up, uncalled numbers (auto-daub)", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    Json::Value fields(Json::objectValue);
    fields["powerup"] = c.powerup;
    testsupport::LocalWorld lw(fixturesWith(dir, 1, fields));
    // Two bingos, so the round is still on for the repeated claim.
    Json::Value timing = fastTiming(0, 2);
    timing["callIntervalMs"] = 40;
    lw.control("POST", "/control/game/timing", timing);
    backendOffset(lw, "ZP_9", "energy", 10);
    Player p(lw.gamePort(), "ZP_9");
    auto cards = p.enter(1, 1);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_TRUE(p.waitExt("bingoNumberUpdate"));
    // A claim on a card it does not hold is refused either way.
    p.claim(3, true, {1, 2, 3, 4, 5});
    if (c.trueLine) {
      ASSERT_EQ(playUntilLine(p, cards), 0);
    } else {
      // The first row, claimed before it can have been called.
      p.claim(0, true, {cards[0][0], cards[0][1], cards[0][2], cards[0][3], cards[0][4]});
    }
    // A second claim of the same card never counts.
    p.claim(0, true, {cards[0][0], cards[0][1], cards[0][2], cards[0][3], cards[0][4]});
    if (c.accepted) {
      auto ranks = p.waitExt("RANK_LIST");
      ASSERT_TRUE(ranks);
      EXPECT_EQ(ranks->GetUtfStringArray("ranks"), (std::vector<std::string>{"ZP_9"}));
    } else {
      EXPECT_TRUE(p.noExt("RANK_LIST", 300));
    }
    // The server takes the claims in order on its own thread: the last may
    // still be on its way when the ranks arrive.
    Json::Value claims;
    testsupport::waitUntil([&] {
      claims = lw.control("GET", "/control/game/state")["claims"];
      return claims.size() >= 3u;
    });
    ASSERT_EQ(claims.size(), 3u) << toJson(claims);
    EXPECT_FALSE(claims[0]["accepted"].asBool());
    EXPECT_EQ(claims[0]["reason"].asString(), "not its card");
    EXPECT_EQ(claims[1]["accepted"].asBool(), c.accepted);
    EXPECT_EQ(claims[1]["strictOk"].asBool(), c.trueLine);
    EXPECT_EQ(claims[2]["reason"].asString(), "the card has claimed already");
    if (c.powerup && !c.trueLine) {
      EXPECT_NE(lw.log().find("numbers disagree"), std::string::npos);
    }
  }
}

TEST_F(GameRound, BotsFillTheRoundAndWinIt) {
  setTiming(fastTiming(3, 3));
  backendOffset(*lw, "ZP_5", "energy", 10);
  Player p(lw->gamePort(), "ZP_5");
  auto cards = p.enter(2, 1);
  ASSERT_EQ(cards.size(), 1u);

  // The countdown's players: the player and three bots, ids beginning "_".
  auto update = p.waitExt("update");
  ASSERT_TRUE(update);
  std::set<std::string> ids;
  auto vars = update->GetDataArray("gameState");
  for (std::size_t i = 0; i < vars->Size(); ++i) {
    auto v = mp::RoomVariable::FromArray(*vars->GetDataArray(i));
    ASSERT_TRUE(v);
    if (v->GetName() == "numPlayers") {
      EXPECT_EQ(v->GetValue().asInt(), 4);
    }
    if (v->GetName() == "gameState" || v->GetName() == "numPlayers") continue;
    ASSERT_TRUE(v->GetDataObject());
    EXPECT_EQ(v->GetDataObject()->GetUtfString("_id"), v->GetName());
    ids.insert(v->GetName());
  }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](const std::string& id) { return id[0] == '_'; }), 3);

  // The player does not claim; the bots win the three bingos.
  while ((update = p.waitExt("update", 5000)) && updateState(update).first != 104) {
  }
  ASSERT_TRUE(update);
  auto rankLists = p.drainExt("RANK_LIST");
  ASSERT_FALSE(rankLists.empty());
  auto ranks = *rankLists.back()->GetUtfStringArray("ranks");
  EXPECT_EQ(ranks.size(), 3u);
  for (const auto& id : ranks) EXPECT_EQ(id[0], '_');
  // Each RANK_LIST is the whole list so far.
  for (std::size_t i = 0; i < rankLists.size(); ++i)
    EXPECT_EQ(rankLists[i]->GetUtfStringArray("ranks")->size(), i + 1);
  // bingos left count down in the number pushes.
  auto numbers = p.drainExt("bingoNumberUpdate");
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.back()->GetInt("remainingBingo"), 0);
  EXPECT_EQ(numbers.back()->GetInt("remainingBingoBalls"),
            75 - static_cast<int>(bingoList(numbers.back()).size()));
}

TEST_F(GameRound, SharesTheLedgerWithTheBackend) {
  backendOffset(*lw, "ZP_7", "energy", 5);
  Player p(lw->gamePort(), "ZP_7");
  ASSERT_TRUE(p.login());
  // A credit made through the backend while logged in shows on resynchronisation.
  backendOffset(*lw, "ZP_7", "energy", 3);
  backendOffset(*lw, "ZP_7", "coins", 100);
  p.ext("SYNCOINS");
  auto info = p.waitExt("setuserdata")->GetDataObject("playerInfo");
  EXPECT_EQ(info->GetInt("energy"), 8);
  EXPECT_EQ(info->GetInt("coins"), 100);

  // Local rewards and debits, each an entry of the ledger.
  struct Step {
    const char* cmd;
    const char* key;
    int amount;
    int coins, energy;
  };
  const Step steps[] = {
      {"ACOINS", "coins", 20, 120, 8}, {"AENERGY", "energy", 2, 120, 10}, {"DCOINS", "coins", 50, 70, 10}};
  for (const Step& s : steps) {
    auto params = DataObject::Create();
    params->PutInt(s.key, s.amount);
    p.ext(s.cmd, params);
    auto totals = p.waitExt("setuserdata")->GetDataObject("playerInfo");
    EXPECT_EQ(totals->GetInt("coins"), s.coins) << s.cmd;
    EXPECT_EQ(totals->GetInt("energy"), s.energy) << s.cmd;
  }
  Json::Value ledger = lw->ledger("ZP_7");
  EXPECT_EQ(ledger["coins"].asDouble(), 70);
  EXPECT_EQ(ledger["energy"].asInt(), 10);
  EXPECT_EQ(ledger["entries"][ledger["entries"].size() - 1]["source"].asString(), "game:DCOINS");

  // A wrong type changes nothing.
  auto bad = DataObject::Create();
  bad->PutUtfString("coins", "100");
  p.ext("ACOINS", bad);
  EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED"));
  EXPECT_EQ(lw->ledger("ZP_7")["coins"].asDouble(), 70);
}

TEST_F(GameRound, UserExitWithdrawsTheCardsWithoutRefund) {
  backendOffset(*lw, "ZP_3", "energy", 5);
  Player p(lw->gamePort(), "ZP_3");
  p.enter(1, 2);
  p.ext("USER_EXIT");
  auto exit = p.waitExt("userdataonexit");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->GetDataObject("playerInfo")->GetInt("energy"), 3);
  Json::Value rooms = lw->control("GET", "/control/game/state")["rooms"];
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0]["players"][0]["cards"].size(), 0u);
  p.leave();
  // The last player's leave closes the room.
  for (int i = 0; i < 100 && lw->control("GET", "/control/game/state")["rooms"].size() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(lw->control("GET", "/control/game/state")["rooms"].size(), 0u);
}

}  // namespace

namespace {

// A room holds the category's "numberOfPlayers" real players, counted again
// at join: two who selected the room while it had space cannot both get in.
TEST(GameRooms, RefusesAJoinBeyondTheRoomsSize) {
  testsupport::TempDir dir;
  Json::Value size(Json::objectValue);
  size["numberOfPlayers"] = 2;
  testsupport::LocalWorld lw(fixturesWith(dir, 1, size));
  lw.control("POST", "/control/game/timing", fastTiming());
  Player a(lw.gamePort(), "ZP_a"), b(lw.gamePort(), "ZP_b"), c(lw.gamePort(), "ZP_c");
  for (Player* p : {&a, &b, &c}) ASSERT_TRUE(p->login());
  std::string room = a.selectRoom(1);
  ASSERT_EQ(b.selectRoom(1), room);
  ASSERT_EQ(c.selectRoom(1), room);
  ASSERT_TRUE(a.join(room));
  ASSERT_TRUE(b.join(room));
  c.send(mp::RequestPtr(new mp::JoinRoomRequest(room)));
  auto refused = c.waitFor(EventType::ROOM_JOIN_ERROR);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->GetText("errorMessage"), "The room is full");
  // A member joining again is not counted twice; the next selection opens a new room.
  ASSERT_TRUE(b.join(room));
  std::string next = c.selectRoom(1);
  EXPECT_NE(next, room);
  EXPECT_TRUE(c.join(next));
  Json::Value rooms = lw.control("GET", "/control/game/state")["rooms"];
  for (const auto& r : rooms) {
    if (r["name"].asString() == room) {
      EXPECT_EQ(r["players"].size(), 2u);
    }
  }
}

// A room selection names a counting-down room only while a client still has
// time to join and buy there; later it names a fresh room, where the purchase
// goes through.
TEST(GameRooms, NamesOnlyARoomThereIsStillTimeToBuyInto) {
  testsupport::LocalWorld lw;
  Json::Value timing = fastTiming();
  timing["countdownSeconds"] = 10;
  timing["tickMs"] = 100;
  timing["buyWindowMs"] = 500;
  lw.control("POST", "/control/game/timing", timing);
  for (const char* name : {"ZP_a", "ZP_b", "ZP_c"}) backendOffset(lw, name, "energy", 5);
  Player a(lw.gamePort(), "ZP_a");
  ASSERT_EQ(a.enter(1, 1).size(), 1u);
  std::string first = a.room()->GetName();

  // Early in the countdown: the same room.
  auto early = a.waitFor([](const EventPtr& e) {
    return cmdOf(e) == "update" && updateState(e->GetDataObject("params")).second >= 8;
  });
  ASSERT_TRUE(early);
  Player b(lw.gamePort(), "ZP_b");
  ASSERT_TRUE(b.login());
  EXPECT_EQ(b.selectRoom(1), first);

  // Under half a second left: another room.
  auto late = a.waitFor([](const EventPtr& e) {
    return cmdOf(e) == "update" && updateState(e->GetDataObject("params")).second == 3;
  });
  ASSERT_TRUE(late);
  Player c(lw.gamePort(), "ZP_c");
  ASSERT_TRUE(c.login());
  std::string second = c.selectRoom(1);
  EXPECT_NE(second, first);
  ASSERT_TRUE(c.join(second));
  auto bought = c.buy(1);
  ASSERT_TRUE(bought);
  EXPECT_EQ(bought->GetUtfString("result").value_or(""), "OK");
}

// Every run deals its own cards unless a seed is set; one seed deals the same
// cards again.
TEST(GameDealer, DealsFromARandomSeedUnlessOneIsSet) {
  auto dealt = [](const Json::Value& seed) {
    testsupport::LocalWorld lw;
    lw.control("POST", "/control/game/timing", fastTiming());
    if (!seed.isNull()) {
      Json::Value body(Json::objectValue);
      body["seed"] = seed;
      lw.control("POST", "/control/game/seed", body);
    }
    backendOffset(lw, "ZP_s", "energy", 4);
    Player p(lw.gamePort(), "ZP_s");
    auto cards = p.enter(1, 4);
    EXPECT_NE(lw.log().find("dealing with seed"), std::string::npos);
    return cards;
  };
  auto first = dealt(Json::Value()), second = dealt(Json::Value());
  ASSERT_EQ(first.size(), 4u);
  EXPECT_NE(first, second);
  auto seeded = dealt(Json::Value(7u));
  EXPECT_EQ(dealt(Json::Value(7u)), seeded);
  EXPECT_EQ(seeded.size(), 4u);
}

}  // namespace
