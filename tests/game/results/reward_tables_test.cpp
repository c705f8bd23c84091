// The reward tables of a round's end where they meet their edges: the bingo
// tags for one to six good claims, every place's reward and tags, the sizes
// of the chest bands over all 101 rolls, and seeded chests that take a second
// number only for a power-up or a collectible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/results/RoundRewards.h"

namespace {

// Each pair is coins, then energy, for first, second and third place and last for every later
// place, so places 4 and 12 both pay 100 and 1.
const gvb::PlaceRewards kPlaces{{500, 5}, {300, 3}, {200, 2}, {100, 1}};

// Counts repeats and drops the order of the tags. A tag that was not given has no entry, so
// comparing whole maps also fails on an unexpected extra tag.
std::map<std::string, int> tagCounts(const gvb::RoundGains& g) {
  std::map<std::string, int> out;
  for (const std::string& t : g.questTags) ++out[t];
  return out;
}

TEST(RewardTables, BingoTagsByGoodClaims) {
  struct Row {
    int bingos;
    std::map<std::string, int> tags;
  } const rows[] = {
      {0, {}},
      {1, {{"BINGO_WON", 1}}},
      {2, {{"BINGO_WON", 2}, {"BINGO_WON_2_IN_A_ROW", 1}}},
      {3, {{"BINGO_WON", 3}, {"BINGO_WON_3_IN_A_ROW", 1}}},
      {4, {{"BINGO_WON", 4}, {"BINGO_WON_4_IN_A_ROW", 1}}},
      {5, {{"BINGO_WON", 1}}},
      {6, {{"BINGO_WON", 1}}},
      {-1, {}},
  };
  for (const Row& r : rows) {
    // With no daub coins and no places, the zero coins expected below show that good claims alone
    // add tags but no coins.
    const gvb::RoundGains g = gvb::ComputeRoundGains(0, 0, false, false, {}, r.bingos, kPlaces);
    EXPECT_EQ(tagCounts(g), r.tags) << r.bingos << " good claims";
    EXPECT_EQ(g.coins, 0);
  }
}

TEST(RewardTables, EveryPlacePaysItsRewardWithItsTags) {
  struct Row {
    std::vector<int> places;
    int coins, energy;
    std::map<std::string, int> tags;
  } const rows[] = {
      {{1}, 500, 5, {{"LEADERBOARD_FIRST", 1}, {"PLACED_IN_LEADERBOARD", 1}}},
      {{2}, 300, 3, {{"LEADERBOARD_SECOND", 1}, {"PLACED_IN_LEADERBOARD", 1}}},
      {{3}, 200, 2, {{"LEADERBOARD_THIRD", 1}, {"PLACED_IN_LEADERBOARD", 1}}},
      {{4}, 100, 1, {}},
      {{12}, 100, 1, {}},
      {{2, 3, 5},
       600,
       6,
       {{"LEADERBOARD_SECOND", 1}, {"LEADERBOARD_THIRD", 1}, {"PLACED_IN_LEADERBOARD", 2}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.places.size() << " places, first " << r.places.front());
    // Both doubles on: they double the daub figures (10 coins, 3 XP) only.
    const gvb::RoundGains g = gvb::ComputeRoundGains(10, 3, true, true, r.places, 0, kPlaces);
    // The 20 is the 10 daub coins doubled. For places 2, 3 and 5 the rewards add up to 300 + 200 +
    // 100 = 600, so the total is 620; doubling the places too would give 1220.
    EXPECT_EQ(g.coins, 20 + r.coins);
    EXPECT_EQ(g.energy, r.energy);
    EXPECT_EQ(g.xp, 6);
    EXPECT_EQ(tagCounts(g), r.tags);
  }
}

TEST(RewardTables, ChestBandsOverEveryRoll) {
  using O = gvb::ChestOutcome;
  // Each row's sizes add up to the 101 rolls. Without collectibles the energy and collectible
  // bands fall to coins: 46 + 20 + 5 = 71.
  struct Row {
    bool collectibles;
    std::map<O, int> sizes;
  } const rows[] = {
      {true, {{O::Coins, 46}, {O::PowerUp, 30}, {O::Energy, 20}, {O::Collectible, 5}}},
      {false, {{O::Coins, 71}, {O::PowerUp, 30}}},
  };
  for (const Row& r : rows) {
    std::map<O, int> sizes;
    // An outcome gets an entry only when some roll yields it, so energy must be absent, not zero,
    // in the row without collectibles.
    for (long k = 0; k <= 100; ++k) ++sizes[gvb::ChestOutcomeFor(k, r.collectibles)];
    EXPECT_EQ(sizes, r.sizes) << "collectibles " << r.collectibles;
  }
}

TEST(RewardTables, SeededChestsTakeASecondNumberOnlyForAPowerUpOrACollectible) {
  const std::vector<int> weights{10, 11, 12, 13, 14, 15, 16, 17};
  for (long seed : {3L, 11L, 2024L}) {
    SCOPED_TRACE(seed);
    srand48(seed);
    std::vector<long> drawn;
    // Keeps each number before handing it on, so the replay below reads exactly what the chests
    // were given, in the same order.
    auto recording = [&drawn] { return drawn.push_back(lrand48()), drawn.back(); };
    const gvb::ChestResults c = gvb::OpenTreasureChests(12, 3, {300, 0}, {0, 5}, weights, recording);
    // Replay the draws: each chest's roll, then its second number when it needs one.
    std::size_t next = 0;
    int coins = 0, energy = 0;
    std::vector<int> powerUps, collectibles;
    for (int chest = 0; chest < 12; ++chest) {
      ASSERT_LT(next, drawn.size());
      const long k = drawn[next++] % 101;
      if (k <= 45) {
        coins += 300;
      } else if (k <= 75) {
        ASSERT_LT(next, drawn.size());
        // 108 is the sum of the eight weights, 10 to 17.
        const long r = drawn[next++] % 108;
        int index = 0;
        // Stops at the first index whose running total exceeds r: 9 gives index 0, 10 gives index
        // 1 and 107 gives index 7. The bound is tested first, so weights is not read past its end.
        for (int running = 0; index < 8 && (running += weights[index]) <= r; ++index) {
        }
        powerUps.push_back(index);
      } else if (k <= 95) {
        energy += 5;
      } else {
        ASSERT_LT(next, drawn.size());
        collectibles.push_back(static_cast<int>(drawn[next++] % 3));
      }
    }
    // The assertions in the loop catch too few draws; this one catches too many.
    EXPECT_EQ(next, drawn.size()) << "no draw beyond the chests' own";
    EXPECT_EQ(c.coins, coins);
    EXPECT_EQ(c.energy, energy);
    EXPECT_EQ(c.powerUps, powerUps);
    EXPECT_EQ(c.collectibles, collectibles);
  }
}

}  // namespace
