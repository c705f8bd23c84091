// The starting values of a player record: its "coins" and "energy" are a new player's balance, and the
// record's migration takes every other member as a default. One record of the game-data sheet "userDefaults"
// (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false, "" or null; container
// members point into the record and are not retained. Main thread.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

// Holds one set of defaults that GVBUserData reads through the getters. Most values reach a player
// through the numbered migration steps, while SetDefaults copies the containers into members that
// are still null. Members start at zero, empty or null, which is also what an empty record leaves
// behind.
class DefaultUserVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getFirstName() const { return firstName_; }
  const std::string& getLastName() const { return lastName_; }
  // Null when the record has no such list. The pointer is borrowed: copy the list before changing
  // it, as GVBUserData::SetDefaults does, or the defaults themselves change.
  engine::Array* getMachinePreferences() const { return machinePreferences_; }
  engine::Dictionary* getInstallStatus() const { return installStatus_; }
  engine::Dictionary* getQuests() const { return quests_; }
  engine::Dictionary* getAchievements() const { return achievements_; }
  float getMonetizationFactor() const { return monetizationFactor_; }
  float getViralityFactor() const { return viralityFactor_; }
  float getActivityFactor() const { return activityFactor_; }
  int getMonetizationCount() const { return monetizationCount_; }
  int getViralityCount() const { return viralityCount_; }
  int getActivityCount() const { return activityCount_; }
  int getAvatar() const { return avatar_; }
  double getXp() const { return xp_; }
  engine::Array* getGiftReceivers() const { return giftReceivers_; }
  // A migrated player does not get this value: migration step 1 stamps lastLogin with the server
  // time instead.
  double getLastLogin() const { return lastLogin_; }
  int getSessionsToday() const { return sessionsToday_; }
  double getLastEnergyBonusTime() const { return lastEnergyBonusTime_; }
  double getLastCoinBonusTime() const { return lastCoinBonusTime_; }
  bool getRequestedFriendsForEnergy() const { return requestedFriendsForEnergy_; }
  // Migration step 5 stores 0; GVBUserData::AddDefaultCoinsAndEnergy sets this amount once, for a
  // player flagged as fresh.
  int getEnergy() const { return energy_; }
  int getBingosWon() const { return bingosWon_; }
  bool getGivenOutCoinsWhenNotPurchasing() const { return givenOutCoinsWhenNotPurchasing_; }
  // Becomes both the opening coins and the opening highestCoins of a fresh player: 1000 here makes
  // both 1000, although migration step 8 stored 0 coins.
  double getCoins() const { return coins_; }
  double getGamesStarted() const { return gamesStarted_; }
  double getGamesFinished() const { return gamesFinished_; }
  // In milliseconds. With 0 here and no settings copy, DailyBonusManager::DaysSince returns 1, so
  // the first check grants a bonus.
  double getDailyBonusTime() const { return dailyBonusTime_; }
  engine::Dictionary* getPowerUps() const { return powerUps_; }
  bool getRequestedCoinsFromFriends() const { return requestedCoinsFromFriends_; }
  // Written by migration step 12; for a fresh player AddDefaultCoinsAndEnergy then replaces it
  // with getCoins().
  double getHighestCoins() const { return highestCoins_; }
  bool getPageLike() const { return pageLike_; }
  engine::Dictionary* getCollectibles() const { return collectibles_; }
  bool getCollectiblesRewardsEarned() const { return collectiblesRewardsEarned_; }
  bool getFirstCollectibleGained() const { return firstCollectibleGained_; }
  engine::Array* getGiftCollectiblePool() const { return giftCollectiblePool_; }
  const std::string& getTodaysGiftCollectible() const { return todaysGiftCollectible_; }
  int getCurrentRank() const { return currentRank_; }
  int getLoginStreak() const { return loginStreak_; }
  // A player with no bonus on record continues the streak, so 0 here becomes 1 at the first bonus.
  int getDailyBonusStreak() const { return dailyBonusStreak_; }
  engine::Array* getDaubSymbols() const { return daubSymbols_; }
  engine::Dictionary* getCurrentDaubSymbol() const { return currentDaubSymbol_; }

 private:
  std::string firstName_;
  std::string lastName_;
  // The container pointers are borrowed from the record, so this class releases none of them, and
  // they must not be used once that record is gone.
  engine::Array* machinePreferences_ = nullptr;
  engine::Dictionary* installStatus_ = nullptr;
  engine::Dictionary* quests_ = nullptr;
  engine::Dictionary* achievements_ = nullptr;
  float monetizationFactor_ = 0;
  float viralityFactor_ = 0;
  float activityFactor_ = 0;
  int monetizationCount_ = 0;
  int viralityCount_ = 0;
  int activityCount_ = 0;
  int avatar_ = 0;
  double xp_ = 0;
  engine::Array* giftReceivers_ = nullptr;
  double lastLogin_ = 0;
  int sessionsToday_ = 0;
  double lastEnergyBonusTime_ = 0;
  double lastCoinBonusTime_ = 0;
  bool requestedFriendsForEnergy_ = false;
  int energy_ = 0;
  int bingosWon_ = 0;
  bool givenOutCoinsWhenNotPurchasing_ = false;
  double coins_ = 0;
  double gamesStarted_ = 0;
  double gamesFinished_ = 0;
  double dailyBonusTime_ = 0;
  engine::Dictionary* powerUps_ = nullptr;
  bool requestedCoinsFromFriends_ = false;
  double highestCoins_ = 0;
  bool pageLike_ = false;
  engine::Dictionary* collectibles_ = nullptr;
  bool collectiblesRewardsEarned_ = false;
  bool firstCollectibleGained_ = false;
  engine::Array* giftCollectiblePool_ = nullptr;
  std::string todaysGiftCollectible_;
  int currentRank_ = 0;
  int loginStreak_ = 0;
  int dailyBonusStreak_ = 0;
  engine::Array* daubSymbols_ = nullptr;
  engine::Dictionary* currentDaubSymbol_ = nullptr;
};

}  // namespace gvb
