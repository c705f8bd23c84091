// test-labels: threading net
#include <gtest/gtest.h>

#include <thread>

#include "SessionPeer.h"
#include "TestSupport.h"
#include "game/round/BingoCard.h"
#include "game/round/PlayingUserInfo.h"

namespace bingotest {
namespace {

using gvb::QNDGVBGameManager;

// Includes the ZPNetworkEvents names, which open and close the connecting modal, so these tests
// can count them with the same recorder as the game events.
const std::vector<std::string> kNames = {
    "QNDGVBGamePlayEventsOnPlayerLoggedIn",
    "QNDGVBGamePlayEventsOnConnectionLost",
    "QNDGVBGamePlayEventsInMaintenance",
    "QNDGVBGamePlayEventsOnRoundStart",
    "QNDGVBGamePlayEventsOnNotifyRoundStart",
    "QNDGVBGamePlayEventsOnRoundCompleted",
    "QNDGVBGamePlayEventsOnPlayerLeaderBoardUpdate",
    "QNDGVBGamePlayEventsOnNotifyRoomDataUpdate",
    "QNDGVBGamePlayEventsOnNotifyBingoNumber",
    "QNDGVBGamePlayEventsOnCardSelectionSucess",
    "QNDGVBGamePlayEventsOnCardSelectionFail",
    "QNDGVBGamePlayEventsOnUserRankUpdate",
    "QNDGVBGamePlayEventsOnPlayerRankUpdate",
    "QNDGVBGamePlayEventsOnPlayerDataUpdate",
    "QNDGVBGamePlayEventsOnPlayerChatUpdate",
    "QNDGVBGamePlayEventsOnPlayerKickedOut",
    "QNDGVBGamePlayEventsOnPlayerExitGame",
    "ZPNetworkEventsConnectingToServer",
    "ZPNetworkEventsConnectionComplete",
    "ZPNetworkEventsNetworkConnectionLost",
};

// Runs a session against Peer, a scripted server whose received operations can be read and which
// pushes any message a test builds. A test calls the session, looks at what the peer received,
// pushes an answer and checks the notifications. Nothing pushed reaches the session until frames
// are pumped, so each check needs until() or settle() first. SetUp only initializes the session; a
// test connects it itself.
class Session : public ::testing::Test {
 protected:
  Peer peer;
  testsupport::NotificationRecorder rec{kNames};
  QNDGVBGameManager* s = new QNDGVBGameManager();

  void SetUp() override { initialize(*s, "ZP_123"); }
  void TearDown() override {
    s->release();
    engine::AutoreleasePool::instance().drain();
  }
  void initialize(QNDGVBGameManager& session, const std::string& id) {
    session.Initialize("127.0.0.1", peer.port(), "HarlowTideBingo", "gildvane", "gildvanezone", id,
                       gvb::BingoCurrencyEnergy);
  }
  bool until(const std::function<bool()>& done) {
    return testsupport::pollUntil([&] { frames(*s); }, done);
  }
  // Waits for a count of exactly 1, so it serves for a test's first login only; tests that
  // reconnect wait for 2 themselves.
  void login() {
    s->DoConnect();
    ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 1; }));
    ASSERT_TRUE(s->GetConnectionStatus());
  }
  // Accepts either answer, so it also serves for refused purchases; the caller checks which one
  // came. Comparing with the count taken before the request lets a test join more than once.
  void joinWithCards(int count) {
    auto answers = [&] {
      return rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess") +
             rec.count("QNDGVBGamePlayEventsOnCardSelectionFail");
    };
    const std::size_t before = answers();
    s->DoRoomSelect(3, count);
    ASSERT_TRUE(until([&] { return answers() > before; }));
  }
  // Extension operations the server received with that inner command.
  std::vector<codec::ClientOp> sent(const std::string& name) const {
    // Matches the "cmd" inside the parameters. The operation's own cmd field holds the extension's
    // name, "gildvane" or "gildvanezone", and is checked separately by the tests.
    std::vector<codec::ClientOp> out;
    for (const auto& op : peer.ops())
      if (op.kind == codec::ClientOp::Kind::Extension && op.params &&
          op.params->GetUtfString("cmd").value_or("") == name)
        out.push_back(op);
    return out;
  }
  // Returns without waiting: the message is handled only when later frames are pumped.
  void push(const mp::DataObjectPtr& params) { peer.pushAll(ext(params)); }
  // Pushes, then pumps until everything pushed so far was delivered.
  void pushAndSettle(const mp::DataObjectPtr& params) {
    push(params);
    settle();
  }
  // A room-info push (which always posts a room-data update) marks the end.
  void settle() {
    // Messages are handled in the order they were pushed, so once the marker's update shows up,
    // everything before it has been dealt with, including messages that post nothing. The marker
    // adds one room-data update of its own, which tests counting those must allow for.
    auto marker = cmd("update");
    marker->PutDataObject("roomInfo", mp::DataObject::Create());
    const std::size_t rooms = rec.count("QNDGVBGamePlayEventsOnNotifyRoomDataUpdate");
    push(marker);
    ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnNotifyRoomDataUpdate") > rooms; }));
  }
};

