// One avatar picture.
// One record of the game-data sheet "pirateAvatar" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class AvatarVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getImageURL() const { return imageURL_; }
  const std::string& getLargeImageURL() const { return largeImageURL_; }
  const std::string& getIsGoPirate() const { return isGoPirate_; }
  long long getFileSize() const { return fileSize_; }

 private:
  std::string id_;
  std::string imageURL_;
  std::string largeImageURL_;
  std::string isGoPirate_;
  long long fileSize_ = 0;
};

}  // namespace gvb
