// The rules of a collectible set over the player record: how many of a
// collectible the player owns, whether a set is complete or was claimed, and
// the one-time claim of its reward.
//
// A set is its "treasures" records of one "world". It is complete when it
// has records and the player owns (count >= 1) every one of them; it is
// claimed when the record's "collectibleSetComplete" holds 1 for its world
// (the world of its first record). Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"

namespace gvb {

class GVBUserData;
class RewardVO;

namespace CollectibleSet {

// The id of the reward a complete set pays.
inline constexpr const char* kSetRewardId = "r_61";

// The count under id in collectibles (0 when absent or no dictionary).
int OwnedCount(engine::Dictionary* collectibles, const std::string& id);
// The world of the set's first record ("" for an empty set).
std::string WorldOf(engine::Array* set);
bool IsComplete(engine::Array* set, engine::Dictionary* collectibles);
bool IsClaimed(engine::Array* set, engine::Dictionary* setComplete);
// The set may be claimed: complete, not yet claimed, and a reward to pay.
bool CanClaim(engine::Array* set, GVBUserData* record, RewardVO* reward);
// The "rewards" record of that id in the game data, or null (autoreleased).
RewardVO* FindReward(const std::string& id);

// Claims the set when CanClaim: marks its world claimed, adds the reward's
// energy to the record, and uses up one of each collectible (a count of 2 or
// more goes down by 1, a lower count leaves "collectibles"). Returns the
// energy paid; 0 and nothing changed when the set cannot be claimed. The
// caller tells the game server and saves.
int Claim(engine::Array* set, GVBUserData* record, RewardVO* reward);

}  // namespace CollectibleSet
}  // namespace gvb
