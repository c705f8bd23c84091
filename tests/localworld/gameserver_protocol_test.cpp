// test-labels: net
// The game server's housekeeping and its handling of bad input: login rules,
// routing, chat relay, ping, unknown commands, and frames that break the wire
// form (closed with a log line, the server going on for everyone else).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gameserver_client.h"
#include "multiplayer/Codec.h"

using namespace gstest;

namespace {

// Checks how the game server treats clients that follow the protocol and clients that do not.
// Tests with Player go through the real client library, and those with RawPeer write bytes
// straight to the socket, for frames the library would not produce. Two outcomes are told apart: a
// well-formed request the server cannot serve gets an error reply and keeps its connection, while
// a frame that breaks the wire form gets the connection closed and a log line. Several tests
// therefore read the server's log from a remembered offset, so that lines of earlier cases do not
// count.
class GameProtocol : public ::testing::Test {
 protected:
  void SetUp() override { lw.control("POST", "/control/game/timing", fastTiming()); }
  testsupport::LocalWorld lw;
};

TEST_F(GameProtocol, LogsInOnlyToTheZoneWithAName) {
  struct Case {
    const char* user;
    const char* zone;
    const char* error;
  };
  const Case cases[] = {
      {"ZP_1", "OtherZone", "Unknown zone"},
      {"", "HarlowTideBingo", "Bad user name"},
      {"_bot1", "HarlowTideBingo", "Reserved user name"},
  };
  for (const Case& c : cases) {
    // A new connection for each case. The name "x" is not sent here, because the login request
    // below is built from the case and not by login().
    Player p(lw.gamePort(), "x");
    p.send(mp::RequestPtr(new mp::LoginRequest(c.user, "", c.zone)));
    auto e = p.waitFor(EventType::LOGIN_ERROR);
    ASSERT_TRUE(e) << c.error;
    EXPECT_EQ(e->GetText("errorMessage"), c.error);
  }
  Player p(lw.gamePort(), "ZP_1");
  ASSERT_TRUE(p.login());
  // A second login on the same connection is refused; logout answers.
  p.send(mp::RequestPtr(new mp::LoginRequest("ZP_2", "", "HarlowTideBingo")));
  // ZP_2 would be acceptable on a connection of its own; it is refused because this one already
  // belongs to ZP_1.
  EXPECT_TRUE(p.waitFor(EventType::LOGIN_ERROR));
  p.send(mp::RequestPtr(new mp::LogoutRequest()));
  EXPECT_TRUE(p.waitFor(EventType::LOGOUT));
}

TEST_F(GameProtocol, RefusesWhatItDoesNotKnow) {
  Player p(lw.gamePort(), "ZP_4");
  // Before login: nothing is served.
  p.ext("PING");
  // The kind of refusal follows the kind of request: an extension call gets CLIENT_REQUEST_FAILED,
  // a join gets ROOM_JOIN_ERROR.
  EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED"));
  p.send(mp::RequestPtr(new mp::JoinRoomRequest("Room_1_1")));
  EXPECT_TRUE(p.waitFor(EventType::ROOM_JOIN_ERROR));
  ASSERT_TRUE(p.login());

  // Unknown inner commands, room-level commands without a room, unknown
  // categories and extension names.
  for (const char* cmd : {"FLY", "CARDSELECT", "VERIFY_BINGO", "CHAT", "USER_EXIT", ""}) {
    p.ext(cmd);
    // Waiting for each reply before the next command ties a missing one to the right name.
    EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED")) << cmd;
  }
  auto params = DataObject::Create();
  params->PutInt("category", 99);
  p.ext("ROOMSELECT", params);
  EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED"));
  auto ping = DataObject::Create();
  // The inner command is a valid one, so the two refusals that use it can come only from the
  // extension name and from the room.
  ping->PutUtfString("cmd", "PING");
  p.send(mp::RequestPtr(new mp::ExtensionRequest("otherext", ping)));
  EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED"));
  // A room it has not joined.
  auto fake = boost::shared_ptr<mp::Room>(new mp::Room(77, "Room_1_77", "1"));
  // The room object is made up on the client's side, which lets the request name a room the server
  // never put this player in.
  p.send(mp::RequestPtr(new mp::ExtensionRequest("gildvane", ping, fake)));
  EXPECT_TRUE(p.waitExt("CLIENT_REQUEST_FAILED"));
  p.send(mp::RequestPtr(new mp::JoinRoomRequest("Room_1_77")));
  auto e = p.waitFor(EventType::ROOM_JOIN_ERROR);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetText("errorMessage"), "No such room");
  EXPECT_NE(lw.log().find("unknown command \"FLY\""), std::string::npos);
  // None of the refusals above cost the player the connection.
  EXPECT_TRUE(p.client().IsConnected());
}

