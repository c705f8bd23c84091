// test-labels: gl net
// test-processors: 5
// Two desktop hosts, each a guest with its own documents folder, in one room
// of the local world's game server, chat over the round by touches and typed
// text alone: both buy cards, wait out one countdown and reach the round
// screen; each taps the HUD's chat button, types and sends. Each sees the
// other's line under the name the server made from the sender's login
// ("ZP_..." as "Guest_..."), and never its own line echoed; text with
// multi-byte characters arrives whole; the panel's picture over the round
// shows both lines in their colours. The round has no bots and calls no
// number, so it lasts the runs. Also the script's text lines as parsed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <mutex>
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
// the line below it ("Guest_00000001 : ...").
constexpr int kNewestX = 6, kNewestY = 169, kOlderX = 6, kOlderY = 229;
constexpr int kWindowHeight = 640;

std::string shot(const std::string& name) { return testOutputDir() + "/chat_" + name + ".png"; }

// The power-up HUD's chat button in window pixels (y from the top): the
// object of the room's last "HudPowerUpScreen" layout (the one in effect),
// centred 5 design units under it, at two pixels a design unit (y up).
std::pair<int, int> hudChatButton(const std::string& roomFile) {
  std::ifstream in(roomFile);
  Json::Value room;
  if (!Json::Reader().parse(in, room)) return {-1, -1};
  const Json::Value* hud = nullptr;
  for (const Json::Value& layout : room["layouts"])
    if (layout["screenName"].asString() == "HudPowerUpScreen") hud = &layout;
  if (!hud) return {-1, -1};
  for (const Json::Value& o : (*hud)["objects"])
    if (o["type"].asString() == "Button" &&
        o["name"].asString().find("WRSmilyAnimation0001") != std::string::npos)
      return {2 * o["x"].asInt(), kWindowHeight - 2 * (o["y"].asInt() - 5)};
  return {-1, -1};
}

testsupport::HostRunOptions hostOptions(testsupport::LocalWorld& world, const std::string& documents,
                                        const std::string& script, long long frames,
                                        const std::string& screenshot) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.documents = documents;
  o.script = script;
  o.args = {
      "--backend", world.baseUrl(),        "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
      "--frames",  std::to_string(frames), "--screenshot",  screenshot};
  o.timeoutMs = 240000;  // two hosts at once on a busy machine draw fewer than 60 frames a second
  return o;
}

// Guest login, the login bonus view closed, the first room (the lighthouse,
// a power-up room) entered, two cards bought at frame 1460.
const char* const kToTwoCards =
    "at frame 260 touch 300,500\n"
    "at frame 1100 key back\n"
    "at frame 1160 touch 480,340\n"
    "at frame 1260 touch 480,340\n"
    "at frame 1460 touch 380,340\n";

// Opens the chat (the HUD's chat button), opens the keyboard on the field,
// types and sends.
std::string chatAt(int frame, std::pair<int, int> button, const std::string& text) {
  auto at = [&](int dt) { return "at frame " + std::to_string(frame + dt); };
  return at(0) + " touch " + std::to_string(button.first) + "," + std::to_string(button.second) +
         "  # the HUD's chat button\n" +  //
         at(30) + " touch 392,68  # the field\n" + at(40) + " text " + text + "\n" + at(60) +
         " touch 812,68  # Send\n";
}

// A documents folder whose settings already hold the publisher id of a guest,
// issued for this folder's device: the start uses it as it is.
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

