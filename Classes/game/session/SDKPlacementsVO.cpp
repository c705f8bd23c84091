/*
 * Loads one SDK placement with its platform flags. The keys "SDK" and "monetizing_factor" are
 * spelled differently from their members.
 */
#include "game/session/SDKPlacementsVO.h"

namespace gvb {

void SDKPlacementsVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&sDK_, "SDK");
  SetVOVariable(&placement_, "placement");
  SetVOVariable(&ios_, "ios");
  SetVOVariable(&android_, "android");
  SetVOVariable(&amazon_, "amazon");
  SetVOVariable(&oncePerSession_, "oncePerSession");
  SetVOVariable(&monetizingFactor_, "monetizing_factor");
}

}  // namespace gvb
