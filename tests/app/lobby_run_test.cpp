// test-labels: gl net
// test-processors: 3
// The lobby as the desktop host runs it against the local world: from the
// guest login over the loading road to the room carousel, under the first
// start's daily login bonus view; swipes move the centred tile and back, a tap
// on the ready first room opens its card selection, and the game server sees
// the login and, once cards are chosen, the room selection. The carousel in
// an SDL2 window draws the frames the headless run draws. The vacation lobby
// shows its destinations, ticket and lock, and flies into a destination's card
// selection. The day's bonus is credited once
// through the backend, a second start on the same day in the same documents
// folder credits nothing, and a start on the next day credits the next day's
// bonus once. The game server stopped and started again mid-run shows the
// connection-lost popup and then the connecting modal once each, and the
// session logs in again; the device's network off and on shows the lost popup
// once and closes it, while the game-server socket and its login stand. The
// run's first login puts the news popup over the carousel, under the day's
// bonus view; the back key leaves it, Continue closes it, Download opens the
// sibling game's store page, and a later login of the run shows no second
// one. Runs
// are paced at 60 frames a second; the world is driven at frames the host
// reports by the screenshots it writes.
#include <gtest/gtest.h>
#include <json/json.h>

#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::ImageProbe;
using testsupport::TempDir;
using testsupport::testOutputDir;

std::string shot(const std::string& name) { return testOutputDir() + "/lobby_" + name + ".png"; }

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

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

Json::Value readJson(const std::string& path) {
  Json::Value value;
  std::ifstream in(path);
  in >> value;
  return value;
}

// The one (not bot) player of the world and its energy in the ledger.
struct Balance {
  std::string player;
  int energy = -1;
};

Balance theOnePlayer(testsupport::LocalWorld& world) {
  Balance out;
  int players = 0;
  const Json::Value ledger = world.control("GET", "/control/ledger");
  for (const Json::Value& b : ledger["balances"]) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    out = {b["player"].asString(), b["energy"].asInt()};
  }
  return players == 1 ? out : Balance{};
}

// Screens log the sprite sheets they load; these are loaded once per showing.
const char* const kBonusView = "filename = DailyLoginBonusView_00";
const char* const kLostPopup = "filename = ConnectionLostScreen_00";
const char* const kConnectingModal = "filename = ConnectingToServerScreen_00";
const char* const kLogin = "QNDGVBGameManager::OnLogin YES";
const char* const kNewsPopup = "filename = GVBFinalUpdate_00";
const char* const kQuitPopup = "filename = QuitPopup_00";
const char* const kRoadEnded = "ZPLoadingStub::LoadingUpdateCompleted";

// Window pixels (960 x 640, y from the top).
const char* const kGuestLogin = "at frame 260 touch 300,500\n";
const char* const kCollect = "at frame 1100 touch 660,488  # the login bonus view's Collect\n";

const ImageProbe kLighthouseCentred = {"lighthouse tile centred", 450, 320, 121, 47, 23};
// The harbour needs level 1, which a new player has: its tile is open.
const ImageProbe kHarbourCentred = {"harbour tile centred", 450, 320, 19, 95, 132};

