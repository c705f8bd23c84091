/*
 * Fills the picture name and the three store addresses of one promoted game by key.
 */
#include "game/session/CrossPromoVO.h"

namespace gvb {

void CrossPromoVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&imageName_, "imageName");
  SetVOVariable(&iosURL_, "iosURL");
  SetVOVariable(&androidURL_, "androidURL");
  SetVOVariable(&amazonURL_, "amazonURL");
}

}  // namespace gvb
