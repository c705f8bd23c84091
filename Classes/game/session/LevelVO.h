// One player level: the XP it needs and what reaching it grants.
// One record of the game-data sheet "levels" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class LevelVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  int getId() const { return id_; }
  const std::string& getName() const { return name_; }
  int getXpRequired() const { return xpRequired_; }
  int getCoinIncrement() const { return coinIncrement_; }
  int getXpIncrement() const { return xpIncrement_; }
  int getTier() const { return tier_; }
  bool getShowPopup() const { return showPopup_; }
  int getEnergyReward() const { return energyReward_; }
  int getCoinReward() const { return coinReward_; }

 private:
  int id_ = 0;
  std::string name_;
  int xpRequired_ = 0;
  int coinIncrement_ = 0;
  int xpIncrement_ = 0;
  int tier_ = 0;
  bool showPopup_ = false;
  int energyReward_ = 0;
  int coinReward_ = 0;
};

}  // namespace gvb
