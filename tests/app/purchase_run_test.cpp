// test-labels: gl net
// test-processors: 3
// A real-money coin pack bought in the desktop host against the local world:
// the script's store lines and "buy" parsed; guest login, the room carousel,
// the pack bought through the store stand-in and the backend's validator with
// the validating modal up while the store holds the payment, the coins in the
// world's ledger once, its success popup shown and closed, and on the top
// HUD's coin label (screenshots checked by
// probe pixels), and a second start in the same documents folder that credits
// nothing again. Then the host killed (SIGKILL) at each step of the road and
// started again in the same folder: each payment granted exactly once in the
// ledger, and the store owning nothing at the end.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostConfig.h"
#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "engine/Image.h"

namespace {

using host::ScriptEvent;
using testsupport::expectImageProbes;
using testsupport::testOutputDir;

const char* const kProduct = "com.corvessa.harlowtidebingo.coinpack1";
const char* const kValidate = "InappPurchase.validateGPInAppPurchase";
const int kPackCoins = 2000;

// ---------------------------------------------------------------------------
// Script lines

TEST(PurchaseScript, ReadsTheStoreAndBuyLines) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(
      host::parseScript("at frame 5 store pay\n"
                        "at frame 5 store cancel\n"
                        "at frame 5 store fail\n"
                        "at frame 5 store pending\n"
                        "at frame 5 store never\n"
                        "at frame 6 buy coinpack1   # the pack's id\n"
                        "at frame 6 buy com.corvessa.harlowtidebingo.coinpack2\n"
                        "at frame 7 store release\n"
                        "at frame 8 store consume never\n"
                        "at frame 9 store consume answer\n",
                        &events, &error))
      << error;
  using K = ScriptEvent::Kind;
  using S = ScriptEvent::Store;
  struct Want {
    long long frame;
    K kind;
    S store;
    const char* text;
  };
  const Want want[] = {{5, K::StoreOutcome, S::Pay, ""},
                       {5, K::StoreOutcome, S::Cancel, ""},
                       {5, K::StoreOutcome, S::Fail, ""},
                       {5, K::StoreOutcome, S::Pending, ""},
                       {5, K::StoreOutcome, S::Never, ""},
                       {6, K::Buy, S::Pay, "coinpack1"},
                       {6, K::Buy, S::Pay, "com.corvessa.harlowtidebingo.coinpack2"},
                       {7, K::StoreRelease, S::Pay, ""},
                       {8, K::StoreConsumeNever, S::Pay, ""},
                       {9, K::StoreConsumeAnswer, S::Pay, ""}};
  ASSERT_EQ(events.size(), std::size(want));
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(events[i].frame, want[i].frame);
    EXPECT_EQ(events[i].kind, want[i].kind);
    EXPECT_EQ(events[i].store, want[i].store);
    EXPECT_EQ(events[i].text, want[i].text);
  }
}

TEST(PurchaseScript, RefusesBadStoreAndBuyLines) {
  const char* const storeWants =
      "store wants pay, cancel, fail, pending, never, release, or consume never|answer";
  const struct {
    const char* script;
    std::string error;
  } cases[] = {
      {"at frame 3 buy", "line 1: buy wants one product id"},
      {"at frame 3 buy a b", "line 1: buy wants one product id"},
      {"at frame 3 store", std::string("line 1: ") + storeWants},
      {"at frame 3 store refund", std::string("line 1: ") + storeWants},
      {"at frame 3 store pay now", std::string("line 1: ") + storeWants},
      {"at frame 3 store consume", std::string("line 1: ") + storeWants},
      {"at frame 3 store consume later", std::string("line 1: ") + storeWants},
      {"at frame 0 store pay", "line 1: frame must be a whole number from 1"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptEvent> events{ScriptEvent{}};
    std::string error;
    EXPECT_FALSE(host::parseScript(c.script, &events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_TRUE(events.empty()) << c.script;
  }
}

// ---------------------------------------------------------------------------
// Runs

struct Start {
  std::string script;
  long long frames = 0;
  std::vector<std::string> shots;  // "N:FILE"
  std::function<bool(const std::string&)> onLine;
  std::function<bool(const std::string&)> killWhen;
};

testsupport::HostRunResult runHost(testsupport::LocalWorld& world, const std::string& documents,
                                   const Start& r) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = r.script;
  o.documents = documents;
  o.onLine = r.onLine;
  o.killWhen = r.killWhen;
  o.args = world.hostArgs(r.frames, r.shots);
  return testsupport::runHost(o);
}

std::string shot(const std::string& name) { return testOutputDir() + "/purchase_" + name + ".png"; }

// The one player who is not a bot, or "" without exactly one.
std::string thePlayer(testsupport::LocalWorld& world) {
  std::string found;
  int players = 0;
  const Json::Value balances = world.control("GET", "/control/ledger")["balances"];
  for (const Json::Value& b : balances) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    found = b["player"].asString();
  }
  return players == 1 ? found : std::string();
}

struct Books {
  int grants = 0;      // ledger entries made by the validator
  double coins = 0;    // the ledger's balance
  double granted = 0;  // coins the validator's entries moved
};

Books books(testsupport::LocalWorld& world) {
  Books b;
  const std::string player = thePlayer(world);
  if (player.empty()) return b;
  const Json::Value ledger = world.ledger(player);
  b.coins = ledger["coins"].asDouble();
  for (const Json::Value& e : ledger["entries"])
    if (e["source"].asString() == kValidate) {
      ++b.grants;
      b.granted += e["coins"].asDouble();
    }
  return b;
}

// The products the store stand-in owns (paid, not consumed) in its file.
int ownedInStore(const std::string& documents) {
  Json::Value state;
  std::istringstream in(testsupport::readFile(documents + ".store.json"));
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &state, &errors)) return 0;
  return static_cast<int>(state["owned"].size());
}

