// test-labels: gl net
// test-processors: 3
// Rounds that go wrong, played by touches on the desktop host against the
// local world with bots: a BINGO on a card without a line, the game server
// dropping the player's socket mid-round, a second round end while the
// results are up, and a number called while the waiting room changes to the
// round screen. Each run has its own world, a fixed dealer seed and numbers
// called by the test when the host reaches a frame, as in the whole round's
// run.
//
// Cells, BINGO buttons and chart slots are found from the room's layout
// description (the asset source the package is made from), not from pixels
// of today's art: the round screen lays cells out from its "NumberBox"
// object, cards from "BingoCard" and the empty slot "EmptySlot", the chart
// from "HistoryRedDot" and "HistoryChartSlot".
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "engine/Image.h"
#include "gameserver/Bots.h"
#include "gameserver/Cards.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::testOutputDir;

constexpr uint32_t kSeed = 25227;
constexpr int kBots = 3;
constexpr int kDealDelayMs = 500, kCountdown = 3, kTickMs = 1000, kNever = 600000;
// The frame of the tap that buys two cards; the round screen is up well
// before the first call, and the wheel spins 60 frames of the 150 between calls.
constexpr long long kBuyFrame = 1460, kFirstCall = 2000, kCallFrames = 150, kTapDelay = 90;

long long callFrame(int k) { return kFirstCall + kCallFrames * (k - 1); }

// The first room the lobby shows, whose round screen the runs play.
std::string roomSource() { return testsupport::sourceDir() + "/assets/rooms/1_lighthouse.json"; }
const char* const kRoomPrefix = "room prefix R2_";

// Sheets the connection screens load once per showing.
const char* const kLostPopup = "filename = ConnectionLostScreen_00";
const char* const kConnectingModal = "filename = ConnectingToServerScreen_00";

// The round screen's layout in window pixels (960 x 640: two pixels a point,
// y from the top).
struct RoundLayout {
  double cellX = 0, cellY = 0;    // cell 0 of card 0
  double spacing = 0;             // card 1 lies this far right of card 0
  double bingoX = 0, bingoY = 0;  // card 0's BINGO button
  double cardX = 0, cardY = 0;    // card 0's centre
  double noBingoW = 0;            // the refusal image's width
  double dotX = 0, dotY = 0;      // the chart's slot 0
  double slotW = 0, slotH = 0;    // a chart slot's step
  std::vector<double> dotBox;     // the red dot within its frame (x, y, w, h; y down)
  double dotFrameW = 0, dotFrameH = 0;
  double stripX = 0, stripY = 0;  // the strip's anchor; each call moves its balls 39 points right

  static double px(double x) { return 2 * x; }
  static double py(double y) { return 640 - 2 * y; }
  std::string at(double x, double y) const {
    return std::to_string(static_cast<int>(px(x))) + "," + std::to_string(static_cast<int>(py(y)));
  }
  std::string cell(int card, int cell) const {
    return at(cellX + spacing * card + 33.5 * (cell % 5), cellY - 35.5 * (cell / 5));
  }
  std::string bingo(int card) const { return at(bingoX + spacing * card, bingoY); }
  // A pixel inside number n's red dot, clear of the number drawn over the slot's centre.
  std::pair<int, int> dot(int n) const {
    const int i = n - 1;
    const double sx = static_cast<int>(dotX + slotW * (i / 15)),
                 sy = static_cast<int>(dotY - slotH * (i % 15));
    const double left = sx - dotFrameW / 2 + dotBox[0] + 2,
                 mid = sy + dotFrameH / 2 - dotBox[1] - dotBox[3] / 2;
    return {static_cast<int>(px(left)), static_cast<int>(py(mid))};
  }
  // A pixel of the strip's newest ball, above its number.
  std::pair<int, int> newestBall() const {
    return {static_cast<int>(px(stripX + 39)), static_cast<int>(py(stripY + 5))};
  }
  // Where the refusal image shows over a card: left of and above its text.
  std::pair<int, int> refusal(int card) const {
    return {static_cast<int>(px(cardX + spacing * card - noBingoW / 2 + 10)),
            static_cast<int>(py(cardY + 15))};
  }
};

