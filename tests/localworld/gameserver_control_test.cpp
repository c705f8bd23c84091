// test-labels: net
// The negative scenarios a test scripts through "/control/game/": refused
// purchases, maintenance, kicks, dropped sockets, missing PONGs, held-back
// logins, odd game states, early starts, numbers close together, a second
// round in the same room, chat echoes and malformed server data.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gameserver_client.h"

using namespace gstest;

namespace {

// Drives a game server inside a local world over two channels: HTTP control calls change what the
// server does, and real clients connected to its port check what players then see. Each test gets
// its own world with fast timing set before the body runs, so a switch left on in one test does
// not reach the next. Order matters in the bodies: a switch is posted before the step it should
// affect, and waits consume the client's events in sequence. A control request the server refuses
// surfaces as std::runtime_error.
class GameControl : public ::testing::Test {
 protected:
  void SetUp() override { timing(fastTiming()); }
  void timing(const Json::Value& t) { lw.control("POST", "/control/game/timing", t); }
  Json::Value post(const std::string& route, const Json::Value& body = Json::Value(Json::objectValue)) {
    return lw.control("POST", "/control/game/" + route, body);
  }
  Json::Value state() { return lw.control("GET", "/control/game/state"); }
  // A player in a room of category 1 with one card, the round not yet started.
  std::unique_ptr<Player> seated(const std::string& name) {
    // The energy has to be there before entering, since the card bought on the way in costs some.
    backendOffset(lw, name, "energy", 10);
    auto p = std::make_unique<Player>(lw.gamePort(), name);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_EQ(p->enter(1, 1).size(), 1u);
    return p;
  }
  // Belongs to the fixture, so players held in a test body are destroyed before the world they are
  // connected to.
  testsupport::LocalWorld lw;
};

// Builds a one-key request; callers that need a second key add it to the returned copy.
Json::Value body(const char* key, const Json::Value& value) {
  Json::Value b(Json::objectValue);
  b[key] = value;
  return b;
}

TEST_F(GameControl, RefusesCardPurchasesWithTheGivenDetails) {
  Json::Value refuse(Json::objectValue);
  refuse["times"] = 2;
  // Non-ASCII text, quotes and a line feed check that the details survive the JSON of both the
  // control call and the game protocol.
  refuse["details"] = "Caf\xc3\xa9 \"closed\"\n";
  post("refuse-cards", refuse);
  backendOffset(lw, "ZP_1", "energy", 10);
  Player p(lw.gamePort(), "ZP_1");
  ASSERT_TRUE(p.login());
  ASSERT_TRUE(p.join(p.selectRoom(1)));
  for (int i = 0; i < 2; ++i) {
    auto reply = p.buy(1);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->GetUtfString("result"), "OK");
    EXPECT_EQ(reply->GetUtfString("details"), "Caf\xc3\xa9 \"closed\"\n");
  }
  // Two refusals have cost nothing: the ledger still shows 10. The third purchase is past the
  // "times" count of 2, so it succeeds and leaves 9.
  EXPECT_EQ(lw.ledger("ZP_1")["energy"].asInt(), 10);
  EXPECT_EQ(p.buy(1)->GetUtfString("result"), "OK");
  EXPECT_EQ(lw.ledger("ZP_1")["energy"].asInt(), 9);
}

TEST_F(GameControl, MaintenanceRefusesRoomsAndPushesItsState) {
  Json::Value slow = fastTiming();
  // Holds the deal back for 5 s. With the fast delay an update of the round itself could arrive
  // first and fail the check for state 100.
  slow["dealDelayMs"] = 5000;
  timing(slow);
  // Seated before maintenance starts, because room selection is refused from then on.
  auto p = seated("ZP_m");
  post("maintenance", body("on", true));
  auto update = p->waitExt("update");
  ASSERT_TRUE(update);
  EXPECT_EQ(updateState(update).first, 100);
  Player q(lw.gamePort(), "ZP_q");
  ASSERT_TRUE(q.login());
  // Sent by hand instead of through selectRoom(), since the reply wanted here is IN_MAINTENANCE
  // and not a room.
  q.ext("ROOMSELECT", [] {
    auto o = DataObject::Create();
    o->PutInt("category", 1);
    return o;
  }());
  EXPECT_TRUE(q.waitExt("IN_MAINTENANCE"));
  post("maintenance", body("on", false));
  // The refused player asks again on the same connection, which shows that maintenance neither
  // closed it nor left a lasting refusal.
  EXPECT_FALSE(q.selectRoom(1).empty());
}

