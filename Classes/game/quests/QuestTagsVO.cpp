/*
 * Binds the id and description fields to their record keys.
 */
#include "game/quests/QuestTagsVO.h"

namespace gvb {

void QuestTagsVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&description_, "description");
}

}  // namespace gvb