// The pump runs on frames 1, 32, 63 and so on, 31 apart. This test calls UpdateEvent itself,
// because the frames() helper would upset the count.
TEST_F(Session, PumpDeliversOnTheFirstFrameThenEveryThirtyFirst) {
  s->DoConnect();
  // Sleeps instead of polling, since polling would use up frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // CONNECTION is queued
  s->UpdateEvent();                                             // frame 1 pumps: the login goes out
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // LOGIN is queued
  // UpdateEvent only queues notifications, so they must be processed here before the recorder can
  // see them.
  auto delivered = [&] {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
    return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 1;
  };
  // The thirty frames between two pumps must deliver nothing, although the login has been waiting
  // since before frame 2.
  for (int frame = 2; frame <= 31; ++frame) {
    s->UpdateEvent();
    ASSERT_FALSE(delivered()) << frame;
  }
  s->UpdateEvent();  // frame 32
  EXPECT_TRUE(delivered());
  push(cmd("PLAYER_KICKED_OUT"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Stops one frame short of the next pump, so the kick that arrived meanwhile must still be
  // undelivered.
  for (int frame = 33; frame <= 62; ++frame) s->UpdateEvent();
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerKickedOut"), 0u);
  s->UpdateEvent();  // frame 63
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerKickedOut"), 1u);
}

TEST_F(Session, WholeRoundFromLoginToGains) {
  login();
  const auto logins = peer.ops();
  ASSERT_FALSE(logins.empty());
  EXPECT_EQ(logins[0].kind, codec::ClientOp::Kind::Login);
  EXPECT_EQ(logins[0].user, "ZP_123");
  EXPECT_EQ(logins[0].password, "");
  EXPECT_EQ(logins[0].zone, "HarlowTideBingo");

  joinWithCards(2);
  ASSERT_EQ(rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess"), 1u);
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnCardSelectionSucess")[0], "#2");
  ASSERT_TRUE(s->GetCurrentRoom());
  EXPECT_EQ(s->GetCurrentRoom()->GetName(), "Room_3");
  const auto select = sent("ROOMSELECT");
  ASSERT_EQ(select.size(), 1u);
  // Choosing a room happens outside any room, so it goes to the zone extension with room id -1.
  // The card purchase below follows once room 7 is joined and goes to the room extension.
  EXPECT_EQ(select[0].cmd, "gildvanezone");
  EXPECT_EQ(select[0].roomId, -1);
  EXPECT_EQ(select[0].params->GetInt("category"), 3);
  const auto cards = sent("CARDSELECT");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].cmd, "gildvane");
  EXPECT_EQ(cards[0].roomId, 7);
  EXPECT_EQ(cards[0].params->GetInt("count"), 2);
  EXPECT_EQ(cards[0].params->GetUtfString("currencyType"), std::string("energy"));

  gvb::BingoGameData* round = s->GetBingoGameData();
  auto* card = static_cast<gvb::BingoCard*>(round->GetCards()->objectAtIndex(0));
  EXPECT_EQ(card->GetNumber(0), 1);
  EXPECT_EQ(card->GetNumber(24), 65);

  // Countdown twice, start twice, with a bot among the players.
  auto bot = mp::DataObject::Create();
  // The leading underscore of the id is what getHasUnderscoreId reports below.
  bot->PutUtfString("_id", "_bot1");
  bot->PutUtfString("firstName", "Ada");
  bot->PutInt("avatar", 3);
  auto countdown = gameStateUpdate(105, 3);
  // Players travel as further room variables in the same array as the game state, named by their
  // id.
  countdown->GetDataArray("gameState")->AddDataArray(roomVar("_bot1", bot));
  // Each countdown message is reported with its seconds, but a repeated 102 must not start the
  // round again.
  push(countdown);
  push(gameStateUpdate(105, 2));
  push(gameStateUpdate(102));
  pushAndSettle(gameStateUpdate(102));
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnNotifyRoundStart"), (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnRoundStart"), 1u);
  EXPECT_EQ(round->GetPlayerCount(), 1);
  auto* info = dynamic_cast<gvb::PlayingUserInfo*>(round->GetPlayers()->objectForKey("_bot1"));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->getHasUnderscoreId());
  EXPECT_EQ(info->getAvatar(), 3);

  // Numbers down the first column: lists repeat the earlier ones.
  std::vector<int> called;
  // Taken before the number updates to show that they post no room-data update of their own here.
  const std::size_t roomUpdates = rec.count("QNDGVBGamePlayEventsOnNotifyRoomDataUpdate");
  for (int n : {1, 2, 4, 5}) {
    called.push_back(n);
    auto p = cmd("bingoNumberUpdate");
    p->PutInt("remainingBingoBalls", 75 - static_cast<int>(called.size()));
    p->PutInt("remainingBingo", 0);
    p->PutInt("currentNumber", n);
    auto list = mp::DataObject::Create();
    // The list grows with each message: the fourth holds 1, 2, 4 and 5 under keys "0" to "3". Only
    // the number not seen before may be announced.
    for (std::size_t i = 0; i < called.size(); ++i) list->PutInt(std::to_string(i), called[i]);
    p->PutDataObject("bingoList", list);
    push(p);
  }
  settle();
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnNotifyBingoNumber"),
            (std::vector<std::string>{"1", "2", "4", "5"}));
  // 75 less the four numbers called.
  EXPECT_EQ(round->GetRemainingBalls(), 71);
  // remainingBingo stayed 0: only the settle marker's room-data update.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnNotifyRoomDataUpdate"), roomUpdates + 1);

  // Daub the first column (cell 15 holds 4, not called: 3 is missing).
  EXPECT_EQ(s->CheckDoubCardNumber(card, 10), 0);  // 3 was not called
  for (int cell : {0, 5, 15, 20}) {
    EXPECT_EQ(s->CheckDoubCardNumber(card, cell), 1) << cell;
    s->DoDoubCardNumber(card, cell);
    EXPECT_EQ(s->CheckDoubCardNumber(card, cell), 2) << cell;
  }
  EXPECT_FALSE(card->GetHasBingo());
  // The second card has no daubs besides its centre, so its claim carries isBingo false and zeros
  // for its numbers.
  auto* second = static_cast<gvb::BingoCard*>(round->GetCards()->objectAtIndex(1));
  EXPECT_FALSE(s->DoCallBingo(second));  // a claim without a bingo goes out, uncounted
  // Then 3 and the column completes.
  auto p3 = cmd("bingoNumberUpdate");
  auto list = mp::DataObject::Create();
  // The list holds only the new number. The earlier ones must stay called even though this message
  // does not repeat them.
  list->PutInt("0", 3);
  p3->PutDataObject("bingoList", list);
  p3->PutInt("remainingBingo", 0);
  pushAndSettle(p3);
  // The daub returns true because cell 10 was the column's last open cell.
  EXPECT_TRUE(s->DoDoubCardNumber(card, 10));
  EXPECT_TRUE(s->DoCallBingo(card));
  EXPECT_FALSE(s->DoCallBingo(card));  // the card already claimed
  // Only the claim with a bingo is counted, although two claims went out.
  EXPECT_EQ(round->GetBingosCalled(), 1);
  // Two claims are expected from three calls: the repeated one for the first card is stopped in
  // the session.
  ASSERT_TRUE(until([&] { return sent("VERIFY_BINGO").size() == 2; }));
  const auto claims = sent("VERIFY_BINGO");
  // The claims arrive in the order they were made, so the first is the second card's, at index 1.
  EXPECT_EQ(claims[0].params->GetInt("card_type"), 1);
  EXPECT_EQ(claims[0].params->GetBool("isBingo"), false);
  EXPECT_EQ(claims[0].params->GetDataObject("numbers")->GetInt("number0"), 0);
  EXPECT_EQ(claims[1].cmd, "gildvane");
  EXPECT_EQ(claims[1].params->GetBool("isBingo"), true);
  auto numbers = claims[1].params->GetDataObject("numbers");
  // The completed column holds 1 to 5 from top to bottom, so number0 is 1 and number4 is 5.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(numbers->GetInt("number" + std::to_string(k)), k + 1) << k;

  // Ranking: a bot first, then the player; then a repeat of the list.
  auto ranks = cmd("RANK_LIST");
  ranks->PutUtfStringArray("ranks", {"_bot1"});
  push(ranks);
  // Each list holds the whole ranking so far. The first two bring a new entry each and the third
  // none, hence two rank updates, and one user update for the player's own id.
  ranks->PutUtfStringArray("ranks", {"_bot1", "ZP_123"});
  push(ranks);
  pushAndSettle(ranks);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerRankUpdate"), 2u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnUserRankUpdate"), 1u);
  EXPECT_EQ(round->GetRanks()->count(), 2u);

  pushAndSettle(gameStateUpdate(104));
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnRoundCompleted"), 1u);
  EXPECT_EQ(round->GetPlaceResult(), 1);
  // Worked out when 104 arrives, from the ranks received before it: "ZP_123" is second, after the
  // bot.
  EXPECT_EQ(round->GetPlacesText(), "2nd");

  // The request carries what was gained in the round, while the reply holds the new totals. The
  // notification must pass on the reply's figures, 1120 coins and not 120.
  s->DoUpdatePlayer(120, 40, 0);
  ASSERT_TRUE(until([&] { return sent("UPDATE_PLAYERDATA").size() == 1; }));
  const auto gains = sent("UPDATE_PLAYERDATA")[0].params;
  EXPECT_EQ(gains->GetInt("coin"), 120);
  EXPECT_EQ(gains->GetInt("xp"), 40);
  EXPECT_EQ(gains->GetInt("energy"), 0);
  auto reply = cmd("setuserdata");
  auto playerInfo = mp::DataObject::Create();
  playerInfo->PutInt("coins", 1120);
  playerInfo->PutInt("xp", 340);
  playerInfo->PutInt("energy", 8);
  playerInfo->PutInt("totalBingos", 6);
  reply->PutDataObject("playerInfo", playerInfo);
  pushAndSettle(reply);
  ASSERT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerDataUpdate"), 1u);
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnPlayerDataUpdate")[0],
            "coins=1120;xp=340;energy=8;totalBingos=6;");

  s->DoLeaveCurrentRoom();
  EXPECT_FALSE(s->GetCurrentRoom());
  EXPECT_EQ(round->GetGameState(), 106);
  // The session clears its room and round at once, but the leave request reaches the peer later,
  // so it has to be waited for.
  EXPECT_TRUE(until([&] {
    for (const auto& op : peer.ops())
      if (op.kind == codec::ClientOp::Kind::Leave && op.roomId == 7) return true;
    return false;
  }));
}

