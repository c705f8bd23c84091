// test-labels: threading net
// The game-server session's chat push against a scripted server: a line that
// comes back under the player's own id (a server echoing it) is not posted a
// second time; lines of others are, under the name the server gave.
#include <gtest/gtest.h>

#include "SessionPeer.h"
#include "TestSupport.h"
#include "game/session/GVBChatData.h"

namespace bingotest {
namespace {

// Keeps "<name>: <message>" of each chat line posted.
class ChatLines : public engine::Object {
 public:
  void heard(engine::Object* o) {
    if (auto* chat = dynamic_cast<gvb::GVBChatData*>(o))
      lines.push_back(chat->getName() + ": " + chat->getMessage());
  }
  std::vector<std::string> lines;
};

TEST(ChatSession, PostsOthersLinesUnderTheServersNameAndNotItsOwnEcho) {
  Peer peer;
  testsupport::NotificationRecorder rec{"QNDGVBGamePlayEventsOnPlayerLoggedIn"};
  ChatLines chat;
  quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      &chat, ENGINE_OBJECT_HANDLER(ChatLines::heard), "QNDGVBGamePlayEventsOnPlayerChatUpdate");
  auto* s = new gvb::QNDGVBGameManager();
  s->Initialize("127.0.0.1", peer.port(), "HarlowTideBingo", "gildvane", "gildvanezone", "ZP_123",
                gvb::BingoCurrencyEnergy);
  s->DoConnect();
  ASSERT_TRUE(testsupport::pollUntil([&] { frames(*s); },
                                     [&] { return rec.count("QNDGVBGamePlayEventsOnPlayerLoggedIn") == 1; }));
  const struct {
    const char* id;
    const char* name;
    const char* message;
  } pushes[] = {{"ZP_123", "Guest_123", "my own line"}, {"ZP_9", "Guest_9", "hi"}, {"", "", "no sender"}};
  for (const auto& p : pushes) {
    auto line = mp::DataObject::Create();
    line->PutUtfString("id", p.id);
    line->PutUtfString("name", p.name);
    line->PutUtfString("message", p.message);
    auto params = cmd("CHAT_MESSAGE");
    params->PutDataObject("chat", line);
    peer.pushAll(ext(params));
  }
  ASSERT_TRUE(testsupport::pollUntil([&] { frames(*s); }, [&] { return chat.lines.size() >= 2; }));
  for (int i = 0; i < 3; ++i) frames(*s);
  EXPECT_EQ(chat.lines, (std::vector<std::string>{"Guest_9: hi", ": no sender"}));
  quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(
      &chat, "QNDGVBGamePlayEventsOnPlayerChatUpdate");
  s->release();
  engine::AutoreleasePool::instance().drain();
}

}  // namespace
}  // namespace bingotest
