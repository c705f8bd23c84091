// One day of the daily login bonus.
// One record of the game-data sheet "loginBonus" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class LoginBonusVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  int getId() const { return id_; }
  const std::string& getType() const { return type_; }
  int getReward() const { return reward_; }
  int getBonusReward() const { return bonusReward_; }

 private:
  int id_ = 0;
  std::string type_;
  int reward_ = 0;
  int bonusReward_ = 0;
};

}  // namespace gvb