TEST_F(Session, RefusedCardPurchaseLeavesTheRoom) {
  login();
  // Must be set before the purchase; the room itself is still joined, and only the cards are
  // refused.
  peer.refuseCards = true;
  joinWithCards(4);
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnCardSelectionFail"),
            (std::vector<std::string>{"Not enough energy"}));
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess"), 0u);
  EXPECT_FALSE(s->GetCurrentRoom());
  // The session has to tell the server that it leaves, not just forget the room on its side.
  EXPECT_TRUE(until([&] {
    for (const auto& op : peer.ops())
      if (op.kind == codec::ClientOp::Kind::Leave) return true;
    return false;
  }));
}

TEST_F(Session, MaintenanceAndOtherStatesAndKick) {
  login();
  push(cmd("IN_MAINTENANCE"));
  push(gameStateUpdate(100));
  // These states post none of the round notifications. 106 comes last, so it is the state the
  // session must end with.
  for (int state : {101, 103, 106}) push(gameStateUpdate(state));
  push(cmd("PLAYER_KICKED_OUT"));
  push(cmd("CLIENT_REQUEST_FAILED"));
  pushAndSettle(cmd("NO_SUCH_COMMAND"));
  // One from the IN_MAINTENANCE command and one from game state 100.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsInMaintenance"), 2u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerKickedOut"), 1u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnRoundStart") +
                rec.count("QNDGVBGamePlayEventsOnRoundCompleted") +
                rec.count("QNDGVBGamePlayEventsOnNotifyRoundStart"),
            0u);
  EXPECT_EQ(s->GetGameState(), 106);
}

