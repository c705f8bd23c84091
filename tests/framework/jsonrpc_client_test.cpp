// test-labels: net threading
// The JSON-RPC client against scripted loopback peers: the request bytes, the
// reply dispatch, the in-flight rule, the adaptive time-outs and bad peers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "LoopbackPeer.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/JSONRPCClient.h"
#include "framework/MD5.h"
#include "framework/QNDCurl.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "jsonrpc/JsonRpcNetworking.h"
#include "jsonrpc/JsonRpcThread.h"

namespace {

using Json::Rpc::HttpClient;
using quandor::JSONRPCClient;
using testsupport::LoopbackPeer;
using testsupport::PeerScript;
namespace http = testsupport::http;

// Records every callback with a printable form of its object.
class CallbackTarget : public engine::Object {
 public:
  // One delivered callback, flattened to text when it arrives, so a test can compare it later
  // without keeping the engine object alive.
  struct Call {
    bool success;
    std::string object;  // JSON text of a container, the text of a string, "<null>"
  };
  void onSuccess(engine::Object* o) { record(true, o); }
  void onFailure(engine::Object* o) { record(false, o); }
  // Runs inside the success callback, after the call has been recorded. Tests use it to issue a
  // follow-up call or to notice that a target was still alive.
  std::function<void()> afterSuccess;
  std::vector<Call> calls;

 private:
  // Turns the object into text by its kind: a string gives its own text, any other object goes
  // through the JSON writer, and a null pointer gives "<null>". A text result "abc" is therefore
  // recorded without quotes, while a result of 5 is recorded as "5".
  void record(bool success, engine::Object* o) {
    std::string text = "<null>";
    if (auto* s = dynamic_cast<engine::String*>(o))
      text = s->text();
    else if (o)
      text = quandor::QNDJSONParser::GetJsonString(o);
    calls.push_back({success, text});
    if (success && afterSuccess) afterSuccess();
  }
};

// Gives each test one recording target and known time-out state. The client works through
// process-wide settings and background threads, so the set-up resets the time-out statics and the
// tear-down waits for the threads before it restores the rest.
class JsonRpcClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    // Both time-out values are static and outlive a test. A test that ends with the raised
    // time-out would otherwise change how long the next one waits and what it counts.
    HttpClient::timeoutTimer = HttpClient::kBaseTimeout;
    HttpClient::timeOutCountInASession = 0;
    target = new CallbackTarget();
  }
  void TearDown() override {
    // This must come first: a request thread that is still running could use the target or read
    // the settings changed below.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000)) << "a request thread outlived its test";
    testsupport::pumpFor(0);
    target->release();
    engine::AutoreleasePool::instance().drain();
    // Puts back the process-wide settings that single tests shorten or lower: a second is 1000 ms
    // again and the reply limit 32 MiB.
    quandor::QNDCurl::SetSecondLengthMs(1000);
    quandor::QNDCurl::SetMaxReplyBytes(32u << 20);
    networking::setInitFailsForTesting(false);
  }

  // Sends both outcomes to the same target, so the order of its calls is the order of delivery.
  // The arguments must end with "__null__", the marker that closes the list.
  template <class... Args>
  void call(const std::string& url, const char* method, const Args&... args) {
    JSONRPCClient::CallServerURLWithParams(url, target, ENGINE_OBJECT_HANDLER(CallbackTarget::onSuccess), target,
                                           ENGINE_OBJECT_HANDLER(CallbackTarget::onFailure), method, args...);
  }
  // Calls and waits for the one callback; returns it.
  CallbackTarget::Call callAndWait(const std::string& url, std::vector<std::string> args = {"__null__"},
                             int waitMs = 20000) {
    // Remembered because a test may call several times with one target; only an entry past this
    // index belongs to the present call.
    const std::size_t before = target->calls.size();
    callWithArgs(url, "Test.method", args);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return target->calls.size() > before; }, waitMs));
    // Every call made here uses the method name "Test.method". If the next one started while this
    // one was still in flight, it would be dropped and its wait would run out without a callback.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(waitMs));
    testsupport::pumpFor(20);  // a second callback would show up here
    EXPECT_EQ(target->calls.size(), before + 1) << "exactly one callback per call";
    return target->calls.size() > before ? target->calls[before] : CallbackTarget::Call{false, "<none>"};
  }
  // Spreads a run-time list over the variadic call. Positions past the end of the list become the
  // end marker, so the client stops at the first of them and the rest have no effect.
  void callWithArgs(const std::string& url, const char* method, const std::vector<std::string>& a) {
    // Up to six arguments, as the game's callers pass them.
    auto at = [&](std::size_t i) { return i < a.size() ? a[i].c_str() : "__null__"; };
    // Eleven positions are forwarded, then a fixed marker. A longer list in a test case would be
    // cut without notice, so add positions here first.
    call(url, method, at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10),
         "__null__");
  }

  CallbackTarget* target = nullptr;
};

