// test-labels: net threading
// The client against a scripted peer on loopback: round trips, pushes, lost
// and refused connections, broken frames, and listeners that replace or
// release the client while it delivers.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ScriptedServer.h"
#include "TestSupport.h"
#include "multiplayer/Client.h"
#include "multiplayer/Codec.h"

using namespace mp;
using mptest::ScriptedServer;
using testsupport::pollUntil;

namespace {

// ClientEventLog subscribes to exactly these types. An event of a type left out here would not be
// recorded, and waiting for it through the log could not succeed.
constexpr EventType kAllTypes[] = {
    EventType::CONNECTION,         EventType::CONNECTION_LOST,
    EventType::SFS_SOCKET_ERROR,   EventType::LOGIN,
    EventType::LOGIN_ERROR,        EventType::LOGOUT,
    EventType::EXTENSION_RESPONSE, EventType::ROOM_CREATION_ERROR,
    EventType::ROOM_JOIN,          EventType::ROOM_REMOVE,
    EventType::ROOM_JOIN_ERROR,    EventType::ROOM_VARIABLES_UPDATE,
    EventType::PRIVATE_MESSAGE,
};

// Records every event a client delivers, with the delivering thread.
class ClientEventLog {
 public:
  explicit ClientEventLog(Client& c) {
    for (EventType t : kAllTypes) {
      // The listener holds a pointer to this log, so the log must not move or go away while the
      // client can still deliver to it.
      c.AddEventListener(t, [this](const EventPtr& ev) {
        // With thread-safe mode off, events arrive on the network thread while the test thread
        // reads, so both sides take the lock. Filling both vectors under one lock keeps
        // threads_[i] the deliverer of events_[i].
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(ev);
        threads_.push_back(std::this_thread::get_id());
      });
    }
  }
  std::vector<EventPtr> events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy is returned, so the caller can walk it without the lock while more events come in.
    return events_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }
  std::size_t count(EventType t) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : events_) n += e->GetType() == t;
    return n;
  }
  EventPtr last(EventType t) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The search runs from the newest event backwards; if there is none of this type, the result
    // is a null pointer.
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
      if ((*it)->GetType() == t) return *it;
    }
    return EventPtr();
  }
  std::vector<EventType> types() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<EventType> out;
    for (const auto& e : events_) out.push_back(e->GetType());
    return out;
  }

 private:
  // Mutable, because the const readers have to lock it as well.
  mutable std::mutex mutex_;
  std::vector<EventPtr> events_;
  std::vector<std::thread::id> threads_;
};

// Builds room 17 with two users and one variable that holds a nested object. User 4 has the id
// that the scripted login hands out, so a client that has logged in recognises that user as
// itself, while user 5 stays a stranger.
RoomPtr bingoRoom(const std::string& name, const std::string& me) {
  auto room = boost::make_shared<Room>(17, name, "bingo");
  DataObjectPtr state = DataObject::Create();
  state->PutInt("gameState", 105);
  state->PutInt("timer", 9);
  room->AddVariable(boost::make_shared<RoomVariable>("gameState", DataValue::Object(state)));
  room->AddUser(boost::make_shared<User>(4, me));
  room->AddUser(boost::make_shared<User>(5, "_bot1"));
  return room;
}

// Answers like a game server: LOGIN (user id 4), ROOM_JOIN (or ROOM_JOIN_ERROR
// for "nowhere"), LOGOUT, and an EXTENSION_RESPONSE echoing each extension
// request's command, room and parameters.
void answerLikeAGameServer(ScriptedServer& s, ScriptedServer::Conn& c, const codec::ClientOp& op) {
  codec::ServerEvent ev;
  switch (op.kind) {
    case codec::ClientOp::Kind::Login:
      ev.type = EventType::LOGIN;
      // Id 4 must match the first user in bingoRoom, or the joined room would not contain a user
      // for whom IsItMe is true.
      ev.user = boost::make_shared<User>(4, op.user);
      ev.zone = op.zone;
      break;
    case codec::ClientOp::Kind::Logout:
      ev.type = EventType::LOGOUT;
      break;
    case codec::ClientOp::Kind::Join:
      if (op.roomName == "nowhere") {
        ev.type = EventType::ROOM_JOIN_ERROR;
        ev.message = "no such room";
      } else {
        ev.type = EventType::ROOM_JOIN;
        ev.room = bingoRoom(op.roomName, "ZP_1024");
      }
      break;
    case codec::ClientOp::Kind::Leave:
      // Leaving has no answer, so this returns before the send at the end. A test can confirm a
      // leave only through the server's list of operations.
      return;
    case codec::ClientOp::Kind::Extension:
      ev.type = EventType::EXTENSION_RESPONSE;
      ev.cmd = op.cmd;
      ev.params = DataObject::Create();
      ev.params->PutUtfString("cmd", "ECHO");
      // The room id is echoed as received; a request made without a room arrives with -1.
      ev.params->PutInt("room", op.roomId);
      ev.params->PutDataObject("asked", op.params);
      break;
  }
  s.send(c, ev);
}

