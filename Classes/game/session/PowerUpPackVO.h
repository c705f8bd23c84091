// One power-up pack of the store, with the count of each power-up it holds.
// One record of the game-data sheet "powerUpPacksCanvas" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false, "" or null; container
// members point into the record and are not retained. Main thread.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class PowerUpPackVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  const std::string& getType() const { return type_; }
  float getValue() const { return value_; }
  const std::string& getSymbol() const { return symbol_; }
  int getQuantity() const { return quantity_; }
  const std::string& getFeedImageURL() const { return feedImageURL_; }
  engine::Dictionary* getPowerups() const { return powerups_; }

  // The count under "powerItem1" ... "powerItem8" of the "powerups"
  // dictionary; 0 when the pack has no such entry.
  int GetPowerItem1() const { return GetPowerItem(1); }
  int GetPowerItem2() const { return GetPowerItem(2); }
  int GetPowerItem3() const { return GetPowerItem(3); }
  int GetPowerItem4() const { return GetPowerItem(4); }
  int GetPowerItem5() const { return GetPowerItem(5); }
  int GetPowerItem6() const { return GetPowerItem(6); }
  int GetPowerItem7() const { return GetPowerItem(7); }
  int GetPowerItem8() const { return GetPowerItem(8); }
  // The same by number (1..8); 0 for any other number.
  int GetPowerItem(int number) const;

 private:
  std::string id_;
  std::string name_;
  std::string type_;
  float value_ = 0;
  std::string symbol_;
  int quantity_ = 0;
  std::string feedImageURL_;
  engine::Dictionary* powerups_ = nullptr;
};

}  // namespace gvb
