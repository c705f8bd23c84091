// One dauber style.
// One record of the game-data sheet "CustomDaub" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class CustomDaubVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  const std::string& getLinkage() const { return linkage_; }
  const std::string& getType() const { return type_; }
  int getValue() const { return value_; }

 private:
  std::string id_;
  std::string name_;
  std::string linkage_;
  std::string type_;
  int value_ = 0;
};

}  // namespace gvb
