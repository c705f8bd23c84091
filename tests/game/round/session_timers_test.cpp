// test-labels: threading net
#include <gtest/gtest.h>

#include <thread>

#include "SessionPeer.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "framework/QNDTimer.h"

namespace bingotest {
namespace {

// The shared moved clock, with a step that lets the timer thread see the move,
// then delivers what fell due and what those callbacks posted.
class MovedClock : public timertest::MovedClock {
 public:
  void advance(int seconds) {
    clock().advanceSeconds(seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 2; ++i)
      quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  }
};

const std::vector<std::string> kNames = {
    "QNDGVBGamePlayEventsOnPlayerLoggedIn", "QNDGVBGamePlayEventsOnConnectionLost",
    "ZPNetworkEventsConnectionComplete", "ZPNetworkEventsConnectingToServer"};

TEST(SessionTimers, OneConnectTimeoutAtATimeCancelledByTheConnectionAndThePingEvery90s) {
  MovedClock clock;
  Peer peer;
  testsupport::NotificationRecorder rec(kNames);
  auto* s = new gvb::QNDGVBGameManager();
  s->Initialize("127.0.0.1", peer.port(), "HarlowTideBingo", "gildvane", "gildvanezone", "ZP_1",
                gvb::BingoCurrencyEnergy);

  // Two attempts before any CONNECTION is delivered: one time-out stays live.
  s->DoConnect();
  quandor::QNDTimer* first = s->getNetworkReconnect();
  s->DoConnect();
  EXPECT_NE(s->getNetworkReconnect(), first);
  clock.advance(21);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnConnectionLost"), 1u);  // one DoReconnect: a new client
  EXPECT_EQ(rec.count("ZPNetworkEventsConnectionComplete"), 1u);
  EXPECT_EQ(rec.count("ZPNetworkEventsConnectingToServer"), 3u);

  // The new client's CONNECTION cancels the time-out that DoReconnect started.
  ASSERT_TRUE(testsupport::pollUntil([&] { frames(*s); },
                                     [&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 1; }));
  EXPECT_EQ(s->getNetworkReconnect(), nullptr);
  clock.advance(21);
  EXPECT_EQ(rec.count("QNDGVBGamePlayEventsOnConnectionLost"), 1u);

  // The ping timer started by the login.
  auto pings = [&] {
    int n = 0;
    for (const auto& op : peer.ops())
      if (op.params && op.params->GetUtfString("cmd") == std::string("PING")) ++n;
    return n;
  };
  EXPECT_EQ(pings(), 0);
  clock.advance(70);
  clock.advance(21);
  EXPECT_TRUE(
      testsupport::pollUntil([&] { frames(*s); }, [&] { return pings() == 1 && !s->GetPingOutstanding(); }));

  s->release();
  engine::AutoreleasePool::instance().drain();
}

}  // namespace
}  // namespace bingotest
