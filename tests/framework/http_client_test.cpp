// test-labels: net threading
// The form post client against scripted loopback peers: what goes out, and
// that every post ends in exactly one notification, "ERROR" for any failure.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "LoopbackPeer.h"
#include "NotificationRecorder.h"
#include "engine/Engine.h"
#include "framework/QNDCurl.h"
#include "framework/QNDHTTPClient.h"
#include "framework/QNDNotificationCenter.h"
#include "jsonrpc/JsonRpcThread.h"

namespace {

using quandor::QNDHTTPClient;
using quandor::QNDNotificationCenter;
using testsupport::LoopbackPeer;
using testsupport::PeerScript;
namespace http = testsupport::http;

// The recorder listens for this name and each post passes it on, so the two must stay the same for
// a result to be seen.
const char* const kName = "ZPInHouseAnalytics::Response";

// Each post runs on its own thread, while its notification reaches the recorder only when the test
// pumps or delivers on the thread marked as main in SetUp.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::markMainThread(); }
  void TearDown() override {
    // The order matters: first the post threads end, then what they queued is delivered while the
    // recorder still exists, and only then are the static limits restored, so no running post sees
    // them change.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000)) << "a post thread outlived its test";
    testsupport::deliver();
    quandor::QNDCurl::SetSecondLengthMs(1000);
    quandor::QNDCurl::SetMaxReplyBytes(32u << 20);
  }
  // Posts body to url and returns the one text the notification carried.
  std::string post(const std::string& url, const std::string& body, const std::string& userAgent = "") {
    // The recorder keeps the texts of all posts in a test, so the old count is also the index of
    // this post's text.
    const std::size_t before = receiver.count();
    QNDHTTPClient* client = QNDHTTPClient::SendDataToServer(url, userAgent, body, kName);
    client->release();  // the caller may let go at once: the thread keeps it
    testsupport::pumpUntil([&] { return receiver.count() > before; });
    // Waiting for the thread and delivering once more brings out a second notification, if there
    // is one, before the count is checked.
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::deliver();
    EXPECT_EQ(receiver.count(), before + 1) << "exactly one notification per post";
    return receiver.count() > before ? receiver.texts()[before] : "<none>";
  }

  testsupport::NotificationRecorder receiver{kName};
};

TEST_F(HttpClientTest, PostsTheBodyUnchangedAndDeliversTheReply) {
  LoopbackPeer peer(PeerScript::http(200, "1"));
  // Already percent-encoded, with an empty last field, so encoding it again, decoding it or
  // dropping the field would change the bytes the peer receives.
  const std::string body = "category=game&action=buy%20coins&value=%E2%82%AC5&empty=";
  EXPECT_EQ(post(peer.url("/tracker"), body), "1");
  ASSERT_EQ(peer.requestCount(), 1u);
  const auto request = peer.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/tracker");
  EXPECT_EQ(request.body, body);
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_FALSE(request.hasHeader("User-Agent"));

  EXPECT_EQ(post(peer.url("/tracker"), "a=1", "HarlowTide/1.0 (Android)"), "1");
  EXPECT_EQ(peer.requests()[1].header("User-Agent"), "HarlowTide/1.0 (Android)");
}

TEST_F(HttpClientTest, EveryOutcomeEndsInOneNotification) {
  // Lets the silent peer case run into the timeout quickly; the 30 ms pauses between chunks stay
  // far below it.
  quandor::QNDCurl::SetSecondLengthMs(20);  // 60 s -> 1.2 s
  quandor::QNDCurl::SetMaxReplyBytes(1024 * 1024);
  // The length is given because the first byte is zero, where a plain C string would end. The line
  // break inside also shows that chunk data is not mistaken for chunk framing.
  const std::string binary("\x00\x01\xff\r\n\x7f", 6);
  struct Case {
    const char* name;
    PeerScript script;
    std::string text;
  };
  // The 500 page carries "1", the same text as a good reply, so the status must decide and not the
  // body. The cut reply announces 64 bytes but sends 7, and the oversized one sends 1.5 MB against
  // the 1 MB limit set above.
  const std::vector<Case> cases = {
      {"three chunks joined byte for byte",
       PeerScript()
           .send(http::head(200, -1, {"Transfer-Encoding: chunked", "Connection: close"}))
           .send(http::chunk("12"))
           .delayMs(30)
           .send(http::chunk(binary))
           .delayMs(30)
           .send(http::chunk(" end") + http::lastChunk()),
       "12" + binary + " end"},
      {"empty 200 reply", PeerScript::http(200, ""), ""},
      {"500 error page", PeerScript::http(500, "1"), "ERROR"},
      {"404 page", PeerScript::http(404, "<html>missing</html>"), "ERROR"},
      {"redirect not followed", PeerScript::http(302, "", {"Location: /other"}), "ERROR"},
      {"garbage instead of HTTP", PeerScript().send("\x16\x03\x01 not http at all\r\n\r\n"), "ERROR"},
      {"closed without a reply", PeerScript().close(), "ERROR"},
      {"reset without a reply", PeerScript().reset(), "ERROR"},
      {"cut inside the body", PeerScript().send(http::head(200, 64) + "partial").reset(), "ERROR"},
      {"silent peer", PeerScript().hold(), "ERROR"},
      {"reply beyond the limit", PeerScript::http(200, std::string(1536 * 1024, '7')), "ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer(c.script);
    EXPECT_EQ(post(peer.url("/error_tracker.php"), "report=x"), c.text);
  }
}

TEST_F(HttpClientTest, UnreachableAndRefusedAddressesGiveError) {
  EXPECT_EQ(post(testsupport::refusedLoopbackUrl("/tracker"), "a=1"), "ERROR");
  // No server is involved here, yet a file URL and an empty one must still end in a notification.
  EXPECT_EQ(post("file:///etc/hostname", "a=1"), "ERROR");
  EXPECT_EQ(post("", "a=1"), "ERROR");
}

TEST_F(HttpClientTest, ClientKeptByItsCallerReportsItsResult) {
  // The delay holds the reply back, so the name is normally read while the post is still under
  // way.
  LoopbackPeer peer(PeerScript().delayMs(50).send(http::response(200, "ok")));
  QNDHTTPClient* client = QNDHTTPClient::SendDataToServer(peer.url(), "a=1", kName);
  EXPECT_EQ(client->getNotificationName(), kName);
  receiver.waitFor(kName);
  ASSERT_EQ(receiver.count(), 1u);
  EXPECT_EQ(receiver.texts()[0], "ok");
  // Read only after the notification has arrived, when the result is settled; 0 goes with the
  // successful reply. The caller's reference keeps the client alive until the release below.
  EXPECT_EQ(client->getResult(), 0);
  client->release();
}

}  // namespace
