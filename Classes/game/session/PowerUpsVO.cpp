/*
 * Fills one power-up record from its sheet keys; both probabilities are read as whole numbers, not
 * fractions.
 */
#include "game/session/PowerUpsVO.h"

namespace gvb {

void PowerUpsVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&probability_, "probability");
  SetVOVariable(&linkage_, "linkage");
  SetVOVariable(&packProbability_, "packProbability");
  SetVOVariable(&feedImageURL_, "feedImageURL");
}

}  // namespace gvb
