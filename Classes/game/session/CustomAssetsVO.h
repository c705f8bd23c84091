// One downloadable custom asset ("lobbyBg", "purchase_cart", ...) with its version and MD5 (or "").
// One record of the game-data sheet "customAssets" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class CustomAssetsVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getUrl() const { return url_; }
  bool getIsEnabled() const { return isEnabled_; }
  float getVersion() const { return version_; }
  const std::string& getHashKey() const { return hashKey_; }

 private:
  std::string id_;
  std::string url_;
  bool isEnabled_ = false;
  float version_ = 0;
  std::string hashKey_;
};

}  // namespace gvb
