// test-labels: gl net inventory
// test-processors: 3
// The inventory in the desktop host against the local world: the guest opens
// the overview from the top HUD's stats button, then each tab in turn
// (achievements, collectibles, a set's details, customise; a screenshot of
// each with probe pixels). In the one-piece "Islands" set the guest buys the
// piece with coins, which completes the set, and claims its reward: a second
// tap on the claim button's spot pays nothing, and the ledger holds the
// reward once. In the customise tab the guest buys the "OceanBlue" dauber,
// picks the green box and the dauber (stored in the record with its colour),
// and drags the dauber grid up. A second start with the same documents plays
// a round with the chosen dauber: its daub mark on a tapped called number's
// cell is the dauber in the chosen colour.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "engine/Image.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::testOutputDir;

std::string shot(const std::string& name) { return testOutputDir() + "/inventory_" + name + ".png"; }

// The ledger's one player who is not a bot ("" when there is not exactly one).
std::string thePlayer(testsupport::LocalWorld& world) {
  std::string out;
  int players = 0;
  const Json::Value ledger = world.control("GET", "/control/ledger");
  for (const Json::Value& b : ledger["balances"]) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    out = b["player"].asString();
  }
  return players == 1 ? out : "";
}

int entriesOf(const Json::Value& entries, const std::string& source, int coins, int energy) {
  int n = 0;
  for (const Json::Value& e : entries)
    n += e["source"].asString() == source && e["coins"].asInt() == coins && e["energy"].asInt() == energy;
  return n;
}

Json::Value stored(const Json::Value& record, const std::string& key) {
  Json::Value d;
  Json::Reader().parse(record[key + "_"]["S"].asString(), d);
  return d;
}

// Window pixels (960 x 640, y down) of the layouts' design points (480 x 320, y up).
const char* const kScript =
    "at frame 260 touch 300,500   # guest login\n"
    "at frame 1100 touch 660,488  # the login bonus view's Collect\n"
    "at frame 1200 touch 168,40   # the top HUD's stats button: the overview\n"
    "at frame 1280 touch 320,48   # the achievements tab\n"
    "at frame 1350 touch 500,48   # the collectibles tab\n"
    "at frame 1420 touch 780,430  # the fourth set's view-all: Islands\n"
    "at frame 1500 touch 840,450  # the panel's Buy\n"
    "at frame 1540 touch 480,480  # the popup's Buy\n"
    "at frame 1720 touch 720,560  # claim\n"
    "at frame 1740 touch 720,560  # the claim button's spot again\n"
    "at frame 1800 touch 680,48   # the customise tab\n"
    "at frame 1870 touch 320,270  # OceanBlue, locked: its popup\n"
    "at frame 1910 touch 480,480  # Buy\n"
    "at frame 2080 touch 840,300  # the green box\n"
    "at frame 2100 touch 320,270  # OceanBlue, owned now: use it\n"
    "at frame 2120 down 500,400\n"
    "at frame 2124 move 500,380\n"
    "at frame 2128 move 500,340\n"
    "at frame 2132 move 500,300\n"
    "at frame 2136 up 500,300\n";

