/*
 * Fills one dauber style's members by key; only value is read as a number.
 */
#include "game/session/CustomDaubVO.h"

namespace gvb {

void CustomDaubVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&linkage_, "linkage");
  SetVOVariable(&type_, "type");
  SetVOVariable(&value_, "value");
}

}  // namespace gvb
