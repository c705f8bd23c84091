/*
 * Loads a reward's id, name, coins and energy from its record.
 */
#include "game/session/RewardVO.h"

namespace gvb {

void RewardVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&coins_, "coins");
  SetVOVariable(&energy_, "energy");
}

}  // namespace gvb