RoundLayout roundLayout() {
  Json::Value room;
  std::ifstream in(roomSource());
  in >> room;
  std::map<std::string, Json::Value> o;
  for (const Json::Value& layout : room["layouts"])
    if (layout["screenName"].asString() == "GamePlayScreen")
      for (const Json::Value& object : layout["objects"]) o[object["name"].asString()] = object;
  RoundLayout l;
  for (const char* name : {"NumberBox", "BingoCard", "EmptySlot", "BingoBtn", "NoBingoResult",
                           "HistoryRedDot", "HistoryChartSlot", "BallHistoryCategory"})
    if (!o.count(name)) {
      ADD_FAILURE() << roomSource() << " has no round-screen object " << name;
      return l;
    }
  l.cellX = o["NumberBox"]["x"].asDouble();
  l.cellY = o["NumberBox"]["y"].asDouble();
  // The round screen's rule: the dummy's x halved (in integers), doubled, less the card's x.
  l.spacing = 2 * (o["EmptySlot"]["x"].asInt() / 2) - o["BingoCard"]["x"].asInt();
  l.bingoX = o["BingoBtn"]["x"].asDouble();
  l.bingoY = o["BingoBtn"]["y"].asDouble();
  l.cardX = o["BingoCard"]["x"].asDouble();
  l.cardY = o["BingoCard"]["y"].asDouble();
  l.noBingoW = o["NoBingoResult"]["w"].asDouble();
  l.dotX = o["HistoryRedDot"]["x"].asDouble();
  l.dotY = o["HistoryRedDot"]["y"].asDouble();
  l.slotW = o["HistoryChartSlot"]["w"].asDouble();
  l.slotH = o["HistoryChartSlot"]["h"].asDouble();
  l.stripX = o["BallHistoryCategory"]["x"].asDouble();
  l.stripY = o["BallHistoryCategory"]["y"].asDouble();
  l.dotFrameW = o["HistoryRedDot"]["w"].asDouble();
  l.dotFrameH = o["HistoryRedDot"]["h"].asDouble();
  for (const Json::Value& v : o["HistoryRedDot"]["art"][0]["box"]) l.dotBox.push_back(v.asDouble());
  if (l.dotBox.size() != 4) ADD_FAILURE() << "the red dot's art has no box";
  l.dotBox.resize(4);
  return l;
}

// The deal of the seed for the first room: call order, then the player's two cards.
struct Deal {
  std::vector<int> calls;
  std::vector<int32_t> cards[2];
};

Deal dealOf(uint32_t seed) {
  localworld::game::Dealer dealer(seed);
  Deal d;
  const std::vector<int> pool = dealer.pool();
  d.calls.assign(pool.rbegin(), pool.rend());
  int nextBot = 0, nextUserId = 0;
  localworld::game::makeBots(kBots, dealer, nextBot, nextUserId);
  d.cards[0] = dealer.card();
  d.cards[1] = dealer.card();
  return d;
}

int cellOf(const std::vector<int32_t>& cells, int n) {
  const auto it = std::find(cells.begin(), cells.end(), n);
  return it == cells.end() ? -1 : static_cast<int>(it - cells.begin());
}