std::string ok(const std::string& body) { return http::response(200, body); }

// ---- The request on the wire

TEST_F(JsonRpcClientTest, RequestBytesForEveryKindOfArgument) {
  // One argument list and the exact array it must become. The end marker is itself sent as a
  // closing null, which is why a list holding nothing else gives "[null]".
  struct Case {
    std::vector<std::string> args;
    std::string params;  // the expected "params" array
  };
  // Number-like text is parsed and written anew, so "2.50" goes out as 2.5, and "12 34" ends after
  // its first number. The words true and null become JSON values, but "false" stays a string.
  // Objects are rewritten too, with their keys in sorted order: b before a comes out as a before
  // b.
  const std::vector<Case> cases = {
      {{"__null__"}, "[null]"},
      {{"7", "-3", "2.50", "abc", "1e5", "true", "null", "[1,2]", "\"x\"", "__null__"},
       "[7,-3,2.5,\"abc\",\"1e5\",\"true\",null,[1,2],\"x\",null]"},
      {{"12 34"}, "[12,null]"},
      {{""}, "[\"\",null]"},
      {{"  42  ", "0", "12.5", "-0.25"}, "[42,0,12.5,-0.25,null]"},
      {{"false", "12abc", "NaN"}, "[\"false\",\"12abc\",\"NaN\",null]"},
      {{"{\"b\":[true,null],\"a\":1}"}, "[{\"a\":1,\"b\":[true,null]},null]"},
      // Comments are allowed, but letters in them make the text a string.
      {{"/**/ 5", "/* n */ 5"}, "[5,\"/* n */ 5\",null]"},
      // Texts the lenient reader would turn into other numbers go as written.
      {{"007", "-", "123456789012345678901234567890"},
       "[\"007\",\"-\",\"123456789012345678901234567890\",null]"},
      // Text is escaped as JSON; UTF-8 goes as the writer's \u escapes.
      {{"say \"hi\"\n\\", "caf\xc3\xa9"}, "[\"say \\\"hi\\\"\\n\\\\\",\"caf\\u00e9\",null]"},
      // Arguments after the end marker are not sent.
      {{"a", "__null__", "b"}, "[\"a\",null]"},
  };
  LoopbackPeer peer(PeerScript::http(200, "{\"result\":1}"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    callAndWait(peer.url("/jsonrpc/v1/"), cases[i].args);
    // Fatal on purpose: if the call never reached the peer, the last request would be the previous
    // case's, or there would be none to read at all.
    ASSERT_EQ(peer.requestCount(), i + 1);
    const auto request = peer.requests().back();
    // The whole body is compared, so key order, the missing spaces and the final line feed are all
    // fixed. The id is 1 in each request; it does not count up.
    EXPECT_EQ(request.body, "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"Test.method\",\"params\":" +
                                cases[i].params + "}\n");
  }
  const auto request = peer.requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/jsonrpc/v1/");
  EXPECT_EQ(request.header("Content-Type"), "application/json-rpc");
  EXPECT_EQ(request.header("Accept"), "application/json-rpc");
}

// Covers the two entry points that take no URL and use the one set on the shared client. The
// second request is sent only after the first has been answered, which fixes their indexes at the
// peer.
TEST_F(JsonRpcClientTest, ServerUrlIsTheClientsAndHashedArgumentsAreSigned) {
  LoopbackPeer peer(PeerScript::http(200, "{\"result\":1}"));
  JSONRPCClient::SetURL(peer.url("/jsonrpc/v1/"));
  EXPECT_EQ(JSONRPCClient::sharedJSONRPCClient()->getServerURL(), peer.url("/jsonrpc/v1/"));
  JSONRPCClient::CallServerMethodWithParams(target, ENGINE_OBJECT_HANDLER(CallbackTarget::onSuccess), target,
                                            ENGINE_OBJECT_HANDLER(CallbackTarget::onFailure), "User.getData",
                                            std::string("abc"), "12", "__null__");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return target->calls.size() == 1; }));
  EXPECT_EQ(peer.requests()[0].body,
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"User.getData\",\"params\":[\"abc\",12,null]}\n");

  // Only JSON texts (object, array, string, null) are signed.
  JSONRPCClient::CallServerMethodWithHashing(target, ENGINE_OBJECT_HANDLER(CallbackTarget::onSuccess), target,
                                             ENGINE_OBJECT_HANDLER(CallbackTarget::onFailure), "k", 3,
                                             "User.setData", "{\"a\":1}", "5", "__null__");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return target->calls.size() == 2; }));
  // md5("{\"a\":1}|3|k")
  const std::string digest = MD5::digestString("{\"a\":1}|3|k");
  // The signed argument becomes one string: the JSON text, the number 3 and the digest, joined by
  // bars. The key "k" goes into the digest but is not sent. The plain "5" is no JSON text in this
  // sense and goes out unsigned as a number.
  EXPECT_EQ(peer.requests()[1].body,
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"User.setData\",\"params\":[\"{\\\"a\\\":1}|3|" +
                digest + "\",5,null]}\n");
  // The URL lives in the shared client and would otherwise still name this peer after the peer is
  // gone.
  JSONRPCClient::SetURL("");
}