// Broken or hostile server data: each message is ignored, or only its sound
// part is used, and nothing crashes (the sanitizer builds check the memory).
TEST_F(Session, MalformedServerDataIsIgnored) {
  login();
  joinWithCards(1);
  gvb::BingoGameData* round = s->GetBingoGameData();

  // A deal of six entries: too long, too short, of strings, and four good ones.
  auto deal = cmd("CARDSELECTRESPONSE");
  deal->PutUtfString("result", "OK");
  auto dealt = mp::DataObject::Create();
  std::vector<int32_t> longCard = columnCard();
  longCard.push_back(9);
  // One number too many; the next entry has one too few, and the third has the right length but
  // holds strings.
  dealt->PutIntArray("0", longCard);
  dealt->PutIntArray("1", std::vector<int32_t>(24, 1));
  dealt->PutUtfStringArray("2", std::vector<std::string>(25, "x"));
  // Five sound cards, under keys 3 to 7, follow the three bad ones, and the round ends up with
  // four cards.
  for (int i = 3; i < 8; ++i) dealt->PutIntArray(std::to_string(i), columnCard(i));
  deal->PutDataObject("playerCards", dealt);
  pushAndSettle(deal);
  ASSERT_EQ(round->GetCards()->count(), 4u);
  // A card keeps the key it was dealt under, so the first one kept has index 3 and not 0.
  EXPECT_EQ(static_cast<gvb::BingoCard*>(round->GetCards()->objectAtIndex(0))->GetCardIndex(), 3);

  std::vector<mp::DataObjectPtr> bad;
  bad.push_back(mp::DataObject::Create());  // no "cmd"
  auto wrongCmd = mp::DataObject::Create();
  // The command must be a string; a number there counts as no command.
  wrongCmd->PutInt("cmd", 5);
  bad.push_back(wrongCmd);
  auto numbers = cmd("bingoNumberUpdate");
  auto list = mp::DataObject::Create();
  // Of the six entries only the last, 75, may be taken: the others are out of range or, like the
  // "7", of the wrong type. One bad entry must not cause the whole list to be dropped.
  list->PutInt("0", 0);
  list->PutInt("1", 76);
  list->PutInt("2", -5);
  list->PutUtfString("3", "7");
  list->PutInt("4", 1 << 30);
  list->PutInt("5", 75);
  numbers->PutDataObject("bingoList", list);
  // A string where a number is expected, in the same message as the valid 75.
  numbers->PutUtfString("remainingBingo", "3");
  bad.push_back(numbers);
  auto listNotObject = cmd("bingoNumberUpdate");
  listNotObject->PutIntArray("bingoList", {1, 2});
  bad.push_back(listNotObject);
  bad.push_back(cmd("RANK_LIST"));  // no ranks
  auto ranksWrongType = cmd("RANK_LIST");
  ranksWrongType->PutIntArray("ranks", {1});
  bad.push_back(ranksWrongType);
  bad.push_back(cmd("ROOMSELECTRESPONSE"));  // no room name
  bad.push_back(cmd("CHAT_MESSAGE"));        // no chat object
  bad.push_back(cmd("setuserdata"));         // no player info
  auto update = cmd("update");
  auto vars = mp::DataArray::Create();
  vars->AddInt(4);                                                     // not an array
  vars->AddDataArray(mp::DataArray::Create());                         // not a variable
  vars->AddDataArray(roomVar("gameState", mp::DataObject::Create()));  // no state inside
  auto noId = mp::DataObject::Create();
  noId->PutUtfString("firstName", "nobody");
  vars->AddDataArray(roomVar("player9", noId));  // a player without "_id"
  update->PutDataArray("gameState", vars);
  update->PutUtfString("roomInfo", "x");
  bad.push_back(update);
  auto unknownRank = cmd("RANK_LIST");
  // An id that matches no known player is still ranked, which gives the single rank and the single
  // rank update expected below.
  unknownRank->PutUtfStringArray("ranks", {"nobody-in-this-room"});
  bad.push_back(unknownRank);
  // Pushed in one go before settling: the marker is handled only if the session got through all of
  // them.
  for (const auto& p : bad) push(p);
  settle();

  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnNotifyBingoNumber"), (std::vector<std::string>{"75"}));
  // Stops before 75, the one number that was validly called.
  for (int n = 1; n < 75; ++n) EXPECT_FALSE(round->IsNumberCalled(n)) << n;
  EXPECT_EQ(round->GetPlayerCount(), 0);
  EXPECT_EQ(round->GetRanks()->count(), 1u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerRankUpdate"), 1u);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerChatUpdate") +
                rec.count("QNDGVBGamePlayEventsOnPlayerDataUpdate"),
            0u);
  // None of the messages holds a usable state, so the state is unchanged.
  EXPECT_EQ(round->GetGameState(), 106);
  EXPECT_TRUE(s->GetConnectionStatus());
}

