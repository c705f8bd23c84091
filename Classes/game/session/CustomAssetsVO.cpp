/*
 * Fills one downloadable asset's members by key; version is read as a float, so fractions survive.
 */
#include "game/session/CustomAssetsVO.h"

namespace gvb {

void CustomAssetsVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&url_, "url");
  SetVOVariable(&isEnabled_, "isEnabled");
  SetVOVariable(&version_, "version");
  SetVOVariable(&hashKey_, "hashKey");
}

}  // namespace gvb
