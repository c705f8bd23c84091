// The segmentation factors one player action adds.
// One record of the game-data sheet "userSegmentation" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class UserSegmentationVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getUserAction() const { return userAction_; }
  float getActivityFactor() const { return activityFactor_; }
  float getMonetizationFactor() const { return monetizationFactor_; }
  float getViralityFactor() const { return viralityFactor_; }

 private:
  std::string userAction_;
  float activityFactor_ = 0;
  float monetizationFactor_ = 0;
  float viralityFactor_ = 0;
};

}  // namespace gvb