TEST_F(GameProtocol, AnswersPingAtBothLevels) {
  backendOffset(lw, "ZP_6", "energy", 5);
  Player p(lw.gamePort(), "ZP_6");
  ASSERT_TRUE(p.login());
  p.ext("PING");
  EXPECT_TRUE(p.waitExt("PONG"));
  ASSERT_TRUE(p.join(p.selectRoom(1)));
  // Sent after joining, so it reaches the room's extension; the answer is PONG here as well.
  p.ext("PINGG");
  // A predicate wait returns the whole event, which is needed to check the outer command and not
  // just the parameters.
  auto pong = p.waitFor([](const EventPtr& e) { return cmdOf(e) == "PONG"; });
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->GetText("cmd"), "gildvane");
}

TEST_F(GameProtocol, RelaysChatToTheOthersUnderTheSendersLogin) {
  backendOffset(lw, "ZP_a", "energy", 5);
  backendOffset(lw, "1000123", "energy", 5);
  Player a(lw.gamePort(), "ZP_a"), b(lw.gamePort(), "1000123");
  ASSERT_TRUE(a.login());
  ASSERT_TRUE(b.login());
  std::string room = a.selectRoom(1);
  // Both players must be given the same room, or the relay below would have nobody to reach.
  ASSERT_EQ(b.selectRoom(1), room);
  ASSERT_TRUE(a.join(room));
  ASSERT_TRUE(b.join(room));

  auto chat = DataObject::Create();
  chat->PutUtfString("message", "hi \"there\" \xc3\xa9");
  chat->PutUtfString("name", "Anna");
  chat->PutUtfString("id", "1000123");  // posing as the other player
  a.ext("CHAT", chat);
  auto got = b.waitExt("CHAT_MESSAGE");
  ASSERT_TRUE(got);
  auto line = got->GetDataObject("chat");
  EXPECT_EQ(line->GetUtfString("id"), "ZP_a");
  // The name comes from the login: ZP_a becomes Guest_a, and the "Anna" in the message is dropped.
  EXPECT_EQ(line->GetUtfString("name"), "Guest_a") << "the name sent is not taken either";
  EXPECT_EQ(line->GetUtfString("message"), "hi \"there\" \xc3\xa9");
  EXPECT_TRUE(a.noExt("CHAT_MESSAGE", 200));  // never echoed to the sender

  // And back the other way.
  auto reply = DataObject::Create();
  reply->PutUtfString("message", "hello");
  reply->PutUtfString("name", "Ben");
  reply->PutUtfString("id", "1000123");
  b.ext("CHAT", reply);
  auto back = a.waitExt("CHAT_MESSAGE");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetDataObject("chat")->GetUtfString("message"), "hello");
  // A player logged in through the social network goes under the login.
  EXPECT_EQ(back->GetDataObject("chat")->GetUtfString("id"), "1000123");
  // A login without the ZP_ prefix is shown as it is, so "Ben" gives way to 1000123.
  EXPECT_EQ(back->GetDataObject("chat")->GetUtfString("name"), "1000123");
}

