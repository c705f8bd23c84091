/*
 * Ties a tag id to the count it must reach and asks the quest manager for the live count at each
 * check.
 */
#include "game/quests/QuestObjective.h"

#include "game/quests/QuestManager.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

void QuestObjective::InitQuestObjective(const std::string& id, int requiredCount) {
  id_ = id;
  requiredCount_ = requiredCount;
}

void QuestObjective::FromObj(engine::Dictionary* objective, int current) {
  if (objective) {
    id_ = zephrin::ZPBasicVO::TextValue(objective->objectForKey("id"));
    requiredCount_ = zephrin::ZPBasicVO::IntValue(objective->objectForKey("requiredCount"));
  }
  // Set even when the dictionary is null.
  currentCount_ = current;
}

int QuestObjective::GetCurrentCount() const { return QuestManager::GetInstance()->GetTagCount(id_); }

// With 3 required, a count of 2 is not enough and 3 is.
bool QuestObjective::GetCompleted() const { return GetCurrentCount() >= requiredCount_; }

}  // namespace gvb
