// The player's level: experience turned into a level record of the "levels"
// sheet, one manager per player record (created and owned by it).
//
// Levels are read from the game data on the first experience update (again
// on a later update while the sheet was still empty, as before the game data
// arrived). The current level is the last entry, walking in order, whose
// "xpRequired" is at most the experience. Only a rise of the level counts as
// a level-up (logged "updatedLevelCount %d"; the quest tag "o_9" is broadcast
// with the count of levels gained; the session state gets that count and
// queues the level-up popup); a lower experience sets the lower level. An experience below every entry keeps
// the level it had.
//
// Ownership: the levels array and the current record are retained; the
// setters retain the new value and release the old. Main thread only.
#pragma once

#include "engine/Array.h"
#include "engine/Object.h"
#include "game/session/LevelVO.h"

namespace gvb {

class LevelManager : public engine::Object {
 public:
  LevelManager() = default;
  ~LevelManager() override;

  virtual engine::Array* getLevelVO() const { return levels_; }
  virtual void setLevelVO(engine::Array* levels);
  virtual LevelVO* getCurrentLevelData() const { return current_; }
  virtual void setCurrentLevelData(LevelVO* level);

  // levels = the value objects of the "levels" sheet.
  void InitializeLevelManager();
  // Logs "Current XP : %d", sets the experience and the level (see above).
  // Returns the number of levels gained (0 for none, for the first update and
  // for a fall).
  int UpdateXp(int xp);
  // The current level record's "id"; 0 before any level is set.
  int GetCurrentLevel() const;
  // The levels entry at index, or null.
  LevelVO* GetLevelData(int index) const;
  // Experience divided by the "xpRequired" of the entry at index (current
  // level + 1) when it exists, else of the entry at the current level; 0 when
  // there is no such entry or it requires nothing.
  float GetLevelProgressionXp() const;
  int getXp() const { return xp_; }

 private:
  engine::Array* levels_ = nullptr;  // of LevelVO
  int xp_ = 0;
  LevelVO* current_ = nullptr;
};

}  // namespace gvb
