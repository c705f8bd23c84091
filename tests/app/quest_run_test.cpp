// test-labels: gl net
// test-processors: 3
// A quest completed by a round's tags, against the local world with bots: the
// guest enters the first room and buys two cards; once the round screen is
// up, the game server ranks the player first (a RANK_LIST naming the player,
// as the first accepted claim would) and ends the round. The results
// broadcast "o_6" and "o_10", which complete the fixtures' quest "q_3"; the
// counts go to the backend with the record. Closing the results opens card
// selection, which shows the achievement "a_3" once (screenshot probes); its
// reward "r_12" reaches the ledger once. From then on the backend loses every
// record save, so the achievement's mark never arrives. A second start in the
// same documents folder sorts the quest as completed and finds the mark in
// the record's local copy: card selection shows no reward, the ledger does
// not move, and the mark reaches the backend.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

using testsupport::expectImageProbes;
using testsupport::testOutputDir;

std::string shot(const std::string& name) { return testOutputDir() + "/quest_" + name + ".png"; }

testsupport::HostRunOptions hostOptions(testsupport::LocalWorld& world, const std::string& docs,
                                        const std::string& script, long long frames,
                                        const std::vector<std::string>& shots = {}) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.documents = docs;
  o.script = script;
  o.args = world.hostArgs(frames, shots);
  return o;
}

// The one logged-in player ("" without exactly one).
std::string thePlayer(testsupport::LocalWorld& world) {
  const Json::Value state = world.control("GET", "/control/game/state");
  return state["players"].size() == 1u ? state["players"][0].asString() : "";
}

// The room the player plays in ("" when none).
std::string roomOf(testsupport::LocalWorld& world, const std::string& player) {
  const Json::Value state = world.control("GET", "/control/game/state");
  for (const Json::Value& room : state["rooms"])
    for (const Json::Value& p : room["players"])
      if (p["id"].asString() == player) return room["name"].asString();
  return "";
}

// What the ledger entries from index `from` on moved: coins and energy.
std::pair<int, int> movedSince(const Json::Value& entries, Json::ArrayIndex from) {
  std::pair<int, int> moved{0, 0};
  for (Json::ArrayIndex i = from; i < entries.size(); ++i) {
    moved.first += entries[i]["coins"].asInt();
    moved.second += entries[i]["energy"].asInt();
  }
  return moved;
}

// The entries made by source that moved exactly these coins and energy.
int entriesOf(const Json::Value& entries, const std::string& source, int coins, int energy) {
  int n = 0;
  for (const Json::Value& e : entries)
    n += e["source"].asString() == source && e["coins"].asInt() == coins && e["energy"].asInt() == energy;
  return n;
}

// A dictionary member of a stored record (its JSON text under "<key>_").
Json::Value storedDictionary(const Json::Value& record, const std::string& key) {
  Json::Value d;
  Json::Reader().parse(record[key + "_"]["S"].asString(), d);
  return d;
}

const char* const kLogin = "at frame 260 touch 300,500\n";
const char* const kToTwoCards =
    "at frame 1100 touch 660,488  # the login bonus view's Collect\n"
    "at frame 1160 touch 480,340  # the centred room: its bundle downloads\n"
    "at frame 1260 touch 480,340  # and it is entered\n"
    "at frame 1460 touch 380,340  # two cards\n"
    "at frame 2550 key back       # the results close\n";
// The achievement popup looks for its icon (the HUD logs its own "_commonfilepath").
const char* const kReward = "engine: filepath ";