// The pixels within the box [x0, x1) x [y0, y1) whose colour differs by more
// than 24 on a channel between the PNGs at a and b; -1 when one cannot be read
// or their sizes differ.
int differingPixels(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
  engine::Image one, two;
  if (!engine::loadPNG(a, one) || !engine::loadPNG(b, two) || one.width != two.width ||
      one.height != two.height || x1 > one.width || y1 > one.height)
    return -1;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * one.width + x) * 4;
      bool off = false;
      for (int c = 0; c < 3; ++c) off = off || std::abs(one.rgba[at + c] - two.rgba[at + c]) > 24;
      n += off;
    }
  return n;
}

// The top HUD's coin and energy labels (window pixels, 960 x 640).
const int kCoinLabel[] = {252, 26, 342, 56};
const int kEnergyLabel[] = {440, 26, 530, 56};

// A first start: guest login, the day's login bonus view closed, the room
// carousel (which sends the receipts the store holds to the validator).
const char* const kToCarousel =
    "at frame 260 touch 300,500   # guest\n"
    "at frame 1100 key back       # closes the day's login bonus view\n";

// A later start in the same documents folder: guest login again; the day's
// bonus was taken, so the carousel comes up bare.
const char* const kAgain = "at frame 260 touch 300,500   # guest\n";