// ---- Replies and faults of the peer

TEST_F(JsonRpcClientTest, EachReplyGivesExactlyOneCallback) {
  // 614,400 bytes, under the 1 MiB limit set below, so this body must reach the failure callback
  // whole.
  const std::string bigGarbage(600 * 1024, 'x');
  struct Case {
    const char* name;
    PeerScript script;
    bool success;
    std::string object;
  };
  // The callback object tells how far a reply got. Success carries the result alone, and a null or
  // empty error counts as no error. A reply with a real error, or without a result, is handed over
  // whole. Text that does not parse comes back as it is, while valid JSON that is no object gives
  // JSON_ERROR. An empty body gives DC_RESPONSE_ERROR, and a broken transfer or HTTP error gives
  // DC_SEND_ERROR.
  const std::vector<Case> cases = {
      {"empty error object", PeerScript().send(ok("{\"result\":{\"a\":1},\"error\":{}}")), true, "{\"a\":1}"},
      {"bare result", PeerScript().send(ok("{\"result\":5}")), true, "5"},
      {"array result, null error", PeerScript().send(ok("{\"error\":null,\"result\":[1,\"x\"]}")), true,
       "[1,\"x\"]"},
      {"null result", PeerScript().send(ok("{\"id\":1,\"result\":null}")), true, ""},
      // Neither a result nor an error: the call cannot be known to have happened.
      {"no result", PeerScript().send(ok("{\"id\":1}")), false, "{\"id\":1}"},
      {"no result, null error", PeerScript().send(ok("{\"error\":null}")), false, "{\"error\":null}"},
      {"error object", PeerScript().send(ok("{\"error\":{\"code\":3},\"result\":1}")), false,
       "{\"error\":{\"code\":3},\"result\":1}"},
      {"error text", PeerScript().send(ok("{\"error\":\"bad\"}")), false, "{\"error\":\"bad\"}"},
      {"not JSON", PeerScript().send(ok("ok")), false, "ok"},
      {"bare number", PeerScript().send(ok("42")), false, "JSON_ERROR"},
      {"top-level array", PeerScript().send(ok("[1,2]")), false, "JSON_ERROR"},
      {"empty body", PeerScript().send(ok("")), false, "DC_RESPONSE_ERROR"},
      {"204 no content", PeerScript().send(http::head(204, -1, {"Connection: close"})), false,
       "DC_RESPONSE_ERROR"},
      {"three chunks joined",
       PeerScript()
           .send(http::head(200, -1, {"Transfer-Encoding: chunked", "Connection: close"}))
           .send(http::chunk("{\"result\":"))
           .delayMs(30)
           .send(http::chunk("\"ab"))
           .delayMs(30)
           .send(http::chunk("c\"}") + http::lastChunk()),
       true, "abc"},
      {"huge garbage body within the limit", PeerScript().send(ok(bigGarbage)), false, bigGarbage},
      // An HTTP error is a failure even when its body looks like a reply.
      {"500 with a JSON body", PeerScript().send(http::response(500, "{\"result\":1}")), false,
       "DC_SEND_ERROR"},
      {"404 page", PeerScript().send(http::response(404, "<html>no</html>")), false, "DC_SEND_ERROR"},
      {"302 redirect", PeerScript().send(http::response(302, "", {"Location: /elsewhere"})), false,
       "DC_SEND_ERROR"},
      {"garbage instead of HTTP", PeerScript().send(std::string("\x01\xff garbage\r\n\r\n", 15)), false,
       "DC_SEND_ERROR"},
      {"closed without a reply", PeerScript().close(), false, "DC_SEND_ERROR"},
      {"reset without a reply", PeerScript().reset(), false, "DC_SEND_ERROR"},
      {"reset inside the body", PeerScript().send(http::head(200, 100) + "{\"result\":").reset(), false,
       "DC_SEND_ERROR"},
      {"body shorter than announced", PeerScript().send(http::head(200, 100) + "{\"result\":1}").close(),
       false, "DC_SEND_ERROR"},
      {"body beyond the reply limit", PeerScript().send(ok(std::string(1536 * 1024, ' ') + "{\"result\":1}")),
       false, "DC_SEND_ERROR"},
  };
  // Set between the two large bodies: 600 KiB passes and 1.5 MiB does not. The larger one is only
  // blanks before a well-formed reply, so nothing but its size can make it fail.
  quandor::QNDCurl::SetMaxReplyBytes(1024 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer(c.script);
    const CallbackTarget::Call got = callAndWait(peer.url("/jsonrpc/v1/"));
    EXPECT_EQ(got.success, c.success);
    EXPECT_EQ(got.object.size(), c.object.size());
    // Large bodies are compared inside EXPECT_TRUE so that a mismatch does not print hundreds of
    // kilobytes into the test log.
    if (c.object.size() < 200)
      EXPECT_EQ(got.object, c.object);
    else
      EXPECT_TRUE(got.object == c.object);
  }
}