TEST(InventoryRun, EachTabAPurchaseThatCompletesASetItsOneClaimAndABoughtDauber) {
  testsupport::LocalWorld world;
  testsupport::TempDir docs;
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.documents = docs.file("docs");
  o.script = kScript;
  o.args = world.hostArgs(
      2260, {"1190:" + shot("carousel"), "1270:" + shot("overview"), "1340:" + shot("achievements"),
             "1410:" + shot("collectibles"), "1490:" + shot("details"), "1710:" + shot("bought"),
             "1790:" + shot("claimed"), "1860:" + shot("customise"), "2110:" + shot("dauber_chosen"),
             "2250:" + shot("dragged")});
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string player = thePlayer(world);
  ASSERT_FALSE(player.empty()) << world.control("GET", "/control/ledger").toStyledString();

  const Json::Value entries = world.ledger(player)["entries"];
  EXPECT_EQ(entriesOf(entries, "InGamePurchase.updateCollectibles", -150, 0), 1) << entries.toStyledString();
  EXPECT_EQ(entriesOf(entries, "InGamePurchase.updateDaub", -500, 0), 1) << entries.toStyledString();
  int claims = 0;
  for (const Json::Value& e : entries) claims += e["energy"].asInt() == 10 && e["coins"].asInt() == 0;
  EXPECT_EQ(claims, 1) << "the set reward's energy, once: " << entries.toStyledString();

  const Json::Value record = world.records(player)["data"];
  EXPECT_EQ(stored(record, "collectibleSetComplete")["Islands"].asString(), "1") << record.toStyledString();
  EXPECT_EQ(stored(record, "currentDaubSymbol")["d_2"].asString(), "454463") << record.toStyledString();

  // Each tab by its title band; the claim button's spot hidden before the
  // set is complete, shown once it is, then the claimed mark; the daubers
  // red (the record's colour), then green, and the grid's last row dragged
  // into view.
  expectImageProbes(shot("overview"), {{"overview band", 200, 112, 42, 111, 219}});
  expectImageProbes(shot("achievements"), {{"achievements band", 200, 112, 46, 155, 58}});
  expectImageProbes(shot("collectibles"), {{"collectibles band", 200, 112, 201, 154, 16}});
  expectImageProbes(shot("details"), {{"details band", 200, 112, 224, 122, 32},
                                      {"no claim button yet", 640, 560, 14, 23, 38}});
  expectImageProbes(shot("bought"), {{"claim button", 640, 560, 208, 52, 74}});
  expectImageProbes(shot("claimed"), {{"claimed mark", 640, 560, 85, 85, 85}});
  expectImageProbes(shot("customise"),
                    {{"customise band", 200, 112, 208, 52, 74}, {"a red dauber", 320, 260, 238, 2, 3}});
  expectImageProbes(shot("dauber_chosen"), {{"the dauber, green", 320, 260, 12, 218, 60},
                                            {"last row below the clip", 200, 440, 17, 4, 8}});
  expectImageProbes(shot("dragged"), {{"last row dragged into view", 200, 440, 16, 205, 58}});
}

// The first start: guest login, the login bonus collected, the overview's
// customise tab, OceanBlue bought, the green box and OceanBlue chosen.
const char* const kChooseTheDauber =
    "at frame 260 touch 300,500   # guest login\n"
    "at frame 1100 touch 660,488  # the login bonus view's Collect\n"
    "at frame 1200 touch 168,40   # the top HUD's stats button: the overview\n"
    "at frame 1280 touch 680,48   # the customise tab\n"
    "at frame 1350 touch 320,270  # OceanBlue, locked: its popup\n"
    "at frame 1390 touch 480,480  # Buy\n"
    "at frame 1560 touch 840,300  # the green box\n"
    "at frame 1580 touch 320,270  # OceanBlue, owned now: use it\n";

// The window pixel (x, y) of a cell of the round screen's cards (cells 33.5
// x 35.5 design points apart from (148, 243), the second card 175 points
// right) and its "x,y" for the script.
std::pair<int, int> cellPixel(int card, int cell) {
  return {static_cast<int>(2 * (148 + 175 * card + 33.5 * (cell % 5))),
          static_cast<int>(640 - 2 * (243 - 35.5 * (cell / 5)))};
}
std::string cellAt(int card, int cell) {
  const auto [x, y] = cellPixel(card, cell);
  return std::to_string(x) + "," + std::to_string(y);
}

// Calls the next number in the player's room once the host reports writing
// the screenshot of frame `at`, however slowly the host runs, and keeps the
// game server's state after the call (the room goes when the host ends).
struct CallAtFrame {
  testsupport::LocalWorld* world;
  long long at;
  int called = 0;
  std::string failures;
  Json::Value state;
  bool operator()(const std::string& line) {
    const std::size_t f = line.find("desktop: frame ");
    if (f == std::string::npos || line.find(" written to ") == std::string::npos) return true;
    if (std::atoll(line.c_str() + f + 15) != at) return true;
    try {
      const Json::Value before = world->control("GET", "/control/game/state");
      Json::Value body;
      for (const Json::Value& room : before["rooms"])
        for (const Json::Value& p : room["players"])
          if (!p["bot"].asBool()) body["room"] = room["name"].asString();
      world->control("POST", "/control/game/call", body);
      ++called;
      state = world->control("GET", "/control/game/state");
    } catch (const std::exception& e) {
      failures += e.what();
    }
    return true;
  }
};

