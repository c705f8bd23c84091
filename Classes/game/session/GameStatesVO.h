// One switch of a game feature ("dailyBonusPopup", "FBSyncButton", ...) and where it applies.
// One record of the game-data sheet "gameStates" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class GameStatesVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  int getId() const { return id_; }
  const std::string& getName() const { return name_; }
  bool getEnable() const { return enable_; }
  const std::string& getPlacement() const { return placement_; }

 private:
  int id_ = 0;
  std::string name_;
  bool enable_ = false;
  std::string placement_;
};

}  // namespace gvb
