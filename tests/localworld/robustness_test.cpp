// test-labels: net
// Malformed requests get JSON-RPC errors or HTTP refusals and never take the
// server down; the error tracker's form endpoint keeps what it receives; the
// request log names method and player but no params.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "WorldHarness.h"
#include "core/ErrorReports.h"

using lwtest::fromJson;
using lwtest::params;
using lwtest::toJson;
using lwtest::WorldHarness;

namespace {

// Sends raw bytes on a fresh connection and returns what comes back until the
// end of the reply's head, the server closing, or 5 s.
std::string rawExchange(int port, const std::string& bytes) {
  // Works on a bare socket because the test needs to see a reply that may come before the whole
  // body has been taken, which an HTTP client might report only as a failed send.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{5, 0};
  // The timeout applies to each recv. When it runs out, recv returns -1 and the loop below ends
  // just as it does when the server closes, with whatever has arrived so far.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // The server may close while the body is still being sent. Without MSG_NOSIGNAL that would
    // raise SIGPIPE and kill the test process; with it, send just fails and the reply can still be
    // read.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buf[4096];
    ssize_t n;
    // The search runs over all the text gathered, so a blank line split between two reads is still
    // found. Bytes of the reply's body that came in the same read are kept too.
    while (reply.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buf, sizeof buf, 0)) > 0)
      reply.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

TEST(LocalWorldRobustness, MalformedRequestsGetTheirErrorAndTheServerGoesOn) {
  WorldHarness w;
  // Nested 5000 deep and never closed. It must come back as an ordinary parse error and not
  // exhaust the parser's stack.
  std::string deep(5000, '[');
  struct Case {
    std::string body;
    int code;
    // Compared as JSON text, so the number 7 and the string "abc", quotes included, each have to
    // come back in the type they were sent in.
    const char* idText;  // the id the reply carries
  };
  // The codes are those of JSON-RPC 2.0: -32700 for text that does not parse, -32600 for JSON that
  // is no valid request, -32601 for an unknown method and -32602 for wrong params. The id comes
  // back once an object has been read, even if its method is missing or no string; unparsable
  // text, an array or a bare string gives null. Method names are case-sensitive, so "user.getdata"
  // is unknown.
  const Case cases[] = {
      {"", -32700, "null"},
      {"this is not json", -32700, "null"},
      {R"({"id":1,"jsonrpc":"2.0","method":"User.getData","params":["p1",null]} trailing)", -32700, "null"},
      {R"({"id":1,"id":2,"method":"User.getData","params":["p1"]})", -32700, "null"},  // a key given twice
      {deep, -32700, "null"},
      {R"([{"id":1,"method":"User.getData"}])", -32600, "null"},
      {R"("User.getData")", -32600, "null"},
      {R"({"id":7,"jsonrpc":"2.0","params":[]})", -32600, "7"},
      {R"({"id":7,"jsonrpc":"2.0","method":42})", -32600, "7"},
      {R"({"id":7,"jsonrpc":"2.0","method":""})", -32600, "7"},
      {R"({"id":1,"jsonrpc":"2.0","method":"User.getData","params":{"id":"p1"}})", -32602, "1"},
      {R"({"id":1,"jsonrpc":"2.0","method":"User.deleteEverything","params":[null]})", -32601, "1"},
      {R"({"id":"abc","jsonrpc":"2.0","method":"user.getdata","params":["p1",null]})", -32601, "\"abc\""},
  };
  for (const auto& c : cases) {
    auto res = w.post("/jsonrpc/v1/", c.body);
    // Stops the test before a missing reply is dereferenced. The message is cut to 80 characters
    // because one body is 5000 brackets long.
    ASSERT_TRUE(res) << c.body.substr(0, 80);
    Json::Value reply = fromJson(res->body);
    EXPECT_EQ(reply["jsonrpc"].asString(), "2.0") << c.body.substr(0, 80);
    EXPECT_EQ(reply["error"]["code"].asInt(), c.code) << c.body.substr(0, 80);
    EXPECT_EQ(toJson(reply["id"]), c.idText) << c.body.substr(0, 80);
    EXPECT_FALSE(reply.isMember("result"));
  }
  // A normal call on the same world shows that none of the bad requests stopped it or left it in a
  // bad state.
  w.ok("User.getData", params("[\"p1\"]"));
}

