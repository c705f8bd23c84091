// One achievement: its texts, the reward it grants, its icon and social-feed picture.
// One record of the game-data sheet "achievements" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class AchievementsVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getTitle() const { return title_; }
  const std::string& getDescription() const { return description_; }
  const std::string& getRewardId() const { return rewardId_; }
  const std::string& getImageURL() const { return imageURL_; }
  const std::string& getFeedId() const { return feedId_; }
  const std::string& getFeedImageURL() const { return feedImageURL_; }
  int getFbPoints() const { return fbPoints_; }
  const std::string& getAnalyticsID() const { return analyticsID_; }
  long long getFileSize() const { return fileSize_; }

 private:
  std::string id_;
  std::string title_;
  std::string description_;
  std::string rewardId_;
  std::string imageURL_;
  std::string feedId_;
  std::string feedImageURL_;
  int fbPoints_ = 0;
  std::string analyticsID_;
  long long fileSize_ = 0;
};

}  // namespace gvb