TEST_F(JsonRpcClientTest, TransportFailuresBeforeAnyReply) {
  const std::string closedUrl = testsupport::refusedLoopbackUrl("/jsonrpc/v1/");
  EXPECT_EQ(callAndWait(closedUrl).object, "DC_SEND_ERROR");
  EXPECT_EQ(callAndWait("").object, "DC_SEND_ERROR");
  // This path exists on Unix hosts, so a transport that accepted the file scheme would deliver its
  // text instead of the send error.
  EXPECT_EQ(callAndWait("file:///etc/passwd").object, "DC_SEND_ERROR");

  LoopbackPeer peer(PeerScript::http(200, "{\"result\":1}"));
  {
    testsupport::LogCapture log;
    // With initialization forced to fail, the call must end before any connection is made, which
    // the zero request count below confirms. The switch is global and goes off again at once,
    // because the calls after this block need the network.
    networking::setInitFailsForTesting(true);
    EXPECT_EQ(callAndWait(peer.url()).object, "DC_NO_NETWORK");
    networking::setInitFailsForTesting(false);
    EXPECT_EQ(peer.requestCount(), 0u);
    EXPECT_TRUE(log.contains("Notification Received : Test.method"));
    EXPECT_TRUE(log.contains("Networking initialization: failed"));
  }
  // After the background clean-up a request still goes out.
  JSONRPCClient::NetworkCleanup();
  EXPECT_TRUE(callAndWait(peer.url()).success);
  JSONRPCClient::NetworkInit();
  EXPECT_TRUE(callAndWait(peer.url()).success);
}

