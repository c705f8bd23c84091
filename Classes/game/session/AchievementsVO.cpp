/*
 * Copies one achievement record into typed members; each line pairs a member with its key, and the
 * key must match the record's spelling exactly.
 */
#include "game/session/AchievementsVO.h"

namespace gvb {

void AchievementsVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&title_, "title");
  SetVOVariable(&description_, "description");
  SetVOVariable(&rewardId_, "rewardId");
  SetVOVariable(&imageURL_, "imageURL");
  SetVOVariable(&feedId_, "feedId");
  SetVOVariable(&feedImageURL_, "feedImageURL");
  SetVOVariable(&fbPoints_, "fbPoints");
  SetVOVariable(&analyticsID_, "analyticsID");
  SetVOVariable(&fileSize_, "fileSize");
}

}  // namespace gvb
