/*
 * Fills an avatar's members by key; isGoPirate is kept as text, not a flag.
 */
#include "game/session/AvatarVO.h"

namespace gvb {

void AvatarVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&imageURL_, "imageURL");
  SetVOVariable(&largeImageURL_, "largeImageURL");
  SetVOVariable(&isGoPirate_, "isGoPirate");
  SetVOVariable(&fileSize_, "fileSize");
}

}  // namespace gvb
