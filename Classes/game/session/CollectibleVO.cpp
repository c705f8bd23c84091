/*
 * Copies one treasure record into typed members by key; value and fileSize are 64-bit, so large
 * numbers fit without narrowing.
 */
#include "game/session/CollectibleVO.h"

namespace gvb {

void CollectibleVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&description_, "description");
  SetVOVariable(&value_, "value");
  SetVOVariable(&world_, "world");
  SetVOVariable(&worldImageURL_, "worldImageURL");
  SetVOVariable(&feedImageURL_, "feedImageURL");
  SetVOVariable(&fileSize_, "fileSize");
}

}  // namespace gvb
