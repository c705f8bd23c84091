// test-labels: gl net
// Two desktop hosts, each a guest with its own documents folder, in one room
// of the local world's game server, chat from the waiting room by touches and
// typed text alone: each sees the other's line under the name the server made
// from the sender's login ("ZP_..." as "Guest_..."), and never its own line
// echoed; text
// with multi-byte characters arrives whole; the panel's picture shows both
// lines in their colours. Also the script's text lines as parsed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HostConfig.h"
#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::testOutputDir;

// Probe pixels of the chat lines (window pixels, top row 0): in the first
// letter of the newest line, under the input bar ("Guest_70001 : ..."), and of
// the line below it ("zp00000001 : ...").
constexpr int kNewestX = 6, kNewestY = 169, kOlderX = 37, kOlderY = 229;

std::string shot(const std::string& name) { return testOutputDir() + "/chat_" + name + ".png"; }

testsupport::HostRunResult runHost(testsupport::LocalWorld& world, const std::string& documents,
                                   const std::string& script, long long frames,
                                   const std::string& screenshot) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.documents = documents;
  o.script = script;
  o.args = {
      "--backend", world.baseUrl(),        "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
      "--frames",  std::to_string(frames), "--screenshot",  screenshot};
  return testsupport::runHost(o);
}

// Guest login, the login bonus view closed, the first room entered, two
// cards bought: the waiting room from about frame 1550.
const char* const kToTheWaitingRoom =
    "at frame 260 touch 300,500\n"
    "at frame 1100 key back\n"
    "at frame 1160 touch 480,340\n"
    "at frame 1260 touch 480,340\n"
    "at frame 1460 touch 380,340\n";

// Opens the chat (the waiting room's chat button), opens the keyboard on the
// field, types and sends.
std::string chatAt(int frame, const std::string& text) {
  const std::string f = std::to_string(frame);
  return "at frame " + f + " touch 60,580      # the chat button\n" +  //
         "at frame " + std::to_string(frame + 30) + " touch 392,68  # the field\n" + "at frame " +
         std::to_string(frame + 40) + " text " + text + "\n" + "at frame " + std::to_string(frame + 60) +
         " touch 812,68  # Send\n";
}

// A documents folder whose settings already hold the publisher id of a guest
// of the "ZP_" form, issued for this folder's device: the start uses it as it
// is (the local world's own guests are "zp" and digits).
void seedGuest(const testsupport::TempDir& docs, const std::string& id) {
  ASSERT_TRUE(testsupport::writeFile(docs.file("desktop-device-id"), "desktop-chat-guest"));
  ASSERT_TRUE(testsupport::writeFile(
      docs.file("standardUserDefaults.json"),
      R"({"ZP_ID_KEY":")" + id + R"(","vendorID":"desktop-chat-guest","advertiserID":""})"));
}

// The sender id and name a host's session logged for its own chat send.
std::pair<std::string, std::string> ownChat(const testsupport::HostRunResult& run) {
  static const std::regex line("chatmsg : (\\S+), (\\S+)");
  std::smatch m;
  if (!std::regex_search(run.output, m, line)) return {};
  return {m[2], m[1]};
}

TEST(ChatRun, TwoGuestsInOneRoomSeeEachOthersLinesWholeAndNotTheirOwnEcho) {
  testsupport::LocalWorld world;
  Json::Value timing;
  timing["dealDelayMs"] = 500;
  timing["countdownSeconds"] = 120;  // no round starts within the runs
  world.control("POST", "/control/game/timing", timing);

  testsupport::TempDir docsA, docsB;
  seedGuest(docsB, "ZP_70001");
  const std::string fromA = "Hello from A";
  const std::string fromB =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xe2\x9c\x93 ok";  // Grüße ✓ ok
  testsupport::HostRunResult a, b;
  std::thread hostA([&] {
    a = runHost(world, docsA.path(), std::string(kToTheWaitingRoom) + chatAt(1800, fromA), 2500,
                shot("panel_a"));
  });
  std::thread hostB([&] {
    b = runHost(world, docsB.path(), std::string(kToTheWaitingRoom) + chatAt(2100, fromB), 2500,
                shot("panel_b"));
  });
  hostA.join();
  hostB.join();
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_EQ(b.status, 0) << b.output;
  ASSERT_TRUE(a.contains("CARDSELECTRESPONSE result OK")) << a.output;
  ASSERT_TRUE(b.contains("CARDSELECTRESPONSE result OK")) << b.output;

  const auto [idA, nameA] = ownChat(a);
  const auto [idB, nameB] = ownChat(b);
  ASSERT_FALSE(idA.empty()) << a.output;
  ASSERT_EQ(idB, "ZP_70001") << b.output;
  EXPECT_EQ(nameB, "Guest_70001") << "the session sends a guest under its rewritten id";

  // Each saw the other's line, whole, under the name the server made from the
  // sender's login: the "ZP" guest's rewritten, the other's its login.
  EXPECT_TRUE(b.contains(" id " + idA + " , name " + idA + " \n " + fromA + " ")) << b.output;
  EXPECT_TRUE(a.contains(" id ZP_70001 , name Guest_70001 \n " + fromB + " ")) << a.output;
  EXPECT_EQ(a.count("ChatPopupScreen: a line from Guest_70001"), 1) << "A's popup was open";
  // And neither heard its own line back.
  EXPECT_FALSE(a.contains(" id " + idA + " ,")) << a.output;
  EXPECT_FALSE(b.contains(" id ZP_70001 ,")) << b.output;

  // A's panel: B's line (white, newest) under the bar, A's own (yellow) below.
  expectImageProbes(shot("panel_a"),
                    {{"the input bar", 20, 40, 36, 55, 128},
                     {"the Send button", 812, 84, 58, 158, 58},
                     {"the bar's gold edge", 480, 136, 242, 194, 48},
                     {"the chat button", 60, 575, 61, 37, 0},
                     {"B's line, white", kNewestX, kNewestY, 255, 255, 255},
                     {"A's line, yellow", kOlderX, kOlderY, 255, 255, 0}},
                    960, 640);
  // B's panel: B's own line (yellow, newest), A's (white) below.
  expectImageProbes(shot("panel_b"),
                    {{"B's line, yellow", kNewestX, kNewestY, 255, 255, 0},
                     {"A's line, white", kOlderX, kOlderY, 255, 255, 255}},
                    960, 640);
}

TEST(ChatRun, ScriptTextLinesKeepTheirWordsAndCharacters) {
  std::vector<host::ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(
      host::parseScript("at frame 5 text Gr\xc3\xbc\xc3\x9f"
                        "e \xe2\x9c\x93  two  spaces   \n"
                        "at frame 2 text  a leading space # and a comment\n",
                        &events, &error))
      << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].frame, 2);
  EXPECT_EQ(events[0].kind, host::ScriptEvent::Kind::Text);
  EXPECT_EQ(events[0].text, " a leading space");
  EXPECT_EQ(events[1].text,
            "Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x9c\x93  two  spaces");
  EXPECT_FALSE(host::parseScript("at frame 3 text   \n", &events, &error));
  EXPECT_EQ(error, "line 1: text wants something to type");
  EXPECT_FALSE(host::parseScript("at frame 0 text hi\n", &events, &error));
  EXPECT_EQ(error, "line 1: frame must be a whole number from 1");
}

}  // namespace
