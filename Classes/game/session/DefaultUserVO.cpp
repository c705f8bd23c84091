/*
 * Reads the starting values of a player record from one data record into typed members, which
 * GVBUserData then takes through the getters when it migrates or fills in a player's data. The
 * keys here follow the player record's own keys, so the two lists are best changed together.
 */
#include "game/session/DefaultUserVO.h"

namespace gvb {

void DefaultUserVO::SetVOVariables() {
  SetVOVariable(&firstName_, "firstName");
  SetVOVariable(&lastName_, "lastName");
  // Array and dictionary members receive pointers; they stay null when the record has no such
  // container, so readers have to test them.
  SetVOVariable(&machinePreferences_, "machinePreferences");
  SetVOVariable(&installStatus_, "installStatus");
  SetVOVariable(&quests_, "quests");
  SetVOVariable(&achievements_, "achievements");
  // The six factor and count keys use underscores, unlike the member names and the other keys.
  SetVOVariable(&monetizationFactor_, "monetization_factor");
  SetVOVariable(&viralityFactor_, "virality_factor");
  SetVOVariable(&activityFactor_, "activity_factor");
  SetVOVariable(&monetizationCount_, "monetization_count");
  SetVOVariable(&viralityCount_, "virality_count");
  SetVOVariable(&activityCount_, "activity_count");
  SetVOVariable(&avatar_, "avatar");
  SetVOVariable(&xp_, "xp");
  SetVOVariable(&giftReceivers_, "giftReceivers");
  SetVOVariable(&lastLogin_, "lastLogin");
  SetVOVariable(&sessionsToday_, "sessionsToday");
  SetVOVariable(&lastEnergyBonusTime_, "lastEnergyBonusTime");
  SetVOVariable(&lastCoinBonusTime_, "lastCoinBonusTime");
  SetVOVariable(&requestedFriendsForEnergy_, "requestedFriendsForEnergy");
  // Energy and coins are a fresh player's opening balance; the migration steps store 0 for both
  // instead of these amounts.
  SetVOVariable(&energy_, "energy");
  SetVOVariable(&bingosWon_, "bingosWon");
  SetVOVariable(&givenOutCoinsWhenNotPurchasing_, "givenOutCoinsWhenNotPurchasing");
  SetVOVariable(&coins_, "coins");
  SetVOVariable(&gamesStarted_, "gamesStarted");
  SetVOVariable(&gamesFinished_, "gamesFinished");
  SetVOVariable(&dailyBonusTime_, "dailyBonusTime");
  SetVOVariable(&powerUps_, "powerUps");
  SetVOVariable(&requestedCoinsFromFriends_, "requestedCoinsFromFriends");
  SetVOVariable(&highestCoins_, "highestCoins");
  SetVOVariable(&pageLike_, "pageLike");
  SetVOVariable(&collectibles_, "collectibles");
  SetVOVariable(&collectiblesRewardsEarned_, "collectiblesRewardsEarned");
  SetVOVariable(&firstCollectibleGained_, "firstCollectibleGained");
  SetVOVariable(&giftCollectiblePool_, "giftCollectiblePool");
  SetVOVariable(&todaysGiftCollectible_, "todaysGiftCollectible");
  SetVOVariable(&currentRank_, "currentRank");
  SetVOVariable(&loginStreak_, "loginStreak");
  SetVOVariable(&dailyBonusStreak_, "dailyBonusStreak");
  SetVOVariable(&daubSymbols_, "daubSymbols");
  SetVOVariable(&currentDaubSymbol_, "currentDaubSymbol");
}

}  // namespace gvb
