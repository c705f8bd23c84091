// test-labels: gl net
// test-processors: 3
// The start-up against the local world, as the desktop host runs it: the two
// logos, the login choice (play as guest), the loading screen and its bar up
// to the end of the loading road, checked by probe pixels, the bar's values
// in the order the host logged them and the backend calls the world saw; then
// a method failing until the retry popup, whose Try again goes on; a return
// from the background after an hour (resume) and after an hour and a second
// (the road again); and a device offline at the first check, which waits.
// Runs are paced at 60 frames a second, so backend replies (milliseconds)
// arrive well within the frames the script leaves them.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "LoadingRoadSupport.h"
#include "TestSupport.h"
#include "engine/Image.h"

namespace {

using testsupport::TempDir;
using testsupport::testOutputDir;

// The host against the world, paced, with its loading bar's values.
struct HostRun : testsupport::HostRunResult {
  std::vector<std::string> bar;  // "startup: loading bar V" values in order
};

HostRun runHost(testsupport::LocalWorld& world, const std::string& script, long long frames,
                const std::vector<std::string>& shots = {}) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = script;
  o.args = {"--backend", world.baseUrl(), "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
            "--frames", std::to_string(frames)};
  for (const std::string& s : shots) {
    o.args.push_back("--screenshot-at");
    o.args.push_back(s);
  }
  HostRun run;
  static_cast<testsupport::HostRunResult&>(run) = testsupport::runHost(o);
  run.bar = run.after("startup: loading bar ");
  return run;
}

std::vector<std::string> oneLoad() { return testsupport::oneLoadProgress(); }

std::vector<std::string> methods(testsupport::LocalWorld& world) {
  std::vector<std::string> out;
  for (const Json::Value& c : world.calls()) out.push_back(c["method"].asString());
  return out;
}

std::string shot(const std::string& name) { return testOutputDir() + "/startup_" + name + ".png"; }

using testsupport::expectImageProbes;

// Near-white pixels in a rectangle: the question text of the popup.
int whitePixels(const std::string& path, int x0, int y0, int x1, int y1) {
  engine::Image image;
  if (!engine::loadPNG(path, image)) return -1;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* px = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      if (px[0] > 220 && px[1] > 220 && px[2] > 220) ++n;
    }
  }
  return n;
}

// The guest button at design (240, 80) and Try again at (240, 100), in the
// 960 x 640 window (two pixels a point, y from the top).
const char* const kPlayAsGuest = "touch 300,500";
const char* const kTryAgain = "touch 400,440";

TEST(StartupRun, LaunchToTheEndOfTheLoadingRoadAsAGuest) {
  testsupport::LocalWorld world;
  HostRun run = runHost(world, std::string("at frame 260 ") + kPlayAsGuest + "\n", 800,
                        {"30:" + shot("splash"), "250:" + shot("login"), "400:" + shot("loading")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.bar, oneLoad());
  EXPECT_EQ(run.count("ZPLoadingStub::LoadingUpdateCompleted"), 1) << "the road did not end";
  std::vector<std::string> calls = methods(world);
  // The limited-time events are asked for once the id is known, beside the
  // road rather than on it.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "TimeEventData.getEvents"), 1);
  calls.erase(std::remove(calls.begin(), calls.end(), "TimeEventData.getEvents"), calls.end());
  for (const std::string& v : run.bar) std::cout << "loading bar " << v << "\n";
  for (const std::string& m : calls) std::cout << "backend " << m << "\n";
  const std::vector<std::string> road = {"User.getGameId", "GameData.getGameConfig", "GameData.getGameData",
                                         "User.getServerTime", "User.getData"};
  ASSERT_GE(calls.size(), road.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), road);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "GameData.getBingoMachineConfig"), 1);

  expectImageProbes(shot("splash"), {{"first logo's sky", 20, 20, 11, 37, 72}});
  expectImageProbes(shot("login"),
                    {{"guest button", 300, 500, 235, 130, 25}, {"login button", 300, 380, 60, 95, 180}});
  expectImageProbes(shot("loading"), {{"bar filled at its left", 190, 480, 80, 210, 80},
                                      {"bar empty at its right", 785, 480, 18, 8, 51}});
}

TEST(StartupRun, AMethodFailingThreeTimesShowsTheRetryPopupAndTryAgainGoesOn) {
  testsupport::LocalWorld world;
  world.failNext("User.getData", 3);
  HostRun run =
      runHost(world, std::string("at frame 260 ") + kPlayAsGuest + "\nat frame 600 " + kTryAgain + "\n", 1100,
              {"590:" + shot("retry_popup")});
  ASSERT_EQ(run.status, 0) << run.output;
  expectImageProbes(shot("retry_popup"), {{"Try again", 330, 440, 80, 200, 80}});
  EXPECT_EQ(run.bar, oneLoad());
  EXPECT_EQ(run.count("ZPLoadingStub::LoadingUpdateCompleted"), 1) << "the road did not end";
  const std::vector<std::string> calls = methods(world);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "User.getData"), 4);
}

