// Where an advertising or offer-wall SDK is shown, per platform.
// One record of the game-data sheet "sdkPlacements" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class SDKPlacementsVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  int getId() const { return id_; }
  const std::string& getSDK() const { return sDK_; }
  const std::string& getPlacement() const { return placement_; }
  bool getIos() const { return ios_; }
  bool getAndroid() const { return android_; }
  bool getAmazon() const { return amazon_; }
  bool getOncePerSession() const { return oncePerSession_; }
  float getMonetizingFactor() const { return monetizingFactor_; }

 private:
  int id_ = 0;
  std::string sDK_;
  std::string placement_;
  bool ios_ = false;
  bool android_ = false;
  bool amazon_ = false;
  bool oncePerSession_ = false;
  float monetizingFactor_ = 0;
};

}  // namespace gvb