TEST_F(Session, DroppedSocketRebuildsTheClientAndThePingReconnects) {
  login();
  joinWithCards(1);
  push(gameStateUpdate(102));
  // Kept to show that the loss replaces the client instead of reusing it.
  const mp::ClientPtr before = s->GetClient();
  // Events queued behind the loss are never delivered by the old client.
  push(cmd("PLAYER_KICKED_OUT"));
  // Gives the kick time to arrive at the client without pumping, so it is still queued when the
  // connection drops.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  peer.dropAll();
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnConnectionLost") == 1; }));
  EXPECT_FALSE(s->GetConnectionStatus());
  EXPECT_NE(s->GetClient(), before);
  EXPECT_FALSE(s->GetCurrentRoom());

  // Requests while down are dropped; the ping tick reconnects and logs in again.
  testsupport::LogCapture log;
  // The request is neither sent nor kept for later; the log line is the only trace of it.
  s->DoUpdatePlayer(1, 1, 1);
  EXPECT_TRUE(log.contains("QNDGVBGameManager SMARTFOX NOT CONNECTED"));
  s->DoPingToServer();
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 2; }));
  EXPECT_TRUE(s->GetConnectionStatus());
  // The first connection and the one made by the ping.
  EXPECT_EQ(peer.accepted(), 2);
  joinWithCards(2);
  // One purchase before the loss and one after it, which shows that the rebuilt client can join
  // and buy again.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnCardSelectionSucess"), 2u);
}