// ---- The in-flight rule

TEST_F(JsonRpcClientTest, MethodInFlightIsDroppedWithNeitherCallback) {
  // The 200 ms delay keeps the first call in flight while the second is issued and the container
  // is checked.
  LoopbackPeer peer(PeerScript().delayMs(200).send(ok("{\"result\":\"first\"}")));
  auto* second = new CallbackTarget();
  call(peer.url(), "User.getData", "1", "__null__");
  JSONRPCClient::CallServerURLWithParams(peer.url(), second, ENGINE_OBJECT_HANDLER(CallbackTarget::onSuccess),
                                         second, ENGINE_OBJECT_HANDLER(CallbackTarget::onFailure), "User.getData",
                                         "2", "__null__");
  // The rule goes by method name alone: the two calls differ in their argument and in their
  // target, yet the second is still dropped.
  EXPECT_TRUE(quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->CheckCurrentQNDDataConnections(
      "User.getData"));
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !target->calls.empty(); }));
  ASSERT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(5000));
  // Extra time for a late second callback or request to show itself; without it the checks for
  // "nothing happened" could pass too early.
  testsupport::pumpFor(100);
  EXPECT_EQ(peer.requestCount(), 1u);
  ASSERT_EQ(target->calls.size(), 1u);
  EXPECT_EQ(target->calls[0].object, "first");
  EXPECT_TRUE(second->calls.empty());
  EXPECT_FALSE(
      quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->CheckCurrentQNDDataConnections(
          "User.getData"));
  second->release();

  // Another method is not held up by the one in flight.
  LoopbackPeer quick(PeerScript::http(200, "{\"result\":2}"));
  call(peer.url(), "User.getData", "__null__");
  call(quick.url(), "User.other", "__null__");
  // Three counts the "first" reply from above plus the two new ones, so index 1 is the earlier of
  // the new pair. The slow peer replays its 200 ms delay for the second request.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return target->calls.size() == 3; }));
  EXPECT_EQ(target->calls[1].object, "2");  // the quick one answered first
}

// Works only if the method name has left the in-flight container before the success callback runs.
// Otherwise the nested call, which has the same name, would be dropped and the count would stay at
// one.
TEST_F(JsonRpcClientTest, CallingAgainFromTheSuccessCallbackSendsANewRequest) {
  LoopbackPeer peer([](const testsupport::PeerRequest&, int index) {
    return PeerScript::http(200, "{\"result\":" + std::to_string(index) + "}");
  });
  int again = 1;
  target->afterSuccess = [&] {
    // The counter allows one repeat: the first success finds 1 and calls again, the second finds 0
    // and stops. Without it the calls would go on for as long as the peer answers.
    if (again-- > 0) call(peer.url(), "Test.again", "__null__");
  };
  call(peer.url(), "Test.again", "__null__");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return target->calls.size() == 2; }));
  ASSERT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(5000));
  testsupport::pumpFor(50);
  EXPECT_EQ(peer.requestCount(), 2u);
  ASSERT_EQ(target->calls.size(), 2u);
  EXPECT_EQ(target->calls[0].object, "0");
  EXPECT_EQ(target->calls[1].object, "1");
}

// A target whose owner lets go while its call is in flight.
struct MortalTarget : CallbackTarget {
  explicit MortalTarget(int* deathCount) : deaths(deathCount) {}
  ~MortalTarget() override { ++*deaths; }
  // Points to a counter outside the object, since the test reads it after the target has been
  // destroyed.
  int* deaths;
};

