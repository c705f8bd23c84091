// test-labels: gl net
// test-processors: 3
// A whole round by touches on the desktop host against the local world with
// three bots: the first room entered, two cards bought (their energy taken in
// the ledger), the waiting room's countdown, the round screen with the
// power-up HUD, every called number on the player's two cards daubed by a tap
// at its cell, BINGO on the card whose line completes, the claim verified and
// ranked first, the bots' claim ending the round, the first-place banner, the
// results with their rewards, and Play again reaching a new card selection,
// where the first bingo's achievement is paid. Screenshots of the round
// screen, the ranking list, the banner and the results are checked by probe
// pixels; the game's record as the results leave it agrees with the ledger
// (and the backend's record) up to the results' credit, and the ledger holds
// nothing after it but the achievement's reward.
//
// The same round also runs in an SDL2 window (on an X server of the run's
// own) beside a headless twin, each against a world of its own.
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
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "RoundRunSupport.h"
#include "TestSupport.h"
#include "engine/Image.h"

namespace {

using roundrun::bingoButton;
using roundrun::cellAt;
using roundrun::Deal;
using roundrun::lineAfter;
using roundrun::numberOf;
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
// The first bingo's achievement ("a_1") pays the reward "r_10" of the world's
// fixtures on the card selection after the round: 250 coins, no energy.
constexpr int kFirstBingoCoins = 250;

// The frame at which the k-th number (1-based) is called.
long long callFrame(int k) { return kFirstCall + kCallFrames * (k - 1); }

// The round as the test plays it: the deal, the script and the frames of the
// shots.
struct Plan {
  Deal deal;
  int line = 0, botLine = 99, lastNumber = 0, taps = 0;
  long long roundEnd = 0, landed = 0, board = 0, results = 0, playAgain = 0;
  std::vector<long long> banners;
  std::string script;
};

Plan planOf(uint32_t seed) {
  Plan p;
  p.deal = roundrun::dealOf(seed, kBots);
  p.line = lineAfter(p.deal.cards[0], p.deal.calls);
  for (const auto& c : p.deal.botCards) p.botLine = std::min(p.botLine, lineAfter(c, p.deal.calls));
  p.lastNumber = p.botLine + 1;  // the last number called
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
  for (int k = 1; k <= p.lastNumber; ++k) {
    const int n = p.deal.calls[static_cast<std::size_t>(k - 1)];
    long long at = callFrame(k) + kTapDelay;
    for (int card = 0; card < 2; ++card) {
      if (card == 0 && k > p.line) continue;  // the claimed card takes no more taps
      const auto& cells = p.deal.cards[card];
      const auto it = std::find(cells.begin(), cells.end(), n);
      if (it == cells.end()) continue;
      script << "at frame " << at << " touch " << cellAt(card, static_cast<int>(it - cells.begin())) << "\n";
      at += 3;
      ++p.taps;
    }
    if (k == p.line) script << "at frame " << at + 10 << " touch " << bingoButton(0) << "\n";
  }
  // The call after the last number: a bot claims instead and the round ends.
  p.roundEnd = callFrame(p.lastNumber + 1);
  p.landed = callFrame(p.line - 1) + 120;  // the wheel has landed, the next spin not begun
  p.board = callFrame(p.line + 1) + 90;
  // The banner stays 5 s by the clock, which a host under load spends in
  // fewer frames: one of a few shots over its time shows it.
  for (long long f = p.roundEnd + 30; f <= p.roundEnd + 330; f += 30) p.banners.push_back(f);
  p.results = p.roundEnd + 300 + 600;  // the banner's 5 s, then the count-up
  p.playAgain = p.results + 40;
  script << "at frame " << p.playAgain << " touch 620,560  # Play again\n";
  // The round's experience reaches the next level: the new card selection
  // shows the level-up popup first, and the achievement's after it closes.
  script << "at frame " << p.playAgain + 150 << " touch 768,142  # the level-up popup's Close\n";
  p.script = script.str();
  return p;
}

// The plan rests on this deal: card 0 completes a line at the 7th number,
// card 1 none before the round ends, and the bots' first line comes later.
// A bot claims when the number after the completing one has been called, at
// the time of the next call, which it takes instead: its claim is the
// round's second bingo and ends it.
void expectThePlannedDeal(const Plan& p) {
  ASSERT_EQ(p.line, 7);
  ASSERT_GT(lineAfter(p.deal.cards[1], p.deal.calls), p.botLine + 1);
  ASSERT_GE(p.botLine, p.line + 3);
  ASSERT_GT(p.taps, 5);
}

// A run's files in the test output: "round_" + the run's tag + name.
std::string fileOf(const std::string& tag, const std::string& name) {
  return testOutputDir() + "/round_" + tag + name;
}

// One run of the plan and what its world says after it.
struct Played {
  testsupport::HostRunResult host;
  int called = 0;
  std::string callFailures;
  std::string worldLog;
  Json::Value state;  // the game server's state
  roundrun::Player player;
  Json::Value ledger;  // the player's {"coins", "xp", "energy", "entries"}
  Json::Value data;    // the player's record as the backend answers it
};

// Plays the plan against a world of its own (own ports and database), so runs
// go side by side with each other and with other tests.
Played playTheRound(const Plan& plan, const std::string& tag, bool windowed) {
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
  o.script = plan.script;
  o.windowed = windowed;
  o.timeoutMs = 240000;
  o.args = {"--backend",     world.baseUrl(),
            "--game-server", "127.0.0.1:" + std::to_string(world.gamePort()),
            "--frames",      std::to_string(plan.playAgain + 450)};
  auto shotAt = [&](long long frame, const std::string& path) {
    o.args.push_back("--screenshot-at");
    o.args.push_back(std::to_string(frame) + ":" + path);
  };
  shotAt(plan.landed, fileOf(tag, "landed.png"));
  shotAt(plan.board, fileOf(tag, "leaderboard.png"));
  shotAt(plan.results, fileOf(tag, "results.png"));
  shotAt(plan.playAgain + 120, fileOf(tag, "level_up.png"));
  for (long long f : plan.banners)
    shotAt(f, fileOf(tag, "banner_" + std::to_string(f - plan.roundEnd) + ".png"));
  // The calls: a shot of each call's frame tells when the host is there.
  testsupport::TempDir ticks;
  roundrun::CallsOnFrames calls{&world, {}, 0, ""};
  for (int k = 1; k <= plan.lastNumber + 1; ++k) {
    calls.frames[callFrame(k)] = k;
    shotAt(callFrame(k), ticks.file("call" + std::to_string(k) + ".png"));
  }
  o.onLine = std::ref(calls);

  Played r;
  r.host = testsupport::runHost(o);
  r.called = calls.called;
  r.callFailures = calls.failures;
  // The script and the whole output beside the screenshots, for a failure's reader.
  testsupport::writeFile(fileOf(tag, "script.txt"), o.script);
  testsupport::writeFile(fileOf(tag, "host.log"), r.host.output);
  r.worldLog = world.log();
  testsupport::writeFile(fileOf(tag, "world.log"), r.worldLog);
  r.state = world.control("GET", "/control/game/state");
  r.player = roundrun::theOnePlayer(world);
  if (!r.player.id.empty()) {
    r.ledger = world.ledger(r.player.id);
    r.data = world.records(r.player.id)["data"];
  }
  return r;
}

// Everything the run must show: the deal and claim as planned, every tap a
// daub, the records in agreement, and the shots' probe pixels.
void expectTheWholeRound(const Plan& plan, const Played& r, const std::string& tag) {
  ASSERT_EQ(r.host.status, 0) << r.host.output;
  EXPECT_EQ(r.callFailures, "");
  EXPECT_EQ(r.called, plan.lastNumber + 1);

  // The deal and the round as planned.
  EXPECT_TRUE(r.host.contains("CARDSELECTRESPONSE result OK")) << r.host.output;
  EXPECT_EQ(r.host.count("GamePlayScreen::OnRoundCompleted"), 1);
  // One verification of the player's one claim, accepted, first of two.
  ASSERT_FALSE(r.player.id.empty()) << r.worldLog;
  int playerClaims = 0, accepted = 0;
  for (const Json::Value& c : r.state["claims"]) {
    if (c["player"].asString() != r.player.id) continue;
    ++playerClaims;
    accepted += c["accepted"].asBool() ? 1 : 0;
    EXPECT_EQ(c["card"].asInt(), 0);
  }
  EXPECT_EQ(playerClaims, 1) << r.state.toStyledString();
  EXPECT_EQ(accepted, 1) << r.state.toStyledString();
  testsupport::HostRunResult worldRun;
  worldRun.output = r.worldLog;
  EXPECT_EQ(worldRun.count(r.player.id + ": VERIFY_BINGO"), 1) << r.worldLog;

  // Every tap daubed: the daubs the client reports are the numbers tapped.
  EXPECT_EQ(r.host.count("Box: daubed ") - r.host.count(" silently"), plan.taps);

  // Results, rewards and the way back to a new card selection.
  EXPECT_TRUE(r.host.contains("RoundCompleteView: leaving with")) << r.host.output;
  EXPECT_EQ(r.host.count("cardselection bg path"), 2) << r.host.output;

  // The game's record as the results leave it is the ledger up to the
  // results' credit (the round's one player update); after it the ledger
  // holds the level-up popup's pay, then the first bingo's achievement, which
  // the new card selection pays once the level-up popup is closed (its popup
  // shows the achievement's icon).
  const std::vector<std::string> left = r.host.after("RoundCompleteView: leaving with ");
  ASSERT_EQ(left.size(), 1u) << r.host.output;
  long long coins = -1, xp = -1, energy = -1;
  ASSERT_EQ(std::sscanf(left[0].c_str(), "coins %lld xp %lld energy %lld", &coins, &xp, &energy), 3)
      << left[0];
  EXPECT_GT(xp, 0);
  const Json::Value& entries = r.ledger["entries"];
  Json::ArrayIndex results = entries.size();
  for (Json::ArrayIndex i = 0; i < entries.size(); ++i)
    if (entries[i]["source"].asString() == "game:UPDATE_PLAYERDATA") {
      EXPECT_EQ(results, entries.size()) << "a second player update\n" << r.ledger.toStyledString();
      results = i;
    }
  ASSERT_LT(results, entries.size()) << r.ledger.toStyledString();
  long long ledgerCoins = 0, ledgerXp = 0, ledgerEnergy = 0;
  for (Json::ArrayIndex i = 0; i <= results; ++i) {
    ledgerCoins += entries[i]["coins"].asInt64();
    ledgerXp += entries[i]["xp"].asInt64();
    ledgerEnergy += entries[i]["energy"].asInt64();
  }
  EXPECT_EQ(ledgerCoins, coins) << r.ledger.toStyledString();
  EXPECT_EQ(ledgerXp, xp) << r.ledger.toStyledString();
  EXPECT_EQ(ledgerEnergy, energy) << r.ledger.toStyledString();
  // The level reached pays its coins and energy once, through the game
  // server (the sample level table's "Level 2": 150 coins, 6 energy), then
  // the achievement its coins.
  EXPECT_EQ(r.host.count("LevelUp: 1 levels, 150 coins, 6 energy"), 1) << r.host.output;
  ASSERT_EQ(entries.size(), results + 4) << r.ledger.toStyledString();
  EXPECT_EQ(entries[results + 1]["source"].asString(), "game:ACOINS");
  EXPECT_EQ(entries[results + 1]["coins"].asInt64(), 150);
  EXPECT_EQ(entries[results + 2]["source"].asString(), "game:AENERGY");
  EXPECT_EQ(entries[results + 2]["energy"].asInt64(), 6);
  EXPECT_EQ(entries[results + 3]["source"].asString(), "game:ACOINS");
  EXPECT_EQ(entries[results + 3]["coins"].asInt64(), kFirstBingoCoins);
  EXPECT_TRUE(r.host.contains("achievementIcons/a_1")) << r.host.output;
  EXPECT_EQ(r.ledger["coins"].asInt64(), coins + 150 + kFirstBingoCoins);
  EXPECT_EQ(r.ledger["xp"].asInt64(), xp);
  EXPECT_EQ(r.ledger["energy"].asInt64(), energy + 6);
  EXPECT_EQ(numberOf(r.data["coins"]), coins + 150 + kFirstBingoCoins) << r.data.toStyledString();
  EXPECT_EQ(numberOf(r.data["xp"]), xp) << r.data.toStyledString();
  EXPECT_EQ(numberOf(r.data["energy"]), energy + 6) << r.data.toStyledString();

  // The first number (35) daubed on card 0 and marked on the chart, the
  // latest landed ball at the strip's head; the chart's toggle, both BINGO
  // buttons and the HUD's chat button clear of the HUD's bar below them.
  expectImageProbes(fileOf(tag, "landed.png"),
                    {{"daub mark of card 0's 35", 420, 172, 253, 37, 38},
                     {"chart's dot of 35", 96, 325, 229, 57, 53},
                     {"the strip's newest ball", 302, 26, 255, 255, 255},
                     {"ranking toggle", 60, 524, 236, 182, 43},
                     {"card 0's BINGO button", 330, 512, 232, 81, 43},
                     {"card 1's BINGO button", 680, 512, 232, 81, 43},
                     {"the HUD's bar", 480, 636, 22, 11, 62},
                     {"the HUD's chat button", 896, 596, 255, 208, 32}},
                    960, 640);
  expectImageProbes(fileOf(tag, "leaderboard.png"), {{"the player's ranked row", 40, 246, 211, 220, 225},
                                                     {"first place's holder", 196, 256, 226, 171, 48},
                                                     {"chart toggle", 60, 524, 67, 181, 243},
                                                     {"card 0's bingo result", 400, 286, 33, 100, 37},
                                                     {"card 0's spent BINGO button", 340, 512, 116, 40, 21}});
  int bannerShots = 0;
  for (long long f : plan.banners) {
    const std::string shot = fileOf(tag, "banner_" + std::to_string(f - plan.roundEnd) + ".png");
    testing::TestPartResultArray misses;  // a shot that misses a probe is not reported
    {
      testing::ScopedFakeTestPartResultReporter quiet(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &misses);
      expectImageProbes(shot, {{"first-place banner", 480, 400, 231, 166, 42},
                               {"first-place banner's top", 200, 220, 251, 201, 91}});
    }
    bannerShots += misses.size() == 0 ? 1 : 0;
  }
  EXPECT_GE(bannerShots, 1) << "no shot after the round's end shows the first-place banner";
  expectImageProbes(fileOf(tag, "results.png"), {{"results panel", 480, 300, 32, 88, 181},
                                                 {"Close", 340, 560, 217, 54, 62},
                                                 {"Play again", 520, 540, 80, 195, 80}});
  expectImageProbes(fileOf(tag, "level_up.png"),
                    {{"level-up panel", 200, 300, 44, 30, 109}, {"Collect", 490, 476, 68, 177, 68}});
}

TEST(RoundRun, AWholeRoundByTouchesFromCardSelectionBackToCardSelection) {
  const Plan plan = planOf(kSeed);
  ASSERT_NO_FATAL_FAILURE(expectThePlannedDeal(plan));
  const Played run = playTheRound(plan, "", false);
  expectTheWholeRound(plan, run, "");
}

// Expects the PNGs at a and b to hold the same pixels (within 8 on each
// channel) inside the window rectangle [x0, x1) x [y0, y1).
void expectSameRegion(const std::string& a, const std::string& b, const char* what, int x0, int y0, int x1,
                      int y1) {
  engine::Image one, two;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(a, one, &error)) << a << ": " << error;
  ASSERT_TRUE(engine::loadPNG(b, two, &error)) << b << ": " << error;
  ASSERT_EQ(one.width, two.width);
  ASSERT_EQ(one.height, two.height);
  ASSERT_LE(x1, one.width);
  ASSERT_LE(y1, one.height);
  int different = 0;
  std::string first;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * one.width + x) * 4;
      bool off = false;
      for (int c = 0; c < 3; ++c) off = off || std::abs(one.rgba[at + c] - two.rgba[at + c]) > 8;
      if (off && different++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  EXPECT_EQ(different, 0) << what << " in " << a << " and " << b << ": the first at " << first;
}

