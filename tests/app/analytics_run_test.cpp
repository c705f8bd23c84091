// test-labels: gl net
// test-processors: 3
// The in-house events of real runs of the desktop host against the local
// world, read back through the tracker's control interface: a start-up, a
// round and a purchase give the expected sequence with nothing missing; the
// same with the network gone for the middle of the run delivers every event
// once; and runs killed (SIGKILL) at random points and started again in the
// same documents folder end with every stored event delivered and none twice.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"
#include "framework/QNDOutboxJournal.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"

namespace {

// One event as the tracker kept it.
struct Event {
  std::string process;  // the event id's prefix: one per run of the host
  long long counter = 0;
  std::string category, action, label, value1;
  std::string text() const { return category + "/" + action + (label.empty() ? "" : "/" + label); }
};

// An event's run, counter, category and action from its JSON form.
Event eventOf(const Json::Value& e) {
  Event ev;
  const std::string id = e["event_id"].asString();
  ev.process = id.substr(0, id.find('-'));
  ev.counter = e["opt_counter"].asInt64();
  ev.category = e["category"].asString();
  ev.action = e["action"].asString();
  return ev;
}

std::vector<Event> keptEvents(testsupport::LocalWorld& world) {
  std::vector<Event> out;
  for (const Json::Value& row : world.control("GET", "/control/tracker/events")) {
    const Json::Value& e = row["event"];
    Event ev = eventOf(e);
    ev.label = e["opt_label"].asString();
    ev.value1 = e["opt_value1"].asString();
    out.push_back(ev);
  }
  return out;
}

// The kept events grouped by run, each run's in counter order.
std::map<std::string, std::vector<Event>> byProcess(const std::vector<Event>& events) {
  std::map<std::string, std::vector<Event>> out;
  for (const Event& e : events) out[e.process].push_back(e);
  for (auto& entry : out)
    std::sort(entry.second.begin(), entry.second.end(),
              [](const Event& a, const Event& b) { return a.counter < b.counter; });
  return out;
}

// The failures of a run's events: counters must run 1, 2, ... without a gap
// or a repeat (each event kept once, none lost before the last kept one).
std::string gapsOf(const std::vector<Event>& run) {
  std::string out;
  for (std::size_t i = 0; i < run.size(); ++i)
    if (run[i].counter != static_cast<long long>(i + 1))
      out += "event " + std::to_string(i + 1) + " has counter " + std::to_string(run[i].counter) + " (" +
             run[i].text() + ")\n";
  return out;
}

std::string listOf(const std::vector<Event>& run) {
  std::string out;
  for (const Event& e : run) out += std::to_string(e.counter) + " " + e.text() + "\n";
  return out;
}

struct Start {
  std::string script;
  long long frames = 0;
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
  o.args = world.hostArgs(r.frames);
  return testsupport::runHost(o);
}

// A round the game server plays quickly by itself: the bots' claims end it.
void quickRounds(testsupport::LocalWorld& world) {
  Json::Value timing;
  timing["dealDelayMs"] = 300;
  timing["countdownSeconds"] = 1;
  timing["tickMs"] = 500;
  timing["startDelayMs"] = 200;
  timing["callIntervalMs"] = 250;
  timing["bots"] = 3;
  timing["bingosPerRound"] = 2;
  world.control("POST", "/control/game/timing", timing);
}

// Guest login, the day's login bonus view closed, a coin pack bought on the
// carousel (the store pays) and its success popup closed, the first room (download, then enter), two
// cards; the round plays itself out and its results come up.
const char* const kScript =
    "at frame 260 touch 300,500   # guest\n"
    "at frame 1100 key back       # closes the day's login bonus view\n"
    "at frame 1160 buy coinpack1\n"
    "at frame 1450 touch 768,142  # the coin success popup's Close\n"
    "at frame 1500 touch 480,340  # the first room: its download\n"
    "at frame 1600 touch 480,340  # ... and in\n"
    "at frame 1800 touch 380,340  # two cards\n";
constexpr long long kFrames = 3600;

// A later start in the same folder uploads what the last one left queued.
const char* const kAgain = "at frame 260 touch 300,500   # guest\n";
constexpr long long kAgainFrames = 700;

// The first run's events, as the Parts make them: the loading steps around
// the session's start under the new player's id, the day's login bonus, the
// purchase's validation and its credit, the room and cards, the round (its
// start, the energy spent on the cards, its end and the coins it paid) and
// the levels the round's XP gained (one or two, as the XP's updates come:
// checked apart, as are the sources the results pay, which depend on how the
// round went).
const std::vector<std::string> kExpected = {
    "sysops/loading/started_loading",
    "game_action/session_start",
    "sysops/loading/game_data_loading",
    "sysops/loading/user_data_loading",
    "sysops/loading/loading_complete",
    "sysops/loading/load_time",
    "economy/source_chips/dailybonus_chips",
    "economy/purchase_coins/validation_start",
    "economy/purchase_coins/success",
    "economy/source_coins/purchase_coins",
    "player_action/room_selected/lighthouse",
    "player_action/card_selected/2",
    "player_action/session_start/lighthouse",
    "economy/sink_chips/card_select",
    "player_action/session_complete/lighthouse",
};

// What the round's results may pay, in this order, each only when above 0
// (after the treasure collectible the round may have given).
const std::vector<std::string> kResults = {
    "economy/source_chips/bingo_chips",
    "economy/source_coins/bingo_coins",
    "economy/source_chips/treasure_chips",
    "economy/source_coins/treasure_coins",
};

std::vector<std::string> textsOf(const std::vector<Event>& run) {
  std::vector<std::string> out;
  for (const Event& e : run) out.push_back(e.text());
  return out;
}

int repeatsOf(testsupport::LocalWorld& world) {
  int n = 0;
  for (const Json::Value& p : world.control("GET", "/control/tracker/posts")) n += p["repeats"].asInt();
  return n;
}

// Plays the script, then starts again in the same folder to upload what the
// first run left queued; checks the first run's events and returns them.
// expected: the first run's events but the levels gained at its end (none
// when levels is false).
std::vector<Event> playAndCheck(testsupport::LocalWorld& world, const Start& first,
                                const std::vector<std::string>& expected, bool levels) {
  testsupport::TempDir dir;
  const std::string documents = dir.file("docs");
  testsupport::HostRunResult run = runHost(world, documents, first);
  EXPECT_EQ(run.status, 0) << run.output;
  testsupport::HostRunResult again = runHost(world, documents, {kAgain, kAgainFrames, nullptr, nullptr});
  EXPECT_EQ(again.status, 0) << again.output;
  const auto runs = byProcess(keptEvents(world));
  // Two runs: the first's events, and the second's session start at least.
  EXPECT_EQ(runs.size(), 2u);
  const std::vector<Event>* mine = nullptr;
  for (const auto& r : runs) {
    EXPECT_EQ(gapsOf(r.second), "") << listOf(r.second);
    if (!r.second.empty() && r.second.front().text() == kExpected.front()) mine = &r.second;
  }
  if (!mine) {
    ADD_FAILURE() << "no run began with " << kExpected.front();
    return {};
  }
  std::vector<std::string> texts = textsOf(*mine);
  std::size_t gained = 0;
  while (!texts.empty() && texts.back() == "game_action/level_up") {
    texts.pop_back();
    ++gained;
  }
  // The results' sources between the round's end and the levels.
  std::size_t next = 0;
  while (texts.size() > expected.size() && !texts.empty()) {
    // A treasure cell's collectible, when the round gave one, comes first.
    if (texts[expected.size()].rfind("player_action/treasure/", 0) == 0 && next == 0) {
      texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(expected.size()));
      continue;
    }
    const auto at = std::find(kResults.begin() + static_cast<std::ptrdiff_t>(next), kResults.end(),
                              texts[expected.size()]);
    if (at == kResults.end()) break;
    next = static_cast<std::size_t>(at - kResults.begin()) + 1;
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(expected.size()));
  }
  EXPECT_EQ(texts, expected) << listOf(*mine);
  EXPECT_EQ(gained > 0, levels) << listOf(*mine);
  return *mine;
}