TEST_F(JsonRpcClientTest, TargetReleasedByItsOwnerLivesUntilItsReply) {
  LoopbackPeer peer(PeerScript().delayMs(100).send(ok("{\"result\":1}")));
  int deaths = 0;
  auto* mortal = new MortalTarget(&deaths);
  bool called = false;
  mortal->afterSuccess = [&] { called = true; };
  JSONRPCClient::CallServerURLWithParams(peer.url(), mortal, ENGINE_OBJECT_HANDLER(CallbackTarget::onSuccess),
                                         mortal, ENGINE_OBJECT_HANDLER(CallbackTarget::onFailure), "Popup.fetch",
                                         "__null__");
  mortal->release();  // the popup closes
  // The test has given up its only reference, so the pending call alone keeps the target alive.
  // The count reaches 1 once the client lets go, and the flag then shows that the callback ran
  // first.
  EXPECT_EQ(deaths, 0);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return deaths == 1; }));
  EXPECT_TRUE(called);
}

// ---- Time-outs, with the second shortened to 20 ms (45 s -> 0.9 s)

TEST_F(JsonRpcClientTest, SilentPeerTimesOutAndRaisesTheNextTimeOut) {
  quandor::QNDCurl::SetSecondLengthMs(20);
  LoopbackPeer silent(PeerScript().hold());
  LoopbackPeer prompt(PeerScript::http(200, "{\"result\":1}"));

  EXPECT_EQ(callAndWait(silent.url()).object, "DC_SEND_ERROR");
  // One time-out without any data is enough to raise the value and count once. The next test shows
  // what changes after the third.
  EXPECT_EQ(HttpClient::timeoutTimer.load(), HttpClient::kRaisedTimeout);
  EXPECT_EQ(HttpClient::timeOutCountInASession.load(), 1);
  // Data on a later transfer brings the time-out back while at most two
  // silent time-outs were counted.
  EXPECT_TRUE(callAndWait(prompt.url()).success);
  EXPECT_EQ(HttpClient::timeoutTimer.load(), HttpClient::kBaseTimeout);

  // A time-out after partial data is a failure but not a silent one.
  LoopbackPeer stalls(PeerScript().send(http::head(200, 50) + "{\"res").hold());
  // Five of the 50 announced bytes arrive before the peer falls quiet. The transfer still fails,
  // but the count stays at the 1 from the silent peer and the time-out stays at its base value.
  EXPECT_EQ(callAndWait(stalls.url()).object, "DC_SEND_ERROR");
  EXPECT_EQ(HttpClient::timeOutCountInASession.load(), 1);
  EXPECT_EQ(HttpClient::timeoutTimer.load(), HttpClient::kBaseTimeout);
}

