// test-labels: gl net
// test-processors: 3
// The stores on the desktop host against the local world, by touches only: a
// refused card purchase opens the out-of-energy cart, whose BuyNow buys the
// energy pack through the store stand-in and the backend's validator and
// closes the cart; a second refusal's cart links to the energy store, that
// to the coin store, that to the power-up store, whose coin row the player
// cannot afford opens the out-of-coins cart, whose link opens the coin store
// again, where the first row's pack is bought. Each purchase is granted once
// in the world's ledger and reaches the top HUD; the HUD's coin button shows
// the purchase-block notice. Screenshots of each screen, checked by probes.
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

const char* const kValidate = "InappPurchase.validateGPInAppPurchase";

std::string shot(const std::string& name) { return testOutputDir() + "/store_" + name + ".png"; }

struct Player {
  std::string id;
  double coins = 0;
  int energy = 0;
};

Player theOnePlayer(testsupport::LocalWorld& world) {
  Player p;
  int players = 0;
  const Json::Value ledger = world.control("GET", "/control/ledger");
  for (const Json::Value& b : ledger["balances"]) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    p.id = b["player"].asString();
    p.coins = b["coins"].asDouble();
    p.energy = b["energy"].asInt();
  }
  return players == 1 ? p : Player();
}

// (design x, design y) of the 480 x 320 layouts as window pixels, y from the top.
std::string at(int x, int y) { return std::to_string(x * 2) + "," + std::to_string((320 - y) * 2); }

TEST(StoreRun, FromARefusedCardPurchaseThroughEveryStoreAndBothPurchasesOnce) {
  testsupport::LocalWorld world;
  Json::Value refuse;
  refuse["times"] = 2;
  refuse["details"] = "Not enough energy";
  world.control("POST", "/control/game/refuse-cards", refuse);
  const std::string script =
      "at frame 260 touch 300,500   # guest\n"
      "at frame 1100 key back       # closes the day's login bonus view\n"
      "at frame 1160 touch 480,340  # the centred room: its bundle downloads\n"
      "at frame 1260 touch 480,340  # and it is entered\n"
      "at frame 1460 touch 380,340  # two cards: refused\n"
      "at frame 1570 touch " +
      at(180, 90) +
      "  # the energy cart's BuyNow\n"
      "at frame 1800 touch " +
      at(384, 249) +
      "  # the energy success popup's Close\n"
      "at frame 1860 touch 380,340  # two cards: refused again\n"
      "at frame 1940 touch " +
      at(300, 90) +
      "  # the cart's link to the energy store\n"
      "at frame 1990 touch " +
      at(120, 30) +
      "  # the energy store's link to the coin store\n"
      "at frame 2040 touch " +
      at(260, 30) +
      "  # the coin store's link to the power-up store\n"
      "at frame 2090 touch " +
      at(300, 190) +
      "  # a 2,500-coin power pack: out of coins\n"
      "at frame 2140 touch " +
      at(300, 90) +
      "  # the coins cart's link to the coin store\n"
      "at frame 2180 touch " +
      at(390, 76) +
      "  # the coin store's bottom row: coinpack1\n"
      "at frame 2480 touch " +
      at(384, 249) +
      "  # the coin success popup's Close\n"
      "at frame 2520 touch " +
      at(452, 292) +
      "  # the coin store's Close\n"
      "at frame 2560 touch " +
      at(384, 249) +
      "  # the free-coin gift's Close, if it came\n"
      "at frame 2640 touch " +
      at(182, 300) + "  # the HUD's coin button\n";
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = script;
  o.args = {"--backend", world.baseUrl(), "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
            "--frames",  "2700"};
  for (const std::string s :
       {"1440:card_selection", "1560:energy_cart", "1790:energy_success", "1850:after_energy",
        "1980:energy_store", "2030:coin_store", "2080:powerup_store", "2130:coins_cart",
        "2470:coin_store_bought", "2630:after_coins", "2690:notice"}) {
    const std::size_t colon = s.find(':');
    o.args.push_back("--screenshot-at");
    o.args.push_back(s.substr(0, colon + 1) + shot(s.substr(colon + 1)));
  }
  testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count("CARDSELECTRESPONSE fail"), 2) << run.output;
  EXPECT_EQ(run.count("desktop store: paid com.corvessa.harlowtidebingo.chippack01"), 1) << run.output;
  EXPECT_EQ(run.count("desktop store: paid com.corvessa.harlowtidebingo.coinpack1"), 1) << run.output;
  EXPECT_EQ(run.count("desktop store: paid"), 2) << run.output;

  const Player player = theOnePlayer(world);
  ASSERT_FALSE(player.id.empty()) << world.control("GET", "/control/ledger").toStyledString();
  int grants = 0;
  double coins = 0, energy = 0;
  const Json::Value ledger = world.ledger(player.id);
  for (const Json::Value& e : ledger["entries"])
    if (e["source"].asString() == kValidate) {
      ++grants;
      coins += e["coins"].asDouble();
      energy += e["energy"].asDouble();
    }
  EXPECT_EQ(grants, 2);
  EXPECT_DOUBLE_EQ(coins, 2000);
  EXPECT_DOUBLE_EQ(energy, 20);

  expectImageProbes(shot("energy_cart"), {{"cart's bolt", 360, 300, 255, 212, 0},
                                          {"BuyNow", 300, 470, 68, 177, 68},
                                          {"cart's red panel", 230, 480, 176, 40, 48}});
  // Each validated pack brings up its success popup over the screen it was
  // bought from (the coin store's under its fader).
  expectImageProbes(shot("energy_success"),
                    {{"popup's panel", 480, 300, 45, 31, 112}, {"popup's gold rim", 166, 300, 255, 216, 74}});
  expectImageProbes(shot("coin_store_bought"), {{"popup's panel", 480, 300, 45, 31, 112},
                                                {"popup's gold rim", 166, 300, 255, 216, 74},
                                                {"coin store under the fader", 480, 600, 36, 23, 61}});
  expectImageProbes(shot("energy_store"), {{"a row's orange panel", 640, 470, 248, 196, 134},
                                           {"its price panel", 700, 500, 68, 177, 68},
                                           {"the coin store link", 160, 590, 234, 189, 51}});
  expectImageProbes(shot("coin_store"), {{"a row's coin", 116, 488, 234, 189, 51},
                                         {"a row's gold panel", 640, 470, 248, 221, 145},
                                         {"its price button", 700, 500, 68, 177, 68}});
  expectImageProbes(shot("powerup_store"), {{"a pack row", 120, 170, 206, 176, 255},
                                            {"the coin store link", 160, 590, 234, 189, 51}});
  expectImageProbes(shot("coins_cart"),
                    {{"cart's coin", 360, 330, 234, 189, 51}, {"cart's red panel", 230, 480, 176, 40, 48}});
  expectImageProbes(shot("notice"), {{"purchase-block panel", 480, 250, 45, 100, 176}});
}

}  // namespace
