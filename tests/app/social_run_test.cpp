// test-labels: gl net
// test-processors: 3
// The road from the login screen to a social player, as the desktop host runs
// it against the local world's social network: the login button logs in, the
// game reloads once and loads as the social player (profile read, record
// joined, the social id sent for the player id), the carousel's top bar shows
// the profile picture, the day's bonus is collected with a feed post and the
// HUD's invite button invites the friends, both kept by the social service.
// A later start in the same documents folder goes straight to loading as the
// same social player with the same record.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::TempDir;
using testsupport::testOutputDir;

std::string shot(const std::string& name) { return testOutputDir() + "/social_" + name + ".png"; }

testsupport::HostRunOptions hostOptions(testsupport::LocalWorld& world, const std::string& docs,
                                        const std::string& script, long long frames,
                                        const std::vector<std::string>& shots = {}) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = script;
  o.documents = docs;
  o.args = world.hostArgs(frames, shots);
  return o;
}

std::vector<std::string> methods(testsupport::LocalWorld& world) {
  std::vector<std::string> out;
  for (const Json::Value& c : world.calls()) out.push_back(c["method"].asString());
  return out;
}

int count(const std::vector<std::string>& list, const std::string& what) {
  return static_cast<int>(std::count(list.begin(), list.end(), what));
}

// The players the backend read records for ("User.getData"'s first parameter).
std::vector<std::string> recordReads(testsupport::LocalWorld& world) {
  std::vector<std::string> out;
  for (const Json::Value& c : world.calls())
    if (c["method"].asString() == "User.getData") out.push_back(c["params"][0].asString());
  return out;
}

const char* const kRoadEnded = "ZPLoadingStub::LoadingUpdateCompleted";
const char* const kReload = "GameUtil: reload as the social player";

// Window pixels (960 x 640, y from the top): the login screen's social login
// button, the day's bonus Collect, the top bar's invite button and profile
// picture.
const char* const kSocialLogin = "at frame 260 touch 300,380\n";
const char* const kCollect = "at frame 1250 touch 660,488\n";
const char* const kInvite = "at frame 1400 touch 770,40\n";

TEST(SocialRun, TheLoginButtonLoadsTheSocialPlayerWhoInvitesAndPostsAndALaterStartGoesStraightToLoading) {
  testsupport::LocalWorld world;
  TempDir docs;
  const testsupport::HostRunResult first = testsupport::runHost(
      hostOptions(world, docs.file("docs"), std::string(kSocialLogin) + kCollect + kInvite, 1600,
                  {"1390:" + shot("carousel")}));
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(first.count(kReload), 1) << first.output;
  EXPECT_EQ(first.count(kRoadEnded), 1) << first.output;
  EXPECT_EQ(first.count("desktop social: logged in"), 2) << "the button's login and the loading's";
  const std::vector<std::string> calls = methods(world);
  EXPECT_EQ(count(calls, "Device.syncToFacebook"), 0) << "no guest record before the first load";
  const std::vector<std::string> firstReads = recordReads(world);
  ASSERT_EQ(firstReads.size(), 1u);

  const Json::Value social = world.control("GET", "/control/social");
  EXPECT_EQ(social["session"]["id"].asString(), "100001") << social.toStyledString();
  ASSERT_EQ(social["invites"].size(), 1u) << social.toStyledString();
  EXPECT_EQ(social["invites"][0]["message"].asString(), "Play Harlow Tide Bingo with me!");
  EXPECT_EQ(social["feeds"].size(), 1u) << social.toStyledString();
  // Ada's picture (200, 40, 40) in the top bar, under the frame's light tint.
  EXPECT_GE(first.count("DefaultHUD: profile picture"), 1) << first.output;
  expectImageProbes(shot("carousel"), {{"profile picture", 100, 40, 176, 86, 112}}, 960, 640);

  const std::size_t before = world.calls().size();
  const testsupport::HostRunResult second =
      testsupport::runHost(hostOptions(world, docs.file("docs"), "", 1000));
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.count(kRoadEnded), 1) << second.output;
  EXPECT_EQ(second.count(kReload), 0);
  EXPECT_EQ(second.count("filename = PlayerLoginScreen_00"), 0) << "no login screen";
  EXPECT_EQ(second.count("desktop social: logged in"), 1);
  std::vector<std::string> later;
  const Json::Value all = world.calls();
  for (Json::ArrayIndex i = static_cast<Json::ArrayIndex>(before); i < all.size(); ++i)
    later.push_back(all[i]["method"].asString());
  EXPECT_EQ(count(later, "Device.syncToFacebook"), 1);
  const std::vector<std::string> reads = recordReads(world);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1], firstReads[0]) << "the same record";
}

