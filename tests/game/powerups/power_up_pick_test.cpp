// The power-up meter's pick: the weighted walk over the eligible power-ups
// only, the once-a-round and charge rules over several fills, how many random
// numbers each daub takes from a seeded generator, and charges that neither
// advance nor end during a cool-down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "game/powerups/PowerUpMeter.h"

namespace {

using gvb::PowerUpMeter;
using Counts = PowerUpMeter::Counts;

const Counts kWeights{10, 11, 12, 13, 14, 15, 16, 17};

gvb::RandomSource fixed(long value) {
  return [value] { return value; };
}

// Fills the meter with the normal step (three daubs) and returns the pick.
int fillAndOffer(PowerUpMeter& m, const Counts& owned, const gvb::RandomSource& random) {
  for (int i = 0; i < 3 && m.GetSelected() == PowerUpMeter::kNone; ++i) m.OnDaub(owned, kWeights, random);
  return m.GetSelected();
}

TEST(PowerUpPick, TheRunningSumWalksTheEligibleOnly) {
  // Owned: single daub (10), XP (12), treasure (17): W = 39; double daub owned 0, instant bingo -1.
  Counts owned{};
  owned[PowerUpMeter::kSingleDaub] = 1;
  owned[PowerUpMeter::kDoubleDaub] = 0;
  owned[PowerUpMeter::kXp] = 2;
  owned[PowerUpMeter::kInstantBingo] = -1;
  owned[PowerUpMeter::kTreasure] = 7;
  struct Row {
    long random;
    int pick;
  } const rows[] = {{0, PowerUpMeter::kSingleDaub},  {9, PowerUpMeter::kSingleDaub},
                    {10, PowerUpMeter::kXp},         {21, PowerUpMeter::kXp},
                    {22, PowerUpMeter::kTreasure},   {38, PowerUpMeter::kTreasure},
                    {39, PowerUpMeter::kSingleDaub}, {39 + 22, PowerUpMeter::kTreasure}};
  for (const Row& r : rows) {
    PowerUpMeter m;
    ASSERT_TRUE(m.SelectPowerUp(owned, kWeights, fixed(r.random))) << r.random;
    EXPECT_EQ(m.GetSelected(), r.pick) << "random " << r.random;
  }
  // An eligible power-up of weight 0 is never picked; the others still are.
  Counts zeroXp = kWeights;
  zeroXp[PowerUpMeter::kXp] = 0;
  for (long r = 0; r < 27; ++r) {
    PowerUpMeter m;
    ASSERT_TRUE(m.SelectPowerUp(owned, zeroXp, fixed(r)));
    EXPECT_NE(m.GetSelected(), PowerUpMeter::kXp) << r;
  }
}

TEST(PowerUpPick, OfferRulesOverSeveralFillsInOneRound) {
  struct Row {
    const char* what;
    int index;
    int offers;  // of six fills, each used at once
  } const rows[] = {
      {"single daub, again and again", PowerUpMeter::kSingleDaub, 6},
      {"double daub, again and again", PowerUpMeter::kDoubleDaub, 6},
      {"treasure, again and again", PowerUpMeter::kTreasure, 6},
      {"XP once", PowerUpMeter::kXp, 1},
      {"double coins once", PowerUpMeter::kDoubleCoins, 1},
      {"instant bingo once", PowerUpMeter::kInstantBingo, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PowerUpMeter m;
    Counts owned{};
    owned[r.index] = 50;
    owned[PowerUpMeter::kSingleDaub == r.index ? PowerUpMeter::kTreasure : PowerUpMeter::kSingleDaub] = 50;
    Counts weights{};
    weights[r.index] = 1;  // the other owned power-up only keeps the meter filling
    int offers = 0;
    for (int fill = 0; fill < 6; ++fill) {
      for (int i = 0; i < 3; ++i) m.OnDaub(owned, weights, fixed(0));
      offers += m.GetSelected() == r.index;
      m.Use();
      m.EndCoolDown();
    }
    EXPECT_EQ(offers, r.offers);
    EXPECT_TRUE(m.WasOffered(r.index));
  }
}

TEST(PowerUpPick, ChargesAreOfferedOnceAndNotWhileOneRuns) {
  PowerUpMeter m;
  Counts owned{};
  owned[PowerUpMeter::kSuperCharge] = owned[PowerUpMeter::kExtremeCharge] = 5;
  owned[PowerUpMeter::kTreasure] = 5;
  Counts weights{};
  weights[PowerUpMeter::kSuperCharge] = weights[PowerUpMeter::kExtremeCharge] = 1000;
  weights[PowerUpMeter::kTreasure] = 1;
  // Weighted toward the charges: the first fill offers super charge (random 0).
  ASSERT_EQ(fillAndOffer(m, owned, fixed(0)), PowerUpMeter::kSuperCharge);
  m.Use();
  m.EndCoolDown();
  ASSERT_TRUE(m.IsSuperChargeActive());
  // While it runs neither charge is eligible: two daubs (step 0.5) offer treasure.
  m.OnDaub(owned, weights, fixed(0));
  m.OnDaub(owned, weights, fixed(0));
  EXPECT_EQ(m.GetSelected(), PowerUpMeter::kTreasure);
  m.Use();
  m.EndCoolDown();
  for (int i = 0; i < 6 && m.IsSuperChargeActive(); ++i) m.OnDaub(owned, Counts{}, fixed(0));
  ASSERT_FALSE(m.IsSuperChargeActive());
  // Once it ended (the full meter found nothing to offer with no weights): extreme
  // charge is still to be offered, super charge never again.
  std::vector<int> picks;
  for (int fill = 0; fill < 3; ++fill) {
    if (m.GetSelected() == PowerUpMeter::kNone) fillAndOffer(m, owned, fixed(0));
    picks.push_back(m.GetSelected());
    m.Use();
    m.EndCoolDown();
    for (int i = 0; i < 3 && (m.IsSuperChargeActive() || m.IsExtremeChargeActive()); ++i)
      m.OnDaub(owned, Counts{}, fixed(0));
  }
  EXPECT_EQ(picks, (std::vector<int>{PowerUpMeter::kExtremeCharge, PowerUpMeter::kTreasure,
                                     PowerUpMeter::kTreasure}));
}

TEST(PowerUpPick, EachOfferTakesOneNumberFromTheSeededGenerator) {
  // The meter must not take more numbers than the game's pick does, or a seeded
  // round's later draws (chests, special cells) would change.
  Counts owned{};
  owned[PowerUpMeter::kSingleDaub] = owned[PowerUpMeter::kDoubleDaub] = 3;
  for (long seed : {1L, 7L, 42L, 1234L}) {
    SCOPED_TRACE(seed);
    srand48(seed);
    int draws = 0;
    long lastDraw = -1;
    auto counting = [&] { return ++draws, lastDraw = lrand48(); };
    PowerUpMeter m;
    m.OnDaub(owned, kWeights, counting);
    m.OnDaub(owned, kWeights, counting);
    EXPECT_EQ(draws, 0) << "filling draws nothing";
    m.OnDaub(owned, kWeights, counting);
    ASSERT_EQ(draws, 1);
    EXPECT_EQ(m.GetSelected(), lastDraw % 21 < 10 ? PowerUpMeter::kSingleDaub : PowerUpMeter::kDoubleDaub);
    m.OnDaub(owned, kWeights, counting);
    EXPECT_EQ(draws, 1) << "an offer waiting draws nothing";
    PowerUpMeter none;
    EXPECT_FALSE(none.SelectPowerUp(Counts{}, kWeights, counting));
    EXPECT_EQ(draws, 1) << "nothing eligible: no draw";
  }
}

TEST(PowerUpPick, DaubsDuringTheCoolDownNeitherFillNorAdvanceACharge) {
  PowerUpMeter m;
  Counts owned{};
  owned[PowerUpMeter::kExtremeCharge] = 1;
  owned[PowerUpMeter::kTreasure] = 9;
  Counts weights{};
  weights[PowerUpMeter::kExtremeCharge] = 1;
  ASSERT_EQ(fillAndOffer(m, owned, fixed(0)), PowerUpMeter::kExtremeCharge);
  m.Use();
  ASSERT_TRUE(m.IsCooling());
  EXPECT_EQ(m.GetCoolDown(), 225);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.OnDaub(owned, weights, fixed(0)), "coinCount1.mp3");
  EXPECT_TRUE(m.IsExtremeChargeActive()) << "cool-down daubs count no group";
  EXPECT_EQ(m.GetTotal(), 0.0f);
  m.EndCoolDown();
  // Extreme charge: one daub fills the meter (and offers treasure); three daubs end the charge.
  EXPECT_EQ(m.OnDaub(owned, Counts{0, 0, 0, 0, 0, 0, 0, 1}, fixed(0)), "powerupactive.mp3");
  EXPECT_EQ(m.GetSelected(), PowerUpMeter::kTreasure);
  m.OnDaub(owned, weights, fixed(0));
  EXPECT_TRUE(m.IsExtremeChargeActive());
  m.OnDaub(owned, weights, fixed(0));
  EXPECT_FALSE(m.IsExtremeChargeActive());
  EXPECT_FLOAT_EQ(m.GetStep(), PowerUpMeter::kNormalStep);
}

}  // namespace
