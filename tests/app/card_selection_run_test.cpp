// test-labels: gl net
// test-processors: 3
// From the room carousel to the waiting room against the local world with
// bots, by touches alone: the first start's login bonus view closed, the
// first room tapped (its bundle downloads) and tapped again, two cards chosen
// on card selection, the two cards' energy taken in the world's ledger, and
// the waiting room counting down on the room's pushes. Screenshots of card
// selection and the waiting room are checked by probe pixels. A second run
// has the game server start the round right after the deal, during the change
// to the waiting room, which still takes the round up.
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

testsupport::HostRunResult runHost(testsupport::LocalWorld& world, const std::string& script,
                                   long long frames, const std::vector<std::string>& shots = {}) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = script;
  o.args = world.hostArgs(frames, shots);
  return testsupport::runHost(o);
}

std::string shot(const std::string& name) { return testOutputDir() + "/cardsel_" + name + ".png"; }

// The one player's energy in the world's ledger (-1 without exactly one player).
int energyOfTheOnePlayer(testsupport::LocalWorld& world) {
  const Json::Value balances = world.control("GET", "/control/ledger")["balances"];
  int found = -1, players = 0;
  for (const Json::Value& b : balances) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    found = b["energy"].asInt();
  }
  return players == 1 ? found : -1;
}

// Guest login, the login bonus view closed, the first room tapped twice
// (download, then enter), two cards at design (190, 150).
const char* const kToTwoCards =
    "at frame 260 touch 300,500\n"
    "at frame 1100 key back       # closes the day's login bonus view\n"
    "at frame 1160 touch 480,340  # the centred room: its bundle downloads\n"
    "at frame 1260 touch 480,340  # and it is entered\n"
    "at frame 1460 touch 380,340  # two cards\n";

TEST(CardSelectionRun, TwoCardsTakeTheirEnergyAndTheWaitingRoomCountsDown) {
  testsupport::LocalWorld world;
  Json::Value timing;
  timing["dealDelayMs"] = 500;
  timing["countdownSeconds"] = 30;
  world.control("POST", "/control/game/timing", timing);
  testsupport::HostRunResult run =
      runHost(world, kToTwoCards, 2200, {"1440:" + shot("card_selection"), "2150:" + shot("waiting_room")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count("CardSelectionScreen: 2 cards for"), 1) << run.output;
  EXPECT_TRUE(run.contains("CARDSELECTRESPONSE result OK")) << run.output;
  // A new player's 35 energy less the room's price of two cards (4).
  EXPECT_EQ(energyOfTheOnePlayer(world), 31);
  EXPECT_FALSE(run.contains("the round started")) << "a 30 s countdown ended within the run";
  expectImageProbes(shot("card_selection"), {{"two-card button", 380, 250, 241, 192, 47},
                                             {"a card of the two-card button", 354, 296, 255, 255, 255}});
  expectImageProbes(shot("waiting_room"), {{"countdown panel", 370, 290, 36, 20, 90},
                                           {"pattern's line cell", 728, 320, 242, 194, 48},
                                           {"pattern's plain cell", 728, 248, 255, 255, 255}});
}

// The round starts right after the deal, while card selection changes to the
// waiting room: the waiting room, listening only from its load, takes the
// round up from the round state.
TEST(CardSelectionRun, ARoundStartDuringTheChangeToTheWaitingRoomIsTakenUp) {
  testsupport::LocalWorld world;
  Json::Value on;
  on["on"] = true;
  world.control("POST", "/control/game/early-start", on);
  testsupport::HostRunResult run = runHost(world, kToTwoCards, 1800);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(run.contains("CARDSELECTRESPONSE result OK")) << run.output;
  EXPECT_EQ(run.count("WaitingRoomView: the round started during the screen change"), 1) << run.output;
}

}  // namespace
