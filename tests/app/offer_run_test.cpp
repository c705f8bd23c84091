// test-labels: gl net
// test-processors: 3
// A limited-time offer in the desktop host against the local world: the
// spring event fetched once the player's id is known, its resource zip
// downloaded, checked and unpacked; the offer popup opened on the carousel's
// login and again from the carousel's special-offer button, with its
// downloaded art; bought through the store stand-in and the backend's
// validator; the thank-you popup from the same resource; the coins in the
// world's ledger once (screenshots checked by probe pixels).
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::testOutputDir;

const char* const kValidate = "InappPurchase.validateGPInAppPurchase";

std::string shot(const std::string& name) { return testOutputDir() + "/offer_" + name + ".png"; }

// The spring sample alone (so no other event races it for the carousel),
// with the checksum the build wrote for its zip.
Json::Value springOnly() {
  std::ifstream in(QND_WORLD_ASSETS "/offers.json");
  Json::Value sums;
  in >> sums;
  Json::Value offer(Json::objectValue);
  offer["packName"] = "coinpack1";
  offer["coins"] = 2000;
  offer["price"] = 1.99;
  offer["resourceName"] = "SpringOfferPopup";
  offer["successPopup"] = "SpringOfferThanks";
  offer["eventID"] = "spring_1";
  offer["offerType"] = 1;
  offer["offerIcon"] = "SpringOfferIcon";
  offer["popupType"] = 2;
  offer["showSpecialOfferIcon"] = 1;
  offer["offerDuration"] = Json::Int64(86400);
  offer["availabilityType"] = 1;
  Json::Value event(Json::objectValue);
  event["eventId"] = "spring_1";
  event["type"] = "popup";
  event["assetUrl"] = "/offers/spring_offer.zip";
  event["checksum"] = sums["spring_offer.zip"].asString();
  event["data"] = offer;
  Json::Value reply(Json::objectValue);
  reply["events"].append(event);
  return reply;
}

// The one player who is not a bot, or "".
std::string thePlayer(testsupport::LocalWorld& world) {
  std::string found;
  const Json::Value balances = world.control("GET", "/control/ledger")["balances"];
  for (const Json::Value& b : balances)
    if (b["player"].asString().rfind("_bot", 0) != 0) found = b["player"].asString();
  return found;
}

TEST(OfferRun, TheOfferPopupFromTheCarouselIsBoughtOnceAndThanked) {
  testsupport::LocalWorld world;
  world.answerNext("TimeEventData.getEvents", springOnly());
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script =
      "at frame 260 touch 300,500    # guest\n"
      "at frame 1100 key back        # closes the day's login bonus view\n"
      "at frame 1250 touch 480,544   # the offer popup's NO THANKS\n"
      "at frame 1350 touch 856,168   # the carousel's special-offer button\n"
      "at frame 1500 store pay\n"
      "at frame 1500 touch 480,456   # BUY NOW\n";
  o.args = world.hostArgs(1950, {"1200:" + shot("at_login"), "1300:" + shot("closed"),
                                 "1450:" + shot("popup"), "1800:" + shot("thanks")});
  testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count("ExtractFiles Completed"), 1) << run.output;
  EXPECT_EQ(run.count("desktop store: paid com.corvessa.harlowtidebingo.coinpack1"), 1) << run.output;
  const std::string player = thePlayer(world);
  ASSERT_FALSE(player.empty());
  int grants = 0;
  double granted = 0;
  const Json::Value ledger = world.ledger(player);
  for (const Json::Value& e : ledger["entries"])
    if (e["source"].asString() == kValidate) {
      ++grants;
      granted += e["coins"].asDouble();
    }
  EXPECT_EQ(grants, 1) << ledger;
  EXPECT_DOUBLE_EQ(ledger["coins"].asDouble(), 3000) << "the new player's 1,000 and the offer's 2,000";
  EXPECT_DOUBLE_EQ(granted, 2000);

  // The popup at login, and again from the special-offer button: its
  // downloaded panel, countdown box and buy button over the carousel.
  for (const char* name : {"at_login", "popup"})
    expectImageProbes(shot(name), {{"offer panel", 200, 120, 29, 170, 158},
                                   {"countdown box", 345, 345, 9, 63, 58},
                                   {"buy button", 330, 480, 232, 121, 19},
                                   {"special-offer icon under the fader", 900, 200, 77, 50, 6}});
  // Closed by NO THANKS: the carousel with its special-offer icon.
  expectImageProbes(shot("closed"), {{"special-offer icon", 900, 200, 255, 164, 21},
                                     {"special-offer icon's rim", 820, 168, 255, 255, 255}});
  // Bought: the thank-you popup from the same resource.
  expectImageProbes(shot("thanks"), {{"thank-you panel", 200, 500, 69, 32, 149},
                                     {"continue button", 340, 460, 59, 160, 59},
                                     {"special-offer icon under the fader", 900, 200, 77, 50, 6}});
}

}  // namespace