struct Connected {
  // The order of these members matters: the log is built from the client, so it has to come after
  // it.
  ScriptedServer server;
  ClientPtr client = Client::Create();
  std::unique_ptr<ClientEventLog> rec = std::make_unique<ClientEventLog>(*client);

  Connected() {
    // The script is installed before connecting, so that the first request already finds it in
    // place.
    server.setScript(answerLikeAGameServer);
    client->Connect("127.0.0.1", server.port());
    // Both ends: the client's event, and the server holding the connection.
    pollUntil([&] { client->ProcessEvents(); },
              [&] { return rec->count(EventType::CONNECTION) == 1 && server.accepted() == 1; });
  }
  // Here n is the total since the log began, not the number of new events. To wait for a second
  // CONNECTION after the one made in the constructor, a test passes 2.
  bool pumpFor(EventType t, std::size_t n = 1) {
    return pollUntil([&] { client->ProcessEvents(); }, [&] { return rec->count(t) >= n; });
  }
};

int freePort() {
  boost::asio::io_context io;
  // Port 0 lets the system pick an unused port. The acceptor closes on return, so nothing is
  // listening there and a connection attempt is refused.
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

}  // namespace

TEST(MultiplayerClient, ConnectLoginJoinAndExtensionRequestRoundTrip) {
  ScriptedServer server;
  server.setScript(answerLikeAGameServer);
  ClientPtr client = Client::Create();
  ClientEventLog rec(*client);
  EXPECT_FALSE(client->IsConnected());
  client->Connect("127.0.0.1", server.port());

  // The connection is made on the network thread; its event waits for the pump.
  ASSERT_TRUE(pollUntil([] {}, [&] { return client->IsConnected(); }));
  // The pause gives an event that is wrongly delivered without the pump time to show up before the
  // log is checked for being empty.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(rec.events().empty());
  client->ProcessEvents();
  ASSERT_EQ(rec.types(), std::vector<EventType>{EventType::CONNECTION});
  EXPECT_TRUE(rec.events()[0]->GetBool("success"));
  // ProcessEvents delivers on the thread that calls it, so the event carries the test's own thread
  // id although the connection was made elsewhere.
  EXPECT_EQ(rec.threads()[0], std::this_thread::get_id());

  client->Send(boost::make_shared<LoginRequest>("ZP_1024", "", "HarlowTideBingo"));
  ASSERT_TRUE(pollUntil([&] { client->ProcessEvents(); }, [&] { return rec.count(EventType::LOGIN) == 1; }));
  EventPtr login = rec.last(EventType::LOGIN);
  ASSERT_TRUE(login->GetUser("user"));
  EXPECT_EQ(login->GetUser("user")->GetName(), "ZP_1024");
  EXPECT_TRUE(login->GetUser("user")->IsItMe());
  EXPECT_EQ(login->GetText("zone"), "HarlowTideBingo");

  client->Send(boost::make_shared<JoinRoomRequest>("Room_3_17"));
  ASSERT_TRUE(
      pollUntil([&] { client->ProcessEvents(); }, [&] { return rec.count(EventType::ROOM_JOIN) == 1; }));
  RoomPtr room = rec.last(EventType::ROOM_JOIN)->GetRoom("room");
  ASSERT_TRUE(room);
  EXPECT_EQ(room->GetId(), 17);
  EXPECT_EQ(room->GetName(), "Room_3_17");
  EXPECT_EQ(room->GetGroupId(), "bingo");
  ASSERT_EQ(room->GetUserList().size(), 2u);
  // User 4 is the id received at login and user 5 is the bot, so the client must compare ids to
  // tell them apart.
  EXPECT_TRUE(room->GetUserList()[0]->IsItMe());
  EXPECT_FALSE(room->GetUserList()[1]->IsItMe());
  ASSERT_TRUE(room->GetVariable("gameState"));
  EXPECT_EQ(room->GetVariable("gameState")->GetDataObject()->GetInt("timer"), 9);

  // Zone-level, then room-level extension requests.
  DataObjectPtr select = DataObject::Create();
  select->PutUtfString("cmd", "ROOMSELECT");
  select->PutInt("category", 3);
  client->Send(boost::make_shared<ExtensionRequest>("gildvanezone", select));
  DataObjectPtr cards = DataObject::Create();
  cards->PutUtfString("cmd", "CARDSELECT");
  cards->PutInt("count", 2);
  cards->PutUtfString("currencyType", "energy");
  client->Send(boost::make_shared<ExtensionRequest>("gildvane", cards, room));
  // Changing an object after sending does not change what was sent.
  cards->PutInt("count", 4);
  ASSERT_TRUE(pollUntil([&] { client->ProcessEvents(); },
                        [&] { return rec.count(EventType::EXTENSION_RESPONSE) == 2; }));
  EventPtr zoneReply, roomReply;
  // The replies have the same type, so they are told apart by arrival: the conditional picks
  // zoneReply while it is still null and roomReply after that.
  for (const auto& e : rec.events()) {
    if (e->GetType() != EventType::EXTENSION_RESPONSE) continue;
    (zoneReply ? roomReply : zoneReply) = e;
  }
  EXPECT_EQ(zoneReply->GetText("cmd"), "gildvanezone");
  EXPECT_EQ(zoneReply->GetDataObject("params")->GetInt("room"), -1);
  EXPECT_EQ(zoneReply->GetDataObject("params")->GetDataObject("asked")->GetInt("category"), 3);
  EXPECT_EQ(roomReply->GetText("cmd"), "gildvane");
  EXPECT_EQ(roomReply->GetDataObject("params")->GetInt("room"), 17);
  // The server echoed the 2 that was set when Send was called, not the 4 written into the object
  // afterwards.
  EXPECT_EQ(roomReply->GetDataObject("params")->GetDataObject("asked")->GetInt("count"), 2);

  client->Send(boost::make_shared<JoinRoomRequest>("nowhere"));
  client->Send(boost::make_shared<LeaveRoomRequest>(room));
  client->Send(boost::make_shared<LogoutRequest>());
  // Replies come in the order of the requests, so once LOGOUT is here the join error has arrived
  // too. The leave in between has no reply to wait for.
  ASSERT_TRUE(pollUntil([&] { client->ProcessEvents(); }, [&] { return rec.count(EventType::LOGOUT) == 1; }));
  EXPECT_EQ(rec.last(EventType::ROOM_JOIN_ERROR)->GetText("errorMessage"), "no such room");

  // What the server received, in order.
  auto ops = server.ops();
  // Seven operations: login, join, two extension requests, the join that was refused (index 4),
  // leave and logout.
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_EQ(ops[0].kind, codec::ClientOp::Kind::Login);
  EXPECT_EQ(ops[0].user, "ZP_1024");
  EXPECT_EQ(ops[0].password, "");
  EXPECT_EQ(ops[0].zone, "HarlowTideBingo");
  EXPECT_EQ(ops[1].roomName, "Room_3_17");
  EXPECT_EQ(ops[2].cmd, "gildvanezone");
  EXPECT_EQ(ops[2].roomId, -1);
  EXPECT_EQ(ops[3].cmd, "gildvane");
  EXPECT_EQ(ops[3].roomId, 17);
  EXPECT_EQ(*ops[3].params->GetUtfString("currencyType"), "energy");
  EXPECT_EQ(ops[5].kind, codec::ClientOp::Kind::Leave);
  EXPECT_EQ(ops[5].roomId, 17);
  EXPECT_EQ(ops[6].kind, codec::ClientOp::Kind::Logout);
  for (auto id : rec.threads()) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MultiplayerClient, ServerPushesArriveAsEventsInOrder) {
  Connected t;
  // The login gives the client id 4, which the IsItMe checks on the pushed messages depend on.
  t.client->Send(boost::make_shared<LoginRequest>("ZP_1024", "", "HarlowTideBingo"));
  ASSERT_TRUE(t.pumpFor(EventType::LOGIN));

  auto ev = [](EventType type) {
    codec::ServerEvent e;
    e.type = type;
    return e;
  };
  // A round update as the game server pushes it: room variables in array form.
  codec::ServerEvent update = ev(EventType::EXTENSION_RESPONSE);
  update.cmd = "gildvane";
  update.params = DataObject::Create();
  update.params->PutUtfString("cmd", "update");
  DataArrayPtr vars = DataArray::Create();
  DataObjectPtr state = DataObject::Create();
  state->PutInt("gameState", 102);
  // Each variable travels as an array made by ToArray; FromArray turns it back into a RoomVariable
  // when the event is checked below.
  vars->AddDataArray(RoomVariable("gameState", DataValue::Object(state)).ToArray());
  vars->AddDataArray(RoomVariable("numPlayers", DataValue::Int(3)).ToArray());
  update.params->PutDataArray("gameState", vars);
  codec::ServerEvent fromMe = ev(EventType::PRIVATE_MESSAGE);
  fromMe.user = boost::make_shared<User>(4, "ZP_1024");
  fromMe.params = DataObject::Create();
  fromMe.params->PutUtfString("senderName", "me");
  // The copy keeps the type and the parameters, so the two messages differ only in sender and
  // text.
  codec::ServerEvent fromOther = fromMe;
  fromOther.user = boost::make_shared<User>(9, "friend");
  fromOther.message = "hello";
  codec::ServerEvent removed = ev(EventType::ROOM_REMOVE);
  removed.room = bingoRoom("Room_3_17", "ZP_1024");
  codec::ServerEvent varsUpdate = ev(EventType::ROOM_VARIABLES_UPDATE);
  varsUpdate.room = bingoRoom("Room_3_18", "ZP_1024");
  codec::ServerEvent creation = ev(EventType::ROOM_CREATION_ERROR);
  creation.message = "full";
  codec::ServerEvent loginError = ev(EventType::LOGIN_ERROR);
  loginError.message = "bad zone";

  // LOGIN_ERROR is pushed last on purpose: the wait below ends when it arrives, and by then all
  // the earlier pushes must have been delivered.
  for (const auto* e : {&update, &fromMe, &fromOther, &removed, &varsUpdate, &creation, &loginError}) {
    t.server.pushAll(*e);
  }
  ASSERT_TRUE(t.pumpFor(EventType::LOGIN_ERROR));
  const std::vector<EventType> expected = {
      EventType::CONNECTION,
      EventType::LOGIN,
      EventType::EXTENSION_RESPONSE,
      EventType::PRIVATE_MESSAGE,
      EventType::PRIVATE_MESSAGE,
      EventType::ROOM_REMOVE,
      EventType::ROOM_VARIABLES_UPDATE,
      EventType::ROOM_CREATION_ERROR,
      EventType::LOGIN_ERROR,
  };
  ASSERT_EQ(t.rec->types(), expected);
  auto events = t.rec->events();

  DataArrayPtr got = events[2]->GetDataObject("params")->GetDataArray("gameState");
  ASSERT_TRUE(got);
  ASSERT_EQ(got->Size(), 2u);
  RoomVariablePtr gs = RoomVariable::FromArray(*got->GetDataArray(0));
  ASSERT_TRUE(gs);
  EXPECT_EQ(gs->GetName(), "gameState");
  EXPECT_EQ(gs->GetDataObject()->GetInt("gameState"), 102);
  RoomVariablePtr np = RoomVariable::FromArray(*got->GetDataArray(1));
  ASSERT_TRUE(np);
  // This variable holds a plain integer, so asking it for an object gives null, while its value
  // still reads as 3.
  EXPECT_FALSE(np->GetDataObject());
  EXPECT_EQ(np->GetValue().asInt(), 3);

  EXPECT_TRUE(events[3]->GetUser("sender")->IsItMe());
  EXPECT_EQ(*events[3]->GetDataObject("data")->GetUtfString("senderName"), "me");
  EXPECT_FALSE(events[4]->GetUser("sender")->IsItMe());
  EXPECT_EQ(events[4]->GetText("message"), "hello");
  EXPECT_EQ(events[5]->GetRoom("room")->GetName(), "Room_3_17");
  EXPECT_EQ(events[6]->GetRoom("room")->GetName(), "Room_3_18");
  EXPECT_EQ(events[7]->GetText("errorMessage"), "full");
  EXPECT_EQ(events[8]->GetText("errorMessage"), "bad zone");
  // Parameters an event does not carry read as empty.
  EXPECT_FALSE(events[2]->GetRoom("room"));
  EXPECT_EQ(events[2]->GetText("missing"), "");
  EXPECT_FALSE(events[2]->GetBool("success"));

  // After logging out the client is nobody: its old id is not "me" any more.
  t.client->Send(boost::make_shared<LogoutRequest>());
  ASSERT_TRUE(t.pumpFor(EventType::LOGOUT));
  t.server.pushAll(fromMe);
  // Two private messages were logged before the logout, so the third is the one just pushed.
  ASSERT_TRUE(t.pumpFor(EventType::PRIVATE_MESSAGE, 3));
  EXPECT_FALSE(t.rec->last(EventType::PRIVATE_MESSAGE)->GetUser("sender")->IsItMe());
}

