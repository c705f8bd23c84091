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
// and drags the dauber grid up.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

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

}  // namespace
