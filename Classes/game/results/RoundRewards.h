// The reward tables of a round's end, as pure functions: the daub, placement
// and bingo gains with their quest tags, the treasure chest rolls and the
// weighted power-up draw. The random source is passed in (the game passes
// lrand48; tests pass a seeded or scripted one). Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gvb {

// A non-negative random number, as lrand48 gives.
using RandomSource = std::function<long()>;

struct RewardAmount {
  int coins = 0;
  int energy = 0;
};

// The place rewards of the room (first, second, third, any later place).
struct PlaceRewards {
  RewardAmount winner1, winner2, winner3, winnerRest;
};

struct RoundGains {
  int coins = 0;
  int energy = 0;
  int xp = 0;
  // Quest tags to broadcast, each with an amount of 1, in order.
  std::vector<std::string> questTags;
};

// Daub coins and XP (each doubled by its flag), the reward of every place held
// (1-based) with its tags, and the bingo tags for bingosCalled good claims.
// Only the daub figures are doubled.
RoundGains ComputeRoundGains(int daubedCoins, int daubedXp, bool coinsDoubled, bool xpDoubled,
                             const std::vector<int>& places, int bingosCalled, const PlaceRewards& rewards);

// The count-up step of a gain: gain / 20, at least 1.
int CountUpStep(int gain);

enum class ChestOutcome { Coins, PowerUp, Energy, Collectible };

// The outcome of a chest roll k (0..100): 0-45 coins, 46-75 a power-up, 76-95
// energy, 96-100 a collectible; without room collectibles 76-100 give coins.
ChestOutcome ChestOutcomeFor(long k, bool roomHasCollectibles);

// The index picked by weight: r = random() mod the sum of the weights, the
// first index whose running sum exceeds r. 0 when the weights sum to less
// than 1 (no draw is made).
int GetRandomPowerUp(const std::vector<int>& probabilities, const RandomSource& random);

struct ChestResults {
  int coins = 0;
  int energy = 0;
  std::vector<int> powerUps;      // power-up indices won (0..7), one per chest
  std::vector<int> collectibles;  // room collectible indices won
};

// Opens boxes chests: each rolls random() mod 101; coins from the coin
// reward, energy from the energy reward, a power-up by the weights, or a
// random one of collectibleCount room collectibles.
ChestResults OpenTreasureChests(int boxes, int collectibleCount, const RewardAmount& coinReward,
                                const RewardAmount& energyReward,
                                const std::vector<int>& powerUpProbabilities, const RandomSource& random);

}  // namespace gvb