TEST(StartupRun, ABackgroundOfAnHourResumesAndOneSecondMoreLoadsAgain) {
  testsupport::LocalWorld world;
  HostRun run = runHost(world,
                        std::string("at frame 260 ") + kPlayAsGuest +
                            "\n"
                            "at frame 800 pause\nat frame 801 clock +3600\nat frame 802 resume\n"
                            "at frame 900 pause\nat frame 901 clock +3601\nat frame 902 resume\n",
                        1600);
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> twice = oneLoad();
  for (const std::string& v : oneLoad()) twice.push_back(v);
  EXPECT_EQ(run.bar, twice);
  EXPECT_EQ(run.count("ZPLoadingEvents::GameResuming"), 1);
  EXPECT_EQ(run.count("ZPLoadingEvents::GameReloading"), 1);
  EXPECT_EQ(run.count("ZPLoadingStub::LoadingUpdateCompleted"), 2);
  const std::vector<std::string> calls = methods(world);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "User.getData"), 2);
}

TEST(StartupRun, OfflineAtTheFirstCheckTheRoadWaits) {
  testsupport::LocalWorld world;
  HostRun run =
      runHost(world, std::string("at frame 1 network off\nat frame 260 ") + kPlayAsGuest + "\n", 500);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.bar.empty()) << run.bar.size() << " values";
  EXPECT_TRUE(methods(world).empty());
  EXPECT_GE(run.count("ZPNetworkEventsNetworkConnectionLost"), 1);
}

// Once loading has completed and the first start's login bonus view is
// closed, the back key opens the quit popup over the room carousel: its Close
// button removes it (so the next back key opens one again) and its Ok button
// asks the activity to quit, after which the run ends.
TEST(StartupRun, AfterLoadingTheBackKeyOpensTheQuitPopupWhoseCloseAndOkWork) {
  testsupport::LocalWorld world;
  HostRun run = runHost(world,
                        std::string("at frame 260 ") + kPlayAsGuest +
                            "\n"
                            "at frame 1100 key back       # closes the day's login bonus view\n"
                            "at frame 1150 key back\n"
                            "at frame 1170 touch 768,142   # Close at (384, 249)\n"
                            "at frame 1180 key back\n"
                            "at frame 1200 touch 480,448   # Ok at (240, 96)\n",
                        1300, {"1165:" + shot("quit_popup"), "1290:" + shot("never")});
  // The loop ends after the frame in which the activity was asked to quit,
  // so the last screenshot is never reached.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the run ended at frame 1200, before frame 1290"), std::string::npos) << run.output;
  EXPECT_EQ(run.count("ZPLoadingStub::LoadingUpdateCompleted"), 1) << "the road did not end";
  // The popup's red panel, its Ok and Close buttons, and the question in the
  // bitmap font.
  expectImageProbes(shot("quit_popup"), {{"panel", 180, 480, 160, 38, 44},
                                    {"Ok button", 480, 430, 80, 200, 80},
                                    {"Close button", 768, 112, 255, 255, 255}});
  EXPECT_GT(whitePixels(shot("quit_popup"), 340, 230, 620, 370), 2000) << "no question text";
  EXPECT_EQ(run.count("ExitGamePopup::Ok"), 2) << "Close removed the first popup, so a second opened";
  EXPECT_EQ(run.count("desktop: QuitGame"), 1) << run.output;
}

// The device offline from the start and back later: the road waits at its
// first check, then goes on to its end by itself once the network returns.
TEST(StartupRun, OfflineAtTheFirstCheckTheRoadGoesOnWhenTheNetworkReturns) {
  testsupport::LocalWorld world;
  HostRun run = runHost(
      world,
      std::string("at frame 1 network off\nat frame 260 ") + kPlayAsGuest + "\nat frame 500 network on\n",
      1100);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.bar, oneLoad());
  EXPECT_EQ(run.count("ZPLoadingStub::LoadingUpdateCompleted"), 1) << "the road did not end";
  const std::size_t waited = run.output.find("desktop: network on");
  ASSERT_NE(waited, std::string::npos);
  EXPECT_EQ(run.output.find("startup: loading bar", 0), run.output.find("startup: loading bar", waited))
      << "progress before the network returned";
  const std::vector<std::string> calls = methods(world);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "User.getGameId"), 1);
}

TEST(StartupRun, AFirstRoomWhoseBundleNeverMatchesEndsInTheRetryPopupAfterBoundedTries) {
  TempDir assets;
  std::filesystem::copy(QND_WORLD_ASSETS, assets.path(), std::filesystem::copy_options::recursive);
  Json::Value list;
  std::ifstream(assets.file("rooms.json")) >> list;
  list["machines"][0]["assetChecksum"] = std::string(32, '0');
  ASSERT_FALSE(list["machines"][0]["isBundled"].asBool());
  std::ofstream(assets.file("rooms.json")) << list;
  testsupport::LocalWorld world("", assets.path());

  TempDir dir;
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.documents = dir.file("docs");
  o.script = std::string("at frame 260 ") + kPlayAsGuest + "\n";
  o.args = {"--frames", "1000", "--backend", world.baseUrl(), "--screenshot", shot("first_room_failed")};
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& output = run.output;

  EXPECT_NE(output.find("ZPLoadingEvents::LoadingFailedPleaseRerty"), std::string::npos);
  EXPECT_EQ(output.find("ZPLoadingStub::LoadingUpdateCompleted"), std::string::npos);
  expectImageProbes(shot("first_room_failed"), {{"Try again", 330, 440, 80, 200, 80}});
  // Three starts of the step, each with the room's own three attempts, then no more.
  const std::string zip = list["machines"][0]["assetUrl"].asString();
  int downloads = 0;
  const std::string worldLog = world.log();
  for (std::size_t at = worldLog.find("GET /assets" + zip); at != std::string::npos;
       at = worldLog.find("GET /assets" + zip, at + 1))
    ++downloads;
  EXPECT_EQ(downloads, 9) << worldLog;
  EXPECT_FALSE(std::filesystem::exists(dir.file("docs/Assets/BingoMachines/R2_SoundConfig.json")));
}

