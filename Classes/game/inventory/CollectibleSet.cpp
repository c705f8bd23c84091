/*
 * Works out from the player's record whether a collectible set can be claimed, and pays it out.
 * Claim relies on CanClaim, which combines the completeness and claimed checks, so a refused claim
 * changes nothing. All state lives in the dictionaries and energy of the record passed in.
 */
#include "game/inventory/CollectibleSet.h"

#include "framework/QNDString.h"
#include "game/session/CollectibleVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/RewardVO.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {
namespace CollectibleSet {

int OwnedCount(engine::Dictionary* collectibles, const std::string& id) {
  if (!collectibles) return 0;
  return zephrin::ZPBasicVO::IntValue(collectibles->objectForKey(id));
}

std::string WorldOf(engine::Array* set) {
  if (!set || set->count() == 0) return "";
  auto* first = dynamic_cast<CollectibleVO*>(set->objectAtIndex(0));
  return first ? first->getWorld() : "";
}

bool IsComplete(engine::Array* set, engine::Dictionary* collectibles) {
  // Without this test an empty set would pass the loop below and count as complete.
  if (!set || set->count() == 0) return false;
  for (engine::Object* o : *set) {
    auto* c = dynamic_cast<CollectibleVO*>(o);
    if (!c || OwnedCount(collectibles, c->getId()) < 1) return false;
  }
  return true;
}

bool IsClaimed(engine::Array* set, engine::Dictionary* setComplete) {
  const std::string world = WorldOf(set);
  if (world.empty() || !setComplete) return false;
  return zephrin::ZPBasicVO::IntValue(setComplete->objectForKey(world)) == 1;
}

bool CanClaim(engine::Array* set, GVBUserData* record, RewardVO* reward) {
  return record && reward && IsComplete(set, record->collectibles) &&
         !IsClaimed(set, record->collectibleSetComplete);
}

RewardVO* FindReward(const std::string& id) {
  engine::Array* rewards = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<RewardVO>("rewards");
  if (!rewards) return nullptr;
  // The first record with the id wins; entries of another type are skipped.
  for (engine::Object* o : *rewards)
    if (auto* r = dynamic_cast<RewardVO*>(o); r && r->getId() == id) return r;
  return nullptr;
}

int Claim(engine::Array* set, GVBUserData* record, RewardVO* reward) {
  if (!CanClaim(set, record, reward)) return 0;
  if (!record->collectibleSetComplete) {
    record->collectibleSetComplete = engine::Dictionary::create();
    // The record keeps this dictionary beyond the current call, so it needs a reference of its
    // own.
    record->collectibleSetComplete->retain();
  }
  record->collectibleSetComplete->setObject(quandor::QNDString::createWithInt(1), WorldOf(set));
  // The energy is added to the record here, so the returned amount is for reporting and must not
  // be added again.
  const int energy = reward->getEnergy();
  record->energy += energy;
  for (engine::Object* o : *set) {
    // The plain cast holds because IsComplete has already checked the type of every entry.
    auto* c = static_cast<CollectibleVO*>(o);
    const int count = OwnedCount(record->collectibles, c->getId());
    // A count of 3 is stored as 2, while a count of 1 removes the key, so no zero counts are left
    // behind.
    if (count >= 2)
      record->collectibles->setObject(quandor::QNDString::createWithInt(count - 1), c->getId());
    else
      record->collectibles->removeObjectForKey(c->getId());
  }
  return energy;
}

}  // namespace CollectibleSet
}  // namespace gvb