TEST(AnalyticsRun, StartUpRoundAndPurchaseGiveTheExpectedEvents) {
  testsupport::LocalWorld world;
  quickRounds(world);
  const std::vector<Event> events =
      playAndCheck(world, {kScript, kFrames, nullptr, nullptr}, kExpected, true);
  EXPECT_EQ(repeatsOf(world), 0);
  // The levels gained come one by one, each with its own level.
  std::vector<int> levels;
  for (const Event& e : events)
    if (e.action == "level_up") levels.push_back(std::atoi(e.value1.c_str()));
  ASSERT_FALSE(levels.empty());
  for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_EQ(levels[i], levels[i - 1] + 1);
}

// The network goes at frame 1900, as the round begins (which interrupts it),
// and comes back at 2500: the tracker is unreachable meanwhile (every post
// fails), the events wait in the queue and all arrive later, each once.
TEST(AnalyticsRun, EveryEventArrivesOnceAfterTheNetworkCameBack) {
  testsupport::LocalWorld world;
  quickRounds(world);
  Start first{std::string(kScript) + "at frame 1900 network off\nat frame 2500 network on\n", kFrames,
              nullptr, nullptr};
  int offline = 0;
  Json::ArrayIndex postsWhenOff = 0, postsWhenOn = 0;
  first.onLine = [&](const std::string& line) {
    if (line.find("desktop: network off") != std::string::npos) {
      Json::Value body;
      body["offline"] = true;
      world.control("POST", "/control/tracker/offline", body);
      postsWhenOff = world.control("GET", "/control/tracker/posts").size();
      ++offline;
    } else if (line.find("desktop: network on") != std::string::npos) {
      Json::Value body;
      postsWhenOn = world.control("GET", "/control/tracker/posts").size();
      body["offline"] = false;
      world.control("POST", "/control/tracker/offline", body);
    }
    return true;
  };
  // The round is interrupted by the network's loss: it ends as quit, paying
  // nothing.
  std::vector<std::string> expected(kExpected.begin(), kExpected.end() - 1);
  expected.push_back("player_action/session_quit/lighthouse");
  playAndCheck(world, first, expected, false);
  EXPECT_EQ(offline, 1);
  EXPECT_EQ(repeatsOf(world), 0);
  // Nothing got through while the network was gone.
  EXPECT_EQ(postsWhenOff, postsWhenOn);
}

