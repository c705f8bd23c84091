// One collectible (treasure) of a collectible set (world).
// One record of the game-data sheet "treasures" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class CollectibleVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  const std::string& getDescription() const { return description_; }
  long long getValue() const { return value_; }
  const std::string& getWorld() const { return world_; }
  const std::string& getWorldImageURL() const { return worldImageURL_; }
  const std::string& getFeedImageURL() const { return feedImageURL_; }
  long long getFileSize() const { return fileSize_; }

 private:
  std::string id_;
  std::string name_;
  std::string description_;
  long long value_ = 0;
  std::string world_;
  std::string worldImageURL_;
  std::string feedImageURL_;
  long long fileSize_ = 0;
};

}  // namespace gvb
