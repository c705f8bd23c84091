// One reward, looked up by id ("r_50" first-time energy gift, "r_53" first-time coin gift, ...): the coins
// and energy it grants. One record of the game-data sheet "rewards" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class RewardVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  int getCoins() const { return coins_; }
  int getEnergy() const { return energy_; }

 private:
  std::string id_;
  std::string name_;
  int coins_ = 0;
  int energy_ = 0;
};

}  // namespace gvb