TEST(QuestRun, ARoundsTagsCompleteAQuestWhoseAchievementIsPaidOnceAlsoAcrossARestart) {
  testsupport::LocalWorld world;
  testsupport::TempDir docs;
  Json::Value timing;
  timing["dealDelayMs"] = 500;
  timing["countdownSeconds"] = 3;
  world.control("POST", "/control/game/timing", timing);

  // The round screen is up: the player is ranked first; the rank arrived: the round ends.
  std::string player, room;
  bool ranked = false, ended = false;
  testsupport::HostRunOptions first =
      hostOptions(world, docs.file("docs"), std::string(kLogin) + kToTwoCards, 3200,
                  {"2540:" + shot("results"), "2800:" + shot("reward"), "3190:" + shot("after_reward")});
  first.onLine = [&](const std::string& line) {
    if (!ranked && line.find("R2_GamePlayScreen_00") != std::string::npos) {
      ranked = true;
      player = thePlayer(world);
      room = roomOf(world, player);
      Json::Value send;
      send["player"] = player;
      send["payload"] = R"({"ev":"EXTENSION_RESPONSE","cmd":"gildvane","p":{"cmd":{"t":"s","v":"RANK_LIST"},)"
                        R"("ranks":{"t":"sa","v":[")" +
                        player + R"("]}}})";
      world.control("POST", "/control/game/send", send);
    }
    if (ranked && !ended && line.find("rank[0] = " + player) != std::string::npos) {
      ended = true;
      Json::Value push;
      push["room"] = room;
      push["gameState"] = 104;
      world.control("POST", "/control/game/push-state", push);
    }
    // The reward is paid: every record save from now on is lost.
    if (ended && line.find(kReward) != std::string::npos) {
      world.failNext("User.setData", 100);
      return false;
    }
    return true;
  };
  const testsupport::HostRunResult run = testsupport::runHost(first);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(ended) << run.output;
  EXPECT_EQ(run.count("QuestManager: 3 running, 0 completed"), 1) << run.output;
  EXPECT_EQ(run.count("QuestManager: quest q_3 completed"), 1) << run.output;
  EXPECT_EQ(run.count("QuestManager: quest "), 1) << "no other quest completed";
  EXPECT_EQ(run.count(kReward), 1) << run.output;
  EXPECT_TRUE(run.contains("achievementIcons/a_3")) << run.output;

  // The record on the backend: the round's counts, saved with the results;
  // the achievement's mark, made after, did not arrive.
  const Json::Value record = world.records(player)["data"];
  const Json::Value counts = storedDictionary(record, "quests");
  EXPECT_EQ(counts["o_6"].asString(), "1") << record.toStyledString();
  EXPECT_EQ(counts["o_10"].asString(), "1") << record.toStyledString();
  EXPECT_EQ(counts["o_2"].asString(), "0") << "named by a quest, never counted";
  EXPECT_FALSE(storedDictionary(record, "achievements").isMember("a_3")) << record.toStyledString();

  // The reward's 1000 coins and 10 energy, in the ledger once.
  const Json::Value entries = world.ledger(player)["entries"];
  EXPECT_EQ(entriesOf(entries, "game:ACOINS", 1000, 0), 1) << entries.toStyledString();
  EXPECT_EQ(entriesOf(entries, "game:AENERGY", 0, 10), 1) << entries.toStyledString();

  expectImageProbes(shot("reward"), {{"popup panel", 300, 470, 30, 30, 100},
                                     {"coin icon", 500, 340, 240, 190, 40},
                                     {"energy icon", 500, 410, 80, 200, 80}});
  expectImageProbes(shot("after_reward"), {{"two-card button", 380, 250, 241, 192, 47}});

  // The second start, with the backend taking saves again: the quest is
  // complete, and the local copy says the achievement was paid.
  world.clearFaults();
  testsupport::HostRunOptions second =
      hostOptions(world, docs.file("docs"), std::string(kLogin) + "at frame 1160 touch 480,340\n", 1900,
                  {"1090:" + shot("second_start"), "1890:" + shot("second_cards")});
  const testsupport::HostRunResult again = testsupport::runHost(second);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.count("QuestManager: 2 running, 1 completed"), 1) << again.output;
  EXPECT_EQ(again.count("cardselection bg path"), 1) << again.output;
  EXPECT_EQ(again.count(kReward), 0) << again.output;
  expectImageProbes(shot("second_cards"),
                    {{"two-card button, where the popup would be", 380, 250, 241, 192, 47}});
  EXPECT_EQ(movedSince(world.ledger(player)["entries"], entries.size()), std::make_pair(0, 0))
      << world.ledger(player).toStyledString();
  // The mark reaches the backend with the second start's save.
  EXPECT_EQ(storedDictionary(world.records(player)["data"], "achievements")["a_3"].asString(), "1");
}

}  // namespace