TEST(PurchaseRun, ACoinPackIsCreditedOnceAndShownOnTheHud) {
  testsupport::LocalWorld world;
  testsupport::TempDir dir;
  const std::string documents = dir.file("docs");
  Start first;
  first.script = std::string(kToCarousel) +
                 "at frame 1300 store pending   # the store holds the payment\n"
                 "at frame 1300 buy coinpack1\n"
                 "at frame 1420 store release   # and pays it\n"
                 "at frame 1650 touch 768,142   # the success popup's Close\n";
  first.frames = 1780;
  first.shots = {"1290:" + shot("hud_before"), "1380:" + shot("validating"), "1640:" + shot("success"),
                 "1770:" + shot("hud_after")};
  testsupport::HostRunResult run = runHost(world, documents, first);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.count("desktop: script buys coinpack1"), 1) << run.output;
  EXPECT_EQ(run.count(std::string("desktop store: paid ") + kProduct), 1) << run.output;
  EXPECT_EQ(run.count("ZPInAppManager: validating"), 1) << run.output;
  EXPECT_EQ(run.count(std::string("desktop store: consumed ") + kProduct), 1) << run.output;
  const Books after = books(world);
  EXPECT_EQ(after.grants, 1);
  EXPECT_DOUBLE_EQ(after.granted, kPackCoins);
  EXPECT_EQ(ownedInStore(documents), 0);
  // The modal and its fader over the carousel while the store holds the payment.
  expectImageProbes(shot("validating"), {{"modal's gold frame", 243, 320, 255, 216, 74},
                                         {"modal's panel", 480, 400, 30, 18, 80},
                                         {"carousel under the fader", 480, 550, 20, 10, 40}});
  // Credited: the coin success popup over the carousel, until its Close.
  expectImageProbes(shot("success"), {{"popup's panel", 480, 300, 45, 31, 112},
                                      {"popup's gold rim", 166, 300, 255, 216, 74},
                                      {"carousel under the fader", 480, 600, 26, 14, 39},
                                      {"HUD's coin under the fader", 228, 52, 77, 65, 0}});
  // The HUD rolled from the start balance to the balance with the pack.
  expectImageProbes(shot("hud_after"),
                    {{"coin icon", 228, 52, 240, 190, 40}, {"carousel, no modal", 480, 550, 90, 45, 133}});
  EXPECT_GT(differingPixels(shot("hud_before"), shot("hud_after"), kCoinLabel[0], kCoinLabel[1],
                            kCoinLabel[2], kCoinLabel[3]),
            20);
  Start again;
  again.script = kAgain;
  again.frames = 1500;
  again.shots = {"1490:" + shot("hud_again")};
  testsupport::HostRunResult second = runHost(world, documents, again);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.count("ZPInAppManager: validating"), 0) << second.output;
  EXPECT_EQ(second.count("desktop store: paid"), 0) << second.output;
  const Books later = books(world);
  EXPECT_EQ(later.grants, 1);
  EXPECT_DOUBLE_EQ(later.coins, after.coins);
  // The second start's HUD shows the same balance as the first's last frame.
  EXPECT_EQ(differingPixels(shot("hud_after"), shot("hud_again"), kCoinLabel[0], kCoinLabel[1], kCoinLabel[2],
                            kCoinLabel[3]),
            0);
  EXPECT_EQ(differingPixels(shot("hud_after"), shot("hud_again"), kEnergyLabel[0], kEnergyLabel[1],
                            kEnergyLabel[2], kEnergyLabel[3]),
            0);
}

// ---------------------------------------------------------------------------
// Kills

// One kill of the first start: the step of the road it dies at, what holds
// the road there, and the line it dies on.
struct KillCell {
  const char* step;
  const char* hold;
  const char* script;       // store lines before the buy
  Json::Value faults;       // armed before the first start
  Json::Value faultsLater;  // armed when the validation starts
  const char* killAt;       // the first line holding it, after "after"
  const char* after;        // "" : from the start
};

Json::Value fault(const char* method, const char* kind, bool apply, int delayMs) {
  Json::Value f;
  f["method"] = method;
  f["kind"] = kind;
  f["apply"] = apply;
  if (delayMs > 0) f["delayMs"] = delayMs;
  return f;
}
Json::Value list(std::initializer_list<Json::Value> faults) {
  Json::Value a(Json::arrayValue);
  for (const Json::Value& f : faults) a.append(f);
  return a;
}

struct CellResult {
  double before = -1;  // the ledger's coins as the pack was bought
  std::string hud;     // the second start's last screenshot
  bool killed = false;
  bool againRan = false;
  int paid = 0, consumed = 0;  // store lines over both starts
  Books afterKill, atEnd;
  int ownedAfterKill = 0, ownedAtEnd = 0;
  std::string log;
};

CellResult runCell(const KillCell& cell, const std::string& name) {
  CellResult r;
  testsupport::LocalWorld world;
  testsupport::TempDir dir;
  const std::string documents = dir.file("docs");
  for (const Json::Value& f : cell.faults) world.fault(f);
  Start first;
  first.script = std::string(kToCarousel) + cell.script + "at frame 1180 buy coinpack1\n";
  first.frames = 1700;
  bool armed = false, seen = !*cell.after;
  first.onLine = [&](const std::string& line) {
    if (r.before < 0 && line.find("desktop: script buys") != std::string::npos) r.before = books(world).coins;
    if (!armed && line.find("ZPInAppManager: validating") != std::string::npos) {
      armed = true;
      for (const Json::Value& f : cell.faultsLater) world.fault(f);
    }
    return true;
  };
  first.killWhen = [&](const std::string& line) {
    seen = seen || line.find(cell.after) != std::string::npos;
    return seen && line.find(cell.killAt) != std::string::npos;
  };
  testsupport::HostRunResult one = runHost(world, documents, first);
  r.killed = one.killed;
  r.afterKill = books(world);
  r.ownedAfterKill = ownedInStore(documents);
  world.clearFaults();
  Start again;
  again.script = kAgain;
  again.frames = 1500;
  r.hud = shot("killed_" + name);
  again.shots = {"1490:" + r.hud};
  testsupport::HostRunResult two = runHost(world, documents, again);
  r.againRan = two.status == 0;
  r.atEnd = books(world);
  r.ownedAtEnd = ownedInStore(documents);
  const std::string paid = std::string("desktop store: paid ") + kProduct;
  const std::string consumed = std::string("desktop store: consumed ") + kProduct;
  r.paid = one.count(paid) + two.count(paid);
  r.consumed = one.count(consumed) + two.count(consumed);
  r.log = "first start:\n" + one.output + "\nsecond start:\n" + two.output;
  return r;
}