TEST(LobbyRun, GuestToTheCarouselSwipesAndARoomsCardSelection) {
  testsupport::LocalWorld world;
  TempDir docs;
  const std::string script = std::string(kGuestLogin) + kCollect +
                             "# a swipe to the left: the next room to the centre\n"
                             "at frame 1200 down 700,340\n"
                             "at frame 1202 move 640,340\n"
                             "at frame 1204 move 580,340\n"
                             "at frame 1206 up 580,340\n"
                             "# a swipe to the right: the first room again\n"
                             "at frame 1280 down 300,340\n"
                             "at frame 1282 move 360,340\n"
                             "at frame 1284 move 420,340\n"
                             "at frame 1286 up 420,340\n"
                             "# the centred first room, extracted on the road, opens card selection\n"
                             "at frame 1360 touch 480,340\n"
                             "# two cards\n"
                             "at frame 1560 touch 380,340\n";
  Json::Value stateBeforeCards;
  std::string worldLogBeforeCards;
  testsupport::HostRunOptions o =
      hostOptions(world, docs.file("docs"), script, 1800,
                  {"1090:" + shot("bonus"), "1190:" + shot("carousel"), "1270:" + shot("swiped_left"),
                   "1350:" + shot("swiped_right"), "1550:" + shot("card_selection")});
  o.onLine = [&](const std::string& line) {
    if (line.find("desktop: frame 1550 written") == std::string::npos) return true;
    stateBeforeCards = world.control("GET", "/control/game/state");
    worldLogBeforeCards = world.log();
    return false;
  };
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count(kRoadEnded), 1);
  EXPECT_EQ(run.count(kBonusView), 1) << "the first start of the day shows the bonus";
  EXPECT_EQ(run.count(kLogin), 1);
  EXPECT_EQ(run.count("RoomSelectionScreen: card selection for lighthouse (category 2)"), 1) << run.output;
  EXPECT_EQ(run.count("CardSelectionScreen: 2 cards for"), 1) << run.output;

  // Card selection open: the player is logged in and has no room yet; the
  // room is asked for when the cards are chosen, in the tapped room's category.
  EXPECT_EQ(occurrences(worldLogBeforeCards, "[game] login "), 1) << worldLogBeforeCards;
  EXPECT_EQ(stateBeforeCards["players"].size(), 1u) << stateBeforeCards.toStyledString();
  EXPECT_EQ(stateBeforeCards["rooms"].size(), 0u) << stateBeforeCards.toStyledString();
  EXPECT_EQ(occurrences(worldLogBeforeCards, ": ROOMSELECT "), 0) << worldLogBeforeCards;
  const std::string worldLog = world.log();
  EXPECT_EQ(occurrences(worldLog, "[game] login "), 1) << worldLog;
  EXPECT_EQ(occurrences(worldLog, ": ROOMSELECT 2 -> Room_2_"), 1) << worldLog;
  EXPECT_EQ(occurrences(worldLog, ": CARDSELECT 2 in Room_2_"), 1) << worldLog;

  expectImageProbes(shot("bonus"), {{"Collect", 600, 470, 79, 193, 79}}, 960, 640);
  expectImageProbes(shot("carousel"), {kLighthouseCentred}, 960, 640);
  expectImageProbes(shot("swiped_left"), {kHarbourCentred});
  expectImageProbes(shot("swiped_right"), {kLighthouseCentred});
  expectImageProbes(shot("card_selection"), {{"two-card button", 380, 250, 241, 192, 47}});
}