TEST_F(Session, MissingPongClosesTheConnectionAtTheNextTick) {
  login();
  peer.answerPong = false;
  s->DoPingToServer();
  ASSERT_TRUE(until([&] { return sent("PING").size() == 1; }));
  // The flag stays set until a PONG arrives, and the next tick decides by it.
  EXPECT_TRUE(s->GetPingOutstanding());
  s->DoPingToServer();  // the next tick: still no PONG
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnConnectionLost") == 1; }));
  EXPECT_FALSE(s->GetConnectionStatus());
  // The second tick closed the connection instead of sending another PING.
  EXPECT_EQ(sent("PING").size(), 1u);
  EXPECT_TRUE(until([&] { return peer.closedByPeer() == 1; }));

  peer.answerPong = true;
  s->DoPingToServer();  // reconnects
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 2; }));
  // The previous tick only reconnected. This one sends the second PING, and its answer clears the
  // flag that stayed set the first time.
  s->DoPingToServer();
  ASSERT_TRUE(until([&] { return !s->GetPingOutstanding(); }));
  EXPECT_EQ(sent("PING").size(), 2u);
}

TEST_F(Session, WhileDisconnected) {
  s->DoRoomSelect(3, 2);  // reconnects instead
  // The card count is not taken over, so no purchase is left pending from a selection made while
  // disconnected.
  EXPECT_EQ(s->GetCardCount(), 0);
  // Still 0 because notifications wait for the next delivery, which the frames below bring.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnConnectionLost"), 0u);
  frames(*s);
  EXPECT_EQ(rec.count("ZPNetworkEventsConnectionComplete"), 1u);  // the reconnect closes the modal
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnConnectionLost"), 1u);
  EXPECT_EQ(rec.count("ZPNetworkEventsConnectingToServer"), 1u);
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 1; }));
  // The selection is not repeated after the login; the player has to choose the room again.
  EXPECT_TRUE(sent("ROOMSELECT").empty());

  s->DoLeaveCurrentGame();  // connected, no room: the exit completes at once
  frames(*s);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerExitGame"), 1u);
  EXPECT_TRUE(sent("USER_EXIT").empty());
}