TEST(MultiplayerClient, RequestsFromSeveralThreadsArriveWholeAndInOrder) {
  Connected t;
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> senders;
  for (int th = 0; th < kThreads; ++th) {
    senders.emplace_back([&, th] {
      for (int i = 0; i < kEach; ++i) {
        DataObjectPtr p = DataObject::Create();
        p->PutInt("thread", th);
        p->PutInt("n", i);
        // The padding grows from 100 characters to 100 + 49 * 37 = 1913, so frames differ in
        // length and bytes mixed between two senders would break the framing or the size check
        // below.
        p->PutUtfString("pad", std::string(100 + i * 37, 'x'));
        t.client->Send(boost::make_shared<ExtensionRequest>("gildvanezone", p));
      }
    });
  }
  // The pump runs while the senders are still at work, so sending and delivering overlap. With 4
  // threads of 50 requests each, 200 replies are expected.
  ASSERT_TRUE(t.pumpFor(EventType::EXTENSION_RESPONSE, kThreads * kEach));
  for (auto& s : senders) s.join();
  // One counter per sender: requests of the same thread must arrive as 0, 1, 2 and so on, while
  // the order between threads is left free.
  std::vector<int> next(kThreads, 0);
  for (const auto& op : t.server.ops()) {
    const int th = *op.params->GetInt("thread");
    EXPECT_EQ(*op.params->GetInt("n"), next[th]++);
    EXPECT_EQ(op.params->GetUtfString("pad")->size(), std::size_t(100 + *op.params->GetInt("n") * 37));
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
}

TEST(MultiplayerClient, SwitchingThreadSafeModeOffDeliversWhatWaits) {
  ScriptedServer server;
  ClientPtr client = Client::Create();
  ClientEventLog rec(*client);
  client->Connect("127.0.0.1", server.port());
  ASSERT_TRUE(pollUntil([] {}, [&] { return client->IsConnected(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(rec.events().empty()) << "queued until pumped";
  client->ThreadSafeMode(false);
  // The step function is empty and nothing here calls ProcessEvents, so the waiting event can
  // arrive only because the mode was switched. The thread check below shows that it was not
  // delivered on the test thread.
  ASSERT_TRUE(pollUntil([] {}, [&] { return rec.count(EventType::CONNECTION) == 1; }));
  EXPECT_NE(rec.threads()[0], std::this_thread::get_id());
}

TEST(MultiplayerClient, AFrameOfExactlyTheLimitArrivesWhole) {
  Connected t;
  codec::ServerEvent big;
  big.type = EventType::EXTENSION_RESPONSE;
  big.cmd = "gildvane";
  big.params = DataObject::Create();
  big.params->PutUtfString("blob", "");
  std::string json, error;
  ASSERT_TRUE(codec::encodeServerEvent(big, json, error));
  // Encoding with an empty blob measures everything around it, and the blob then fills the rest.
  // The letter z needs no escaping in JSON, so each one adds exactly one byte. The limit applies
  // to the JSON text, without the length header.
  const std::size_t blob = codec::kMaxFrameBytes - json.size();
  big.params->PutUtfString("blob", std::string(blob, 'z'));
  ASSERT_TRUE(codec::encodeServerEvent(big, json, error));
  ASSERT_EQ(json.size(), codec::kMaxFrameBytes);
  t.server.pushAll(big);
  ASSERT_TRUE(t.pumpFor(EventType::EXTENSION_RESPONSE));
  EXPECT_EQ(t.rec->last(EventType::EXTENSION_RESPONSE)->GetDataObject("params")->GetUtfString("blob")->size(),
            blob);
  EXPECT_TRUE(t.client->IsConnected());
}

TEST(MultiplayerClient, DroppedSocketGivesConnectionLost) {
  Connected t;
  ASSERT_TRUE(t.client->IsConnected());
  t.server.dropAll();
  ASSERT_TRUE(t.pumpFor(EventType::CONNECTION_LOST));
  EXPECT_FALSE(t.client->IsConnected());
  // A connection closed by the peer is reported as lost only; the socket error event belongs to
  // cases such as broken frames.
  EXPECT_EQ(t.rec->count(EventType::SFS_SOCKET_ERROR), 0u);
  // Nothing is sent on a lost connection; the line says so.
  testsupport::LogCapture log;
  t.client->Send(boost::make_shared<ExtensionRequest>("gildvanezone", DataObject::Create()));
  EXPECT_TRUE(log.contains("not connected"));
  // The same client can connect again.
  t.client->Connect("127.0.0.1", t.server.port());
  // The first CONNECTION came from the constructor of Connected, so the reconnect is the second.
  ASSERT_TRUE(t.pumpFor(EventType::CONNECTION, 2));
  EXPECT_TRUE(t.rec->last(EventType::CONNECTION)->GetBool("success"));
  // The server counts the connection on its own thread.
  EXPECT_TRUE(testsupport::waitUntil([&] { return t.server.accepted() == 2; })) << t.server.accepted();
}

TEST(MultiplayerClient, RefusedConnectionReportsFailure) {
  ClientPtr client = Client::Create();
  ClientEventLog rec(*client);
  testsupport::LogCapture log;
  client->Connect("127.0.0.1", freePort());
  ASSERT_TRUE(
      pollUntil([&] { client->ProcessEvents(); }, [&] { return rec.count(EventType::CONNECTION) == 1; }));
  EventPtr ev = rec.last(EventType::CONNECTION);
  EXPECT_FALSE(ev->GetBool("success"));
  EXPECT_FALSE(ev->GetText("errorMessage").empty());
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(log.contains("multiplayer: connection failed"));
  // The connection never existed, so the failed CONNECTION must not be followed by a
  // CONNECTION_LOST.
  EXPECT_EQ(rec.count(EventType::CONNECTION_LOST), 0u);
  // A refused attempt leaves the client free to try again.
  ScriptedServer server;
  client->Connect("127.0.0.1", server.port());
  ASSERT_TRUE(
      pollUntil([&] { client->ProcessEvents(); }, [&] { return rec.count(EventType::CONNECTION) == 2; }));
  EXPECT_TRUE(rec.last(EventType::CONNECTION)->GetBool("success"));
}

TEST(MultiplayerClient, BrokenFramesCloseTheConnectionWithASocketError) {
  // Writes n as four bytes, highest first, by shifting 24, 16, 8 and 0 bits; 258, for example,
  // becomes 00 00 01 02. It makes headers whose length does not match the body, which codec::frame
  // is not used for here.
  auto header = [](uint32_t n) {
    std::string h(4, '\0');
    for (int i = 0; i < 4; ++i) h[i] = static_cast<char>(n >> (24 - 8 * i));
    return h;
  };
  // The text in logged must turn up twice, in the error message of the event and in the log. The
  // oversized case sends only two bytes of body, so the frame has to be refused by its header
  // alone, without waiting for the rest.
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"oversized frame", header(codec::kMaxFrameBytes + 1) + "{}", "exceeds the limit"},
      {"zero length", header(0), "length 0"},
      {"bad JSON", codec::frame("{\"ev\":"), "bad JSON"},
      {"unknown event", codec::frame("{\"ev\":\"BOGUS\"}"), "unknown event"},
      {"wrong kind",
       codec::frame("{\"ev\":\"EXTENSION_RESPONSE\",\"cmd\":\"c\",\"p\":{\"a\":{\"t\":\"i\",\"v\":\"x\"}}}"),
       "wrong JSON type"},
      {"too deep", codec::frame(std::string(200, '[') + std::string(200, ']')), "too deeply"},
  };
  for (const Case& c : cases) {
    // A new server and client for each case, because every broken frame ends the connection.
    Connected t;
    testsupport::LogCapture log;
    // The bytes go out raw, since encoding them as a server event could not produce these frames.
    t.server.sendRawAll(c.bytes);
    ASSERT_TRUE(t.pumpFor(EventType::CONNECTION_LOST)) << c.name;
    // The order is part of the check: the reason comes first as a socket error, then the loss of
    // the connection.
    EXPECT_EQ(t.rec->types(), (std::vector<EventType>{EventType::CONNECTION, EventType::SFS_SOCKET_ERROR,
                                                      EventType::CONNECTION_LOST}))
        << c.name;
    EXPECT_NE(t.rec->last(EventType::SFS_SOCKET_ERROR)->GetText("errorMessage").find(c.logged),
              std::string::npos)
        << c.name;
    EXPECT_TRUE(log.contains(c.logged)) << c.name;
    EXPECT_FALSE(t.client->IsConnected()) << c.name;
    // The server sees the client close its end.
    EXPECT_TRUE(pollUntil([] {}, [&] { return t.server.closedByPeer() == 1; })) << c.name;
  }
}

TEST(MultiplayerClient, ListenerReplacingTheClientDuringDispatchIsSafe) {
  // As the game's session does: on CONNECTION_LOST remove every listener from
  // the old client and make a new one in its place, while the old one is
  // still delivering.
  ScriptedServer server;
  ClientPtr holder = Client::Create();
  // The weak pointer observes the old client without keeping it alive, so the test can tell when
  // it is destroyed.
  boost::weak_ptr<Client> old = holder;
  int lostCalls = 0, lateListenerCalls = 0, extensionCalls = 0;
  holder->AddEventListener(EventType::EXTENSION_RESPONSE, [&](const EventPtr&) { ++extensionCalls; });
  holder->AddEventListener(EventType::CONNECTION_LOST, [&](const EventPtr&) {
    ++lostCalls;
    holder->RemoveAllEventListeners();
    holder = Client::Create();  // drops the only outside reference to the old client
    holder->Connect("127.0.0.1", server.port());
  });
  holder->AddEventListener(EventType::CONNECTION_LOST, [&](const EventPtr&) { ++lateListenerCalls; });
  holder->Connect("127.0.0.1", server.port());
  // Both waits leave the client unpumped, so everything that happens from here on gathers for the
  // single ProcessEvents call below.
  ASSERT_TRUE(pollUntil([] {}, [&] { return server.accepted() == 1; }));
  ASSERT_TRUE(pollUntil([] {}, [&] { return holder->IsConnected(); }));
  // A reply and the drop arrive in one batch; the reply comes first.
  codec::ServerEvent ext;
  ext.type = EventType::EXTENSION_RESPONSE;
  ext.cmd = "gildvane";
  server.pushAll(ext);
  server.dropAll();
  // A temporary strong reference to the old client, used to watch the drop. It is given up before
  // the pump, so that holder is again the only outside reference when the listener replaces it.
  ClientPtr first = old.lock();
  ASSERT_TRUE(pollUntil([] {}, [&] { return !first->IsConnected(); }));
  // IsConnected can turn false before the loss has been queued; the pause lets the event join the
  // batch.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  first.reset();
  holder->ProcessEvents();  // runs on the old client; the listener replaces it
  // The reply is delivered although the connection had already gone, since it was queued before
  // the loss.
  EXPECT_EQ(extensionCalls, 1);
  EXPECT_EQ(lostCalls, 1);
  // This listener was registered for the same event, but the first one removed all listeners
  // before its turn came.
  EXPECT_EQ(lateListenerCalls, 0);
  EXPECT_TRUE(old.expired()) << "the old client goes away once its delivery ends";
  // The new client works.
  ClientEventLog rec(*holder);
  ASSERT_TRUE(
      pollUntil([&] { holder->ProcessEvents(); }, [&] { return rec.count(EventType::CONNECTION) == 1; }));
  EXPECT_TRUE(rec.last(EventType::CONNECTION)->GetBool("success"));
}

TEST(MultiplayerClient, ListenerReleasingTheClientOnTheNetworkThreadIsSafe) {
  ScriptedServer server;
  // Guards holder, which the listener empties on the network thread while the test thread is using
  // it to connect.
  std::mutex m;
  ClientPtr holder = Client::Create();
  // Set before connecting, so that the CONNECTION event is delivered directly on the network
  // thread and the release happens there.
  holder->ThreadSafeMode(false);
  boost::weak_ptr<Client> weak = holder;
  std::atomic<int> calls{0};
  std::atomic<bool> onOtherThread{false};
  const auto testThread = std::this_thread::get_id();
  holder->AddEventListener(EventType::CONNECTION, [&](const EventPtr& ev) {
    onOtherThread = std::this_thread::get_id() != testThread;
    ++calls;
    ClientPtr dropped;
    {
      // The lock covers only the swap. The client is released after the block, so its destruction
      // does not run with the mutex held.
      std::lock_guard<std::mutex> lock(m);
      dropped.swap(holder);
    }
    dropped.reset();  // the last reference, released on the client's own thread
    (void)ev;
  });
  {
    // Holding the lock across Connect keeps the listener from taking the last reference while the
    // call is still running on the client.
    std::lock_guard<std::mutex> lock(m);
    holder->Connect("127.0.0.1", server.port());
  }
  // The weak pointer expires once the client has been destroyed, which also means that the
  // listener has run.
  ASSERT_TRUE(pollUntil([] {}, [&] { return weak.expired(); }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onOtherThread) << "with thread-safe mode off, the network thread delivers";
}

TEST(MultiplayerClient, ListenersRunInOrderAndRemovalTakesEffectAtOnce) {
  ScriptedServer server;
  ClientPtr client = Client::Create();
  std::vector<std::string> calls;
  ListenerId b = 0;
  client->AddEventListener(EventType::CONNECTION, [&](const EventPtr&) {
    calls.push_back("a");
    // By the time this runs, b holds the id assigned below. The listener for b is next in line, so
    // its removal must take effect within the delivery that is already under way.
    client->RemoveEventListener(EventType::CONNECTION, b);
  });
  b = client->AddEventListener(EventType::CONNECTION, [&](const EventPtr&) { calls.push_back("b"); });
  client->AddEventListener(EventType::CONNECTION, [&](const EventPtr&) { calls.push_back("c"); });
  ListenerId d =
      client->AddEventListener(EventType::CONNECTION, [&](const EventPtr&) { calls.push_back("d"); });
  // Type and id must both match for a removal; d is registered for CONNECTION, so this call leaves
  // it in place.
  client->RemoveEventListener(EventType::LOGIN, d);  // another type: stays
  // The exception must be caught and logged by the client, and the listener after it must still
  // run, which is why f is expected.
  client->AddEventListener(EventType::CONNECTION, [&](const EventPtr&) { throw std::runtime_error("boom"); });
  client->AddEventListener(EventType::CONNECTION, [&](const EventPtr&) { calls.push_back("f"); });
  testsupport::LogCapture log;
  client->Connect("127.0.0.1", server.port());
  // All listeners for one event run within a single ProcessEvents call, so the list is complete as
  // soon as it is not empty.
  ASSERT_TRUE(pollUntil([&] { client->ProcessEvents(); }, [&] { return !calls.empty(); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "d", "f"}));
  EXPECT_TRUE(log.contains("listener threw: boom"));
}

TEST(MultiplayerClient, ConnectAndDisconnectRules) {
  Connected t;
  // Connecting while already connected is a misuse by the caller and throws, whereas network
  // failures are reported through events.
  EXPECT_THROW(t.client->Connect("127.0.0.1", t.server.port()), std::logic_error);
  ClientPtr fresh = Client::Create();
  EXPECT_THROW(fresh->Connect("", 9933), std::invalid_argument);
  EXPECT_THROW(fresh->Connect("127.0.0.1", 0), std::invalid_argument);
  // 65536 is one above the largest TCP port; together with the 0 above, this checks both ends of
  // the range.
  EXPECT_THROW(fresh->Connect("127.0.0.1", 65536), std::invalid_argument);
  fresh->Disconnect();  // nothing to close: no event, no throw

  t.client->Disconnect();
  EXPECT_FALSE(t.client->IsConnected());
  // Closing from this side is reported with the same event as a connection lost to the peer.
  ASSERT_TRUE(t.pumpFor(EventType::CONNECTION_LOST));
  EXPECT_TRUE(pollUntil([] {}, [&] { return t.server.closedByPeer() == 1; }));
  t.client->Disconnect();
  // The pause gives a second CONNECTION_LOST time to appear; the count must stay at 1, because the
  // second Disconnect has nothing left to close.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  t.client->ProcessEvents();
  EXPECT_EQ(t.rec->count(EventType::CONNECTION_LOST), 1u);

  // Disconnecting while the connection is being made reports a failed CONNECTION.
  ClientEventLog rec(*fresh);
  fresh->Connect("127.0.0.1", t.server.port());
  fresh->Disconnect();
  ASSERT_TRUE(
      pollUntil([&] { fresh->ProcessEvents(); }, [&] { return rec.count(EventType::CONNECTION) == 1; }));
  // Waits for a late success or a CONNECTION_LOST, either of which would make the list longer than
  // the one failed CONNECTION.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  fresh->ProcessEvents();
  EXPECT_EQ(rec.types(), std::vector<EventType>{EventType::CONNECTION});
  EXPECT_FALSE(rec.last(EventType::CONNECTION)->GetBool("success"));
  EXPECT_FALSE(fresh->IsConnected());
}

TEST(MultiplayerClient, SwitchesAreRecordedAndDebugNeverLogsThePassword) {
  ClientPtr client = Client::Create();
  // A new client queues its events for the pump, with BlueBox and debug output off; passing true
  // to Create turns debug on.
  EXPECT_TRUE(client->IsThreadSafeMode());
  EXPECT_FALSE(client->IsBlueBoxOn());
  EXPECT_FALSE(client->IsDebug());
  client->UseBlueBox(true);
  EXPECT_TRUE(client->IsBlueBoxOn());
  EXPECT_TRUE(Client::Create(true)->IsDebug());

  Connected t;
  t.client->UseBlueBox(true);  // recorded; the connection stays direct
  t.client->Debug(true);
  testsupport::LogCapture log;
  t.client->Send(boost::make_shared<LoginRequest>("ZP_1024", "s3cret-token", "HarlowTideBingo"));
  ASSERT_TRUE(t.pumpFor(EventType::LOGIN));
  EXPECT_TRUE(log.contains("multiplayer: sent login of \"ZP_1024\""));
  // Only the start of the received JSON is matched, so the check does not depend on the fields
  // after the event name.
  EXPECT_TRUE(log.contains("multiplayer: received {\"ev\":\"LOGIN\""));
  EXPECT_FALSE(log.contains("s3cret-token"));
  // The server did receive the password, so its absence from the log comes from leaving it out
  // there and not from failing to send it.
  EXPECT_EQ(t.server.ops().at(0).password, "s3cret-token");
}

TEST(MultiplayerClient, UnsendableRequestsAreDroppedWithALogLine) {
  Connected t;
  testsupport::LogCapture log;
  t.client->Send(boost::make_shared<LeaveRoomRequest>(RoomPtr()));
  t.client->Send(boost::make_shared<ExtensionRequest>("", DataObject::Create()));
  DataObjectPtr big = DataObject::Create();
  // The blob alone is as long as a whole frame may be, so the JSON around it takes the request
  // over the limit.
  big->PutUtfString("blob", std::string(codec::kMaxFrameBytes, 'x'));
  t.client->Send(boost::make_shared<ExtensionRequest>("gildvane", big));
  // A null request must be tolerated; no log line is expected for it here.
  t.client->Send(RequestPtr());
  EXPECT_TRUE(log.contains("request not sent: a leave operation needs a room"));
  EXPECT_TRUE(log.contains("request not sent: an extension request needs a command"));
  EXPECT_TRUE(log.contains("exceed the frame limit"));
  // The connection is still fine for the next request.
  t.client->Send(boost::make_shared<LogoutRequest>());
  ASSERT_TRUE(t.pumpFor(EventType::LOGOUT));
  // Only the logout reached the server, so none of the four bad requests put anything on the wire.
  EXPECT_EQ(t.server.ops().size(), 1u);
}

TEST(MultiplayerClient, DestroyingAConnectedClientClosesQuietly) {
  ScriptedServer server;
  // Declared outside the block because the listener refers to it, and it must outlive the client.
  int events = 0;
  {
    ClientPtr client = Client::Create();
    client->AddEventListener(EventType::CONNECTION_LOST, [&](const EventPtr&) { ++events; });
    client->Connect("127.0.0.1", server.port());
    ASSERT_TRUE(pollUntil([] {}, [&] { return client->IsConnected(); }));
  }
  // Leaving the block released the only reference to a connected client, and the server must see
  // that as a closed connection.
  EXPECT_TRUE(pollUntil([] {}, [&] { return server.closedByPeer() == 1; }));
  // The client is gone, so its own destruction must not reach the listener as a CONNECTION_LOST.
  EXPECT_EQ(events, 0);
}
