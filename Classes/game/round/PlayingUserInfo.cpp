/*
 * Fills one player record from a room variable, taking over just the keys that arrive, then
 * derives a guest's avatar and shown name from the id.
 */
#include "game/round/PlayingUserInfo.h"

namespace gvb {

std::string PlayingUserInfo::GuestName(const std::string& id) {
  std::string out;
  for (std::size_t i = 0; i < id.size();) {
    // Matches two characters at a time and copies the rest singly, so ZP_7 becomes Guest_7.
    if (id.compare(i, 2, "ZP") == 0) {
      out += "Guest";
      i += 2;
    } else {
      out += id[i++];
    }
  }
  return out;
}

void PlayingUserInfo::updateUserData(const mp::DataObjectPtr& object) {
  if (!object) return;
  if (auto v = object->GetUtfString("_id")) {
    id_ = *v;
    underscoreId_ = !id_.empty() && id_[0] == '_';
  }
  if (auto v = object->GetUtfString("firstName")) firstName_ = *v;
  if (auto v = object->GetInt("coins")) coins_ = *v;
  if (auto v = object->GetInt("energy")) energy_ = *v;
  if (auto v = object->GetInt("playerState")) playerState_ = *v;
  if (auto v = object->GetInt("avatar")) avatar_ = *v;
  // Has to follow the reads above, because it replaces the avatar and first name they stored.
  if (avatar_ == 0 && id_.compare(0, 3, "ZP_") == 0) {
    avatar_ = -1;
    firstName_ = GuestName(id_);
  }
  if (auto v = object->GetInt("leaderBoardIndex")) leaderBoardIndex_ = *v;
}

}  // namespace gvb