TEST_F(Session, ChatBetweenTwoClients) {
  login();
  QNDGVBGameManager* other = new QNDGVBGameManager();
  initialize(*other, "10203040");
  other->DoConnect();
  // Both sessions need pumping, and the recorder counts the logins of both.
  ASSERT_TRUE(testsupport::pollUntil(
      [&] {
        frames(*s);
        frames(*other);
      },
      [&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 2; }));
  // For a guest id the given name is replaced by one made from the id: "ZP_123" becomes
  // "Guest_123".
  s->DoSendChatMessage("ignored for guests", "hello");
  other->DoSendChatMessage("Mia", "hi there");
  ASSERT_TRUE(testsupport::pollUntil(
      [&] {
        frames(*s);
        frames(*other);
      },
      [&] { return rec.count("QNDGVBGamePlayEventsOnPlayerChatUpdate") == 2; }));
  const auto chats = sent("CHAT");
  ASSERT_EQ(chats.size(), 2u);
  // The two chats travel over separate connections and may arrive in either order, so the guest's
  // is picked by its id.
  const auto& guest = chats[0].params->GetUtfString("id") == std::string("ZP_123") ? chats[0] : chats[1];
  EXPECT_EQ(guest.params->GetUtfString("name"), std::string("Guest_123"));
  EXPECT_EQ(guest.params->GetUtfString("message"), std::string("hello"));
  other->release();
}