TEST_F(GameControl, KicksAndDropsPlayers) {
  auto p = seated("ZP_k");
  post("kick", body("player", "ZP_k"));
  EXPECT_TRUE(p->waitExt("PLAYER_KICKED_OUT"));
  // A kick is only a message: the socket stays open, unlike after "drop" below.
  EXPECT_TRUE(p->client().IsConnected());

  // A socket dropped mid-round: the client sees the loss and can come back.
  Json::Value slowCalls = fastTiming();
  // Spaces the calls 200 ms apart so that the round is still running when the drop arrives.
  slowCalls["callIntervalMs"] = 200;
  timing(slowCalls);
  auto d = seated("ZP_d");
  // The first number proves that the round has begun; dropping earlier would test a different
  // moment.
  ASSERT_TRUE(d->waitExt("bingoNumberUpdate"));
  post("drop", body("player", "ZP_d"));
  EXPECT_TRUE(d->waitFor(EventType::CONNECTION_LOST));
  EXPECT_FALSE(d->client().IsConnected());
  Player again(lw.gamePort(), "ZP_d");
  EXPECT_TRUE(again.login());
  EXPECT_FALSE(again.selectRoom(1).empty());
  // Unknown players are a bad request.
  EXPECT_THROW(post("drop", body("player", "nobody")), std::runtime_error);
  EXPECT_THROW(post("kick", Json::Value(Json::objectValue)), std::runtime_error);
}

TEST_F(GameControl, StopsAndStartsAgainOnTheSamePort) {
  auto p = seated("ZP_s");
  post("stop");
  EXPECT_TRUE(p->waitFor(EventType::CONNECTION_LOST)) << "open connections are closed";
  EXPECT_FALSE(state()["listening"].asBool());
  // The port is still reported while stopped, and the later login on lw.gamePort() relies on it
  // being the same after the restart.
  EXPECT_EQ(state()["port"].asInt(), lw.gamePort());

  // A connection attempt while stopped is refused.
  mp::ClientPtr refused = mp::Client::Create();
  refused->ThreadSafeMode(true);
  // success starts as true, the opposite of what is expected, so the check below passes only if
  // the event itself reported false.
  bool answered = false, success = true;
  refused->AddEventListener(EventType::CONNECTION, [&](const EventPtr& e) {
    answered = true;
    success = e->GetBool("success");
  });
  refused->Connect("127.0.0.1", lw.gamePort());
  // Events are pumped here by hand, for at most 500 rounds of 10 ms, about 5 s.
  for (int i = 0; i < 500 && !answered; ++i) {
    refused->ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(answered);
  EXPECT_FALSE(success);
  // The listener holds references to answered and success, which are destroyed before the client
  // pointer declared above them.
  refused->RemoveAllEventListeners();

  post("stop");  // stopping twice changes nothing
  post("start");
  post("start");
  EXPECT_TRUE(state()["listening"].asBool());
  Player again(lw.gamePort(), "ZP_s");
  EXPECT_TRUE(again.login());
  EXPECT_FALSE(again.selectRoom(1).empty());
}

TEST_F(GameControl, StopsAnsweringPingAndHoldsLogins) {
  Player p(lw.gamePort(), "ZP_p");
  ASSERT_TRUE(p.login());
  post("pong", body("answer", false));
  p.ext("PING");
  EXPECT_TRUE(p.noExt("PONG", 300));
  post("pong", body("answer", true));
  // A new PING is sent after answers are switched back on, so the check does not depend on what
  // became of the unanswered one.
  p.ext("PING");
  EXPECT_TRUE(p.waitExt("PONG"));

  post("hold-login", body("on", true));
  Player held(lw.gamePort(), "ZP_h");
  // The bare request allows a short wait of 300 ms for an answer that should not come.
  held.send(mp::RequestPtr(new mp::LoginRequest("ZP_h", "", "HarlowTideBingo")));
  EXPECT_FALSE(held.waitFor(EventType::LOGIN, 300));
  post("reset");
  EXPECT_TRUE(held.login());
}

TEST_F(GameControl, PushesOddStatesAndExtraNumbers) {
  Json::Value longRound = fastTiming(0, 1);
  longRound["callIntervalMs"] = 100000;  // numbers only when the test calls them
  timing(longRound);
  auto p = seated("ZP_s");
  // The world is fresh and has one seated player, so the first room listed is that player's.
  std::string room = state()["rooms"][0]["name"].asString();
  DataObjectPtr update;
  // Skips earlier states until 102. A time-out yields null and ends the loop too, which the ASSERT
  // after it catches.
  while ((update = p->waitExt("update")) && updateState(update).first != 102) {
  }
  ASSERT_TRUE(update);
  // These states do not follow from 102 in the order of a round; each must reach the client just
  // as pushed.
  for (int s : {101, 103, 106}) {
    Json::Value b = body("room", room);
    b["gameState"] = s;
    post("push-state", b);
    auto u = p->waitExt("update");
    ASSERT_TRUE(u);
    EXPECT_EQ(updateState(u).first, s);
  }
  // The first number (after the start delay), then two more on demand.
  auto first = p->waitExt("bingoNumberUpdate");
  ASSERT_TRUE(first);
  post("call", body("room", room));
  post("call", body("room", room));
  auto second = p->waitExt("bingoNumberUpdate"), third = p->waitExt("bingoNumberUpdate");
  ASSERT_TRUE(second && third);
  auto list = bingoList(third);
  ASSERT_EQ(list.size(), 3u);
  // Each update carries the whole list so far in call order: the third has three numbers, and its
  // first two are the second's list.
  EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + 2), bingoList(second));
  EXPECT_THROW(post("call", body("room", "Room_9_9")), std::runtime_error);
}