// Raw TCP to the game server, for frames the client would never send.
class RawPeer {
 public:
  explicit RawPeer(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The result is kept for the caller to check, since a constructor cannot use ASSERT.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    timeval tv{5, 0};
    // Limits each recv to 5 s, so a server that fails to close the connection makes the test fail
    // instead of hang.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawPeer() { close(fd_); }
  bool connected() const { return connected_; }
  // The server may close while bytes are still being sent. MSG_NOSIGNAL turns that into an error
  // return, where SIGPIPE would by default end the test process; the result is ignored because
  // closedByServer() gives the verdict.
  void send(const std::string& bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // True when the server closes the connection (within 5 s).
  bool closedByServer() {
    char buffer[4096];
    while (true) {
      // Replies such as a login answer are read and thrown away until the stream ends.
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      // A reset counts as closed: TCP may send one when the server closes with unread bytes
      // pending. Other errors, the time-out among them, count as still open.
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Makes a bare frame header: the length in four bytes, highest first. For (1 << 20) + 1 = 0x100001
// that gives 00 10 00 01. It lets a case announce a length without sending that much.
std::string header(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

TEST_F(GameProtocol, ClosesConnectionsThatBreakTheWireForm) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  // A valid login placed ahead of the bad ext frames, so that they are judged on their form and
  // not turned down for coming before a login.
  std::string login = R"({"op":"login","user":"ZP_r","pass":"","zone":"HarlowTideBingo"})";
  // Texts with a NUL in them are built with an explicit length, because a std::string made from a
  // plain literal stops at the first NUL.
  const Case cases[] = {
      {"an empty frame", header(0), "refusing a frame"},
      {"a frame over 1 MiB", header((1u << 20) + 1) + "{", "refusing a frame"},
      {"not JSON", mp::codec::frame("{\"op\":"), "refusing a message"},
      {"an unknown op", mp::codec::frame(R"({"op":"fly"})"), "refusing a message"},
      {"an event name from a client", mp::codec::frame(R"({"ev":"LOGIN"})"), "refusing a message"},
      {"an ext without a command",
       mp::codec::frame(login) + mp::codec::frame(R"({"op":"ext","cmd":"","room":null,"p":{}})"),
       "refusing a message"},
      {"a typed value of the wrong form",
       mp::codec::frame(login) +
           mp::codec::frame(R"({"op":"ext","cmd":"gildvanezone","room":null,"p":{"cmd":"PING"}})"),
       "refusing a message"},
      {"invalid UTF-8", mp::codec::frame(std::string("{\"op\":\"join\",\"name\":\"\xc0\xaf\"}")),
       "refusing a message"},
      {"text after a NUL", mp::codec::frame(std::string("{\"op\":\"logout\"}\0{\"op\":", 23)),
       "refusing a message"},
      {"a NUL inside a text", mp::codec::frame(std::string("{\"op\":\"join\",\"name\":\"a\0b\"}", 27)),
       "refusing a message"},
      {"a raw control byte inside a text", mp::codec::frame("{\"op\":\"join\",\"name\":\"a\x01b\"}"),
       "refusing a message"},
      {"a raw line feed inside a text", mp::codec::frame("{\"op\":\"join\",\"name\":\"a\nb\"}"),
       "refusing a message"},
  };
  for (const Case& c : cases) {
    // Many cases expect the same log text, so only what is written after this offset may count.
    std::size_t logBefore = lw.log().size();
    RawPeer peer(lw.gamePort());
    ASSERT_TRUE(peer.connected());
    peer.send(c.bytes);
    EXPECT_TRUE(peer.closedByServer()) << c.name;
    std::string log;
    // The log line may become visible a little after the close, so it is polled for up to 100
    // times 10 ms, about 1 s.
    for (int i = 0; i < 100; ++i) {
      log = lw.log().substr(logBefore);
      if (log.find(c.logged) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
  }
  // Whitespace between tokens is still JSON, and escaped control characters
  // are texts like any other.
  std::size_t logBefore = lw.log().size();
  RawPeer spaced(lw.gamePort());
  // This join is sent without a login on purpose: the complaint about logging in shows that the
  // frame was parsed, and no "refusing" line may appear beside it.
  spaced.send(mp::codec::frame("{\t\"op\" :\r\n\"join\", \"name\":\"a\\u0001b\\n\"}"));
  std::string log;
  for (int i = 0; i < 100 && log.find("before logging in") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = lw.log().substr(logBefore);
  }
  EXPECT_NE(log.find("sent a request before logging in"), std::string::npos) << log;
  EXPECT_EQ(log.find("refusing"), std::string::npos) << log;
  // A frame split over many writes still reads as one.
  Player p(lw.gamePort(), "ZP_ok");
  // A proper client can still log in after all the broken connections.
  EXPECT_TRUE(p.login());
  RawPeer slow(lw.gamePort());
  std::string frame = mp::codec::frame(login);
  // One send call per byte, so that even the four-byte header can arrive in pieces.
  for (char ch : frame) slow.send(std::string(1, ch));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // This peer does not read its login answer; the server's own list of players shows whether the
  // frame was put together.
  Json::Value players = lw.control("GET", "/control/game/state")["players"];
  EXPECT_NE(toJson(players).find("ZP_r"), std::string::npos) << toJson(players);
}

// Login names are the client's own text: a log line shows them escaped, so a
// NUL cannot cut one short and a line feed cannot forge a line.
TEST_F(GameProtocol, LogsLoginNamesEscaped) {
  // "shown" must appear in the log, and "forged" is what an unescaped name would have left there.
  struct Case {
    std::string name;
    const char* shown;
    const char* forged;
  };
  // The last name holds a backslash, x, 0 and a as plain characters. The backslash is itself
  // written as \x5c, so this name cannot be mistaken for one with a real line feed.
  const Case cases[] = {
      {std::string("ZP_n\0ZP_other", 13), "login ZP_n\\x00ZP_other (user", "login ZP_n (user"},
      {"ZP_f\n[game] login ZP_forged (user 99)", "login ZP_f\\x0a[game] login ZP_forged (user 99) (user",
       "\n[game] login ZP_forged"},
      {"ZP_b\\x0a", "login ZP_b\\x5cx0a (user", "login ZP_b\\x0a (user"},
  };
  for (const Case& c : cases) {
    std::size_t logBefore = lw.log().size();
    Player p(lw.gamePort(), c.name);
    ASSERT_TRUE(p.login()) << c.shown;
    std::string log;
    // Waits for the " (user" part of the login line, for at most 200 times 10 ms, about 2 s.
    for (int i = 0; i < 200 && log.find(" (user") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      log = lw.log().substr(logBefore);
    }
    // PrintToString escapes control characters, so a NUL or line feed in the log is visible in the
    // failure message.
    EXPECT_NE(log.find(c.shown), std::string::npos) << c.shown << " in: " << testing::PrintToString(log);
    EXPECT_EQ(log.find(c.forged), std::string::npos) << log;
  }
}

}  // namespace
