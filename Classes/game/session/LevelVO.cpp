/*
 * Binds each member by address to its key in a level record; a key must match the sheet's spelling
 * to be found.
 */
#include "game/session/LevelVO.h"

namespace gvb {

void LevelVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&xpRequired_, "xpRequired");
  SetVOVariable(&coinIncrement_, "coinIncrement");
  SetVOVariable(&xpIncrement_, "xpIncrement");
  SetVOVariable(&tier_, "tier");
  SetVOVariable(&showPopup_, "showPopup");
  SetVOVariable(&energyReward_, "energyReward");
  SetVOVariable(&coinReward_, "coinReward");
}

}  // namespace gvb