// The whole round in an SDL2 window (on an X server of the run's own) beside
// a headless twin, each against a world of its own: both pass the whole
// round's checks and probes, and the window draws the twin's chart, ranking
// list and HUD counters and meter. The rest of the frames are not compared: the host
// seeds lrand48 from the clock, so the golden and treasure cells, the wheel's
// numbers and the power-up offered differ from run to run.
TEST(RoundRun, TheWholeRoundInAWindowDrawsTheFramesOfTheHeadlessRun) {
  const Plan plan = planOf(kSeed);
  ASSERT_NO_FATAL_FAILURE(expectThePlannedDeal(plan));
  Played headless, window;
  std::thread other([&] { headless = playTheRound(plan, "headless_", false); });
  window = playTheRound(plan, "window_", true);
  other.join();
  if (!window.host.skipped.empty()) GTEST_SKIP() << window.host.skipped;
  EXPECT_TRUE(headless.host.contains("desktop: headless view of 960 x 640 pixels")) << headless.host.output;
  EXPECT_TRUE(window.host.contains("desktop: window view of 960 x 640 pixels")) << window.host.output;
  {
    SCOPED_TRACE("headless twin");
    expectTheWholeRound(plan, headless, "headless_");
  }
  {
    SCOPED_TRACE("window");
    expectTheWholeRound(plan, window, "window_");
  }
  // Window pixels: the left column below the wheel (chart or ranking list and
  // their toggle) and the HUD's bar from its counters to the power-up button
  // (not the button's own edge, whose offer differs between the two runs);
  // not the bingos-left box, whose blinking frame depends on the frame at
  // which the round screen came up.
  for (const char* shot : {"landed.png", "leaderboard.png"}) {
    const std::string a = fileOf("headless_", shot), b = fileOf("window_", shot);
    expectSameRegion(a, b, "the chart or ranking list", 0, 216, 240, 547);
    expectSameRegion(a, b, "the HUD's counters and meter", 164, 556, 760, 640);
  }
}

}  // namespace