// The guest's login bonus, then the carousel's social button, shown to
// guests: the game reloads once as the social player on the guest's
// publisher id, so the backend, the game server and a later start all see the
// guest's record and coins.
const char* const kGuestLogin = "at frame 260 touch 300,500\n";
const char* const kGuestCollect = "at frame 1100 touch 660,488\n";
const char* const kCarouselSignIn = "at frame 1300 touch 840,568\n";

// The balance the game server read for each login of player ("login P
// (user N): coins C xp X energy E"), as "coins C energy E", in order.
std::vector<std::string> loginBalances(const std::string& worldLog, const std::string& player) {
  std::vector<std::string> out;
  const std::string mark = "login " + player + " (user ";
  for (std::size_t at = worldLog.find(mark); at != std::string::npos; at = worldLog.find(mark, at + 1)) {
    const std::size_t coins = worldLog.find("coins ", at), energy = worldLog.find("energy ", at);
    if (coins == std::string::npos || energy == std::string::npos) continue;
    out.push_back("coins " + std::to_string(std::atoll(worldLog.c_str() + coins + 6)) + " energy " +
                  std::to_string(std::atoll(worldLog.c_str() + energy + 7)));
  }
  return out;
}

std::string balanceOf(const Json::Value& ledger) {
  return "coins " + std::to_string(ledger["coins"].asInt64()) + " energy " +
         std::to_string(ledger["energy"].asInt64());
}

TEST(SocialRun, AGuestWhoSignsInFromTheCarouselKeepsTheGuestsRecordAndCoins) {
  testsupport::LocalWorld world;
  TempDir docs;
  const testsupport::HostRunResult first = testsupport::runHost(
      hostOptions(world, docs.file("docs"), std::string(kGuestLogin) + kGuestCollect + kCarouselSignIn, 2600,
                  {"1290:" + shot("guest_carousel"), "2550:" + shot("signed_in_carousel")}));
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(first.count(kReload), 1) << first.output;
  EXPECT_EQ(first.count(kRoadEnded), 2) << "the guest's load and the social player's";

  // The guest's id is the account: the sign-in keeps it and joins it.
  const std::vector<std::string> reads = recordReads(world);
  ASSERT_EQ(reads.size(), 2u) << world.log();
  const std::string guest = reads[0];
  ASSERT_EQ(guest.rfind("ZP_", 0), 0u) << guest;
  EXPECT_EQ(reads[1], "gvb_100001");
  int syncs = 0;
  for (const Json::Value& c : world.calls()) {
    if (c["method"].asString() != "Device.syncToFacebook") continue;
    ++syncs;
    EXPECT_EQ(c["params"][0].asString(), guest);
    EXPECT_EQ(c["params"][1].asString(), "gvb_100001");
  }
  EXPECT_EQ(syncs, 1);

  // The bonus the guest collected (energy, after the opening balance) is
  // the social player's: the game server logs the social player in with the
  // guest's balance, and the backend's name for it reaches the same.
  const Json::Value guestLedger = world.ledger(guest);
  ASSERT_GE(guestLedger["entries"].size(), 2u) << guestLedger.toStyledString();
  int bonusEnergy = 0;
  for (Json::ArrayIndex i = 1; i < guestLedger["entries"].size(); ++i)
    bonusEnergy += guestLedger["entries"][i]["energy"].asInt();
  EXPECT_GT(bonusEnergy, 0) << guestLedger.toStyledString();
  const std::string worldLog = world.log();
  const std::vector<std::string> guestLogins = loginBalances(worldLog, guest);
  const std::vector<std::string> socialLogins = loginBalances(worldLog, "100001");
  ASSERT_EQ(guestLogins.size(), 1u) << worldLog;
  ASSERT_EQ(socialLogins.size(), 1u) << worldLog;
  EXPECT_EQ(socialLogins[0], balanceOf(guestLedger)) << worldLog;
  EXPECT_EQ(balanceOf(world.ledger("gvb_100001")), balanceOf(guestLedger));
  // The guest's carousel shows the social button; signed in, Ada's picture
  // is in the top bar and the button is gone.
  expectImageProbes(shot("guest_carousel"), {{"social button", 760, 568, 60, 100, 190}}, 960, 640);
  expectImageProbes(shot("signed_in_carousel"),
                    {{"profile picture", 100, 40, 176, 86, 112}, {"no social button", 760, 568, 80, 40, 130}},
                    960, 640);

  // A later start: straight to loading as the social player, the same record.
  const testsupport::HostRunResult second =
      testsupport::runHost(hostOptions(world, docs.file("docs"), "", 1000));
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.count("filename = PlayerLoginScreen_00"), 0) << "no login screen";
  const std::vector<std::string> later = recordReads(world);
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[2], "gvb_100001");
  const std::vector<std::string> again = loginBalances(world.log(), "100001");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1], balanceOf(world.ledger(guest)));
}

}  // namespace
