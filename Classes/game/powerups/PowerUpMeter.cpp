/*
 * Decides when a daub fills the meter, which owned power-up a full meter offers and how long a
 * charge speeds this up. OnDaub fills and draws; Use takes the selection, empties the meter and
 * starts cooling, after which daubs change nothing until EndCoolDown.
 */
#include "game/powerups/PowerUpMeter.h"

namespace gvb {

namespace {
constexpr const char* kNoFill = "coinCount1.mp3";
}

bool PowerUpMeter::eligible(int i, const Counts& owned) const {
  if (owned[i] < 1) return false;
  // Single daub, double daub and treasure can come up again; the others are offered once per meter
  // object, and a charge only while no charge is running.
  switch (i) {
    case kXp:
    case kDoubleCoins:
    case kInstantBingo:
      return !offered_[i];
    case kSuperCharge:
    case kExtremeCharge:
      return !offered_[i] && !superActive_ && !extremeActive_;
    default:
      return true;
  }
}

bool PowerUpMeter::SelectPowerUp(const Counts& owned, const Counts& weights, const RandomSource& random) {
  long sum = 0;
  for (int i = 0; i < kCount; ++i)
    if (eligible(i, owned) && weights[i] > 0) sum += weights[i];
  if (sum < 1) return false;
  // Both loops need the same filter so that r falls within a share: weights 10 and 30 sum to 40,
  // where r = 9 picks the first and r = 10 the second.
  const long r = random() % sum;
  long running = 0;
  for (int i = 0; i < kCount; ++i) {
    if (!eligible(i, owned) || weights[i] <= 0) continue;
    running += weights[i];
    if (running > r) {
      selected_ = i;
      return true;
    }
  }
  return false;
}

void PowerUpMeter::countCharge() {
  if (!superActive_ && !extremeActive_) return;
  ++groupDaubs_;
  // Super charge lasts 3 groups of 2 daubs, extreme charge 3 groups of 1.
  if (groupDaubs_ >= (superActive_ ? 2 : 1)) {
    groupDaubs_ = 0;
    ++groups_;
  }
  if (groups_ >= 3) {
    superActive_ = extremeActive_ = false;
    step_ = kNormalStep;
    coolDown_ = kNormalCoolDown;
    groupDaubs_ = groups_ = 0;
  }
}

std::string PowerUpMeter::OnDaub(const Counts& owned, const Counts& weights, const RandomSource& random) {
  int ownedTotal = 0;
  for (int n : owned) ownedTotal += n > 0 ? n : 0;
  if (ownedTotal < 1 || cooling_) return kNoFill;
  std::string effect = kNoFill;
  bool offerable = false;
  for (int i = 0; i < kCount; ++i)
    if (i != kSuperCharge && i != kExtremeCharge && eligible(i, owned)) offerable = true;
  if (offerable) {
    // At step 0.34 two daubs return powerbar1 and powerbar2; the third reaches 1.02 and goes
    // straight on to the draw.
    if (total_ < 1) {
      total_ += step_;
      effect = "powerbar" + std::to_string(static_cast<int>(total_ / step_)) + ".mp3";
    }
    if (total_ >= 1) {
      if (selected_ != kNone) {
        effect = kNoFill;
      } else {
        // kNone equals kCount, so selected_ may index offered_ only after a successful pick.
        if (SelectPowerUp(owned, weights, random)) offered_[selected_] = true;
        effect = "powerupactive.mp3";
      }
    }
  }
  countCharge();
  return effect;
}

int PowerUpMeter::Use() {
  if (selected_ == kNone) return kNone;
  const int used = selected_;
  if (used == kSuperCharge) {
    superActive_ = true;
    step_ = 0.5f;
    coolDown_ = 340;
    groupDaubs_ = groups_ = 0;
  } else if (used == kExtremeCharge) {
    extremeActive_ = true;
    step_ = 1.0f;
    coolDown_ = 225;
    groupDaubs_ = groups_ = 0;
  }
  total_ = 0;
  selected_ = kNone;
  cooling_ = true;
  return used;
}

}  // namespace gvb