// The day's bonus from the world's own sheets: a new player's energy from the
// defaults, the first day's reward on top, credited through the backend; a
// second start on the same day in the same documents folder shows no bonus
// view and leaves the ledger as it was. The game counts days by the backend's
// time (fetched on the loading road, then carried on by the device's clock),
// so the next day is a start whose backend answers a time a day and some
// minutes later: the view shows again and the second day's reward is credited
// once.
TEST(LobbyRun, TheDaysLoginBonusIsCreditedOnceNotAgainThatDayAndOnceMoreTheNextDay) {
  const int defaultEnergy =
      readJson(std::string(QND_WORLD_FIXTURES) + "/sheets/userDefaults.json")[0]["energy"].asInt();
  const Json::Value days = readJson(std::string(QND_WORLD_FIXTURES) + "/sheets/loginBonus.json");
  ASSERT_TRUE(days.isArray() && days.size() > 0u);
  const int firstDay = days[0]["reward"].asInt();
  ASSERT_GT(firstDay, 0);

  testsupport::LocalWorld world;
  TempDir docs;
  const testsupport::HostRunResult first =
      testsupport::runHost(hostOptions(world, docs.file("docs"), std::string(kGuestLogin) + kCollect, 1300));
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(first.count(kRoadEnded), 1) << first.output;
  EXPECT_EQ(first.count(kBonusView), 1);
  const Balance afterFirst = theOnePlayer(world);
  ASSERT_FALSE(afterFirst.player.empty()) << world.log();
  EXPECT_EQ(afterFirst.energy, defaultEnergy + firstDay);
  const Json::Value entries = world.ledger(afterFirst.player)["entries"];

  const testsupport::HostRunResult second = testsupport::runHost(hostOptions(
      world, docs.file("docs"), std::string(kGuestLogin) + kCollect, 1300, {"1290:" + shot("second_start")}));
  ASSERT_EQ(second.status, 0) << second.output;
  ASSERT_EQ(second.count(kRoadEnded), 1) << second.output;
  EXPECT_EQ(second.count(kLogin), 1) << "the second start reached the carousel's session";
  EXPECT_EQ(second.count(kBonusView), 0) << "one bonus a day";
  const Balance afterSecond = theOnePlayer(world);
  EXPECT_EQ(afterSecond.player, afterFirst.player);
  EXPECT_EQ(afterSecond.energy, afterFirst.energy);
  int energyMoved = 0;
  const Json::Value later = world.ledger(afterFirst.player)["entries"];
  for (Json::ArrayIndex i = entries.size(); i < later.size(); ++i) energyMoved += later[i]["energy"].asInt();
  EXPECT_EQ(energyMoved, 0) << later.toStyledString();
  expectImageProbes(shot("second_start"), {kLighthouseCentred});

  ASSERT_GT(days.size(), 1u);
  const int secondDay = days[1]["reward"].asInt();
  Json::Value nextDay;
  nextDay["data"]["time"] = static_cast<Json::Int64>(std::time(nullptr)) + 86400 + 600;
  world.answerNext("User.getServerTime", nextDay);
  const testsupport::HostRunResult third = testsupport::runHost(hostOptions(
      world, docs.file("docs"), std::string(kGuestLogin) + kCollect, 1300, {"1090:" + shot("next_day")}));
  ASSERT_EQ(third.status, 0) << third.output;
  ASSERT_EQ(third.count(kRoadEnded), 1) << third.output;
  EXPECT_EQ(third.count(kBonusView), 1) << "the next day's bonus";
  const Balance afterThird = theOnePlayer(world);
  EXPECT_EQ(afterThird.player, afterFirst.player);
  EXPECT_EQ(afterThird.energy, afterSecond.energy + secondDay);
  energyMoved = 0;
  const Json::Value last = world.ledger(afterFirst.player)["entries"];
  for (Json::ArrayIndex i = later.size(); i < last.size(); ++i) energyMoved += last[i]["energy"].asInt();
  EXPECT_EQ(energyMoved, secondDay) << last.toStyledString();
  expectImageProbes(shot("next_day"), {{"Collect", 600, 470, 79, 193, 79},
                                       {"the second day's card, today's", 340, 390, 243, 171, 18},
                                       {"the first day's card, not today's", 230, 390, 56, 45, 130}});
}

// The game server stopped once the carousel shows and started again while the
// connection-lost popup is up; its Try again (a hundred frames after the
// start, which the world answers in milliseconds) shows the connecting modal,
// once, and the session logs in again.
TEST(LobbyRun, TheGameServerStoppedAndStartedShowsTheLostPopupThenTheConnectingModalAndLogsInAgain) {
  testsupport::LocalWorld world;
  TempDir docs;
  testsupport::HostRunOptions o =
      hostOptions(world, docs.file("docs"),
                  std::string(kGuestLogin) + kCollect + "at frame 1500 touch 480,440  # Try again\n", 2200,
                  {"1190:" + shot("before_stop"), "1400:" + shot("stopped"), "2190:" + shot("after_start")});
  o.onLine = [&world](const std::string& line) {
    if (line.find("desktop: frame 1190 written") != std::string::npos)
      world.control("POST", "/control/game/stop");
    if (line.find("desktop: frame 1400 written") != std::string::npos) {
      world.control("POST", "/control/game/start");
      return false;
    }
    return true;
  };
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::size_t mark = run.output.find("desktop: frame 1190 written");
  ASSERT_NE(mark, std::string::npos);
  const std::string after = run.output.substr(mark);
  EXPECT_EQ(occurrences(after, kLostPopup), 1) << after;
  EXPECT_EQ(occurrences(after, kConnectingModal), 1) << after;
  EXPECT_LT(after.find(kLostPopup), after.find(kConnectingModal));
  EXPECT_EQ(occurrences(after, kLogin), 1) << "the session logged in again";
  EXPECT_EQ(occurrences(world.log(), "[game] login "), 2) << world.log();
  expectImageProbes(shot("stopped"), {{"Try again", 400, 460, 80, 200, 80}});
  expectImageProbes(shot("after_start"), {kLighthouseCentred});
}

