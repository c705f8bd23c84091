// One player of the joined room, filled from the player's room variable
// (a data object with "_id", "firstName", "coins", "energy", "playerState",
// "avatar", "leaderBoardIndex"). Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"
#include "multiplayer/Data.h"

namespace gvb {

class PlayingUserInfo : public engine::Object {
 public:
  PlayingUserInfo() = default;

  // Refreshes every field from the object; a key that is missing or of
  // another type leaves its field as it was. An id beginning "_" sets the
  // underscore-id flag; a guest ("ZP_" id) with avatar 0 gets avatar -1 and
  // the id with every "ZP" replaced by "Guest" as first name.
  void updateUserData(const mp::DataObjectPtr& object);

  const std::string& getId() const { return id_; }
  const std::string& getFirstName() const { return firstName_; }
  int getPlayerState() const { return playerState_; }
  int getAvatar() const { return avatar_; }
  int getLeaderBoardIndex() const { return leaderBoardIndex_; }
  int getCoins() const { return coins_; }
  int getEnergy() const { return energy_; }
  bool getHasUnderscoreId() const { return underscoreId_; }

  // "ZP" replaced by "Guest" throughout (the shown name of a guest id).
  static std::string GuestName(const std::string& id);

 private:
  std::string id_;
  std::string firstName_;
  int playerState_ = 0;
  int avatar_ = 0;
  int leaderBoardIndex_ = 0;
  int coins_ = 0;
  int energy_ = 0;
  bool underscoreId_ = false;
};

}  // namespace gvb
