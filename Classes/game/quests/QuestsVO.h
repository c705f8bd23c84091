// One quest: a record of the game-data sheet "quests" (ZPGameDataManager::
// GetVOArray). Keys: "id", "name", "rewardId" (texts), "autoStart" (bool),
// "achievementId" (text), and "objectives", a dictionary from quest tag id to
// required count (a number text), read into one QuestObjective per entry in
// the dictionary's order. A record without "objectives" (or with another kind
// of value there) has none.
//
// Ownership: the objectives array is owned. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class QuestsVO : public zephrin::ZPBasicVO {
 public:
  ~QuestsVO() override;

  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  const std::string& getRewardId() const { return rewardId_; }
  bool getAutoStart() const { return autoStart_; }
  const std::string& getAchievementId() const { return achievementId_; }
  // Of QuestObjective; never null after SetVOVariables.
  engine::Array* getObjectives() const { return objectives_; }
  // True as soon as any one objective is met; false without objectives.
  bool GetCompleted() const;

 private:
  std::string id_;
  std::string name_;
  std::string rewardId_;
  bool autoStart_ = false;
  std::string achievementId_;
  engine::Array* objectives_ = nullptr;
};

}  // namespace gvb