TEST(LocalWorldRobustness, AHugeBodyIsRefused) {
  WorldHarness w;
  // 8 << 20 is 8,388,608 bytes, announced in Content-Length, so the server can refuse from the
  // head alone.
  const size_t size = 8u << 20;
  std::string head =
      "POST /jsonrpc/v1/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json-rpc\r\n"
      "Content-Length: " +
      std::to_string(size) + "\r\nConnection: close\r\n\r\n";
  std::string reply = rawExchange(w.port(), head + std::string(size, '['));
  // "HTTP/1.1 413" is 12 characters long, so only the protocol and status are compared and the
  // reason phrase is left free.
  EXPECT_EQ(reply.compare(0, 12, "HTTP/1.1 413"), 0) << reply.substr(0, 200);
  // A body just over the limit sent whole by a client is refused too.
  std::string big = R"({"id":1,"jsonrpc":"2.0","method":"User.getData","params":[")" +
                    std::string(1 << 20, 'x') + R"(",null]})";
  // The filler alone is 1,048,576 bytes, and the JSON around it takes the body past that. The
  // server may close before the client has finished sending, which leaves no response to look at,
  // so the status is checked only if there is one.
  auto res = w.post("/jsonrpc/v1/", big);
  if (res) {
    EXPECT_EQ(res->status, 413);
  }
  w.ok("User.getData", params("[\"p1\"]"));
}

TEST(LocalWorldRobustness, WrongPathsAndVerbsAreNotServed) {
  WorldHarness w;
  // The path must match in full: leaving off the last slash is a 404 just like another version
  // number.
  EXPECT_EQ(w.post("/jsonrpc/v1", R"({"id":1,"method":"User.getServerTime"})")->status, 404);
  EXPECT_EQ(w.post("/jsonrpc/v2/", R"({"id":1,"method":"User.getServerTime"})")->status, 404);
  // For a GET on a path that takes POST, the test asks only that it is not served, not which
  // status refuses it.
  EXPECT_NE(w.client().Get("/jsonrpc/v1/")->status, 200);
  EXPECT_NE(w.client().Get("/error_tracker.php")->status, 200);
}