TEST_F(Session, BalanceCommandsTakeTheRoomVariantWhileARoomIsJoined) {
  login();
  // One balance or heartbeat command with its two names: zoneCmd outside a room, roomCmd inside
  // one. key is null for commands that carry no amount.
  struct Case {
    std::function<void()> call;
    const char* zoneCmd;
    const char* roomCmd;
    const char* key;
    int value;
  };
  const std::vector<Case> cases = {
      {[&] { s->RefreshServerData(); }, "SYNCOINS", "SYNCOINSG", nullptr, 0},
      {[&] { s->DoAddCoins(25); }, "ACOINS", "ACOINSG", "coins", 25},
      {[&] { s->DoAddEnergy(4); }, "AENERGY", "AENERGYG", "energy", 4},
      {[&] { s->DoDeductCoins(9); }, "DCOINS", "DCOINSG", "coins", 9},
      {[&] { s->DoSendHeartBeat(); }, "PING", "PINGG", nullptr, 0},
  };
  // The first pass runs without a room and the second after joining. The calls are the same, so
  // only the joined room can make the difference.
  for (const Case& c : cases) c.call();
  joinWithCards(1);
  for (const Case& c : cases) c.call();
  // The heartbeat is the last call of the second pass and operations arrive in order, so once it
  // is in, all the earlier ones are too.
  ASSERT_TRUE(until([&] { return sent("PINGG").size() == 1; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoneCmd);
    const auto zone = sent(c.zoneCmd);
    const auto room = sent(c.roomCmd);
    // Exactly one of each shows that a command goes to the zone or to the room, never to both.
    ASSERT_EQ(zone.size(), 1u);
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(zone[0].cmd, "gildvanezone");
    EXPECT_EQ(zone[0].roomId, -1);
    EXPECT_EQ(room[0].cmd, "gildvane");
    EXPECT_EQ(room[0].roomId, 7);
    if (c.key) {
      EXPECT_EQ(zone[0].params->GetInt(c.key), c.value);
      EXPECT_EQ(room[0].params->GetInt(c.key), c.value);
    }
  }
}

TEST_F(Session, LeavingARunningGameCompletesOnTheServersReply) {
  login();
  joinWithCards(1);
  // Logging in and joining may already have posted this notice, so only the increase counts.
  const std::size_t connecting = rec.count("ZPNetworkEventsConnectingToServer");
  s->DoLeaveCurrentGame();
  // The server's copy of the command and the local notice arrive on their own
  // roads; wait for both.
  ASSERT_TRUE(until([&] {
    return sent("USER_EXIT").size() == 1 && rec.count("ZPNetworkEventsConnectingToServer") >= connecting + 1;
  }));
  EXPECT_EQ(sent("USER_EXIT")[0].roomId, 7);
  EXPECT_EQ(rec.count("ZPNetworkEventsConnectingToServer"), connecting + 1);
  // In a room the exit waits for the server's answer; without a room it would complete at once.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerExitGame"), 0u);
  auto reply = cmd("userdataonexit");
  auto info = mp::DataObject::Create();
  info->PutInt("coins", 10);
  info->PutInt("xp", 2);
  info->PutInt("energy", 3);
  info->PutInt("totalBingos", 1);
  reply->PutDataObject("playerInfo", info);
  // This one reply does three things: it updates the player's balances, reports the exit, and
  // clears the room and its cards.
  pushAndSettle(reply);
  EXPECT_EQ(rec.texts("QNDGVBGamePlayEventsOnPlayerDataUpdate"),
            (std::vector<std::string>{"coins=10;xp=2;energy=3;totalBingos=1;"}));
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerExitGame"), 1u);
  EXPECT_FALSE(s->GetCurrentRoom());
  EXPECT_EQ(s->GetBingoGameData()->GetCards()->count(), 0u);
}

TEST_F(Session, PrivateMessagesFromOthersOnly) {
  login();
  for (int senderId : {1, 99}) {  // 1 is the session's own user
    codec::ServerEvent ev;
    ev.type = mp::EventType::PRIVATE_MESSAGE;
    ev.user = boost::make_shared<mp::User>(senderId, senderId == 1 ? "ZP_123" : "Rosa");
    ev.message = "hey";
    ev.params = mp::DataObject::Create();
    ev.params->PutUtfString("senderName", senderId == 1 ? "me" : "Rosa");
    ev.params->PutUtfString("message", "hey");
    peer.pushAll(ev);
  }
  settle();
  // Two messages were pushed, and only the one from sender 99 may be posted as chat.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnPlayerChatUpdate"), 1u);
}

TEST_F(Session, DeviceNetworkLossAndReturn) {
  login();
  joinWithCards(1);
  // Reports that the device lost its network while the socket to the peer is still open. The
  // session must count as disconnected anyway, and its ping becomes ready to be invalidated.
  s->NotifyConnectionLost();
  EXPECT_FALSE(s->GetConnectionStatus());
  EXPECT_TRUE(s->getPingToServer()->getCanInvalidate());
  s->DoAddCoins(5);  // dropped
  // The socket is still up: the game in progress is abandoned, and the login
  // that stands pings again.
  s->NotifyConnectionGain();
  EXPECT_TRUE(s->GetConnectionStatus());
  EXPECT_FALSE(s->GetCurrentRoom());
  ASSERT_NE(s->getPingToServer(), nullptr);
  EXPECT_FALSE(s->getPingToServer()->getCanInvalidate());
  // The coins requested during the loss were dropped, not held back and sent on return.
  EXPECT_TRUE(sent("ACOINSG").empty());
  // With the socket gone, the client is rebuilt instead.
  peer.dropAll();
  // Waits until the session has noticed the closed socket, so that the next call takes the other
  // path.
  ASSERT_TRUE(until([&] { return rec.count("QNDGVBGamePlayEventsOnConnectionLost") == 1; }));
  s->NotifyConnectionGain();
  frames(*s);
  // The first loss came from the socket and the second from rebuilding the client. The session
  // stays disconnected after that.
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnConnectionLost"), 2u);
  EXPECT_FALSE(s->GetConnectionStatus());
}

TEST_F(Session, TunnellingSwitchesOnceAndCarriesToNewClients) {
  EXPECT_FALSE(s->GetClient()->IsBlueBoxOn());
  // Calling this again, as below, must leave tunnelling on and not toggle it off.
  s->EnableBlueBox();
  EXPECT_TRUE(s->GetClient()->IsBlueBoxOn());
  // init makes a new client, which has to take over the tunnelling setting.
  s->init();
  EXPECT_TRUE(s->GetClient()->IsBlueBoxOn());
  s->EnableBlueBox();
  EXPECT_TRUE(s->GetClient()->IsBlueBoxOn());
}

}  // namespace
}  // namespace bingotest