TEST(ChatRun, TwoGuestsInOneRoundSeeEachOthersLinesWholeAndNotTheirOwnEcho) {
  const std::pair<int, int> button = hudChatButton(QND_ROOM_SOURCES "/1_lighthouse.json");
  ASSERT_GT(button.first, 0) << "the lighthouse's power-up HUD has a chat button";

  testsupport::LocalWorld world;
  std::mutex worldLock;  // the hosts' output threads both talk to the world
  // A long countdown at one tick a second, so that both hosts buy into the
  // same round whatever their pace; once both have cards it runs out fast.
  // No bots and no number within the runs: the round outlasts the chat.
  Json::Value seed, timing;
  seed["seed"] = 7;
  world.control("POST", "/control/game/seed", seed);
  timing["dealDelayMs"] = 500;
  timing["countdownSeconds"] = 60;
  timing["tickMs"] = 1000;
  timing["startDelayMs"] = 600000;
  timing["bots"] = 0;
  world.control("POST", "/control/game/timing", timing);

  int bought = 0;
  Json::Value atTheStart, duringTheChat;  // the game server's state then
  auto watch = [&](const std::string& line) {
    std::lock_guard<std::mutex> hold(worldLock);
    if (line.find("CARDSELECTRESPONSE result OK") != std::string::npos && ++bought == 2) {
      Json::Value fast;
      fast["tickMs"] = 20;
      world.control("POST", "/control/game/timing", fast);
      atTheStart = world.control("GET", "/control/game/state");
    }
    if (line.find("ChatPopupScreen: a line from") != std::string::npos)
      duringTheChat = world.control("GET", "/control/game/state");
    return true;
  };

  testsupport::TempDir docsA, docsB;
  seedGuest(docsB, "ZP_70001");
  const std::string fromA = "Hello from A";
  const std::string fromB =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xe2\x9c\x93 ok";  // Grüße ✓ ok
  // The round screen is up about 300 frames after the purchases: A chats
  // from frame 2400, B from 2700, while A's popup is still open.
  testsupport::HostRunOptions optionsA = hostOptions(
      world, docsA.path(), std::string(kToTwoCards) + chatAt(2400, button, fromA), 3000, shot("panel_a"));
  testsupport::HostRunOptions optionsB = hostOptions(
      world, docsB.path(), std::string(kToTwoCards) + chatAt(2700, button, fromB), 3000, shot("panel_b"));
  optionsA.onLine = optionsB.onLine = watch;
  testsupport::HostRunResult a, b;
  std::thread hostA([&] { a = testsupport::runHost(optionsA); });
  std::thread hostB([&] { b = testsupport::runHost(optionsB); });
  hostA.join();
  hostB.join();
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_EQ(b.status, 0) << b.output;
  ASSERT_EQ(bought, 2) << a.output << b.output;

  // Both bought into one room; its round was playing when B's line reached
  // A's open popup, and no round ended.
  auto bothIn = [](const Json::Value& state) -> const Json::Value* {
    for (const Json::Value& room : state["rooms"])
      if (room["players"].size() == 2u) return &room;
    return nullptr;
  };
  ASSERT_NE(bothIn(atTheStart), nullptr) << atTheStart.toStyledString();
  const Json::Value* playing = bothIn(duringTheChat);
  ASSERT_NE(playing, nullptr) << duringTheChat.toStyledString();
  EXPECT_EQ((*playing)["name"], (*bothIn(atTheStart))["name"]);
  EXPECT_EQ((*playing)["gameState"].asInt(), 102) << duringTheChat.toStyledString();
  EXPECT_EQ((*playing)["called"].size(), 0u);
  EXPECT_EQ(duringTheChat["roundsCompleted"].asInt(), 0);
  EXPECT_EQ(world.control("GET", "/control/game/state")["roundsCompleted"].asInt(), 0);

  const auto [idA, nameA] = ownChat(a);
  const auto [idB, nameB] = ownChat(b);
  ASSERT_EQ(idA.rfind("ZP_", 0), 0u) << "the local world's guest: " << a.output;
  const std::string shownA = "Guest" + idA.substr(2);  // every "ZP" of the id replaced
  ASSERT_EQ(idB, "ZP_70001") << b.output;
  EXPECT_EQ(nameB, "Guest_70001") << "the session sends a guest under its rewritten id";

  // Each saw the other's line, whole, under the name the server made from the
  // sender's login, a guest's rewritten.
  EXPECT_TRUE(b.contains(" id " + idA + " , name " + shownA + " \n " + fromA + " ")) << b.output;
  EXPECT_TRUE(a.contains(" id ZP_70001 , name Guest_70001 \n " + fromB + " ")) << a.output;
  EXPECT_EQ(a.count("ChatPopupScreen: a line from Guest_70001"), 1) << "A's popup was open";
  EXPECT_EQ(b.count("ChatPopupScreen: a line from"), 0) << "A's line reached B before B's popup";
  // And neither heard its own line back.
  EXPECT_FALSE(a.contains(" id " + idA + " ,")) << a.output;
  EXPECT_FALSE(b.contains(" id ZP_70001 ,")) << b.output;

  // A's panel over the round: B's line (white, newest) under the bar, A's own
  // (yellow) below; the HUD under the log, dimmed to half: the gold face of
  // its chat button and its cards counter.
  const testsupport::ImageProbe chatFace{
      "the HUD's chat button, dimmed", button.first, button.second - 21, 127, 104, 16};
  const testsupport::ImageProbe cards{"the HUD's cards counter, dimmed", 210, 600, 116, 115, 123};
  expectImageProbes(shot("panel_a"),
                    {{"the input bar", 20, 40, 36, 55, 128},
                     {"the Send button", 812, 84, 58, 158, 58},
                     {"the bar's gold edge", 480, 136, 242, 194, 48},
                     {"B's line, white", kNewestX, kNewestY, 255, 255, 255},
                     {"A's line, yellow", kOlderX, kOlderY, 255, 255, 0},
                     chatFace,
                     cards},
                    960, 640);
  // B's panel: B's own line (yellow, newest), A's (white) below.
  expectImageProbes(shot("panel_b"),
                    {{"B's line, yellow", kNewestX, kNewestY, 255, 255, 0},
                     {"A's line, white", kOlderX, kOlderY, 255, 255, 255},
                     chatFace,
                     cards},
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