TEST_F(JsonRpcClientTest, ThreeSilentTimeOutsKeepTheRaisedTimeOut) {
  quandor::QNDCurl::SetSecondLengthMs(20);
  LoopbackPeer silent(PeerScript().hold());
  LoopbackPeer prompt(PeerScript::http(200, "{\"result\":1}"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(callAndWait(silent.url()).object, "DC_SEND_ERROR");
  EXPECT_EQ(HttpClient::timeOutCountInASession.load(), 3);
  // With one silent time-out counted, a single good reply restored the base value. With three
  // counted, even two good replies must leave the raised one in place.
  EXPECT_TRUE(callAndWait(prompt.url()).success);
  EXPECT_TRUE(callAndWait(prompt.url()).success);
  EXPECT_EQ(HttpClient::timeoutTimer.load(), HttpClient::kRaisedTimeout);
}

// A chunk every 30 (scaled) seconds: each chunk extends the transfer, so a
// reply that takes longer than the base time-out still arrives, but no
// transfer runs past 180 in all.
const int kTrickleSecondMs = 40;
// Builds a reply whose text is one "x" per chunk, so the result also shows how many arrived. The
// opening goes out at once; each "x" then waits 30 x 40 = 1200 ms.
PeerScript trickle(int chunks) {
  PeerScript s;
  s.send(http::head(200, -1, {"Transfer-Encoding: chunked", "Connection: close"}));
  s.send(http::chunk("{\"result\":\""));
  for (int i = 0; i < chunks; ++i) s.delayMs(30 * kTrickleSecondMs).send(http::chunk("x"));
  return s.send(http::chunk("\"}") + http::lastChunk());
}

TEST_F(JsonRpcClientTest, TrickleExtendsTheTimeOutUpToTheCap) {
  // Must be the same constant the script uses for its delays, or the 30-second steps would no
  // longer be 30 seconds to the client. Four steps take 4.8 s of real time; the cap of 180 falls
  // at 7.2 s.
  quandor::QNDCurl::SetSecondLengthMs(kTrickleSecondMs);
  LoopbackPeer slowButSteady(trickle(4));  // 120 s in all: beyond 45, within 180
  const CallbackTarget::Call got = callAndWait(slowButSteady.url());
  EXPECT_TRUE(got.success);
  EXPECT_EQ(got.object, "xxxx");

  LoopbackPeer endless(trickle(7));  // 210 s: cut at 180
  EXPECT_EQ(callAndWait(endless.url()).object, "DC_SEND_ERROR");
  // Reaching the cap is not a silent time-out, because data had arrived, so it neither counts nor
  // raises the next time-out.
  EXPECT_EQ(HttpClient::timeOutCountInASession.load(), 0);
}

// The transport used directly: the port option and the chunk-list limit.
TEST(JsonRpcHttpClient, PortOptionAndChunkListLimit) {
  // The pauses make the three pieces arrive separately, so each becomes its own entry in the chunk
  // list.
  LoopbackPeer peer(PeerScript()
                        .send(http::head(200, -1, {"Transfer-Encoding: chunked", "Connection: close"}))
                        .send(http::chunk("one"))
                        .delayMs(30)
                        .send(http::chunk("two"))
                        .delayMs(30)
                        .send(http::chunk("three") + http::lastChunk()));
  // The URL names a port nobody listens on; the port option wins.
  HttpClient client(testsupport::refusedLoopbackUrl("/jsonrpc/v1/"));
  client.ChangePort(peer.port());
  // With room for two entries the oldest is discarded when a third arrives: "one" is lost, and
  // reading starts with "two".
  client.SetRecvListSize(2);
  EXPECT_EQ(client.GetRecvListSize(), 2);
  EXPECT_EQ(client.GetSocket(), -1);
  EXPECT_EQ(client.Connect(), 0);
  ASSERT_EQ(client.Send("{}\n"), 0);
  EXPECT_EQ(client.GetResponseStatus(), 200);
  std::string chunk;
  // Recv returns the length of the chunk it hands out, here 3, and 0 once the list is empty.
  EXPECT_EQ(client.Recv(chunk), 3);
  EXPECT_EQ(chunk, "two");
  EXPECT_TRUE(client.WaitRecv(chunk, 1));
  EXPECT_EQ(chunk, "three");
  EXPECT_EQ(client.Recv(chunk), 0);
  EXPECT_FALSE(client.WaitRecv(chunk, 0));
  EXPECT_EQ(peer.requests()[0].body, "{}\n");
}

// The real constants: a silent backend is given up after 45 s.
TEST_F(JsonRpcClientTest, SlowRealSilentTimeOut) {
  LoopbackPeer silent(PeerScript().hold(), 120000);
  // Nothing is scaled here, so the wait is raised from the default 20 s to 70 s to outlast the 45
  // s time-out.
  EXPECT_EQ(callAndWait(silent.url(), {"__null__"}, 70000).object, "DC_SEND_ERROR");
  // Written as a number, not as the constant, so that a change to the raised time-out is noticed
  // here.
  EXPECT_EQ(HttpClient::timeoutTimer.load(), 60);
}

}  // namespace
