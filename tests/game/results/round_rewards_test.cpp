// The reward tables of a round's end and the power-up meter's fill and pick,
// with seeded and scripted random sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "game/powerups/PowerUpMeter.h"
#include "game/results/RoundRewards.h"
#include "game/round/BingoGameData.h"

namespace {

using gvb::PowerUpMeter;

// Hands out the given values in order, then 0 for every further call. The queue sits behind a
// shared pointer so that copies of the returned source go on drawing from one sequence instead of
// each starting over.
gvb::RandomSource scripted(std::deque<long> values) {
  auto queue = std::make_shared<std::deque<long>>(std::move(values));
  return [queue] {
    long v = queue->empty() ? 0 : queue->front();
    if (!queue->empty()) queue->pop_front();
    return v;
  };
}

const gvb::PlaceRewards kPlaces{{500, 5}, {300, 3}, {200, 2}, {100, 1}};

// Counts one tag and ignores the others, so an unexpected tag goes unnoticed unless a row has a
// column for it.
int countTag(const gvb::RoundGains& g, const std::string& tag) {
  return static_cast<int>(std::count(g.questTags.begin(), g.questTags.end(), tag));
}

TEST(RoundRewards, PlacesDoublesAndBingoTags) {
  struct Row {
    const char* what;
    int coins, xp;
    bool coinsDoubled, xpDoubled;
    std::vector<int> places;
    int bingos;
    int wantCoins, wantEnergy, wantXp;
    int first, third, placed, won, threeInARow;
  };
  // Worked sums: places 1 and 3 give 40 + 500 + 200 = 740 coins and 5 + 2 = 7 energy. With coins
  // doubled, first place gives 40 * 2 + 500 = 580, since the place reward stays single.
  const Row rows[] = {
      {"no places, no bingos", 40, 12, false, false, {}, 0, 40, 0, 12, 0, 0, 0, 0, 0},
      {"places 1 and 3", 40, 12, false, false, {1, 3}, 2, 740, 7, 12, 1, 1, 2, 2, 0},
      {"three good claims", 10, 10, false, false, {2}, 3, 310, 3, 10, 0, 0, 1, 3, 1},
      {"coins doubled: daub coins only", 40, 12, true, false, {1}, 1, 580, 5, 12, 1, 0, 1, 1, 0},
      {"xp doubled", 0, 12, false, true, {}, 0, 0, 0, 24, 0, 0, 0, 0, 0},
      {"fourth and later places: winner rest, no tag",
       0,
       0,
       false,
       false,
       {4, 7},
       0,
       200,
       2,
       0,
       0,
       0,
       0,
       0,
       0},
      {"five bingos: BINGO_WON once", 0, 0, false, false, {}, 5, 0, 0, 0, 0, 0, 0, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const gvb::RoundGains g =
        gvb::ComputeRoundGains(r.coins, r.xp, r.coinsDoubled, r.xpDoubled, r.places, r.bingos, kPlaces);
    EXPECT_EQ(g.coins, r.wantCoins);
    EXPECT_EQ(g.energy, r.wantEnergy);
    EXPECT_EQ(g.xp, r.wantXp);
    EXPECT_EQ(countTag(g, "LEADERBOARD_FIRST"), r.first);
    EXPECT_EQ(countTag(g, "LEADERBOARD_THIRD"), r.third);
    EXPECT_EQ(countTag(g, "PLACED_IN_LEADERBOARD"), r.placed);
    EXPECT_EQ(countTag(g, "BINGO_WON"), r.won);
    EXPECT_EQ(countTag(g, "BINGO_WON_3_IN_A_ROW"), r.threeInARow);
  }
}

TEST(RoundRewards, CountUpSteps) {
  // The expected steps fit a twentieth of the amount with a floor of 1: 740 / 20 is 37, while 0
  // and 19 would come to 0 in whole numbers and the count would never advance.
  EXPECT_EQ(gvb::CountUpStep(0), 1);
  EXPECT_EQ(gvb::CountUpStep(19), 1);
  EXPECT_EQ(gvb::CountUpStep(740), 37);
}

TEST(RoundRewards, ChestRollBands) {
  using O = gvb::ChestOutcome;
  // The rolls sit on both sides of each band's edge: 45 and 46, 75 and 76, 95 and 96. Without
  // collectibles 76 and 100 turn to coins, but 50 stays a power-up.
  struct Row {
    long k;
    bool collectibles;
    O want;
  } const rows[] = {{0, true, O::Coins},        {45, true, O::Coins},        {46, true, O::PowerUp},
                    {75, true, O::PowerUp},     {76, true, O::Energy},       {95, true, O::Energy},
                    {96, true, O::Collectible}, {100, true, O::Collectible}, {76, false, O::Coins},
                    {100, false, O::Coins},     {50, false, O::PowerUp}};
  for (const Row& r : rows)
    EXPECT_EQ(gvb::ChestOutcomeFor(r.k, r.collectibles), r.want)
        << "k " << r.k << " collectibles " << r.collectibles;
}

TEST(RoundRewards, ChestsPayCoinsPowerUpsEnergyAndCollectibles) {
  // Only index 0 has weight, so the power-up's draw of 7 must land there. The four chests use six
  // numbers: 10; 50 and 7; 80; 99 and 2. One draw too many or too few would shift every later
  // roll.
  const std::vector<int> weights{10, 0, 0, 0, 0, 0, 0, 0};
  // Rolls: coins, power-up (then its draw), energy, collectible (then which of 3).
  gvb::ChestResults c =
      gvb::OpenTreasureChests(4, 3, {300, 0}, {0, 5}, weights, scripted({10, 50, 7, 80, 99, 2}));
  EXPECT_EQ(c.coins, 300);
  EXPECT_EQ(c.energy, 5);
  EXPECT_EQ(c.powerUps, std::vector<int>{0}) << "index 0 adds one powerItem1";
  EXPECT_EQ(c.collectibles, std::vector<int>{2});
  // Without room collectibles the collectible band pays coins and draws nothing more.
  c = gvb::OpenTreasureChests(1, 0, {300, 0}, {0, 5}, weights, scripted({99}));
  EXPECT_EQ(c.coins, 300);
  EXPECT_TRUE(c.collectibles.empty());
}

TEST(RoundRewards, RandomPowerUpByWeightAndNeverByZero) {
  const std::vector<int> weights{10, 11, 12, 13, 14, 15, 16, 17};
  struct Row {
    long r;
    int want;
  } const rows[] = {{0, 0}, {9, 0}, {10, 1}, {20, 1}, {21, 2}, {107, 7}, {108 + 5, 0}};
  // The weights add up to 108, so a draw is taken modulo 108: 113 wraps to 5 and picks index 0.
  // Draws 20 and 21 straddle the running total 10 + 11 = 21 and give indices 1 and 2.
  for (const Row& row : rows)
    EXPECT_EQ(gvb::GetRandomPowerUp(weights, scripted({row.r})), row.want) << "r " << row.r;
  // A sheet whose weights sum to 0, or no sheet at all: index 0 and no draw.
  int draws = 0;
  // Counts its calls, because a returned index 0 alone could not show whether a number was drawn.
  auto counting = [&draws] { return ++draws, 5L; };
  EXPECT_EQ(gvb::GetRandomPowerUp(std::vector<int>(8, 0), counting), 0);
  EXPECT_EQ(gvb::GetRandomPowerUp({}, counting), 0);
  EXPECT_EQ(draws, 0);
}

TEST(RoundRewards, ARoundPaysOnceUntilTheNextDeal) {
  gvb::BingoGameData round;
  EXPECT_TRUE(round.ClaimRoundPayout());
  EXPECT_FALSE(round.ClaimRoundPayout()) << "a second round end in the same room";
  // The claim stays taken until the round's data is reset; the reset alone makes the next claim
  // succeed.
  round.Reset();
  EXPECT_TRUE(round.ClaimRoundPayout());
}

// Counts that are zero except at one index, which must be a valid power-up index. It serves as a
// stock that owns a single kind.
PowerUpMeter::Counts only(int index, int count = 1) {
  PowerUpMeter::Counts c{};
  c[index] = count;
  return c;
}
const PowerUpMeter::Counts kWeights{10, 11, 12, 13, 14, 15, 16, 17};

TEST(PowerUpMeterFill, StepsAndEffects) {
  struct Row {
    const char* what;
    int charge;  // power-up used first: -1 none, else super or extreme charge
    int daubsToFill;
  } const rows[] = {{"normal step", -1, 3},
                    {"super charge", PowerUpMeter::kSuperCharge, 2},
                    {"extreme charge", PowerUpMeter::kExtremeCharge, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PowerUpMeter m;
    // The meter fills only when something other than a charge is owned, so single daubs are in
    // stock in every row.
    PowerUpMeter::Counts owned = only(PowerUpMeter::kSingleDaub, 5);
    if (r.charge >= 0) {
      owned[r.charge] = 1;
      // Fill until the charge is offered (weights only on the charge), use it, end the cool-down.
      PowerUpMeter::Counts w{};
      w[r.charge] = 1;
      // No charge is active yet, so this first fill takes the three normal steps in every row. The
      // empty script draws 0s, which is enough because the charge alone has weight.
      for (int i = 0; i < 3; ++i) m.OnDaub(owned, w, scripted({}));
      ASSERT_EQ(m.GetSelected(), r.charge);
      EXPECT_EQ(m.Use(), r.charge);
      // Daubs are ignored while the meter cools down, so without this call the daubs counted below
      // would not fill it.
      m.EndCoolDown();
    }
    std::string effect;
    // Only the last daub's sound is kept; it must be the one that completes the fill.
    for (int i = 0; i < r.daubsToFill; ++i) effect = m.OnDaub(owned, kWeights, scripted({0}));
    // The total is a sum of float steps, so it is checked as at least 1 and not for equality.
    EXPECT_GE(m.GetTotal(), 1.0f);
    EXPECT_EQ(effect, "powerupactive.mp3");
    EXPECT_EQ(m.GetSelected(), PowerUpMeter::kSingleDaub);
    EXPECT_EQ(m.OnDaub(owned, kWeights, scripted({0})), "coinCount1.mp3") << "offer waiting";
  }
  PowerUpMeter m;
  const auto owned = only(PowerUpMeter::kTreasure);
  EXPECT_EQ(m.OnDaub(owned, kWeights, scripted({0})), "powerbar1.mp3");
  EXPECT_EQ(m.OnDaub(owned, kWeights, scripted({0})), "powerbar2.mp3");
  EXPECT_EQ(m.OnDaub(owned, kWeights, scripted({0})), "powerupactive.mp3");
}

TEST(PowerUpMeterFill, ChargesOnlyNeverFillAndCoolDownIgnoresDaubs) {
  PowerUpMeter m;
  PowerUpMeter::Counts owned{};
  owned[PowerUpMeter::kSuperCharge] = owned[PowerUpMeter::kExtremeCharge] = 3;
  // Six daubs are twice what a normal fill needs, so a meter that counted charges as something to
  // fill for would show it here.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.OnDaub(owned, kWeights, scripted({0})), "coinCount1.mp3");
  EXPECT_EQ(m.GetTotal(), 0.0f);
  EXPECT_EQ(m.OnDaub(PowerUpMeter::Counts{}, kWeights, scripted({0})), "coinCount1.mp3") << "owns nothing";

  PowerUpMeter c;
  const auto treasure = only(PowerUpMeter::kTreasure);
  for (int i = 0; i < 3; ++i) c.OnDaub(treasure, kWeights, scripted({0}));
  EXPECT_EQ(c.Use(), PowerUpMeter::kTreasure);
  EXPECT_TRUE(c.IsCooling());
  EXPECT_EQ(c.GetCoolDown(), 450);
  EXPECT_EQ(c.OnDaub(treasure, kWeights, scripted({0})), "coinCount1.mp3");
  // Zero here shows both that using the power-up emptied the meter and that the daub during the
  // cool-down added nothing.
  EXPECT_EQ(c.GetTotal(), 0.0f);
  EXPECT_EQ(c.Use(), PowerUpMeter::kNone) << "nothing selected";
}

TEST(PowerUpMeterFill, ChargeEndsAfterThreeGroups) {
  // The daubs per group follow from the step: 0.5 needs two daubs to fill the meter, 1.0 needs
  // one.
  struct Row {
    int charge, daubsPerGroup, coolDown;
    float step;
  } const rows[] = {{PowerUpMeter::kSuperCharge, 2, 340, 0.5f}, {PowerUpMeter::kExtremeCharge, 1, 225, 1.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.charge);
    PowerUpMeter m;
    auto owned = only(r.charge);
    owned[PowerUpMeter::kTreasure] = 1;  // something the meter fills for; its weight 0
    PowerUpMeter::Counts w{};
    w[r.charge] = 1;
    for (int i = 0; i < 3; ++i) m.OnDaub(owned, w, scripted({}));
    m.Use();
    // Exact comparison works because 0.5 and 1.0 have exact float values; the normal step below is
    // compared with a tolerance.
    EXPECT_EQ(m.GetStep(), r.step);
    EXPECT_EQ(m.GetCoolDown(), r.coolDown);
    m.EndCoolDown();
    // Stops one daub short of three groups: 3 * 2 - 1 = 5 for the super charge and 3 * 1 - 1 = 2
    // for the extreme one. The charge must still be active then, and end with the next daub.
    for (int i = 0; i < 3 * r.daubsPerGroup - 1; ++i) m.OnDaub(owned, w, scripted({}));
    EXPECT_TRUE(m.IsSuperChargeActive() || m.IsExtremeChargeActive());
    m.OnDaub(owned, w, scripted({}));
    EXPECT_FALSE(m.IsSuperChargeActive() || m.IsExtremeChargeActive());
    EXPECT_FLOAT_EQ(m.GetStep(), PowerUpMeter::kNormalStep);
    EXPECT_EQ(m.GetCoolDown(), 450);
  }
}

TEST(PowerUpMeterPick, SeededPickFollowsWeightsAndOnceRules) {
  // Only treasure owned: always treasure.
  srand48(7);
  // Draws from the generator that srand48 seeds, so each seeded part below gives the same picks on
  // every run.
  auto lr = [] { return lrand48(); };
  for (int i = 0; i < 20; ++i) {
    PowerUpMeter m;
    ASSERT_TRUE(m.SelectPowerUp(only(PowerUpMeter::kTreasure), kWeights, lr));
    EXPECT_EQ(m.GetSelected(), PowerUpMeter::kTreasure);
  }
  // XP, double coins and instant bingo are offered at most once a round.
  PowerUpMeter m;
  PowerUpMeter::Counts owned{};
  // Nine of each are owned, so running out of stock cannot be what limits the offers.
  owned[PowerUpMeter::kXp] = owned[PowerUpMeter::kDoubleCoins] = owned[PowerUpMeter::kInstantBingo] = 9;
  std::vector<int> offers;
  // These are five fills of one meter within a single game round, not five rounds. Three bring the
  // three offers and the other two must bring none, which the check for kNone skips.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 3; ++i) m.OnDaub(owned, kWeights, lr);
    if (m.GetSelected() != PowerUpMeter::kNone) offers.push_back(m.GetSelected());
    m.Use();
    m.EndCoolDown();
  }
  // The order of the offers depends on the draws, so they are sorted before the comparison; a
  // repeated offer would still show as an extra element.
  std::sort(offers.begin(), offers.end());
  EXPECT_EQ(offers,
            (std::vector<int>{PowerUpMeter::kXp, PowerUpMeter::kDoubleCoins, PowerUpMeter::kInstantBingo}));
  // Seeded frequencies follow the weights among single and double daub (10 : 11).
  srand48(42);
  int single = 0;
  PowerUpMeter::Counts both{};
  both[0] = both[1] = 1;
  for (int i = 0; i < 2100; ++i) {
    // A new meter for each pick keeps the picks independent of earlier selections.
    PowerUpMeter p;
    p.SelectPowerUp(both, kWeights, lr);
    single += p.GetSelected() == PowerUpMeter::kSingleDaub;
  }
  // Single daub has weight 10 of 21, so 2100 * 10 / 21 = 1000 picks are expected. The margin of
  // 100 is more than four standard deviations, which are about 23 each.
  EXPECT_NEAR(single, 1000, 100);
  // Zero weights: nothing picked, no division.
  PowerUpMeter z;
  // Both kinds are owned here, so the refusal comes from the weights alone, and the selection must
  // stay empty.
  EXPECT_FALSE(z.SelectPowerUp(both, PowerUpMeter::Counts{}, lr));
  EXPECT_EQ(z.GetSelected(), PowerUpMeter::kNone);
}

}  // namespace