TEST(InventoryRun, TheChosenDauberAndColourDaubTheNextRoundsCards) {
  // The second start: the first room (its bundle downloads on the first
  // tap: the first start entered no room), two cards, the round; the test
  // calls the first number at kCall and its cell on card 0 is tapped.
  constexpr long long kCall = 2000, kTap = kCall + 90, kShot = kTap + 40;
  testsupport::LocalWorld world;
  testsupport::TempDir docs;
  {
    testsupport::HostRunOptions o;
    o.program = QND_DESKTOP_HOST;
    o.documents = docs.file("docs");
    o.script = kChooseTheDauber;
    o.args = world.hostArgs(1700, {"1590:" + shot("round_dauber_chosen")});
    const testsupport::HostRunResult run = testsupport::runHost(o);
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const std::string player = thePlayer(world);
  ASSERT_FALSE(player.empty()) << world.control("GET", "/control/ledger").toStyledString();
  ASSERT_EQ(stored(world.records(player)["data"], "currentDaubSymbol")["d_2"].asString(), "454463")
      << "OceanBlue, green, in the record";
  expectImageProbes(shot("round_dauber_chosen"), {{"the dauber, green", 320, 260, 12, 218, 60}});

  Json::Value timing;
  timing["dealDelayMs"] = 500;
  timing["countdownSeconds"] = 3;
  timing["tickMs"] = 1000;
  timing["startDelayMs"] = 600000;
  timing["callIntervalMs"] = 600000;
  timing["bots"] = 3;
  world.control("POST", "/control/game/timing", timing);
  Json::Value seed;
  seed["seed"] = 25227;
  world.control("POST", "/control/game/seed", seed);
  // The seed's first number (35) is on card 0 at cell 2 (the top row's
  // middle), as the run's game state confirms.
  constexpr int daubed = 2;

  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.documents = docs.file("docs");
  o.script =
      "at frame 260 touch 300,500\n"
      "at frame 1160 touch 480,340  # the centred room: its bundle downloads\n"
      "at frame 1260 touch 480,340  # and it is entered\n"
      "at frame 1460 touch 380,340  # two cards\n"
      "at frame " +
      std::to_string(kTap) + " touch " + cellAt(0, daubed) + "\n";
  o.args = world.hostArgs(kShot + 10, {std::to_string(kCall) + ":" + shot("round_call"),
                                       std::to_string(kShot) + ":" + shot("round_daubed")});
  CallAtFrame calls{&world, kCall};
  o.onLine = std::ref(calls);
  const testsupport::HostRunResult run = testsupport::runHost(o);
  testsupport::writeFile(testOutputDir() + "/inventory_round_host.log", run.output);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(calls.failures, "");
  EXPECT_EQ(calls.called, 1);
  EXPECT_TRUE(run.contains("CARDSELECTRESPONSE result OK")) << run.output;
  EXPECT_EQ(run.count("Box: daubed ") - run.count(" silently"), 1) << run.output;
  const Json::Value& state = calls.state;
  Json::Value room, cards;
  for (const Json::Value& r : state["rooms"])
    for (const Json::Value& p : r["players"])
      if (p["id"].asString() == player) {
        room = r;
        cards = p["cards"];
      }
  ASSERT_EQ(room["called"].size(), 1u) << state.toStyledString();
  ASSERT_EQ(cards.size(), 2u) << state.toStyledString();
  EXPECT_EQ(cards[0][daubed].asInt(), room["called"][0].asInt()) << state.toStyledString();

  // A point of the tapped cell inside the mark and clear of the number: the
  // chosen dauber in green after the tap, and not green before it (the cell
  // is white, or gold or a chest where the host's random special cells fall).
  const auto [cx, cy] = cellPixel(0, daubed);
  const int x = cx - 22, y = cy + 22;
  expectImageProbes(shot("round_daubed"), {{"the daub mark, OceanBlue in green", x, y, 12, 218, 60}}, 960,
                    640);
  engine::Image before;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(shot("round_call"), before, &error)) << error;
  const std::size_t at = (static_cast<std::size_t>(y) * before.width + x) * 4;
  const int r = before.rgba[at], g = before.rgba[at + 1], b = before.rgba[at + 2];
  EXPECT_FALSE(std::abs(r - 12) <= 40 && std::abs(g - 218) <= 40 && std::abs(b - 60) <= 40)
      << "the cell is green before its tap: " << r << ", " << g << ", " << b;
}

}  // namespace
