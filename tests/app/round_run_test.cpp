// test-labels: gl net
// A whole round by touches on the desktop host against the local world with
// three bots: the first room entered, two cards bought (their energy taken in
// the ledger), the waiting room's countdown, the round screen, every called
// number on the player's two cards daubed by a tap at its cell, BINGO on the
// card whose line completes, the claim verified and ranked first, the bots'
// claim ending the round, the first-place banner, the results with their
// rewards, and Play again reaching a new card selection. Screenshots of the
// round screen, the ranking list, the banner and the results are checked by
// probe pixels; the ledger, the backend's record and the game's record agree
// on coins, energy and XP after the round.
//
// The dealer's seed fixes the cards and the call order; the test deals them
// again with the game server's own dealer to know which cells to tap. The
// numbers are called by the test, each when the host reaches its frame (the
// host logs the frames it writes as screenshots), so the script's taps follow
// the calls however slowly a loaded machine runs the host.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "gameserver/Bots.h"
#include "gameserver/Cards.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::testOutputDir;

constexpr uint32_t kSeed = 25227;
constexpr int kBots = 3;
// Game server timing: deal to countdown and the countdown's ticks; the
// server's own calls never come (the test calls every number).
constexpr int kDealDelayMs = 500, kCountdown = 3, kTickMs = 1000, kNever = 600000;
// The frame of the tap that buys two cards; the deal follows at once.
constexpr long long kBuyFrame = 1460;
// The frame at which the test calls the first number (the round screen is up
// well before), and the frames between calls (the wheel spins 60 of them).
constexpr long long kFirstCall = 2000, kCallFrames = 150;
// After a number's call: frames until its cells are tapped.
constexpr long long kTapDelay = 90;

// The frame at which the k-th number (1-based) is called.
long long callFrame(int k) { return kFirstCall + kCallFrames * (k - 1); }

// The deal of the seed as the game server makes it for the first room: its
// call order, then the bots' cards, then the player's two cards.
struct Deal {
  std::vector<int> calls;
  std::vector<std::vector<int32_t>> botCards;
  std::vector<int32_t> cards[2];
};

Deal dealOf(uint32_t seed) {
  localworld::game::Dealer dealer(seed);
  Deal d;
  const std::vector<int> pool = dealer.pool();
  d.calls.assign(pool.rbegin(), pool.rend());  // numbers are called from the back of the pool
  int nextBot = 0, nextUserId = 0;
  for (const auto& bot : localworld::game::makeBots(kBots, dealer, nextBot, nextUserId))
    for (const auto& c : bot.cards) d.botCards.push_back(c.cells);
  d.cards[0] = dealer.card();
  d.cards[1] = dealer.card();
  return d;
}

// How many numbers are called when a line of the card is first complete.
int lineAfter(const std::vector<int32_t>& cells, const std::vector<int>& calls) {
  std::set<int> called;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    called.insert(calls[k]);
    if (localworld::game::lineComplete(cells, called)) return static_cast<int>(k + 1);
  }
  return static_cast<int>(calls.size()) + 1;
}

// A cell of card 0 or 1 in window pixels (960 x 640, y down): the cells are
// 33.5 x 35.5 points apart from (148, 221), the second card 175 points right.
std::string cellAt(int card, int cell) {
  const double x = 148 + 175 * card + 33.5 * (cell % 5), y = 221 - 35.5 * (cell / 5);
  std::ostringstream s;
  s << static_cast<int>(2 * x) << "," << static_cast<int>(640 - 2 * y);
  return s.str();
}

std::string bingoButton(int card) {
  return std::to_string(2 * (215 + 175 * card)) + "," + std::to_string(640 - 84);
}

std::string shot(const std::string& name) { return testOutputDir() + "/round_" + name + ".png"; }

struct Player {
  std::string id;
  Json::Value balance;
};

Player theOnePlayer(testsupport::LocalWorld& world) {
  Player out;
  int players = 0;
  const Json::Value ledger = world.control("GET", "/control/ledger");
  for (const Json::Value& b : ledger["balances"]) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    out = {b["player"].asString(), b};
  }
  return players == 1 ? out : Player{};
}

// True when the screenshot passes every probe; the misses are not reported.
bool probesHold(const std::string& path, const std::vector<testsupport::ImageProbe>& probes) {
  testing::TestPartResultArray misses;
  {
    testing::ScopedFakeTestPartResultReporter quiet(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &misses);
    expectImageProbes(path, probes);
  }
  return misses.size() == 0;
}

// The room the one (not bot) player is in; "" when none.
std::string roomOfThePlayer(testsupport::LocalWorld& world) {
  const Json::Value state = world.control("GET", "/control/game/state");
  for (const Json::Value& room : state["rooms"])
    for (const Json::Value& p : room["players"])
      if (!p["bot"].asBool()) return room["name"].asString();
  return "";
}