int numberOf(const Json::Value& v) {
  if (v.isMember("N")) return std::stoi(v["N"].asString());
  if (v.isString()) return std::stoi(v.asString());
  return v.asInt();
}

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// One run: the world with its timing and seed, the script (guest login, the
// first room, two cards), control calls at frames or at host lines, and
// screenshots.
class RoundNegativeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    layout_ = roundLayout();
    deal_ = dealOf(kSeed);
    world_ = std::make_unique<testsupport::LocalWorld>();
    Json::Value timing;
    timing["dealDelayMs"] = kDealDelayMs;
    timing["countdownSeconds"] = kCountdown;
    timing["tickMs"] = kTickMs;
    timing["startDelayMs"] = kNever;
    timing["callIntervalMs"] = kNever;
    timing["bots"] = kBots;
    timing["bingosPerRound"] = 2;
    world_->control("POST", "/control/game/timing", timing);
    Json::Value seed;
    seed["seed"] = kSeed;
    world_->control("POST", "/control/game/seed", seed);
    script_ << "at frame 260 touch 300,500\n"
               "at frame 1100 key back\n"
               "at frame 1160 touch 480,340\n"
               "at frame 1260 touch 480,340\n"
               "at frame "
            << kBuyFrame << " touch 380,340\n";
  }

  void event(long long frame, const std::string& what) {
    script_ << "at frame " << frame << " " << what << "\n";
  }
  // Taps the cell of card holding the k-th called number; false when the card has none.
  bool tapNumber(long long frame, int card, int k) {
    const int cell = cellOf(deal_.cards[card], deal_.calls[static_cast<std::size_t>(k - 1)]);
    if (cell < 0) return false;
    event(frame, "touch " + layout_.cell(card, cell));
    return true;
  }
  void tapBingo(long long frame, int card) { event(frame, "touch " + layout_.bingo(card)); }
  void shot(long long frame, const std::string& name) { shots_.emplace_back(frame, path(name)); }
  // Runs act once the host has written frame (a screenshot of it tells when).
  void onFrame(long long frame, std::function<void()> act) { frameActs_[frame].push_back(std::move(act)); }
  // Runs act at the first host line holding mark.
  void onLine(const std::string& mark, std::function<void()> act) {
    lineActs_.emplace_back(mark, std::move(act));
  }
  // The next number, called at frame in the player's room.
  void callAt(long long frame) {
    onFrame(frame, [this] { callNow(); });
  }
  void callNow() {
    Json::Value body;
    body["room"] = room();
    world_->control("POST", "/control/game/call", body);
    ++called_;
  }
  // From another thread, the next number as soon as the game server has
  // started the round (pushed 102), so that it follows the start closely.
  void callOnceStarted() {
    poller_ = std::thread([this] {
      for (int i = 0; i < 2000; ++i) {
        {
          std::lock_guard<std::mutex> hold(worldLock_);
          try {
            const Json::Value state = world_->control("GET", "/control/game/state");
            for (const Json::Value& r : state["rooms"])
              if (r["name"].asString() == room() && r["gameState"].asInt() == 102) return callNow();
          } catch (const std::exception& e) {
            actFailures_ += std::string("waiting for the start: ") + e.what() + "\n";
            return;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      actFailures_ += "the round did not start\n";
    });
  }
  void pushState(int gameState) {
    Json::Value body;
    body["room"] = room();
    body["gameState"] = gameState;
    world_->control("POST", "/control/game/push-state", body);
  }

  std::string path(const std::string& name) const {
    return testOutputDir() + "/roundneg_" + name_ + "_" + name + ".png";
  }

  // The room the one (not bot) player is in; "" when none.
  std::string room() {
    const Json::Value state = world_->control("GET", "/control/game/state");
    for (const Json::Value& r : state["rooms"])
      for (const Json::Value& p : r["players"])
        if (!p["bot"].asBool()) return r["name"].asString();
    return "";
  }
  // The one (not bot) player of the ledger; "" unless exactly one.
  std::string player() {
    std::string id;
    int players = 0;
    const Json::Value ledger = world_->control("GET", "/control/ledger");
    for (const Json::Value& b : ledger["balances"]) {
      if (b["player"].asString().rfind("_bot", 0) == 0) continue;
      ++players;
      id = b["player"].asString();
    }
    return players == 1 ? id : "";
  }

  testsupport::HostRunResult run(long long frames) {
    testsupport::HostRunOptions o;
    o.program = QND_DESKTOP_HOST;
    o.script = script_.str();
    o.timeoutMs = 240000;
    o.args = {"--backend",     world_->baseUrl(),
              "--game-server", "127.0.0.1:" + std::to_string(world_->gamePort()),
              "--frames",      std::to_string(frames)};
    for (const auto& [frame, file] : shots_) {
      o.args.push_back("--screenshot-at");
      o.args.push_back(std::to_string(frame) + ":" + file);
    }
    testsupport::TempDir ticks;
    for (const auto& [frame, acts] : frameActs_) {
      (void)acts;
      o.args.push_back("--screenshot-at");
      o.args.push_back(std::to_string(frame) + ":" + ticks.file("tick" + std::to_string(frame) + ".png"));
    }
    std::vector<bool> lineDone(lineActs_.size(), false);
    o.onLine = [&](const std::string& out) {
      auto guarded = [&](const std::function<void()>& act, const std::string& what) {
        std::lock_guard<std::mutex> hold(worldLock_);
        try {
          act();
        } catch (const std::exception& e) {
          actFailures_ += what + ": " + e.what() + "\n";
        }
      };
      for (std::size_t i = 0; i < lineActs_.size(); ++i)
        if (!lineDone[i] && out.find(lineActs_[i].first) != std::string::npos) {
          lineDone[i] = true;
          guarded(lineActs_[i].second, "at \"" + lineActs_[i].first + "\"");
        }
      const std::size_t at = out.find("desktop: frame ");
      if (at == std::string::npos || out.find(" written to ") == std::string::npos) return true;
      const auto it = frameActs_.find(std::atoll(out.c_str() + at + 15));
      if (it == frameActs_.end()) return true;
      for (const auto& act : it->second) guarded(act, "at frame " + std::to_string(it->first));
      return true;
    };
    testsupport::HostRunResult result = testsupport::runHost(o);
    if (poller_.joinable()) poller_.join();
    const std::string base = testOutputDir() + "/roundneg_" + name_;
    testsupport::writeFile(base + "_script.txt", o.script);
    testsupport::writeFile(base + "_host.log", result.output);
    worldLog_ = world_->log();
    testsupport::writeFile(base + "_world.log", worldLog_);
    return result;
  }

  // The player's claims as the game server recorded them.
  std::vector<Json::Value> claimsOf(const std::string& id) {
    std::vector<Json::Value> out;
    const Json::Value state = world_->control("GET", "/control/game/state");
    for (const Json::Value& c : state["claims"])
      if (c["player"].asString() == id) out.push_back(c);
    return out;
  }

  // The sources of the player's ledger entries, in order.
  std::vector<std::string> ledgerSources(const std::string& id) {
    std::vector<std::string> out;
    const Json::Value ledger = world_->ledger(id);
    for (const Json::Value& e : ledger["entries"]) out.push_back(e["source"].asString());
    return out;
  }

  // The ledger and the backend's record hold the same balances.
  void expectRecordMatchesLedger(const std::string& id) {
    const Json::Value ledger = world_->ledger(id);
    const Json::Value data = world_->records(id)["data"];
    EXPECT_EQ(numberOf(data["coins"]), ledger["coins"].asInt64()) << data.toStyledString();
    EXPECT_EQ(numberOf(data["xp"]), ledger["xp"].asInt64()) << data.toStyledString();
    EXPECT_EQ(numberOf(data["energy"]), ledger["energy"].asInt64()) << data.toStyledString();
  }

  RoundLayout layout_;
  Deal deal_;
  std::unique_ptr<testsupport::LocalWorld> world_;
  std::ostringstream script_;
  std::vector<std::pair<long long, std::string>> shots_;
  std::map<long long, std::vector<std::function<void()>>> frameActs_;
  std::vector<std::pair<std::string, std::function<void()>>> lineActs_;
  std::string name_, worldLog_, actFailures_;
  std::mutex worldLock_;  // one control call at a time
  std::thread poller_;
  int called_ = 0;
};

// Three numbers daubed on both cards, then BINGO on card 0, which has no
// line: the claim goes out once with "isBingo" false, the game server refuses
// it and ranks no one, the card shows its refusal and takes no more taps (a
// second BINGO, a later number's cell), card 1 plays on, and nothing is paid.
TEST_F(RoundNegativeRun, AFalseClaimIsRefusedShownOnTheCardAndPaysNothing) {
  int daubs = 0;
  for (int k = 1; k <= 3; ++k) {
    callAt(callFrame(k));
    for (int card = 0; card < 2; ++card) daubs += tapNumber(callFrame(k) + kTapDelay + 3 * card, card, k);
  }
  const long long claim = callFrame(3) + kTapDelay + 20, refused = claim + 60;
  tapBingo(claim, 0);
  tapBingo(claim + 30, 0);
  shot(refused, "refused");
  // The next number on card 0: its cell is tapped after the claim and must not daub.
  int later = 4;
  while (cellOf(deal_.cards[0], deal_.calls[static_cast<std::size_t>(later - 1)]) < 0) ++later;
  ASSERT_LE(later, 6) << "the plan wants a number of card 0 soon after the claim";
  for (int k = 4; k <= later; ++k) {
    callAt(callFrame(k));
    ASSERT_TRUE(tapNumber(callFrame(k) + kTapDelay, 0, k) || k < later);
    daubs += tapNumber(callFrame(k) + kTapDelay + 3, 1, k);
  }
  std::set<int> called(deal_.calls.begin(), deal_.calls.begin() + later);
  ASSERT_FALSE(localworld::game::lineComplete(deal_.cards[0], called)) << "card 0 must hold no line";

  const testsupport::HostRunResult run = this->run(callFrame(later) + 200);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(actFailures_, "");
  EXPECT_EQ(called_, later);
  ASSERT_TRUE(run.contains(kRoomPrefix)) << run.output;

  const std::string id = player();
  ASSERT_FALSE(id.empty());
  // One claim, not a bingo, refused; no rank, no round end.
  const std::vector<Json::Value> claims = claimsOf(id);
  ASSERT_EQ(claims.size(), 1u) << world_->control("GET", "/control/game/state").toStyledString();
  EXPECT_EQ(claims[0]["card"].asInt(), 0);
  EXPECT_FALSE(claims[0]["isBingo"].asBool());
  EXPECT_FALSE(claims[0]["accepted"].asBool());
  EXPECT_EQ(occurrences(worldLog_, id + ": VERIFY_BINGO card 0 in "), 1) << worldLog_;
  EXPECT_EQ(occurrences(worldLog_, ": refused (isBingo is false)"), 1) << worldLog_;
  const Json::Value state = world_->control("GET", "/control/game/state");
  for (const Json::Value& r : state["rooms"]) EXPECT_EQ(r["ranks"].size(), 0u) << state.toStyledString();
  EXPECT_EQ(run.count("GamePlayScreen::OnRoundCompleted"), 0);

  // The taps of card 0 after the claim daubed nothing.
  EXPECT_EQ(run.count("Box: daubed ") - run.count(" silently"), daubs) << run.output;

  // Nothing paid: the purchase is the only game entry.
  const std::vector<std::string> sources = ledgerSources(id);
  EXPECT_EQ(std::count(sources.begin(), sources.end(), "game:CARDSELECT"), 1);
  for (const std::string& s : sources)
    EXPECT_TRUE(s == "game:CARDSELECT" || s.rfind("game:", 0) != 0) << "paid by " << s;
  expectRecordMatchesLedger(id);

  const auto [rx, ry] = layout_.refusal(0);
  const auto [bx, by] = layout_.refusal(1);
  expectImageProbes(path("refused"), {{"card 0's refusal", rx, ry, 66, 66, 66}}, 960, 640);
  // Card 1 shows no refusal there: its cell, white or (placed at random) a
  // golden or treasure cell, but not the refusal's grey.
  engine::Image shot;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(path("refused"), shot, &error)) << error;
  const uint8_t* px = &shot.rgba[(static_cast<std::size_t>(by) * shot.width + bx) * 4];
  EXPECT_GT(std::max({std::abs(px[0] - 66), std::abs(px[1] - 66), std::abs(px[2] - 66)}), 40)
      << "card 1 shows a refusal: " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
}

// Two numbers daubed, then the game server drops the player's socket: the
// connection-lost popup shows, the round screen gives the round up and card
// selection follows, where the session connects and logs in again behind the
// connecting modal (each screen once). The cards' energy stays spent, nothing
// else moves, and the ledger and the backend's record agree.
TEST_F(RoundNegativeRun, TheServerDroppingMidRoundLeadsBackToCardSelectionWithNothingLost) {
  int daubs = 0;
  for (int k = 1; k <= 2; ++k) {
    callAt(callFrame(k));
    for (int card = 0; card < 2; ++card) daubs += tapNumber(callFrame(k) + kTapDelay + 3 * card, card, k);
  }
  const long long drop = callFrame(2) + 120;
  Json::Value before;
  onFrame(drop, [&] {
    before = world_->ledger(player());
    Json::Value body;
    body["player"] = player();
    world_->control("POST", "/control/game/drop", body);
  });
  shot(drop + 400, "after_drop");
  shot(drop + 1000, "back");

  const testsupport::HostRunResult run = this->run(drop + 1010);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(actFailures_, "");
  EXPECT_EQ(called_, 2);
  ASSERT_TRUE(run.contains(kRoomPrefix)) << run.output;
  const std::string id = player();
  ASSERT_FALSE(id.empty());

  const std::size_t mark = run.output.find("desktop: frame " + std::to_string(drop) + " written");
  ASSERT_NE(mark, std::string::npos);
  const std::string after = run.output.substr(mark);
  EXPECT_EQ(run.count("Box: daubed ") - run.count(" silently"), daubs);
  EXPECT_EQ(occurrences(after, "cardselection bg path"), 1) << after;
  EXPECT_EQ(occurrences(after, "GamePlayScreen::OnRoundCompleted"), 0) << after;
  EXPECT_EQ(occurrences(after, kLostPopup), 1) << after;
  EXPECT_EQ(occurrences(after, kConnectingModal), 1) << after;
  EXPECT_EQ(occurrences(after, "QNDGVBGameManager::OnLogin YES"), 1) << after;
  EXPECT_EQ(occurrences(worldLog_, "[game] login "), 2) << worldLog_;

  // The player left its room; the energy of the cards stays spent, and the
  // drop moved no balance.
  const Json::Value state = world_->control("GET", "/control/game/state");
  for (const Json::Value& r : state["rooms"])
    for (const Json::Value& p : r["players"]) EXPECT_NE(p["id"].asString(), id) << state.toStyledString();
  const Json::Value now = world_->ledger(id);
  EXPECT_EQ(now["coins"], before["coins"]);
  EXPECT_EQ(now["xp"], before["xp"]);
  EXPECT_EQ(now["energy"], before["energy"]);
  const std::vector<std::string> sources = ledgerSources(id);
  EXPECT_EQ(std::count(sources.begin(), sources.end(), "game:CARDSELECT"), 1);
  for (const std::string& s : sources)
    EXPECT_TRUE(s == "game:CARDSELECT" || s.rfind("game:", 0) != 0) << "moved by " << s;
  expectRecordMatchesLedger(id);
}

// Two numbers daubed, then the round ends (104); while the results are up
// the room is pushed a start (102) and a second end (104), as a second round
// in the same room would: the results open once and pay once, and after Play
// again the ledger, the backend's record and the game's record agree.
TEST_F(RoundNegativeRun, ASecondRoundEndPaysTheResultsOnce) {
  int daubs = 0;
  for (int k = 1; k <= 2; ++k) {
    callAt(callFrame(k));
    for (int card = 0; card < 2; ++card) daubs += tapNumber(callFrame(k) + kTapDelay + 3 * card, card, k);
  }
  ASSERT_GT(daubs, 0);
  const long long end = callFrame(2) + 150, again = end + 120;
  onFrame(end, [this] { pushState(104); });
  onFrame(again, [this] {
    pushState(102);
    pushState(104);
  });
  const long long results = end + 700, playAgain = results + 40;
  shot(results, "results");
  event(playAgain, "touch 620,560  # Play again");

  const testsupport::HostRunResult run = this->run(playAgain + 300);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(actFailures_, "");
  ASSERT_TRUE(run.contains(kRoomPrefix)) << run.output;
  const std::string id = player();
  ASSERT_FALSE(id.empty());
  // Both ends reached the client, after the results opened.
  const std::size_t second = run.output.find("desktop: frame " + std::to_string(again) + " written");
  ASSERT_NE(second, std::string::npos);
  EXPECT_GE(occurrences(run.output.substr(second), "roomVar gameState 104"), 1) << run.output;

  EXPECT_EQ(run.count("GamePlayScreen::OnRoundCompleted"), 1) << run.output;
  EXPECT_EQ(run.count("RoundCompleteView: leaving with "), 1) << run.output;
  EXPECT_EQ(run.count("cardselection bg path"), 2) << run.output;
  // One results payout: one non-zero player update, one ledger entry of it.
  EXPECT_EQ(occurrences(worldLog_, id + ": UPDATE_PLAYERDATA coins "), 1) << worldLog_;
  const std::vector<std::string> sources = ledgerSources(id);
  EXPECT_EQ(std::count(sources.begin(), sources.end(), "game:UPDATE_PLAYERDATA"), 1);

  const std::vector<std::string> left = run.after("RoundCompleteView: leaving with ");
  ASSERT_EQ(left.size(), 1u);
  long long coins = -1, xp = -1, energy = -1;
  ASSERT_EQ(std::sscanf(left[0].c_str(), "coins %lld xp %lld energy %lld", &coins, &xp, &energy), 3)
      << left[0];
  const Json::Value ledger = world_->ledger(id);
  EXPECT_EQ(ledger["coins"].asInt64(), coins);
  EXPECT_EQ(ledger["xp"].asInt64(), xp);
  EXPECT_EQ(ledger["energy"].asInt64(), energy);
  EXPECT_GT(xp, 0);
  expectRecordMatchesLedger(id);
  expectImageProbes(path("results"), {{"results panel", 480, 300, 32, 88, 181}});
}

// A number called the moment the game server starts the round (pushes 102)
// reaches the client with the start or while the waiting room changes to the
// round screen, before the round screen listens: once the round screen shows, the number is on the chart and
// on the wheel's strip, and its cells can be daubed. A second number, called
// later, comes as usual.
TEST_F(RoundNegativeRun, ANumberCalledDuringTheChangeToTheRoundScreenIsOnTheWheelAndTheChart) {
  onLine("roomVar gameState 105", [this] { callOnceStarted(); });
  callAt(callFrame(2));
  const long long shown = callFrame(2) - 20, second = callFrame(2) + 130;
  shot(shown, "early_number");
  shot(second, "second_number");
  int daubs = 0;
  for (int card = 0; card < 2; ++card) daubs += tapNumber(shown - 40 + 3 * card, card, 1);

  const testsupport::HostRunResult run = this->run(second + 10);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(actFailures_, "");
  EXPECT_EQ(called_, 2);
  ASSERT_TRUE(run.contains(kRoomPrefix)) << run.output;
  const int first = deal_.calls[0], next = deal_.calls[1];
  // The run covers the case: the client flagged the first number before the
  // round screen laid its cards out (and so before it listened).
  const std::size_t flagged = run.output.find("engine: bingoNumber " + std::to_string(first) + "\n");
  const std::size_t laidOut = run.output.find("cardX ");
  ASSERT_NE(flagged, std::string::npos) << run.output;
  ASSERT_NE(laidOut, std::string::npos) << run.output;
  ASSERT_LT(flagged, laidOut) << "the number came after the round screen loaded";

  EXPECT_EQ(run.count("Box: daubed ") - run.count(" silently"), daubs) << run.output;
  const auto [fx, fy] = layout_.dot(first);
  const auto [nx, ny] = layout_.dot(next);
  const auto [sx, sy] = layout_.newestBall();
  expectImageProbes(path("early_number"),
                    {{"chart's dot of the early number", fx, fy, 229, 57, 53},
                     {"the strip's newest ball", sx, sy, 255, 255, 255}},
                    960, 640);
  expectImageProbes(path("second_number"), {{"chart's dot of the early number", fx, fy, 229, 57, 53},
                                            {"chart's dot of the second number", nx, ny, 229, 57, 53}});
}

}  // namespace