// A run of the host over a documents folder of the caller's, so that a second
// run starts where the first left off.
std::string runHostIn(testsupport::LocalWorld& world, const std::string& docs, const std::string& script,
                      long long frames) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = script;
  o.documents = docs;
  o.args = {"--backend", world.baseUrl(), "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
            "--frames", std::to_string(frames)};
  const testsupport::HostRunResult run = testsupport::runHost(o);
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

std::vector<std::string> playersRead(testsupport::LocalWorld& world) {
  std::vector<std::string> out;
  for (const Json::Value& c : world.calls())
    if (c["method"].asString() == "User.getData") out.push_back(c["player"].asString());
  return out;
}

TEST(StartupRun, TwoStartsInOneDocumentsFolderKeepThePlayerAndItsRecord) {
  testsupport::LocalWorld world;
  TempDir docs;
  const std::string script = std::string("at frame 260 ") + kPlayAsGuest + "\n";
  const std::string first = runHostIn(world, docs.file("docs"), script, 800);
  ASSERT_NE(first.find("ZPLoadingStub::LoadingUpdateCompleted"), std::string::npos) << first;
  const std::vector<std::string> firstPlayers = playersRead(world);
  ASSERT_EQ(firstPlayers.size(), 1u);
  const std::string player = firstPlayers[0];
  const Json::Value record = world.records(player)["stored"];
  ASSERT_TRUE(record.isMember("firstName")) << "the first start saved the new player";

  const std::size_t before = world.calls().size();
  const std::string second = runHostIn(world, docs.file("docs"), script, 800);
  ASSERT_NE(second.find("ZPLoadingStub::LoadingUpdateCompleted"), std::string::npos) << second;
  EXPECT_EQ(second.find("documents folder is unknown"), std::string::npos) << second;
  std::vector<std::string> methodsAfter;
  const Json::Value calls = world.calls();
  for (Json::ArrayIndex i = static_cast<Json::ArrayIndex>(before); i < calls.size(); ++i)
    methodsAfter.push_back(calls[i]["method"].asString());
  EXPECT_EQ(std::count(methodsAfter.begin(), methodsAfter.end(), "User.getGameId"), 0)
      << "the stored id is used again";
  EXPECT_EQ(playersRead(world), (std::vector<std::string>{player, player}));
  EXPECT_EQ(world.control("GET", "/control/records")["players"].size(), 1u);
  EXPECT_EQ(world.records(player)["stored"]["firstName"], record["firstName"]);
}

// The replies that would have given the player's id are lost after the
// backend issued it (as when the process is killed then); the next start asks
// again and is answered with the device's player, not a new one.
TEST(StartupRun, AnIdWhoseReplyWasLostIsTheDevicesPlayerAtTheNextStart) {
  testsupport::LocalWorld world;
  TempDir docs;
  Json::Value lost;
  lost["method"] = "User.getGameId";
  lost["kind"] = "empty";
  lost["apply"] = true;
  lost["times"] = 3;
  world.fault(lost);
  const std::string script = std::string("at frame 260 ") + kPlayAsGuest + "\n";
  runHostIn(world, docs.file("docs"), script, 500);
  const std::string second = runHostIn(world, docs.file("docs"), script, 800);
  ASSERT_NE(second.find("ZPLoadingStub::LoadingUpdateCompleted"), std::string::npos) << second;

  std::vector<Json::Value> asked;
  for (const Json::Value& c : world.calls())
    if (c["method"].asString() == "User.getGameId") asked.push_back(c["params"]);
  ASSERT_EQ(asked.size(), 4u);
  const std::string device = asked[0][0].asString();
  EXPECT_FALSE(device.empty()) << "the launch stores the device's identifier under \"deviceId\"";
  for (const Json::Value& p : asked) EXPECT_EQ(p[0].asString(), device);
  const std::vector<std::string> players = playersRead(world);
  ASSERT_EQ(players.size(), 1u);
  // The backend knows this device by that one player.
  Json::Value request;
  request["jsonrpc"] = "2.0";
  request["id"] = 1;
  request["method"] = "User.getGameId";
  request["params"] = asked[0];
  EXPECT_EQ(world.control("POST", "/jsonrpc/v1/", request)["result"]["data"]["id"].asString(), players[0]);
}

}  // namespace
