/*
 * Binds each member to its record key by address, one call apiece.
 */
#include "game/session/GameStatesVO.h"

namespace gvb {

void GameStatesVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&enable_, "enable");
  SetVOVariable(&placement_, "placement");
}

}  // namespace gvb
