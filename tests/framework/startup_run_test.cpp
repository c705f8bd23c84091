// test-labels: gl net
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
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "LocalWorld.h"
#include "TestSupport.h"
#include "engine/Image.h"

namespace {

using testsupport::TempDir;
using testsupport::testOutputDir;
using testsupport::writeFile;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

struct HostRun {
  int status = -1;
  std::string output;
  std::vector<std::string> bar;  // "startup: loading bar V" values in order
  int count(const std::string& text) const {
    int n = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
  }
};

HostRun runHost(testsupport::LocalWorld& world, const std::string& script, long long frames,
                const std::vector<std::string>& shots = {}) {
  TempDir dir;
  EXPECT_TRUE(writeFile(dir.file("script.txt"), script));
  std::string command = quoted(QND_DESKTOP_HOST) + " --headless --documents " + quoted(dir.file("docs")) +
                        " --backend " + quoted(world.baseUrl()) + " --frames " + std::to_string(frames) +
                        " --script " + quoted(dir.file("script.txt"));
  for (const std::string& s : shots) command += " --screenshot-at " + quoted(s);
  HostRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream lines(run.output);
  const std::string mark = "startup: loading bar ";
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find(mark);
    if (at != std::string::npos) run.bar.push_back(line.substr(at + mark.size()));
  }
  return run;
}

std::vector<std::string> oneLoad() {
  std::vector<std::string> out;
  for (int k = 1; k <= 18; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(1.0f - (20.0f - k) / 19.0f));
    out.push_back(text);
  }
  out.push_back("1");
  return out;
}

std::vector<std::string> methods(testsupport::LocalWorld& world) {
  std::vector<std::string> out;
  for (const Json::Value& c : world.calls()) out.push_back(c["method"].asString());
  return out;
}

std::string shot(const std::string& name) { return testOutputDir() + "/startup_" + name + ".png"; }

struct Probe {
  const char* what;
  int x, y;
  int r, g, b;
};

void expectProbes(const std::string& path, const std::vector<Probe>& probes) {
  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(path, image, &error)) << path << ": " << error;
  for (const Probe& p : probes) {
    const uint8_t* px = &image.rgba[(static_cast<size_t>(p.y) * image.width + p.x) * 4];
    const std::string got = std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]);
    EXPECT_NEAR(px[0], p.r, 40) << path << ": " << p.what << " is " << got;
    EXPECT_NEAR(px[1], p.g, 40) << path << ": " << p.what << " is " << got;
    EXPECT_NEAR(px[2], p.b, 40) << path << ": " << p.what << " is " << got;
  }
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
  const std::vector<std::string> calls = methods(world);
  for (const std::string& v : run.bar) std::cout << "loading bar " << v << "\n";
  for (const std::string& m : calls) std::cout << "backend " << m << "\n";
  const std::vector<std::string> road = {"User.getGameId", "GameData.getGameConfig", "GameData.getGameData",
                                         "User.getServerTime", "User.getData"};
  ASSERT_GE(calls.size(), road.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), road);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "GameData.getBingoMachineConfig"), 1);

  expectProbes(shot("splash"), {{"first logo's sky", 20, 20, 11, 37, 72}});
  expectProbes(shot("login"),
               {{"guest button", 300, 500, 235, 130, 25}, {"login button", 300, 380, 60, 95, 180}});
  expectProbes(shot("loading"), {{"bar filled at its left", 190, 480, 80, 210, 80},
                                 {"bar empty at its right", 785, 480, 18, 8, 51}});
}

TEST(StartupRun, AMethodFailingThreeTimesShowsTheRetryPopupAndTryAgainGoesOn) {
  testsupport::LocalWorld world;
  world.failNext("User.getData", 3);
  HostRun run =
      runHost(world, std::string("at frame 260 ") + kPlayAsGuest + "\nat frame 600 " + kTryAgain + "\n", 1100,
              {"590:" + shot("retry_popup")});
  ASSERT_EQ(run.status, 0) << run.output;
  expectProbes(shot("retry_popup"), {{"Try again", 330, 440, 80, 200, 80}});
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

}  // namespace