int numberOf(const Json::Value& v) {
  if (v.isMember("N")) return std::stoi(v["N"].asString());
  if (v.isString()) return std::stoi(v.asString());
  return v.asInt();
}

TEST(RoundRun, AWholeRoundByTouchesFromCardSelectionBackToCardSelection) {
  const Deal deal = dealOf(kSeed);
  // The plan rests on this deal: card 0 completes a line at the 7th number,
  // card 1 none before the round ends, and the bots' first line comes later.
  // A bot claims when the number after the completing one has been called, at
  // the time of the next call, which it takes instead: its claim is the
  // round's second bingo and ends it.
  const int line = lineAfter(deal.cards[0], deal.calls);
  int botLine = 99;
  for (const auto& c : deal.botCards) botLine = std::min(botLine, lineAfter(c, deal.calls));
  ASSERT_EQ(line, 7);
  ASSERT_GT(lineAfter(deal.cards[1], deal.calls), botLine + 1);
  ASSERT_GE(botLine, line + 3);
  const int lastNumber = botLine + 1;  // the last number called

  std::ostringstream script;
  // Guest login, the login bonus view closed, the first room tapped twice
  // (download, then enter), two cards; then the cells of each called number
  // on the cards, BINGO on card 0 once its line is complete, and Play again.
  script << "at frame 260 touch 300,500\n"
            "at frame 1100 key back\n"
            "at frame 1160 touch 480,340\n"
            "at frame 1260 touch 480,340\n"
            "at frame "
         << kBuyFrame << " touch 380,340\n";
  int taps = 0;
  for (int k = 1; k <= lastNumber; ++k) {
    const int n = deal.calls[static_cast<std::size_t>(k - 1)];
    long long at = callFrame(k) + kTapDelay;
    for (int card = 0; card < 2; ++card) {
      if (card == 0 && k > line) continue;  // the claimed card takes no more taps
      const auto& cells = deal.cards[card];
      const auto it = std::find(cells.begin(), cells.end(), n);
      if (it == cells.end()) continue;
      script << "at frame " << at << " touch " << cellAt(card, static_cast<int>(it - cells.begin())) << "\n";
      at += 3;
      ++taps;
    }
    if (k == line) script << "at frame " << at + 10 << " touch " << bingoButton(0) << "\n";
  }
  // The call after the last number: a bot claims instead and the round ends.
  const long long roundEnd = callFrame(lastNumber + 1);
  const long long landed = callFrame(line - 1) + 120;  // the wheel has landed, the next spin not begun
  const long long board = callFrame(line + 1) + 90;
  // The banner stays 5 s by the clock, which a host under load spends in
  // fewer frames: one of a few shots over its time shows it.
  std::vector<long long> banners;
  for (long long f = roundEnd + 30; f <= roundEnd + 330; f += 30) banners.push_back(f);
  const long long results = roundEnd + 300 + 600;  // the banner's 5 s, then the count-up
  const long long playAgain = results + 40;
  script << "at frame " << playAgain << " touch 620,560  # Play again\n";
  ASSERT_GT(taps, 5);

  testsupport::LocalWorld world;
  Json::Value timing;
  timing["dealDelayMs"] = kDealDelayMs;
  timing["countdownSeconds"] = kCountdown;
  timing["tickMs"] = kTickMs;
  timing["startDelayMs"] = kNever;
  timing["callIntervalMs"] = kNever;
  timing["bots"] = kBots;
  timing["bingosPerRound"] = 2;
  world.control("POST", "/control/game/timing", timing);
  Json::Value seed;
  seed["seed"] = kSeed;
  world.control("POST", "/control/game/seed", seed);

  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = script.str();
  o.timeoutMs = 240000;
  o.args = {"--backend",     world.baseUrl(),
            "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
            "--frames",      std::to_string(playAgain + 300)};
  for (const auto& [frame, name] : std::vector<std::pair<long long, std::string>>{
           {landed, "landed"}, {board, "leaderboard"}, {results, "results"}}) {
    o.args.push_back("--screenshot-at");
    o.args.push_back(std::to_string(frame) + ":" + shot(name));
  }
  for (long long f : banners) {
    o.args.push_back("--screenshot-at");
    o.args.push_back(std::to_string(f) + ":" + shot("banner_" + std::to_string(f - roundEnd)));
  }
  // The calls: a shot of each call's frame tells when the host is there.
  testsupport::TempDir ticks;
  std::map<long long, int> calls;
  for (int k = 1; k <= lastNumber + 1; ++k) {
    calls[callFrame(k)] = k;
    o.args.push_back("--screenshot-at");
    o.args.push_back(std::to_string(callFrame(k)) + ":" + ticks.file("call" + std::to_string(k) + ".png"));
  }
  int called = 0;
  std::string callFailure;
  o.onLine = [&](const std::string& out) {
    const std::size_t at = out.find("desktop: frame ");
    if (at == std::string::npos || out.find(" written to ") == std::string::npos) return true;
    const auto it = calls.find(std::atoll(out.c_str() + at + 15));
    if (it == calls.end()) return true;
    try {
      Json::Value body;
      body["room"] = roomOfThePlayer(world);
      world.control("POST", "/control/game/call", body);
      ++called;
    } catch (const std::exception& e) {
      callFailure += "call " + std::to_string(it->second) + ": " + e.what() + "\n";
    }
    return true;
  };
  const testsupport::HostRunResult run = testsupport::runHost(o);
  // The script and the whole output beside the screenshots, for a failure's reader.
  testsupport::writeFile(testOutputDir() + "/round_script.txt", o.script);
  testsupport::writeFile(testOutputDir() + "/round_host.log", run.output);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(callFailure, "");
  EXPECT_EQ(called, lastNumber + 1);
  const std::string worldLog = world.log();
  testsupport::writeFile(testOutputDir() + "/round_world.log", worldLog);

  // The deal and the round as planned.
  const Json::Value state = world.control("GET", "/control/game/state");
  EXPECT_TRUE(run.contains("CARDSELECTRESPONSE result OK")) << run.output;
  EXPECT_EQ(run.count("GamePlayScreen::OnRoundCompleted"), 1);
  // One verification of the player's one claim, accepted, first of two.
  const Player player = theOnePlayer(world);
  ASSERT_FALSE(player.id.empty()) << world.control("GET", "/control/ledger").toStyledString();
  int playerClaims = 0, accepted = 0;
  for (const Json::Value& c : state["claims"]) {
    if (c["player"].asString() != player.id) continue;
    ++playerClaims;
    accepted += c["accepted"].asBool() ? 1 : 0;
    EXPECT_EQ(c["card"].asInt(), 0);
  }
  EXPECT_EQ(playerClaims, 1) << state.toStyledString();
  EXPECT_EQ(accepted, 1) << state.toStyledString();
  testsupport::HostRunResult worldRun;
  worldRun.output = worldLog;
  EXPECT_EQ(worldRun.count(player.id + ": VERIFY_BINGO"), 1) << worldLog;

  // Every tap daubed: the daubs the client reports are the numbers tapped.
  EXPECT_EQ(run.count("Box: daubed ") - run.count(" silently"), taps);

  // Results, rewards and the way back to a new card selection.
  EXPECT_TRUE(run.contains("RoundCompleteView: leaving with")) << run.output;
  EXPECT_EQ(run.count("cardselection bg path"), 2) << run.output;

  // The ledger, the backend's record and the game's record agree.
  const std::vector<std::string> left = run.after("RoundCompleteView: leaving with ");
  ASSERT_EQ(left.size(), 1u) << run.output;
  long long coins = -1, xp = -1, energy = -1;
  ASSERT_EQ(std::sscanf(left[0].c_str(), "coins %lld xp %lld energy %lld", &coins, &xp, &energy), 3)
      << left[0];
  EXPECT_EQ(player.balance["coins"].asInt64(), coins);
  EXPECT_EQ(player.balance["xp"].asInt64(), xp);
  EXPECT_EQ(player.balance["energy"].asInt64(), energy);
  EXPECT_GT(xp, 0);
  const Json::Value data = world.records(player.id)["data"];
  EXPECT_EQ(numberOf(data["coins"]), coins) << data.toStyledString();
  EXPECT_EQ(numberOf(data["xp"]), xp) << data.toStyledString();
  EXPECT_EQ(numberOf(data["energy"]), energy) << data.toStyledString();

  // The first number (35) daubed on card 0 and marked on the chart, the
  // latest landed ball at the strip's head.
  expectImageProbes(shot("landed"),
                    {{"daub mark of card 0's 35", 420, 216, 253, 37, 38},
                     {"chart's dot of 35", 96, 409, 229, 57, 53},
                     {"the strip's newest ball", 302, 56, 255, 255, 255},
                     {"ranking toggle", 124, 600, 236, 182, 43}},
                    960, 640);
  expectImageProbes(shot("leaderboard"), {{"the player's ranked row", 40, 330, 211, 220, 225},
                                          {"first place's holder", 196, 340, 226, 171, 48},
                                          {"chart toggle", 124, 600, 67, 181, 243},
                                          {"card 0's bingo result", 400, 330, 33, 100, 37},
                                          {"card 0's spent BINGO button", 340, 556, 116, 40, 21}});
  int bannerShots = 0;
  for (long long f : banners)
    bannerShots += probesHold(shot("banner_" + std::to_string(f - roundEnd)),
                              {{"first-place banner", 480, 400, 231, 166, 42},
                               {"first-place banner's top", 200, 220, 251, 201, 91}});
  EXPECT_GE(bannerShots, 1) << "no shot after the round's end shows the first-place banner";
  expectImageProbes(shot("results"), {{"results panel", 480, 300, 32, 88, 181},
                                      {"Close", 340, 560, 217, 54, 62},
                                      {"Play again", 520, 540, 80, 195, 80}});
}

}  // namespace
