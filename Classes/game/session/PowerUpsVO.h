// One power-up: its name, the linkage of its art and its draw probabilities.
// One record of the game-data sheet "powerUps" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class PowerUpsVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  int getProbability() const { return probability_; }
  const std::string& getLinkage() const { return linkage_; }
  int getPackProbability() const { return packProbability_; }
  const std::string& getFeedImageURL() const { return feedImageURL_; }

 private:
  std::string id_;
  std::string name_;
  int probability_ = 0;
  std::string linkage_;
  int packProbability_ = 0;
  std::string feedImageURL_;
};

}  // namespace gvb
