// The keys and member types of every game-data value object, as one table
// that tests walk: for each class its sheet (null for records that no sheet
// feeds), its name and one reader per key, in key order.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "framework/QNDJSONParser.h"
#include "game/session/AchievementsVO.h"
#include "game/session/AvatarVO.h"
#include "game/session/BingoAudioVO.h"
#include "game/session/CollectibleVO.h"
#include "game/session/CrossPromoVO.h"
#include "game/session/CustomAssetsVO.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/DefaultUserVO.h"
#include "game/session/FacebookFeedVO.h"
#include "game/session/GameStatesVO.h"
#include "game/session/LevelVO.h"
#include "game/session/LoginBonusVO.h"
#include "game/session/PowerUpPackVO.h"
#include "game/session/PowerUpsVO.h"
#include "game/session/RewardVO.h"
#include "game/session/SDKPlacementsVO.h"
#include "game/session/StrikeOutVO.h"
#include "game/session/TournamentVO.h"
#include "game/session/UserSegmentationVO.h"

namespace vofields {

// The member type that a table row declares for its key. Nothing ties it to the getter's real
// return type: a wrong kind still compiles, and shows only when the text from show is set against
// zeroFor. Int and Long share one zero text, as do Float and Double, and Dict and Array, so a
// mix-up within such a pair does not show there.
enum class Kind { Text, Int, Long, Float, Double, Bool, Dict, Array };

// The getter's return type picks the overload of show, not the row's Kind. Text comes back
// unquoted, so the string "null" looks the same as a null object. A getter that returned const
// char* would pick the bool overload, because pointer to bool is a standard conversion and ranks
// above building a std::string.
inline std::string show(const std::string& v) { return v; }
inline std::string show(int v) { return std::to_string(v); }
// Takes the 64-bit members. The overloads cover int and long long but not long, so a getter
// returning long would be ambiguous and fail to compile; that includes int64_t on platforms where
// it is a long.
inline std::string show(long long v) { return std::to_string(v); }
inline std::string show(bool v) { return v ? "true" : "false"; }
inline std::string show(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}
// Widening a float to double is exact, and the three decimals then hide the float's own rounding:
// 0.1f prints "0.100", just as the double 0.1 does.
inline std::string show(float v) { return show(static_cast<double>(v)); }
// Takes dictionaries and arrays through their base class. A pointer converts to its base in
// preference to bool, but only where the class definition is visible; with a mere forward
// declaration the bool overload would be chosen and print "true" or "false". The null test keeps a
// null pointer away from the JSON writer.
inline std::string show(engine::Object* v) { return v ? quandor::QNDJSONParser::GetJsonString(v) : "null"; }

// One row of a class's table. The Object alias lets a generic visitor get back to the value-object
// class from the row type alone, for example to construct an instance to read from.
template <class T>
struct Field {
  using Object = T;
  // Not owned. The rows below pass string literals, which live as long as the program, so rows can
  // be copied freely.
  const char* key;
  Kind kind;
  // Returns text whatever the member's type, so rows of different kinds fit in one vector and
  // compare in the same way. It takes the object by const reference, so the getter must be a const
  // method.
  std::function<std::string(const T&)> read;
};
// Builds one row; the values follow the declaration order of Field's members. FIELD(RewardVO,
// "coins", Int, getCoins) becomes a Field<RewardVO> holding "coins", Kind::Int and a lambda that
// returns show(vo.getCoins()). The kind is written without its Kind:: prefix, which the macro
// adds.
#define FIELD(T, key, kind, getter)                                \
  Field<T> {                                                       \
    key, Kind::kind, [](const T& vo) { return show(vo.getter()); } \
  }

// The text that show gives for an empty string, a zero, false or a null pointer of this kind. The
// two must change together: if show printed two decimals, "0.000" here would no longer match a
// zero float.
inline std::string zeroFor(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "";
    case Kind::Int:
    case Kind::Long:
      return "0";
    case Kind::Float:
    case Kind::Double:
      return "0.000";
    case Kind::Bool:
      return "false";
    // Stands for a null pointer only. A dictionary or array that exists but is empty goes through
    // the JSON writer in show instead.
    case Kind::Dict:
    case Kind::Array:
      return "null";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point out a newly added Kind.
  return "?";
}

// Calls visit(sheet, class name, fields) once per value-object class.
template <class Visitor>
void forEachValueObjectClass(Visitor&& visit) {
  using namespace gvb;
  // Each call passes a vector of a different type, here std::vector<Field<AchievementsVO>>, so the
  // visitor must be generic, such as a lambda with an auto parameter. The vector is a temporary of
  // the call: a visitor that wants rows afterwards must copy them. A new value-object class needs
  // its own visit call here, as nothing registers itself.
  visit("achievements", "AchievementsVO",
        std::vector<Field<AchievementsVO>>{FIELD(AchievementsVO, "id", Text, getId),
                                           FIELD(AchievementsVO, "title", Text, getTitle),
                                           FIELD(AchievementsVO, "description", Text, getDescription),
                                           FIELD(AchievementsVO, "rewardId", Text, getRewardId),
                                           FIELD(AchievementsVO, "imageURL", Text, getImageURL),
                                           FIELD(AchievementsVO, "feedId", Text, getFeedId),
                                           FIELD(AchievementsVO, "feedImageURL", Text, getFeedImageURL),
                                           FIELD(AchievementsVO, "fbPoints", Int, getFbPoints),
                                           FIELD(AchievementsVO, "analyticsID", Text, getAnalyticsID),
                                           FIELD(AchievementsVO, "fileSize", Long, getFileSize)});
  // The amounts are declared Int here, so 50 coins read as "50". The same key "coins" is Double in
  // DefaultUserVO, where 50 reads as "50.000".
  visit("rewards", "RewardVO",
        std::vector<Field<RewardVO>>{
            FIELD(RewardVO, "id", Text, getId), FIELD(RewardVO, "name", Text, getName),
            FIELD(RewardVO, "coins", Int, getCoins), FIELD(RewardVO, "energy", Int, getEnergy)});
  // The sheet name cannot be worked out from the class name, which is why both are passed. "value"
  // is Long here, Float in PowerUpPackVO and Int in CustomDaubVO, so a key's kind holds only
  // within its own class.
  visit("treasures", "CollectibleVO",
        std::vector<Field<CollectibleVO>>{
            FIELD(CollectibleVO, "id", Text, getId), FIELD(CollectibleVO, "name", Text, getName),
            FIELD(CollectibleVO, "description", Text, getDescription),
            FIELD(CollectibleVO, "value", Long, getValue), FIELD(CollectibleVO, "world", Text, getWorld),
            FIELD(CollectibleVO, "worldImageURL", Text, getWorldImageURL),
            FIELD(CollectibleVO, "feedImageURL", Text, getFeedImageURL),
            FIELD(CollectibleVO, "fileSize", Long, getFileSize)});
  // Both probabilities are declared Int, so they read as whole numbers with no decimals.
  visit("powerUps", "PowerUpsVO",
        std::vector<Field<PowerUpsVO>>{FIELD(PowerUpsVO, "id", Text, getId),
                                       FIELD(PowerUpsVO, "name", Text, getName),
                                       FIELD(PowerUpsVO, "probability", Int, getProbability),
                                       FIELD(PowerUpsVO, "linkage", Text, getLinkage),
                                       FIELD(PowerUpsVO, "packProbability", Int, getPackProbability),
                                       FIELD(PowerUpsVO, "feedImageURL", Text, getFeedImageURL)});
  // "powerups" is a Dict and reads "null" while its pointer is null. Keys are plain strings, so
  // case matters: this one differs from "powerUps" in DefaultUserVO and from the Int "powerup" in
  // TournamentVO.
  visit(
      "powerUpPacksCanvas", "PowerUpPackVO",
      std::vector<Field<PowerUpPackVO>>{
          FIELD(PowerUpPackVO, "id", Text, getId), FIELD(PowerUpPackVO, "name", Text, getName),
          FIELD(PowerUpPackVO, "type", Text, getType), FIELD(PowerUpPackVO, "value", Float, getValue),
          FIELD(PowerUpPackVO, "symbol", Text, getSymbol), FIELD(PowerUpPackVO, "quantity", Int, getQuantity),
          FIELD(PowerUpPackVO, "feedImageURL", Text, getFeedImageURL),
          FIELD(PowerUpPackVO, "powerups", Dict, getPowerups)});
  // This sheet name starts with a capital, unlike the other sheets in the table, and must be kept
  // as written wherever it is matched exactly.
  visit("CustomDaub", "CustomDaubVO",
        std::vector<Field<CustomDaubVO>>{
            FIELD(CustomDaubVO, "id", Text, getId), FIELD(CustomDaubVO, "name", Text, getName),
            FIELD(CustomDaubVO, "linkage", Text, getLinkage), FIELD(CustomDaubVO, "type", Text, getType),
            FIELD(CustomDaubVO, "value", Int, getValue)});
  // Every row is Text, so zeroFor gives an empty string for each of them.
  visit("crossPromoGames", "CrossPromoVO",
        std::vector<Field<CrossPromoVO>>{FIELD(CrossPromoVO, "id", Text, getId),
                                         FIELD(CrossPromoVO, "imageName", Text, getImageName),
                                         FIELD(CrossPromoVO, "iosURL", Text, getIosURL),
                                         FIELD(CrossPromoVO, "androidURL", Text, getAndroidURL),
                                         FIELD(CrossPromoVO, "amazonURL", Text, getAmazonURL)});
  // "id" is Int here and in the loginBonus, sdkPlacements, levels and tournament tables, with "0"
  // as its zero text. The other classes that have an id declare it Text, with an empty string.
  visit("gameStates", "GameStatesVO",
        std::vector<Field<GameStatesVO>>{FIELD(GameStatesVO, "id", Int, getId),
                                         FIELD(GameStatesVO, "name", Text, getName),
                                         FIELD(GameStatesVO, "enable", Bool, getEnable),
                                         FIELD(GameStatesVO, "placement", Text, getPlacement)});
  // Both rewards are plain Int amounts, while "type" is Text.
  visit("loginBonus", "LoginBonusVO",
        std::vector<Field<LoginBonusVO>>{FIELD(LoginBonusVO, "id", Int, getId),
                                         FIELD(LoginBonusVO, "type", Text, getType),
                                         FIELD(LoginBonusVO, "reward", Int, getReward),
                                         FIELD(LoginBonusVO, "bonusReward", Int, getBonusReward)});
  // "SDK" and "monetizing_factor" show why keys are spelled out rather than derived from getter
  // names: case and underscores follow no single pattern. Note also that this key is not the
  // "monetization_factor" of UserSegmentationVO and DefaultUserVO.
  visit("sdkPlacements", "SDKPlacementsVO",
        std::vector<Field<SDKPlacementsVO>>{
            FIELD(SDKPlacementsVO, "id", Int, getId), FIELD(SDKPlacementsVO, "SDK", Text, getSDK),
            FIELD(SDKPlacementsVO, "placement", Text, getPlacement),
            FIELD(SDKPlacementsVO, "ios", Bool, getIos), FIELD(SDKPlacementsVO, "android", Bool, getAndroid),
            FIELD(SDKPlacementsVO, "amazon", Bool, getAmazon),
            FIELD(SDKPlacementsVO, "oncePerSession", Bool, getOncePerSession),
            FIELD(SDKPlacementsVO, "monetizing_factor", Float, getMonetizingFactor)});
  // "showPopup" is the one Bool among the Int rows, so it reads "true" or "false" and never "1" or
  // "0".
  visit("levels", "LevelVO",
        std::vector<Field<LevelVO>>{FIELD(LevelVO, "id", Int, getId), FIELD(LevelVO, "name", Text, getName),
                                    FIELD(LevelVO, "xpRequired", Int, getXpRequired),
                                    FIELD(LevelVO, "coinIncrement", Int, getCoinIncrement),
                                    FIELD(LevelVO, "xpIncrement", Int, getXpIncrement),
                                    FIELD(LevelVO, "tier", Int, getTier),
                                    FIELD(LevelVO, "showPopup", Bool, getShowPopup),
                                    FIELD(LevelVO, "energyReward", Int, getEnergyReward),
                                    FIELD(LevelVO, "coinReward", Int, getCoinReward)});
  // This class has no "id" row, so a visitor must not assume that the first key is an id.
  // DefaultUserVO has the same three factor keys in another order (monetization, virality,
  // activity), so rows should be matched by key and not by position across classes.
  visit("userSegmentation", "UserSegmentationVO",
        std::vector<Field<UserSegmentationVO>>{
            FIELD(UserSegmentationVO, "userAction", Text, getUserAction),
            FIELD(UserSegmentationVO, "activity_factor", Float, getActivityFactor),
            FIELD(UserSegmentationVO, "monetization_factor", Float, getMonetizationFactor),
            FIELD(UserSegmentationVO, "virality_factor", Float, getViralityFactor)});
  // "version" is a Float and not text: version 2 reads as "2.000" and 1.25 as "1.250".
  visit("customAssets", "CustomAssetsVO",
        std::vector<Field<CustomAssetsVO>>{FIELD(CustomAssetsVO, "id", Text, getId),
                                           FIELD(CustomAssetsVO, "url", Text, getUrl),
                                           FIELD(CustomAssetsVO, "isEnabled", Bool, getIsEnabled),
                                           FIELD(CustomAssetsVO, "version", Float, getVersion),
                                           FIELD(CustomAssetsVO, "hashKey", Text, getHashKey)});
  // "isGoPirate" is declared Text although its name suggests a flag, so its zero text is an empty
  // string and not "false".
  visit("pirateAvatar", "AvatarVO",
        std::vector<Field<AvatarVO>>{FIELD(AvatarVO, "id", Text, getId),
                                     FIELD(AvatarVO, "imageURL", Text, getImageURL),
                                     FIELD(AvatarVO, "largeImageURL", Text, getLargeImageURL),
                                     FIELD(AvatarVO, "isGoPirate", Text, getIsGoPirate),
                                     FIELD(AvatarVO, "fileSize", Long, getFileSize)});
  // "actions" is Text, not a Dict or Array: it is shown as it stands, without the JSON writer, and
  // its zero text is empty rather than "null".
  visit("feeds", "FacebookFeedVO",
        std::vector<Field<FacebookFeedVO>>{
            FIELD(FacebookFeedVO, "id", Text, getId), FIELD(FacebookFeedVO, "name", Text, getName),
            FIELD(FacebookFeedVO, "link", Text, getLink), FIELD(FacebookFeedVO, "picture", Text, getPicture),
            FIELD(FacebookFeedVO, "caption", Text, getCaption),
            FIELD(FacebookFeedVO, "description", Text, getDescription),
            FIELD(FacebookFeedVO, "actions", Text, getActions)});
  // Several kinds here differ from what the names suggest. "locked" and "powerup" are Int, so an
  // unset "locked" is expected as "0" and not "false". The "card1" to "card4" rows are Int, while
  // "winner1" to "winner3" and "winnerRest" are Text.
  visit("tournamentCategoriesMobile", "TournamentVO",
        std::vector<Field<TournamentVO>>{
            FIELD(TournamentVO, "id", Int, getId),
            FIELD(TournamentVO, "buyIn", Int, getBuyIn),
            FIELD(TournamentVO, "numberOfPlayers", Int, getNumberOfPlayers),
            FIELD(TournamentVO, "name", Text, getName),
            FIELD(TournamentVO, "description", Text, getDescription),
            FIELD(TournamentVO, "roomCount", Int, getRoomCount),
            FIELD(TournamentVO, "xpNeeded", Int, getXpNeeded),
            FIELD(TournamentVO, "rake", Int, getRake),
            FIELD(TournamentVO, "minWinRatio", Int, getMinWinRatio),
            FIELD(TournamentVO, "biasPercentage", Int, getBiasPercentage),
            FIELD(TournamentVO, "powerup", Int, getPowerup),
            FIELD(TournamentVO, "linkage", Text, getLinkage),
            FIELD(TournamentVO, "bg", Text, getBg),
            FIELD(TournamentVO, "locked", Int, getLocked),
            FIELD(TournamentVO, "card1", Int, getCard1),
            FIELD(TournamentVO, "card2", Int, getCard2),
            FIELD(TournamentVO, "card3", Int, getCard3),
            FIELD(TournamentVO, "card4", Int, getCard4),
            FIELD(TournamentVO, "xpIncrement", Int, getXpIncrement),
            FIELD(TournamentVO, "coinIncrement", Int, getCoinIncrement),
            FIELD(TournamentVO, "winner1", Text, getWinner1),
            FIELD(TournamentVO, "winner2", Text, getWinner2),
            FIELD(TournamentVO, "winner3", Text, getWinner3),
            FIELD(TournamentVO, "winnerRest", Text, getWinnerRest),
            FIELD(TournamentVO, "maxRealUsers", Int, getMaxRealUsers),
            FIELD(TournamentVO, "minBots", Int, getMinBots),
            FIELD(TournamentVO, "platform", Text, getPlatform),
            FIELD(TournamentVO, "bingoPatterns", Int, getBingoPatterns),
            FIELD(TournamentVO, "levelRequiredToUnlock", Int, getLevelRequiredToUnlock),
            FIELD(TournamentVO, "type", Text, getType),
            FIELD(TournamentVO, "collectibleSet", Text, getCollectibleSet)});
  // The one table that uses Double and Array, and it has no "id" row. Times, "xp" and coin totals
  // are Double, so 1500 coins read as "1500.000", while counts and streaks are mostly Int.
  // "daubSymbols" is an Array but "currentDaubSymbol" is a Dict; both read "null" while their
  // pointers are null.
  visit("userDefaults", "DefaultUserVO",
        std::vector<Field<DefaultUserVO>>{
            FIELD(DefaultUserVO, "firstName", Text, getFirstName),
            FIELD(DefaultUserVO, "lastName", Text, getLastName),
            FIELD(DefaultUserVO, "machinePreferences", Array, getMachinePreferences),
            FIELD(DefaultUserVO, "installStatus", Dict, getInstallStatus),
            FIELD(DefaultUserVO, "quests", Dict, getQuests),
            FIELD(DefaultUserVO, "achievements", Dict, getAchievements),
            FIELD(DefaultUserVO, "monetization_factor", Float, getMonetizationFactor),
            FIELD(DefaultUserVO, "virality_factor", Float, getViralityFactor),
            FIELD(DefaultUserVO, "activity_factor", Float, getActivityFactor),
            FIELD(DefaultUserVO, "monetization_count", Int, getMonetizationCount),
            FIELD(DefaultUserVO, "virality_count", Int, getViralityCount),
            FIELD(DefaultUserVO, "activity_count", Int, getActivityCount),
            FIELD(DefaultUserVO, "avatar", Int, getAvatar),
            FIELD(DefaultUserVO, "xp", Double, getXp),
            FIELD(DefaultUserVO, "giftReceivers", Array, getGiftReceivers),
            FIELD(DefaultUserVO, "lastLogin", Double, getLastLogin),
            FIELD(DefaultUserVO, "sessionsToday", Int, getSessionsToday),
            FIELD(DefaultUserVO, "lastEnergyBonusTime", Double, getLastEnergyBonusTime),
            FIELD(DefaultUserVO, "lastCoinBonusTime", Double, getLastCoinBonusTime),
            FIELD(DefaultUserVO, "requestedFriendsForEnergy", Bool, getRequestedFriendsForEnergy),
            FIELD(DefaultUserVO, "energy", Int, getEnergy),
            FIELD(DefaultUserVO, "bingosWon", Int, getBingosWon),
            FIELD(DefaultUserVO, "givenOutCoinsWhenNotPurchasing", Bool, getGivenOutCoinsWhenNotPurchasing),
            FIELD(DefaultUserVO, "coins", Double, getCoins),
            FIELD(DefaultUserVO, "gamesStarted", Double, getGamesStarted),
            FIELD(DefaultUserVO, "gamesFinished", Double, getGamesFinished),
            FIELD(DefaultUserVO, "dailyBonusTime", Double, getDailyBonusTime),
            FIELD(DefaultUserVO, "powerUps", Dict, getPowerUps),
            FIELD(DefaultUserVO, "requestedCoinsFromFriends", Bool, getRequestedCoinsFromFriends),
            FIELD(DefaultUserVO, "highestCoins", Double, getHighestCoins),
            FIELD(DefaultUserVO, "pageLike", Bool, getPageLike),
            FIELD(DefaultUserVO, "collectibles", Dict, getCollectibles),
            FIELD(DefaultUserVO, "collectiblesRewardsEarned", Bool, getCollectiblesRewardsEarned),
            FIELD(DefaultUserVO, "firstCollectibleGained", Bool, getFirstCollectibleGained),
            FIELD(DefaultUserVO, "giftCollectiblePool", Array, getGiftCollectiblePool),
            FIELD(DefaultUserVO, "todaysGiftCollectible", Text, getTodaysGiftCollectible),
            FIELD(DefaultUserVO, "currentRank", Int, getCurrentRank),
            FIELD(DefaultUserVO, "loginStreak", Int, getLoginStreak),
            FIELD(DefaultUserVO, "dailyBonusStreak", Int, getDailyBonusStreak),
            FIELD(DefaultUserVO, "daubSymbols", Array, getDaubSymbols),
            FIELD(DefaultUserVO, "currentDaubSymbol", Dict, getCurrentDaubSymbol)});
  // The null sheet means a visitor must test the pointer before making a std::string of it. It
  // should also declare that parameter as const char*, since a plain auto would deduce
  // std::nullptr_t here. All six members are Long, unlike the Int "coins" and "energy" of
  // RewardVO.
  visit(nullptr, "StrikeOutVO",
        std::vector<Field<StrikeOutVO>>{FIELD(StrikeOutVO, "coins", Long, getCoins),
                                        FIELD(StrikeOutVO, "energy", Long, getEnergy),
                                        FIELD(StrikeOutVO, "powerup", Long, getPowerup),
                                        FIELD(StrikeOutVO, "strikeOutValue", Long, getStrikeOutValue),
                                        FIELD(StrikeOutVO, "initialValue", Long, getInitialValue),
                                        FIELD(StrikeOutVO, "bonus", Long, getBonus)});
  // Also without a sheet. "playOnce" is Text beside the Bool "shouldLoop", so their zero texts are
  // an empty string and "false".
  visit(nullptr, "BingoAudioVO",
        std::vector<Field<BingoAudioVO>>{FIELD(BingoAudioVO, "name", Text, getName),
                                         FIELD(BingoAudioVO, "shouldLoop", Bool, getShouldLoop),
                                         FIELD(BingoAudioVO, "playOnce", Text, getPlayOnce)});
}

}  // namespace vofields
