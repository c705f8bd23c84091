/*
 * Works out what a round and its chests are worth, without touching any game state. The round's
 * gains are computed directly, while the chest functions build on each other: OpenTreasureChests
 * maps a roll to an outcome and, for a power-up, makes a weighted draw. Results depend on the
 * arguments and the order of random draws alone.
 */
#include "game/results/RoundRewards.h"

namespace gvb {

RoundGains ComputeRoundGains(int daubedCoins, int daubedXp, bool coinsDoubled, bool xpDoubled,
                             const std::vector<int>& places, int bingosCalled, const PlaceRewards& rewards) {
  RoundGains g;
  g.coins = coinsDoubled ? daubedCoins * 2 : daubedCoins;
  g.xp = xpDoubled ? daubedXp * 2 : daubedXp;
  auto add = [&g](const RewardAmount& r) {
    g.coins += r.coins;
    g.energy += r.energy;
  };
  for (int place : places) {
    // Places outside 1 to 3 earn the rest reward but no quest tag.
    switch (place) {
      case 1:
        add(rewards.winner1);
        g.questTags.push_back("LEADERBOARD_FIRST");
        g.questTags.push_back("PLACED_IN_LEADERBOARD");
        break;
      case 2:
        add(rewards.winner2);
        g.questTags.push_back("LEADERBOARD_SECOND");
        g.questTags.push_back("PLACED_IN_LEADERBOARD");
        break;
      case 3:
        add(rewards.winner3);
        g.questTags.push_back("LEADERBOARD_THIRD");
        g.questTags.push_back("PLACED_IN_LEADERBOARD");
        break;
      default:
        add(rewards.winnerRest);
        break;
    }
  }
  if (bingosCalled > 0) {
    // Three bingos give BINGO_WON three times plus BINGO_WON_3_IN_A_ROW; six give a single
    // BINGO_WON.
    const int times = bingosCalled <= 4 ? bingosCalled : 1;
    for (int i = 0; i < times; ++i) g.questTags.push_back("BINGO_WON");
    if (bingosCalled >= 2 && bingosCalled <= 4)
      g.questTags.push_back("BINGO_WON_" + std::to_string(bingosCalled) + "_IN_A_ROW");
  }
  return g;
}

int CountUpStep(int gain) {
  // Integer division makes gains below 20 give 0, which would stall the count-up. A gain of 39
  // steps by 1, one of 40 by 2.
  const int step = gain / 20;
  return step == 0 ? 1 : step;
}

ChestOutcome ChestOutcomeFor(long k, bool roomHasCollectibles) {
  float r = static_cast<float>(k) / 100.0f;
  // Without collectibles a roll of 80 becomes 0.45, which the next line still counts as coins.
  if (!roomHasCollectibles && r > 0.75f) r = 0.45f;
  if (r <= 0.45f) return ChestOutcome::Coins;
  if (r <= 0.75f) return ChestOutcome::PowerUp;
  if (r <= 0.95f) return ChestOutcome::Energy;
  return ChestOutcome::Collectible;
}

int GetRandomPowerUp(const std::vector<int>& probabilities, const RandomSource& random) {
  long sum = 0;
  // Negative weights count as 0 here and below, so sum and running total agree.
  for (int p : probabilities) sum += p > 0 ? p : 0;
  if (sum < 1) return 0;
  const long r = random() % sum;
  long running = 0;
  for (std::size_t i = 0; i < probabilities.size(); ++i) {
    running += probabilities[i] > 0 ? probabilities[i] : 0;
    // With weights 5, 0, 3 and r = 5 the totals run 5, 5, 8, so index 2 wins; a zero weight cannot
    // be picked.
    if (running > r) return static_cast<int>(i);
  }
  return 0;
}

ChestResults OpenTreasureChests(int boxes, int collectibleCount, const RewardAmount& coinReward,
                                const RewardAmount& energyReward,
                                const std::vector<int>& powerUpProbabilities, const RandomSource& random) {
  ChestResults out;
  for (int i = 0; i < boxes; ++i) {
    // Power-up and collectible chests can draw a second number, so a scripted source must supply
    // them in that order.
    switch (ChestOutcomeFor(random() % 101, collectibleCount > 0)) {
      case ChestOutcome::Coins:
        out.coins += coinReward.coins;
        break;
      case ChestOutcome::PowerUp:
        out.powerUps.push_back(GetRandomPowerUp(powerUpProbabilities, random));
        break;
      case ChestOutcome::Energy:
        out.energy += energyReward.energy;
        break;
      case ChestOutcome::Collectible:
        // This outcome requires collectibleCount above 0, so the modulo cannot divide by zero.
        out.collectibles.push_back(static_cast<int>(random() % collectibleCount));
        break;
    }
  }
  return out;
}

}  // namespace gvb
