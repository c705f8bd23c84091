// The struck-out and offered values of a store pack, read from a dictionary that the pack carries.
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class StrikeOutVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  long long getCoins() const { return coins_; }
  long long getEnergy() const { return energy_; }
  long long getPowerup() const { return powerup_; }
  long long getStrikeOutValue() const { return strikeOutValue_; }
  long long getInitialValue() const { return initialValue_; }
  long long getBonus() const { return bonus_; }

 private:
  long long coins_ = 0;
  long long energy_ = 0;
  long long powerup_ = 0;
  long long strikeOutValue_ = 0;
  long long initialValue_ = 0;
  long long bonus_ = 0;
};

}  // namespace gvb
