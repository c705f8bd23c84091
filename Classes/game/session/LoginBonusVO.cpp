/*
 * Fills one daily-bonus record by pairing each member with its sheet key.
 */
#include "game/session/LoginBonusVO.h"

namespace gvb {

void LoginBonusVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&type_, "type");
  SetVOVariable(&reward_, "reward");
  SetVOVariable(&bonusReward_, "bonusReward");
}

}  // namespace gvb