Json::Value parse(const std::string& text) {
  Json::Value v;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &v, &errors)) << text << ": " << errors;
  return v;
}

// The events still queued in a documents folder (the tracker's journal).
std::vector<Event> queuedEvents(const std::string& documents) {
  std::vector<Event> out;
  quandor::QNDOutboxJournal journal(documents + "/" + zephrin::ZPInHouseAnalytics::kJournalFile);
  for (const quandor::QNDOutboxJournal::Item& item : journal.Load()) {
    for (const auto& field : item.fields) {
      if (field.first != "event") continue;
      // The stored text is the event's JSON text as the body of a JSON string.
      const Json::Value text = parse("[\"" + field.second + "\"]")[0];
      out.push_back(eventOf(parse(text.asString())));
    }
  }
  return out;
}

// Runs killed at random moments (a seeded draw, printed), each started again
// in the same folder; a last run that is not killed uploads what is left.
// Then every run's events are there, kept by the tracker or still queued,
// without a gap in their counters (a kill may lose only the event it was
// writing, the last of its run), each kept once, and nothing of the killed
// runs is still queued.
TEST(AnalyticsRun, RunsKilledAtRandomLoseNoEventAndSendNoneTwice) {
  const unsigned seed = std::random_device()();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  testsupport::LocalWorld world;
  testsupport::TempDir dir;
  const std::string documents = dir.file("docs");
  int killed = 0;
  for (int i = 0; i < 20; ++i) {
    const int ms = std::uniform_int_distribution<int>(2500, 8500)(random);
    // Some runs kill the acknowledgement of their first upload too.
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
      Json::Value f;
      f["endpoint"] = "inhouse";
      f["kind"] = "loseack";
      world.control("POST", "/control/tracker/fault", f);
    }
    const auto begun = std::chrono::steady_clock::now();
    Start r{kAgain, 540, nullptr, [&](const std::string&) {
              return std::chrono::steady_clock::now() - begun > std::chrono::milliseconds(ms);
            }};
    testsupport::HostRunResult run = runHost(world, documents, r);
    killed += run.killed;
    ASSERT_TRUE(run.killed || run.status == 0) << "run " << i << "\n" << run.output;
  }
  EXPECT_GE(killed, 10);
  // A lost acknowledgement still waiting must not hit the last run.
  world.control("POST", "/control/tracker/faults/clear", Json::Value(Json::objectValue));
  testsupport::HostRunResult last = runHost(world, documents, {kAgain, 600, nullptr, nullptr});
  ASSERT_EQ(last.status, 0) << last.output;

  const std::vector<Event> kept = keptEvents(world), queued = queuedEvents(documents);
  std::set<std::pair<std::string, long long>> seen;
  for (const Event& e : kept)
    EXPECT_TRUE(seen.insert({e.process, e.counter}).second)
        << "kept twice: " << e.process << " " << e.counter;
  std::set<std::string> queuedRuns;
  for (const Event& e : queued) {
    queuedRuns.insert(e.process);
    EXPECT_TRUE(seen.insert({e.process, e.counter}).second)
        << "kept and queued: " << e.process << " " << e.counter;
  }
  // Queued events belong to the last run only.
  EXPECT_LE(queuedRuns.size(), 1u);
  std::vector<Event> all = kept;
  all.insert(all.end(), queued.begin(), queued.end());
  const auto runs = byProcess(all);
  EXPECT_GE(runs.size(), 10u);
  for (const auto& r : runs) EXPECT_EQ(gapsOf(r.second), "") << r.first << "\n" << listOf(r.second);
  std::printf("%zu runs, %d killed, %zu events kept, %zu queued, %d repeats dropped\n", runs.size(), killed,
              kept.size(), queued.size(), repeatsOf(world));
}

}  // namespace