// The same carousel frames in an SDL2 window (on an X server of the run's
// own) as headless: the two runs go side by side against worlds of their own.
TEST(LobbyRun, TheCarouselInAWindowDrawsTheFramesOfTheHeadlessRun) {
  const std::string script = std::string(kGuestLogin) + kCollect +
                             "at frame 1200 down 700,340\n"
                             "at frame 1202 move 640,340\n"
                             "at frame 1204 move 580,340\n"
                             "at frame 1206 up 580,340\n";
  testsupport::LocalWorld headlessWorld, windowWorld;
  TempDir headlessDocs, windowDocs;
  testsupport::HostRunOptions headless =
      hostOptions(headlessWorld, headlessDocs.file("docs"), script, 1300,
                  {"1190:" + shot("headless_carousel"), "1270:" + shot("headless_swiped")});
  testsupport::HostRunOptions window =
      hostOptions(windowWorld, windowDocs.file("docs"), script, 1300,
                  {"1190:" + shot("window_carousel"), "1270:" + shot("window_swiped")});
  window.windowed = true;
  testsupport::HostRunResult headlessRun, windowRun;
  std::thread other([&] { headlessRun = testsupport::runHost(headless); });
  windowRun = testsupport::runHost(window);
  other.join();
  if (!windowRun.skipped.empty()) GTEST_SKIP() << windowRun.skipped;
  ASSERT_EQ(headlessRun.status, 0) << headlessRun.output;
  ASSERT_EQ(windowRun.status, 0) << windowRun.output;
  EXPECT_TRUE(headlessRun.contains("desktop: headless view of 960 x 640 pixels")) << headlessRun.output;
  EXPECT_TRUE(windowRun.contains("desktop: window view of 960 x 640 pixels")) << windowRun.output;
  EXPECT_EQ(windowRun.count(kBonusView), 1);
  EXPECT_EQ(windowRun.count(kLogin), 1);

  expectImageProbes(shot("window_carousel"), {kLighthouseCentred}, 960, 640);
  expectImageProbes(shot("window_swiped"), {kHarbourCentred}, 960, 640);
  testsupport::expectSimilarImages(shot("headless_carousel"), shot("window_carousel"));
  testsupport::expectSimilarImages(shot("headless_swiped"), shot("window_swiped"));
}

// The device's network off under the carousel: the connectivity watch (every
// 301st frame while online) shows the connection-lost popup once; back on (the
// watch asks every 61st frame while offline), the popup closes by itself and
// sends one zero player update. The game server's socket stood all along, so
// the session keeps its login: no connecting modal and no second login.
TEST(LobbyRun, TheDevicesNetworkOffAndOnShowsTheLostPopupOnceAndKeepsTheLogin) {
  testsupport::LocalWorld world;
  TempDir docs;
  testsupport::HostRunOptions o = hostOptions(
      world, docs.file("docs"),
      std::string(kGuestLogin) + kCollect + "at frame 1200 network off\nat frame 1700 network on\n", 2000,
      {"1690:" + shot("network_off"), "1990:" + shot("network_on")});
  Json::Value stateAfter;
  o.onLine = [&](const std::string& line) {
    if (line.find("desktop: frame 1990 written") == std::string::npos) return true;
    stateAfter = world.control("GET", "/control/game/state");
    return false;
  };
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::size_t mark = run.output.find("desktop: network off");
  ASSERT_NE(mark, std::string::npos) << run.output;
  const std::string after = run.output.substr(mark);
  EXPECT_EQ(occurrences(after, kLostPopup), 1) << after;
  EXPECT_EQ(occurrences(after, kConnectingModal), 0) << after;
  EXPECT_EQ(occurrences(after, "coins : 0, energy : 0, xp: 0"), 1) << "the popup's zero player update\n"
                                                                   << after;
  // ... which went out over the standing socket and was answered.
  const std::string back = run.output.substr(run.output.find("desktop: network on"));
  EXPECT_EQ(occurrences(back, "QNDGVBGameManager SMARTFOX NOT CONNECTED"), 0) << back;
  EXPECT_EQ(occurrences(back, "*playerData->GetInt "), 1) << back;
  EXPECT_EQ(run.count(kLogin), 1) << run.output;
  EXPECT_EQ(occurrences(world.log(), "[game] login "), 1) << world.log();
  EXPECT_EQ(stateAfter["players"].size(), 1u) << "still logged in\n" << stateAfter.toStyledString();
  expectImageProbes(shot("network_off"), {{"Try again", 400, 460, 80, 200, 80}});
  expectImageProbes(shot("network_on"), {kLighthouseCentred});
}

