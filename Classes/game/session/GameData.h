// A process-wide holder of one game-data reply. No component reads game data
// through it; ZPGameDataManager is the game's source of sheets.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace gvb {

class GameData : public engine::Object {
 public:
  // Created on the first call with an empty dictionary and the loaded flag
  // false; never freed.
  static GameData* GetInstance();

  virtual engine::Dictionary* getGameData() const { return gameData_; }
  // Retains the new dictionary and releases the old; nothing for the same one.
  virtual void setGameData(engine::Dictionary* gameData);
  virtual bool getGameDataLoaded() const { return gameDataLoaded_; }

  // The entry name of the held dictionary's "content" dictionary; null when
  // either is missing.
  engine::Object* GetSheetData(const std::string& name) const;
  // Sets the loaded flag. The dictionary is not kept.
  void StoreGameData(engine::Dictionary* dictionary);

 private:
  GameData();

  engine::Dictionary* gameData_;
  bool gameDataLoaded_ = false;
};

}  // namespace gvb
