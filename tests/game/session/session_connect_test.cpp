// test-labels: net threading
// The session state and the game-server session: the game functions' start
// gives the session its server, zone, commands and player id, and the
// device's network loss and return reach the session.
#include <gtest/gtest.h>

#include <string>

#include "SessionPeer.h"
#include "SessionTestSupport.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GameUtil.h"
#include "publisher/startup/ZPNetworkManager.h"

namespace {

using gvb::GameUtil;
using gvb::QNDGVBGameManager;

class SessionConnect : public sessiontest::SessionTest {
 protected:
  void TearDown() override {
    if (QNDGVBGameManager* s = QNDGVBGameManager::Existing()) {
      s->DoDisconnect();
      bingotest::frames(*s);
    }
    GameUtil::SetGameServerAddress(QND_GAME_SERVER_HOST, QND_GAME_SERVER_PORT);
    SessionTest::TearDown();
  }
  static void post(const char* name) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name);
    quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  }
  bingotest::Peer peer_;
};

TEST_F(SessionConnect, TheGameFunctionsGiveTheSessionItsServerAndPlayerAndTheNetworkReachesIt) {
  quandor::QNDUserDefaults::standardUserDefaults()->setString("ZP_77", "ZP_ID_KEY");
  zephrin::ZPUserDataManager::GetInstance()->ResetForTesting();
  ASSERT_EQ(zephrin::ZPUserDataManager::GetInstance()->GetUserId(), "ZP_77");
  installRecord();
  GameUtil::SetGameServerAddress("127.0.0.1", peer_.port());
  GameUtil* state = GameUtil::GetInstance();
  // Before the game functions start there is no session to tell.
  post(zephrin::ZPNetworkManager::kConnectionLost);
  EXPECT_EQ(QNDGVBGameManager::Existing(), nullptr);

  state->InitGameFunctions();
  QNDGVBGameManager* s = QNDGVBGameManager::Existing();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetUserId(), "ZP_77");
  s->DoConnect();
  ASSERT_TRUE(testsupport::pollUntil([&] { bingotest::frames(*s); }, [&] { return !peer_.ops().empty(); }));
  const mp::codec::ClientOp login = peer_.ops().front();
  EXPECT_EQ(login.kind, mp::codec::ClientOp::Kind::Login);
  EXPECT_EQ(login.user, "ZP_77");
  EXPECT_EQ(login.zone, "HarlowTideBingo");
  ASSERT_TRUE(testsupport::pollUntil([&] { bingotest::frames(*s); }, [&] { return s->GetConnectionStatus(); }));

  // Zone-level commands go out under "gildvanezone", and cards cost energy.
  s->DoRoomSelect(3, 2);
  ASSERT_TRUE(testsupport::pollUntil([&] { bingotest::frames(*s); },
                                [&] {
                                  for (const auto& op : peer_.ops())
                                    if (op.params &&
                                        op.params->GetUtfString("cmd").value_or("") == "CARDSELECT")
                                      return true;
                                  return false;
                                }));
  for (const auto& op : peer_.ops()) {
    if (!op.params) continue;
    const std::string name = op.params->GetUtfString("cmd").value_or("");
    if (name == "ROOMSELECT") {
      EXPECT_EQ(op.cmd, "gildvanezone");
    }
    if (name == "CARDSELECT") {
      EXPECT_EQ(op.cmd, "gildvane");
      EXPECT_EQ(op.params->GetUtfString("currencyType").value_or(""), "energy");
    }
  }

  // The device's network: lost clears the session's connection; back while
  // the socket still stands, it is connected again and the room is left.
  post(zephrin::ZPNetworkManager::kConnectionLost);
  EXPECT_FALSE(s->GetConnectionStatus());
  post(zephrin::ZPNetworkManager::kConnectionGain);
  EXPECT_TRUE(s->GetConnectionStatus());
  EXPECT_FALSE(s->GetCurrentRoom());
}

}  // namespace