// Three swipes bring the vacation lobby's tile to the centre; a tap fetches
// its bundle and a second one opens the lobby, which stamps in its two
// destinations and then shows the ticket of the open one and the lock and
// level of the one locked by level. The ticket fetches its room's bundle, a
// second tap flies into that room's card selection behind a cloud, and taps
// on the locked one do nothing.
TEST(LobbyRun, TheVacationLobbyShowsItsDestinationsWithTicketAndLockAndItsTicketOpensARoom) {
  testsupport::LocalWorld world;
  TempDir docs;
  std::string script = std::string(kGuestLogin) + kCollect;
  for (int at : {1200, 1250, 1300})
    script += "at frame " + std::to_string(at) + " down 700,340\nat frame " + std::to_string(at + 2) +
              " move 640,340\nat frame " + std::to_string(at + 4) + " move 580,340\nat frame " +
              std::to_string(at + 6) + " up 580,340\n";
  script +=
      "at frame 1360 touch 480,340  # the lobby's bundle\n"
      "at frame 1460 touch 480,340  # into the lobby\n"
      "at frame 1800 touch 362,320  # the locked destination\n"
      "at frame 1810 touch 362,440  # its lock\n"
      "at frame 1820 touch 160,440  # the open one's ticket: its bundle\n"
      "at frame 1950 touch 160,440  # its card selection\n";
  const testsupport::HostRunResult run = testsupport::runHost(
      hostOptions(world, docs.file("docs"), script, 2260,
                  {"1350:" + shot("lobby_tile"), "1560:" + shot("vacation_stamping"),
                   "1790:" + shot("vacation"), "1940:" + shot("vacation_downloaded"),
                   "2040:" + shot("vacation_flight"), "2250:" + shot("vacation_cards")}));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count(": card selection for"), 1) << run.output;
  EXPECT_EQ(run.count("FlightTransitionScreen: card selection for islands"), 1) << run.output;
  EXPECT_EQ(occurrences(world.log(), "islands_v1.zip"), 1) << "one bundle fetch\n" << world.log();
  EXPECT_EQ(occurrences(world.log(), "glacier_v1.zip"), 0) << "the locked room's bundle\n" << world.log();

  const ImageProbe islands = {"islands tile", 200, 300, 22, 137, 113};
  const ImageProbe glacier = {"glacier tile", 340, 300, 91, 115, 161};
  expectImageProbes(shot("lobby_tile"), {{"vacation tile centred", 450, 320, 25, 110, 173}}, 960, 640);
  expectImageProbes(shot("vacation_stamping"), {islands,
                                                glacier,
                                                {"no ticket yet", 160, 424, 146, 220, 255},
                                                {"no lock yet", 362, 440, 149, 222, 255}});
  expectImageProbes(shot("vacation"),
                    {islands,
                     glacier,
                     {"islands' ticket", 160, 424, 247, 199, 54},
                     {"the ticket's end, clear of glacier's level plate", 300, 450, 235, 175, 26},
                     {"glacier's lock", 362, 440, 161, 161, 161},
                     {"glacier's level plate", 430, 504, 83, 55, 103},
                     {"the title, below the top bar", 330, 125, 255, 255, 255}},
                    960, 640);
  expectImageProbes(shot("vacation_downloaded"), {islands, {"islands' ticket", 160, 424, 247, 199, 54}});
  // Mid-flight: card selection left of the cloud, the lobby still right of it.
  expectImageProbes(shot("vacation_flight"), {{"card selection behind the cloud", 60, 600, 45, 203, 163},
                                              {"the cloud", 540, 320, 255, 255, 255},
                                              {"the lobby ahead of the cloud", 920, 300, 120, 209, 255}});
  expectImageProbes(shot("vacation_cards"), {{"two-card button", 380, 250, 241, 191, 47},
                                             {"card selection where the lobby was", 920, 300, 28, 155, 127}});
}

// The news popup's buttons (window pixels) and probes.
const char* const kNewsDownload = "360,428";
const char* const kNewsContinue = "600,428";
const std::vector<ImageProbe> kNewsShown = {{"news panel", 480, 250, 45, 100, 176},
                                            {"Download", 262, 440, 55, 160, 55},
                                            {"Continue", 502, 440, 130, 130, 130}};