TEST(LocalWorldErrorTracker, FormDecodingTable) {
  struct Case {
    const char* body;
    localworld::FormFields fields;
  };
  // Pairs are split before they are decoded, so the %26 and %3D in "x%26y%3Dz+w" become part of
  // the value and start no new field. Only the first "=" divides a pair: "k%20ey=v=w" gives the
  // key "k ey" and the value "v=w". In "a=1&&b=&c" the empty piece is dropped, while b and c stay
  // with empty values.
  const Case cases[] = {
      {"", {}},
      {"a=1", {{"a", "1"}}},
      {"error_message=x%26y%3Dz+w&error_tag=T", {{"error_message", "x&y=z w"}, {"error_tag", "T"}}},
      {"name=%C3%A9t%C3%A9", {{"name", "\xC3\xA9t\xC3\xA9"}}},
      {"a=%zz&b=%4&c=100%", {{"a", "%zz"}, {"b", "%4"}, {"c", "100%"}}},  // broken escapes kept as written
      {"a=1&&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
      {"k%20ey=v=w", {{"k ey", "v=w"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(localworld::decodeForm(c.body), c.fields) << c.body;
}

TEST(LocalWorldErrorTracker, ReportsAreKeptWholeInOrderOfArrival) {
  WorldHarness w;
  std::string longMessage(20000, 'm');  // longer than the HTTP library's limit for parsed forms
  // The first body writes spaces both as %20 and as +, and the two must decode alike.
  const std::string bodies[] = {
      "error_message=Save%20User%20Data%20Failed%20for%20userID%20%3A%20ZP_00000001&error_tag=Save+User+Data+"
      "Failed"
      "&owner_id=data&app_id=1&user_id=ZP_00000001&version=1.2.3&platform=android",
      "error_tag=GameData%20Read%20Failed&owner_id=data&error_message=" + longMessage,
  };
  for (const auto& body : bodies) {
    auto res = w.client().Post("/error_tracker.php", {{"User-Agent", "HarlowTide/1.2.3"}}, body,
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  Json::Value reports = w.get("/control/errors")["reports"];
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["fields"]["error_message"].asString(),
            "Save User Data Failed for userID : ZP_00000001");
  EXPECT_EQ(reports[0]["fields"]["error_tag"].asString(), "Save User Data Failed");
  // A JSON object in jsoncpp sorts its keys, so the order in which the fields arrived has to be
  // reported in a list of its own.
  EXPECT_EQ(toJson(reports[0]["fieldOrder"]),
            R"(["error_message","error_tag","owner_id","app_id","user_id","version","platform"])");
  EXPECT_EQ(reports[0]["userAgent"].asString(), "HarlowTide/1.2.3");
  EXPECT_EQ(reports[1]["fields"]["error_message"].asString(), longMessage);
  // The body is kept as it was received, still encoded, beside the decoded fields.
  EXPECT_EQ(reports[1]["body"].asString(), bodies[1]);
}

TEST(LocalWorldErrorTracker, AFaultedTrackerRefusesAndKeepsNothing) {
  WorldHarness w;
  Json::Value spec;
  spec["method"] = "/error_tracker.php";
  spec["kind"] = "http500";
  w.control("/control/fault", spec);
  // The fault is used up by one request: the first post gets 500 and is not stored, the second
  // goes through, and "b" is the only report left.
  EXPECT_EQ(w.post("/error_tracker.php", "error_tag=a", "application/x-www-form-urlencoded")->status, 500);
  EXPECT_EQ(w.post("/error_tracker.php", "error_tag=b", "application/x-www-form-urlencoded")->status, 200);
  Json::Value reports = w.get("/control/errors")["reports"];
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["fields"]["error_tag"].asString(), "b");
}

TEST(LocalWorldLog, EachRequestIsOneLineWithMethodPlayerAndStatusButNoParams) {
  testsupport::TempDir dir;
  std::string logPath = dir.file("log.txt");
  FILE* log = std::fopen(logPath.c_str(), "w");
  ASSERT_TRUE(log);
  {
    // The world lives only in this inner block, so it is gone before the log file it writes to is
    // closed and read.
    WorldHarness w(QND_LOCALWORLD_FIXTURES, log);
    w.ok("User.setApnsKey", params(R"(["ZP_00000001", "android", "secret-push-token"])"));
    w.ok("User.setData", params(R"(["gvb_42", {"firstName": {"Value": {"S": "Private Name"}}}])"));
    // rpc() and not ok(), since this method is meant to fail. The log still has to name it.
    w.rpc("No.such", params("[]"));
    w.post("/error_tracker.php", "error_tag=T&error_message=hidden-detail",
           "application/x-www-form-urlencoded");
  }
  // Closing flushes what stdio still holds in its buffer. Reading the file earlier could miss
  // lines.
  std::fclose(log);
  std::string text = testsupport::readFile(logPath);
  EXPECT_NE(text.find("POST /jsonrpc/v1/ 200 User.setApnsKey player=ZP_00000001 ok"), std::string::npos)
      << text;
  EXPECT_NE(text.find("POST /jsonrpc/v1/ 200 User.setData player=gvb_42 ok"), std::string::npos) << text;
  EXPECT_NE(text.find("No.such unknown method"), std::string::npos) << text;
  EXPECT_NE(text.find("POST /error_tracker.php 200 error report 1"), std::string::npos) << text;
  // Each of these was sent above in a different place: a plain param, a value nested in an object,
  // and a form field.
  for (const char* secret : {"secret-push-token", "Private Name", "hidden-detail"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