TEST_F(GameControl, StartsEarlyAndRunsASecondRoundInTheSameRoom) {
  // Must be on before the player is seated, as the deal may follow at once.
  post("early-start", body("on", true));
  auto p = seated("ZP_e");
  // 102 straight after the deal: no countdown.
  auto update = p->waitExt("update");
  ASSERT_TRUE(update);
  EXPECT_EQ(updateState(update).first, 102);
  // Plays the first round through to 104, the results, before a second one is asked for.
  while ((update = p->waitExt("update")) && updateState(update).first != 104) {
  }
  // Switched off again so that the second round opens with the ordinary 105, where the early start
  // opened with 102.
  post("early-start", body("on", false));
  std::string room = state()["rooms"][0]["name"].asString();
  post("new-round", body("room", room));
  // The player sitting on the results is pushed a second round.
  update = p->waitExt("update");
  ASSERT_TRUE(update);
  EXPECT_EQ(updateState(update).first, 105);
}

TEST_F(GameControl, EchoesChatToItsSender) {
  post("echo-chat", body("on", true));
  auto p = seated("ZP_c");
  auto chat = DataObject::Create();
  chat->PutUtfString("message", "me too");
  chat->PutUtfString("name", "C");
  chat->PutUtfString("id", "ZP_c");
  p->ext("CHAT", chat);
  auto echo = p->waitExt("CHAT_MESSAGE");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->GetDataObject("chat")->GetUtfString("message"), "me too");
  // The name sent was "C"; the echo carries one the server made from the login ZP_c.
  EXPECT_EQ(echo->GetDataObject("chat")->GetUtfString("name"), "Guest_c");
}

// Malformed server data reaches the client as sent; the client's codec
// decides what it refuses.
TEST_F(GameControl, SendsScriptedServerData) {
  Player p(lw.gamePort(), "ZP_x");
  ASSERT_TRUE(p.login());
  struct Case {
    const char* name;
    std::string payload;
  };
  // Each payload is well-formed JSON in the event form the client expects and is odd only in its
  // content, so the client should still deliver an event for it.
  const Case cases[] = {
      {"numbers outside 1..75 and repeated",
       R"({"ev":"EXTENSION_RESPONSE","cmd":"gildvane","p":{"bingoList":{"t":"o","v":{"0":{"t":"i","v":0},"1":{"t":"i","v":76},"2":{"t":"i","v":5},"3":{"t":"i","v":5}}},"cmd":{"t":"s","v":"bingoNumberUpdate"}}})"},
      {"a rank of an unknown player",
       R"({"ev":"EXTENSION_RESPONSE","cmd":"gildvane","p":{"cmd":{"t":"s","v":"RANK_LIST"},"ranks":{"t":"sa","v":["_nobody"]}}})"},
      {"a reply missing its keys",
       R"({"ev":"EXTENSION_RESPONSE","cmd":"gildvane","p":{"cmd":{"t":"s","v":"CARDSELECTRESPONSE"}}})"},
  };
  for (const Case& c : cases) {
    post("send", [&] {
      Json::Value b = body("player", "ZP_x");
      b["payload"] = c.payload;
      return b;
    }());
    // Takes one event per payload, so a missing one is reported under its own case name.
    auto e = p.waitFor(EventType::EXTENSION_RESPONSE);
    EXPECT_TRUE(e) << c.name;
  }
  // A frame header announcing 2 MiB: the client refuses it and the connection ends.
  post("send", [] {
    Json::Value b = body("player", "ZP_x");
    // Raw bytes instead of a message: 00 20 00 00 read as a big-endian length is 0x200000, or
    // 2097152.
    b["hex"] = "00200000";
    return b;
  }());
  EXPECT_TRUE(p.waitFor(EventType::SFS_SOCKET_ERROR));
  EXPECT_TRUE(p.waitFor(EventType::CONNECTION_LOST));
  // The body has neither "payload" nor "hex", and the player's connection has already ended.
  EXPECT_THROW(post("send", body("player", "ZP_x")), std::runtime_error);
}

TEST_F(GameControl, RefusesMalformedControlRequests) {
  // A value out of range, an unknown key, a wrong type, a count too high, a missing state, a room
  // when nobody has entered one, and hex that is not hex.
  const std::pair<const char*, Json::Value> cases[] = {
      {"timing", body("tickMs", -1)},
      {"timing", body("nosuch", 1)},
      {"timing", body("tickMs", "fast")},
      {"refuse-cards", body("times", 5000)},
      {"push-state", body("room", "Room_1_1")},
      {"new-round", body("room", "Room_1_1")},
      {"send", body("hex", "zz")},
  };
  for (const auto& [route, b] : cases) EXPECT_THROW(post(route, b), std::runtime_error) << route;
  // The refused timing requests left the value from SetUp in place.
  EXPECT_EQ(state()["timing"]["tickMs"].asInt(), fastTiming()["tickMs"].asInt());
}

}  // namespace