// The run's first login pushes the news popup at once and the day's bonus
// view a second later over it: collected, the bonus leaves the news popup on
// the carousel. The back key leaves it up (no quit popup), Continue closes it
// without opening anything. The game server stopped and started again logs
// the session in a second time, and that login shows no second news popup.
TEST(LobbyRun, TheRunsFirstLoginShowsTheNewsPopupUnderTheBonusOnceAndContinueClosesIt) {
  testsupport::LocalWorld world;
  TempDir docs;
  testsupport::HostRunOptions o = hostOptions(
      world, docs.file("docs"),
      std::string(kGuestLogin) + kCollect + "at frame 1200 key back\nat frame 1250 touch " + kNewsContinue +
          "  # Continue\nat frame 1600 touch 480,440  # the lost popup's Try again\n",
      2300,
      {"1090:" + shot("news_under_bonus"), "1190:" + shot("news"), "1240:" + shot("news_after_back"),
       "1290:" + shot("news_closed"), "1500:" + shot("news_server_stopped"),
       "2290:" + shot("news_second_login")});
  o.newsPopup = true;
  o.onLine = [&world](const std::string& line) {
    if (line.find("desktop: frame 1290 written") != std::string::npos)
      world.control("POST", "/control/game/stop");
    if (line.find("desktop: frame 1500 written") != std::string::npos) {
      world.control("POST", "/control/game/start");
      return false;
    }
    return true;
  };
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count(kBonusView), 1);
  EXPECT_EQ(run.count(kNewsPopup), 1) << "once a run\n" << run.output;
  EXPECT_EQ(run.count(kQuitPopup), 0) << "the back key on the news popup opens nothing";
  EXPECT_EQ(run.count("[desktop] OpenURL"), 0) << "Continue opens nothing";
  EXPECT_EQ(run.count(kLogin), 2) << "the session logged in again\n" << run.output;
  EXPECT_EQ(occurrences(world.log(), "[game] login "), 2) << world.log();
  const std::size_t shown = run.output.find(kNewsPopup);
  ASSERT_NE(shown, std::string::npos);
  EXPECT_LT(shown, run.output.find(kBonusView)) << "the bonus view stacks over the news popup";

  expectImageProbes(shot("news_under_bonus"), {{"Collect", 600, 470, 79, 193, 79}}, 960, 640);
  expectImageProbes(shot("news"), kNewsShown, 960, 640);
  expectImageProbes(shot("news_after_back"), kNewsShown);
  expectImageProbes(shot("news_closed"), {kLighthouseCentred});
  expectImageProbes(shot("news_server_stopped"), {{"Try again", 400, 460, 80, 200, 80}});
  expectImageProbes(shot("news_second_login"), {kLighthouseCentred});
}

// Download on the news popup opens the sibling game's page in the store (the
// desktop shell logs the address) and closes the popup.
TEST(LobbyRun, TheNewsPopupsDownloadOpensTheSiblingGamesStorePageAndClosesIt) {
  testsupport::LocalWorld world;
  TempDir docs;
  testsupport::HostRunOptions o = hostOptions(
      world, docs.file("docs"),
      std::string(kGuestLogin) + kCollect + "at frame 1200 touch " + kNewsDownload + "  # Download\n", 1300,
      {"1190:" + shot("news_download"), "1290:" + shot("news_downloaded")});
  o.newsPopup = true;
  const testsupport::HostRunResult run = testsupport::runHost(o);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count(kNewsPopup), 1) << run.output;
  const std::vector<std::string> opened = run.after("[desktop] OpenURL | ");
  ASSERT_EQ(opened.size(), 1u) << run.output;
  const std::string& url = opened[0];
  const std::size_t query = url.find('?');
  ASSERT_NE(query, std::string::npos) << url;
  const std::size_t host = url.find("://");
  ASSERT_NE(host, std::string::npos) << url;
  EXPECT_EQ(url.substr(url.find('/', host + 3), query - url.find('/', host + 3)), "/store/apps/details")
      << url;
  std::vector<std::string> keys;
  for (std::size_t at = query + 1; at <= url.size();) {
    std::size_t end = url.find('&', at);
    if (end == std::string::npos) end = url.size();
    keys.push_back(url.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(keys.size(), 2u) << url;
  EXPECT_EQ(keys[0].rfind("id=", 0), 0u) << url;
  EXPECT_GT(keys[0].size(), 3u) << "a package name\n" << url;
  EXPECT_EQ(keys[1], "hl=en") << url;

  expectImageProbes(shot("news_download"), kNewsShown, 960, 640);
  expectImageProbes(shot("news_downloaded"), {kLighthouseCentred});
}

}  // namespace
