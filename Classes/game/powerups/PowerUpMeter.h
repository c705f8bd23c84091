// The power-up meter's rules, without drawing: every successful daub fills
// the meter by a step; a full meter offers one owned power-up picked by
// weight; using it drains the meter over a cool-down during which daubs do
// not count. Super and extreme charge shorten the fill and the cool-down
// until three groups of daubs have followed them. Main thread only.
#pragma once

#include <array>
#include <string>

#include "game/results/RoundRewards.h"

namespace gvb {

class PowerUpMeter {
 public:
  static constexpr int kCount = 8;
  static constexpr int kNone = 8;
  enum Index {
    kSingleDaub,
    kDoubleDaub,
    kXp,
    kDoubleCoins,
    kInstantBingo,
    kSuperCharge,
    kExtremeCharge,
    kTreasure
  };
  static constexpr float kNormalStep = 0.34f;
  static constexpr int kNormalCoolDown = 450;

  // Owned counts ("powerItem1".."powerItem8") and the "probability" weights.
  using Counts = std::array<int, kCount>;

  // One successful daub. Returns the effect to play: "coinCount1.mp3",
  // "powerbar<n>.mp3" while filling, "powerupactive.mp3" when an offer is made.
  std::string OnDaub(const Counts& owned, const Counts& weights, const RandomSource& random);
  // The weighted pick among the eligible power-ups; true when one was picked
  // (it becomes the selected one). Never divides by a zero weight sum.
  bool SelectPowerUp(const Counts& owned, const Counts& weights, const RandomSource& random);
  // Uses the selected power-up: returns its index (kNone when none is
  // selected, and nothing changes); the meter empties and cooling starts.
  int Use();
  // The cool-down has run out.
  void EndCoolDown() { cooling_ = false; }

  float GetTotal() const { return total_; }
  float GetStep() const { return step_; }
  int GetCoolDown() const { return coolDown_; }
  bool IsCooling() const { return cooling_; }
  int GetSelected() const { return selected_; }
  bool WasOffered(int index) const { return offered_[index]; }
  bool IsSuperChargeActive() const { return superActive_; }
  bool IsExtremeChargeActive() const { return extremeActive_; }

 private:
  bool eligible(int i, const Counts& owned) const;
  void countCharge();

  float total_ = 0;
  float step_ = kNormalStep;
  int coolDown_ = kNormalCoolDown;
  bool cooling_ = false;
  int selected_ = kNone;
  std::array<bool, kCount> offered_{};
  bool superActive_ = false;
  bool extremeActive_ = false;
  int groupDaubs_ = 0;
  int groups_ = 0;
};

}  // namespace gvb
