/*
 * Loads one action's rule; the factor keys use underscores while "userAction" does not.
 */
#include "game/session/UserSegmentationVO.h"

namespace gvb {

void UserSegmentationVO::SetVOVariables() {
  SetVOVariable(&userAction_, "userAction");
  SetVOVariable(&activityFactor_, "activity_factor");
  SetVOVariable(&monetizationFactor_, "monetization_factor");
  SetVOVariable(&viralityFactor_, "virality_factor");
}

}  // namespace gvb
