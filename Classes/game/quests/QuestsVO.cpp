/*
 * Fills a quest from its record, turning each "objectives" entry into a QuestObjective, and
 * derives completion from those.
 */
#include "game/quests/QuestsVO.h"

#include "game/quests/QuestObjective.h"

namespace gvb {

QuestsVO::~QuestsVO() { engine::safeRelease(objectives_); }

void QuestsVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&rewardId_, "rewardId");
  SetVOVariable(&autoStart_, "autoStart");
  SetVOVariable(&achievementId_, "achievementId");
  engine::Dictionary* objectives = nullptr;
  SetVOVariable(&objectives, "objectives");
  engine::safeRelease(objectives_);
  // Created before the early return, so a record without objectives gets an empty array rather
  // than null.
  objectives_ = engine::Array::createRetained();
  if (!objectives) return;
  for (const auto& entry : *objectives) {
    auto* objective = new QuestObjective();
    // An entry "o_2" with value 5 asks for a count of 5 under that tag.
    objective->InitQuestObjective(entry.first, IntValue(entry.second));
    objectives_->addObject(objective);
    objective->release();
  }
}

// One met objective is enough; an empty array gives false.
bool QuestsVO::GetCompleted() const {
  if (!objectives_) return false;
  for (engine::Object* o : *objectives_)
    if (static_cast<QuestObjective*>(o)->GetCompleted()) return true;
  return false;
}

}  // namespace gvb
