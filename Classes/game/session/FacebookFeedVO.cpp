/*
 * Fills the texts of one feed post by key; placeholders are stored as they stand and not replaced
 * here.
 */
#include "game/session/FacebookFeedVO.h"

namespace gvb {

void FacebookFeedVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&link_, "link");
  SetVOVariable(&picture_, "picture");
  SetVOVariable(&caption_, "caption");
  SetVOVariable(&description_, "description");
  SetVOVariable(&actions_, "actions");
}

}  // namespace gvb