TEST(PurchaseRun, AKilledHostLosesNoPaymentAndCreditsNoneTwice) {
  const KillCell cells[] = {
      {"paid, before validation", "validation held, not applied", "",
       list({fault(kValidate, "http500", false, 6000)}), list({}), "desktop store: paid", ""},
      {"granted, answer lost", "validation applied, answered 500", "",
       list({fault(kValidate, "http500", true, 0)}), list({}), "got no answer; kept", ""},
      {"validated, before consumption", "store holds consumption", "at frame 1180 store consume never\n",
       list({}), list({}), "desktop store: consumption of", ""},
      {"consumed", "-", "", list({}), list({}), "desktop store: consumed", ""},
      {"credited, before the record's save", "record save held, not applied", "",
       list({fault(kValidate, "delay", false, 1500)}), list({fault("User.setData", "http500", false, 6000)}),
       "saveuserdatatoserver called", "validated"},
  };
  std::vector<CellResult> results(std::size(cells));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(cells); ++i)
    threads.emplace_back([&, i] {
      try {
        results[i] = runCell(cells[i], std::to_string(i + 1));
      } catch (const std::exception& e) {  // the local world did not start or refused a control call
        results[i].log = e.what();
      }
    });
  for (std::thread& t : threads) t.join();

  std::printf("%-36s %-32s | %6s %4s %12s %10s %8s %8s %s\n", "killed at", "held by", "killed", "paid",
              "granted kill", "granted end", "credited", "consumed", "owned");
  int lost = 0, twice = 0;
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    const CellResult& r = results[i];
    std::printf("%-36s %-32s | %6s %4d %12d %10d %8.0f %8d %d\n", cells[i].step, cells[i].hold,
                r.killed ? "yes" : "NO", r.paid, r.afterKill.grants, r.atEnd.grants, r.atEnd.granted,
                r.consumed, r.ownedAtEnd);
    lost += r.paid > r.atEnd.grants ? r.paid - r.atEnd.grants : 0;
    twice += r.atEnd.grants > r.paid ? r.atEnd.grants - r.paid : 0;
    SCOPED_TRACE(cells[i].step);
    EXPECT_TRUE(r.killed) << r.log;
    EXPECT_TRUE(r.againRan) << r.log;
    EXPECT_EQ(r.paid, 1) << r.log;
    EXPECT_EQ(r.atEnd.grants, 1) << "a payment lost or granted twice\n" << r.log;
    EXPECT_DOUBLE_EQ(r.atEnd.granted, kPackCoins);
    EXPECT_DOUBLE_EQ(r.atEnd.coins, r.before + kPackCoins) << "coins moved by more than the pack";
    EXPECT_EQ(r.consumed, 1) << r.log;
    // Every second start's HUD shows the same balance (one pack's worth).
    EXPECT_EQ(
        differingPixels(results[0].hud, r.hud, kCoinLabel[0], kCoinLabel[1], kCoinLabel[2], kCoinLabel[3]),
        0);
    EXPECT_EQ(r.ownedAtEnd, 0) << r.log;
  }
  std::printf("lost: %d, credited twice: %d\n", lost, twice);
  // The kills landed where they were meant to: before the grant, then after it.
  EXPECT_EQ(results[0].afterKill.grants, 0);
  for (std::size_t i = 1; i < std::size(cells); ++i)
    EXPECT_EQ(results[i].afterKill.grants, 1) << cells[i].step;
  EXPECT_EQ(results[2].ownedAfterKill, 1) << "killed before the consumption";
  EXPECT_EQ(results[3].ownedAfterKill, 0) << "killed after the consumption";
}

}  // namespace
