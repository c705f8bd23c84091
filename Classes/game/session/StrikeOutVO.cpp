/*
 * Loads a pack's price-comparison values, all as 64-bit integers, so large coin amounts fit.
 */
#include "game/session/StrikeOutVO.h"

namespace gvb {

void StrikeOutVO::SetVOVariables() {
  SetVOVariable(&coins_, "coins");
  SetVOVariable(&energy_, "energy");
  SetVOVariable(&powerup_, "powerup");
  SetVOVariable(&strikeOutValue_, "strikeOutValue");
  SetVOVariable(&initialValue_, "initialValue");
  SetVOVariable(&bonus_, "bonus");
}

}  // namespace gvb
