// One game shown on the cross-promotion screen, with its store address per platform.
// One record of the game-data sheet "crossPromoGames" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class CrossPromoVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getImageName() const { return imageName_; }
  const std::string& getIosURL() const { return iosURL_; }
  const std::string& getAndroidURL() const { return androidURL_; }
  const std::string& getAmazonURL() const { return amazonURL_; }

 private:
  std::string id_;
  std::string imageName_;
  std::string iosURL_;
  std::string androidURL_;
  std::string amazonURL_;
};

}  // namespace gvb
