// The game-data value objects: for every class, each key read into its member
// with its type (a full record, an empty one, one with values of the wrong
// kind), and the few operations beyond reading.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/AchievementsVO.h"
#include "data/AvatarVO.h"
#include "data/BingoAudioVO.h"
#include "data/CollectibleVO.h"
#include "data/CrossPromoVO.h"
#include "data/CustomAssetsVO.h"
#include "data/CustomDaubVO.h"
#include "data/DefaultUserVO.h"
#include "data/FacebookFeedVO.h"
#include "data/GameData.h"
#include "data/GameStatesVO.h"
#include "data/LevelVO.h"
#include "data/LoginBonusVO.h"
#include "data/PowerUpPackVO.h"
#include "data/PowerUpsVO.h"
#include "data/RewardVO.h"
#include "data/SDKPlacementsVO.h"
#include "data/StrikeOutVO.h"
#include "data/TournamentVO.h"
#include "data/UserSegmentationVO.h"
#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"

namespace {

// The kind of a field decides both the JSON literal written for it and the text its reading must
// give. A new enumerator needs a branch in sampleFor and in zeroFor.
enum class Kind { Text, Int, Long, Float, Double, Bool, Dict, Array };

// The show overloads turn a getter's result into text, so fields of different types can share one
// table. The getter's return type picks the overload: a pointer to an engine container goes to the
// Object overload, because C++ ranks that conversion above pointer to bool. A getter returning a
// plain char pointer would land in the bool overload.
std::string show(const std::string& v) { return v; }
std::string show(int v) { return std::to_string(v); }
std::string show(long long v) { return std::to_string(v); }
std::string show(bool v) { return v ? "true" : "false"; }
// Three decimals are enough for the samples, whose fractions of .5 and .25 are exact in binary, so
// 3.5 gives "3.500" with no rounding noise.
std::string show(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}
std::string show(float v) { return show(static_cast<double>(v)); }
// Containers are compared by their whole JSON text, not by address. A null pointer becomes "null",
// the text zeroFor expects for an absent container.
std::string show(engine::Object* v) { return v ? quandor::QNDJSONParser::GetJsonString(v) : "null"; }

// One row of a class's table: the JSON key, the kind of value it takes and a type-erased call of
// the getter that should return it.
template <class T>
struct Field {
  const char* key;
  Kind kind;
  // Takes the object by const reference, so a getter listed in a table must be callable on a const
  // object.
  std::function<std::string(const T&)> read;
};
// A macro because the getter is passed as a bare member name, which a function argument cannot be.
// The lambda captures nothing and picks the show overload at compile time for that getter.
#define FIELD(T, key, kind, getter)                                \
  Field<T> {                                                       \
    key, Kind::kind, [](const T& vo) { return show(vo.getter()); } \
  }

// The JSON value and the expected reading of field number i of a full record;
// every key gets a value of its own, so a member read from another key shows.
struct Sample {
  // The literal is spliced in unchanged after the key's colon, so it must be complete JSON with
  // its own quotes; the expected text is in the form show produces.
  std::string json, expected;
};
// Derives a sample from the key and the field's position alone, so checkClass can call it once to
// build the record and again to check it. Even at position 0 the sample differs from the zero
// reading (1 for Int, 0.5 for Float), so a member that was never filled fails.
Sample sampleFor(const char* key, Kind kind, int i) {
  const std::string k = key;
  switch (kind) {
    case Kind::Text:
      return {"\"" + k + "-v\"", k + "-v"};
    // Position 3 gives 31 and position 7 gives 71, so two Int fields of one class never share a
    // value.
    case Kind::Int:
      return {std::to_string(i * 10 + 1), std::to_string(i * 10 + 1)};
    // Position 2 gives 4294967296 * 3 + 2 = 12884901890. The low 32 bits hold just the position,
    // so a reading cut to 32 bits would give 2 and fail.
    case Kind::Long: {  // beyond 32 bits
      const std::string v = std::to_string(4294967296LL * (i + 1) + i);
      return {v, v};
    }
    case Kind::Float:
      return {std::to_string(i) + ".5", show(i + 0.5)};
    // Position 2 gives 1000000002.25. Floats near this size are 64 apart, so a value that passed
    // through a float would come back as 1000000000.000 and fail.
    case Kind::Double:
      return {std::to_string(1000000000 + i) + ".25", show(1000000000.0 + i + 0.25)};
    // True is the one choice that differs from the zero reading of a Bool.
    case Kind::Bool:
      return {"true", "true"};
    // The expected text is compared character by character with the serializer's output, so it
    // carries no spaces. With a single key, the order of keys cannot matter.
    case Kind::Dict:
      return {"{\"" + k + "\":" + std::to_string(i) + "}", "{\"" + k + "\":" + std::to_string(i) + "}"};
    // Mixes a number and a string, so element order and element types both show in the compared
    // text.
    case Kind::Array:
      return {"[" + std::to_string(i) + ",\"" + k + "\"]", "[" + std::to_string(i) + ",\"" + k + "\"]"};
  }
  return {};
}
// The reading expected when a key is absent or holds a value of the wrong kind: the two cases must
// look the same to callers.
std::string zeroFor(Kind kind) {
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
    case Kind::Dict:
    case Kind::Array:
      return "null";
  }
  // Equals no reading the tables produce, so a kind without a branch above fails its checks
  // instead of passing by accident.
  return "?";
}

// Ties the engine's per-thread and pool state to each test, and holds the table-driven check that
// the first test runs for every class.
class ValueObjects : public ::testing::Test {
 protected:
  void SetUp() override { engine::markMainThread(); }
  // Objects made by the parser and by read stay usable until this drain, so tests hold plain
  // pointers to them and delete nothing. A pointer must not be kept beyond its test unless it was
  // retained.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }

  // A value object read from the JSON record (autoreleased).
  template <class T>
  static T* read(const std::string& json) {
    // Gives null when the text does not parse or its top level is not an object.
    auto* record = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
    // EXPECT rather than ASSERT, because an ASSERT returns from the function without a value and
    // so compiles only where the return type is void. The JSON text is added to the message to
    // identify the record.
    EXPECT_NE(record, nullptr) << json;
    // Not deleted here: the constructor has already handed the object to the autorelease pool.
    T* vo = new T();
    vo->InitWithDictionary(record);
    // Compares addresses: the value object must hold this very record, not a copy of it.
    EXPECT_EQ(vo->getParameters(), record);
    return vo;
  }

  // Full, empty and wrongly typed records of one class.
  template <class T>
  static void checkClass(const char* name, const std::vector<Field<T>>& fields) {
    // The class name here and the key in the loop below are added to every failure message, which
    // would otherwise point at the same few lines for all classes.
    SCOPED_TRACE(name);
    // Both records are built in one pass over the table, so they have the same keys in the same
    // order and differ only in the values.
    std::string full = "{", wrong = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const char* sep = i ? "," : "";
      full += sep + std::string("\"") + fields[i].key +
              "\":" + sampleFor(fields[i].key, fields[i].kind, int(i)).json;
      // Containers get the string "5" and the other kinds get {"n":5}. A string would not do for
      // the numeric kinds, because text such as "5" reads as the number 5 and would not count as
      // mistyped.
      const bool container = fields[i].kind == Kind::Dict || fields[i].kind == Kind::Array;
      wrong += sep + std::string("\"") + fields[i].key + "\":" + (container ? "\"5\"" : "{\"n\":5}");
    }
    full += "}";
    wrong += "}";

    // Three separate objects, so nothing read from the full record can hide a member left unset by
    // the empty or the mistyped one.
    T* complete = read<T>(full);
    T* empty = read<T>("{}");
    T* mistyped = read<T>(wrong);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Field<T>& f = fields[i];
      SCOPED_TRACE(f.key);
      // The sample is computed again from the same key, kind and position that built the record,
      // so reordering a table changes both sides together.
      EXPECT_EQ(f.read(*complete), sampleFor(f.key, f.kind, int(i)).expected);
      EXPECT_EQ(f.read(*empty), zeroFor(f.kind)) << "an absent key";
      EXPECT_EQ(f.read(*mistyped), zeroFor(f.kind)) << "a value of another kind";
    }
  }
};

// Each table states the contract of one class: the exact spelling of the key, the kind of value
// and the getter. A key added to a class needs a row here to be covered.
TEST_F(ValueObjects, EveryClassReadsEachKeyWithItsType) {
  using namespace gvb;
  // Position 7 makes fbPoints 71, and position 9 makes fileSize 42949672969, which needs a 64-bit
  // member.
  checkClass<AchievementsVO>(
      "AchievementsVO",
      {FIELD(AchievementsVO, "id", Text, getId), FIELD(AchievementsVO, "title", Text, getTitle),
       FIELD(AchievementsVO, "description", Text, getDescription),
       FIELD(AchievementsVO, "rewardId", Text, getRewardId),
       FIELD(AchievementsVO, "imageURL", Text, getImageURL), FIELD(AchievementsVO, "feedId", Text, getFeedId),
       FIELD(AchievementsVO, "feedImageURL", Text, getFeedImageURL),
       FIELD(AchievementsVO, "fbPoints", Int, getFbPoints),
       FIELD(AchievementsVO, "analyticsID", Text, getAnalyticsID),
       FIELD(AchievementsVO, "fileSize", Long, getFileSize)});
  checkClass<RewardVO>("RewardVO",
                       {FIELD(RewardVO, "id", Text, getId), FIELD(RewardVO, "name", Text, getName),
                        FIELD(RewardVO, "coins", Int, getCoins), FIELD(RewardVO, "energy", Int, getEnergy)});
  // The key "value" is a Long here, a Float in PowerUpPackVO and an Int in CustomDaubVO, so a row
  // cannot be copied between these tables without checking its kind.
  checkClass<CollectibleVO>(
      "CollectibleVO",
      {FIELD(CollectibleVO, "id", Text, getId), FIELD(CollectibleVO, "name", Text, getName),
       FIELD(CollectibleVO, "description", Text, getDescription),
       FIELD(CollectibleVO, "value", Long, getValue), FIELD(CollectibleVO, "world", Text, getWorld),
       FIELD(CollectibleVO, "worldImageURL", Text, getWorldImageURL),
       FIELD(CollectibleVO, "feedImageURL", Text, getFeedImageURL),
       FIELD(CollectibleVO, "fileSize", Long, getFileSize)});
  checkClass<PowerUpsVO>(
      "PowerUpsVO",
      {FIELD(PowerUpsVO, "id", Text, getId), FIELD(PowerUpsVO, "name", Text, getName),
       FIELD(PowerUpsVO, "probability", Int, getProbability), FIELD(PowerUpsVO, "linkage", Text, getLinkage),
       FIELD(PowerUpsVO, "packProbability", Int, getPackProbability),
       FIELD(PowerUpsVO, "feedImageURL", Text, getFeedImageURL)});
  // The dictionary is checked only as a whole here, as {"powerups":7}; the counts read out of it
  // have a test of their own below.
  checkClass<PowerUpPackVO>(
      "PowerUpPackVO",
      {FIELD(PowerUpPackVO, "id", Text, getId), FIELD(PowerUpPackVO, "name", Text, getName),
       FIELD(PowerUpPackVO, "type", Text, getType), FIELD(PowerUpPackVO, "value", Float, getValue),
       FIELD(PowerUpPackVO, "symbol", Text, getSymbol), FIELD(PowerUpPackVO, "quantity", Int, getQuantity),
       FIELD(PowerUpPackVO, "feedImageURL", Text, getFeedImageURL),
       FIELD(PowerUpPackVO, "powerups", Dict, getPowerups)});
  checkClass<CustomDaubVO>(
      "CustomDaubVO",
      {FIELD(CustomDaubVO, "id", Text, getId), FIELD(CustomDaubVO, "name", Text, getName),
       FIELD(CustomDaubVO, "linkage", Text, getLinkage), FIELD(CustomDaubVO, "type", Text, getType),
       FIELD(CustomDaubVO, "value", Int, getValue)});
  checkClass<CrossPromoVO>(
      "CrossPromoVO",
      {FIELD(CrossPromoVO, "id", Text, getId), FIELD(CrossPromoVO, "imageName", Text, getImageName),
       FIELD(CrossPromoVO, "iosURL", Text, getIosURL), FIELD(CrossPromoVO, "androidURL", Text, getAndroidURL),
       FIELD(CrossPromoVO, "amazonURL", Text, getAmazonURL)});
  // The id is an Int from here on in several classes, where the tables above have it as Text; an
  // absent one reads as 0 rather than as an empty string.
  checkClass<GameStatesVO>(
      "GameStatesVO",
      {FIELD(GameStatesVO, "id", Int, getId), FIELD(GameStatesVO, "name", Text, getName),
       FIELD(GameStatesVO, "enable", Bool, getEnable), FIELD(GameStatesVO, "placement", Text, getPlacement)});
  checkClass<LoginBonusVO>("LoginBonusVO",
                           {FIELD(LoginBonusVO, "id", Int, getId), FIELD(LoginBonusVO, "type", Text, getType),
                            FIELD(LoginBonusVO, "reward", Int, getReward),
                            FIELD(LoginBonusVO, "bonusReward", Int, getBonusReward)});
  // Keys are case-sensitive and not uniform in style: "SDK" is upper case and "monetizing_factor"
  // has an underscore, unlike its getter.
  checkClass<SDKPlacementsVO>(
      "SDKPlacementsVO",
      {FIELD(SDKPlacementsVO, "id", Int, getId), FIELD(SDKPlacementsVO, "SDK", Text, getSDK),
       FIELD(SDKPlacementsVO, "placement", Text, getPlacement), FIELD(SDKPlacementsVO, "ios", Bool, getIos),
       FIELD(SDKPlacementsVO, "android", Bool, getAndroid), FIELD(SDKPlacementsVO, "amazon", Bool, getAmazon),
       FIELD(SDKPlacementsVO, "oncePerSession", Bool, getOncePerSession),
       FIELD(SDKPlacementsVO, "monetizing_factor", Float, getMonetizingFactor)});
  checkClass<LevelVO>(
      "LevelVO",
      {FIELD(LevelVO, "id", Int, getId), FIELD(LevelVO, "name", Text, getName),
       FIELD(LevelVO, "xpRequired", Int, getXpRequired),
       FIELD(LevelVO, "coinIncrement", Int, getCoinIncrement),
       FIELD(LevelVO, "xpIncrement", Int, getXpIncrement), FIELD(LevelVO, "tier", Int, getTier),
       FIELD(LevelVO, "showPopup", Bool, getShowPopup), FIELD(LevelVO, "energyReward", Int, getEnergyReward),
       FIELD(LevelVO, "coinReward", Int, getCoinReward)});
  // The three factors get 1.5, 2.5 and 3.5, so two of them swapped in the reading code would show.
  checkClass<UserSegmentationVO>(
      "UserSegmentationVO", {FIELD(UserSegmentationVO, "userAction", Text, getUserAction),
                             FIELD(UserSegmentationVO, "activity_factor", Float, getActivityFactor),
                             FIELD(UserSegmentationVO, "monetization_factor", Float, getMonetizationFactor),
                             FIELD(UserSegmentationVO, "virality_factor", Float, getViralityFactor)});
  checkClass<CustomAssetsVO>(
      "CustomAssetsVO", {FIELD(CustomAssetsVO, "id", Text, getId), FIELD(CustomAssetsVO, "url", Text, getUrl),
                         FIELD(CustomAssetsVO, "isEnabled", Bool, getIsEnabled),
                         FIELD(CustomAssetsVO, "version", Float, getVersion),
                         FIELD(CustomAssetsVO, "hashKey", Text, getHashKey)});
  // Despite its name, isGoPirate is read as Text, so its sample is "isGoPirate-v" and its absent
  // reading is an empty string, not false.
  checkClass<AvatarVO>(
      "AvatarVO",
      {FIELD(AvatarVO, "id", Text, getId), FIELD(AvatarVO, "imageURL", Text, getImageURL),
       FIELD(AvatarVO, "largeImageURL", Text, getLargeImageURL),
       FIELD(AvatarVO, "isGoPirate", Text, getIsGoPirate), FIELD(AvatarVO, "fileSize", Long, getFileSize)});
  // The actions value is kept as Text, so a record that gives a JSON object there reads as empty.
  checkClass<FacebookFeedVO>(
      "FacebookFeedVO",
      {FIELD(FacebookFeedVO, "id", Text, getId), FIELD(FacebookFeedVO, "name", Text, getName),
       FIELD(FacebookFeedVO, "link", Text, getLink), FIELD(FacebookFeedVO, "picture", Text, getPicture),
       FIELD(FacebookFeedVO, "caption", Text, getCaption),
       FIELD(FacebookFeedVO, "description", Text, getDescription),
       FIELD(FacebookFeedVO, "actions", Text, getActions)});
  // The locked value is an Int, not a Bool: position 13 gives 131, which a flag could not hold.
  // The cards at positions 14 to 17 get 141, 151, 161 and 171, so a mix-up among the numbered keys
  // shows.
  checkClass<TournamentVO>("TournamentVO",
                           {FIELD(TournamentVO, "id", Int, getId),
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
  // Balances, times and game counts are Doubles here, so coins is a Double in this class but an
  // Int in RewardVO and a Long in StrikeOutVO. The container getters return null for an absent
  // key, so callers must check before using them.
  checkClass<DefaultUserVO>(
      "DefaultUserVO",
      {FIELD(DefaultUserVO, "firstName", Text, getFirstName),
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
  // Every amount is 64-bit; bonus at position 5 gets 25769803781.
  checkClass<StrikeOutVO>("StrikeOutVO", {FIELD(StrikeOutVO, "coins", Long, getCoins),
                                          FIELD(StrikeOutVO, "energy", Long, getEnergy),
                                          FIELD(StrikeOutVO, "powerup", Long, getPowerup),
                                          FIELD(StrikeOutVO, "strikeOutValue", Long, getStrikeOutValue),
                                          FIELD(StrikeOutVO, "initialValue", Long, getInitialValue),
                                          FIELD(StrikeOutVO, "bonus", Long, getBonus)});
  // Only the raw members are checked here; how name, shouldLoop and playOnce combine is tested
  // further down.
  checkClass<BingoAudioVO>("BingoAudioVO", {FIELD(BingoAudioVO, "name", Text, getName),
                                            FIELD(BingoAudioVO, "shouldLoop", Bool, getShouldLoop),
                                            FIELD(BingoAudioVO, "playOnce", Text, getPlayOnce)});
}

// Fixes the conversion rules that the value objects rely on, by passing one parsed value through
// each static converter.
TEST_F(ValueObjects, ScalarReadingsOfParsedValues) {
  // One JSON value and what each converter must make of it; the real number also serves as the
  // expectation for the float reading.
  struct Row {
    const char* json;  // the value under "v"
    std::string text;
    int integer;
    long long longValue;
    bool flag;
    double real;
  };
  // Text converts to a number by its leading digits, so "12abc" gives 12 and "yes" gives 0. As a
  // flag, text is false when it is empty, "0" or "false", so "yes" is true although its number is
  // 0. Reals print with six decimals. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
  // it reads as 9007199254740992. Values beyond a type's range stop at its limit: 1e30 gives
  // INT_MAX and LLONG_MAX.
  const Row rows[] = {
      {"42", "42", 42, 42, true, 42},
      {"2.9", "2.900000", 2, 2, true, 2.9},  // a real truncates into the integers
      {"-7", "-7", -7, -7, true, -7},
      {"true", "1", 1, 1, true, 1},
      {"false", "0", 0, 0, false, 0},
      {"\"false\"", "false", 0, 0, false, 0},
      {"\"0\"", "0", 0, 0, false, 0},
      {"\"\"", "", 0, 0, false, 0},
      {"null", "", 0, 0, false, 0},
      {"\"yes\"", "yes", 0, 0, true, 0},
      {"\"12abc\"", "12abc", 12, 12, true, 12},
      {"3000000000", "3000000000", INT_MAX, 3000000000LL, true, 3e9},  // clamped, not wrapped
      {"-3000000000", "-3000000000.000000", INT_MIN, -3000000000LL, true, -3e9},
      {"9007199254740993", "9007199254740992.000000", INT_MAX, 9007199254740992LL, true, 9007199254740992.0},
      {"1e30", "1000000000000000019884624838656.000000", INT_MAX, LLONG_MAX, true, 1e30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    // The value is wrapped in an object because the cast expects a dictionary at the top level.
    auto* record = dynamic_cast<engine::Dictionary*>(
        quandor::QNDJSONParser::ParseData(std::string("{\"v\":") + row.json + "}"));
    ASSERT_NE(record, nullptr);
    engine::Object* v = record->objectForKey("v");
    EXPECT_EQ(zephrin::ZPBasicVO::TextValue(v), row.text);
    EXPECT_EQ(zephrin::ZPBasicVO::IntValue(v), row.integer);
    EXPECT_EQ(zephrin::ZPBasicVO::LongLongValue(v), row.longValue);
    EXPECT_EQ(zephrin::ZPBasicVO::BoolValue(v), row.flag);
    EXPECT_DOUBLE_EQ(zephrin::ZPBasicVO::DoubleValue(v), row.real);
    // The expectation is narrowed in the same way as the reading, so 2.9 is compared as the
    // nearest float and not as the double.
    EXPECT_FLOAT_EQ(zephrin::ZPBasicVO::FloatValue(v), static_cast<float>(row.real));
  }
  // Null and containers read as absent.
  EXPECT_EQ(zephrin::ZPBasicVO::IntValue(nullptr), 0);
  // The converters accept a container without failing and treat it as no value, which is why the
  // mistyped records above read as zeros.
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(engine::Array::create()), "");
  EXPECT_FALSE(zephrin::ZPBasicVO::BoolValue(engine::Dictionary::create()));
}

TEST_F(ValueObjects, TextMemberOfANumericValueHoldsThatNumbersText) {
  // The kinds are crossed on purpose: numbers for two Text members and text for an Int member.
  auto* reward = read<gvb::RewardVO>(R"({"id": 50, "name": 1.5, "coins": "250"})");
  EXPECT_EQ(reward->getId(), "50");
  // A real becomes text with six decimals, so 1.5 does not come back as it was written in the
  // record.
  EXPECT_EQ(reward->getName(), "1.500000");
  EXPECT_EQ(reward->getCoins(), 250) << "and a number given as text reads as the number";
}

// The counts are looked up in the nested dictionary under the keys powerItem1 to powerItem8,
// either through a getter for each or by number.
TEST_F(ValueObjects, PowerUpPackCountsComeFromItsPowerupsDictionary) {
  auto* pack = read<gvb::PowerUpPackVO>(R"({"id": "p1", "powerups": {"powerItem3": 5}})");
  // Listed in order, so index i holds the count of powerItem i + 1, and index 2 is the single one
  // present in this record.
  const int counts[] = {pack->GetPowerItem1(), pack->GetPowerItem2(), pack->GetPowerItem3(),
                        pack->GetPowerItem4(), pack->GetPowerItem5(), pack->GetPowerItem6(),
                        pack->GetPowerItem7(), pack->GetPowerItem8()};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], i == 2 ? 5 : 0) << "powerItem" << i + 1;
  // The numbers start at 1: both 0 and 9 lie just outside the range and read as 0.
  EXPECT_EQ(pack->GetPowerItem(0), 0);
  EXPECT_EQ(pack->GetPowerItem(9), 0);

  // Each count equals its own number, so a lookup that is off by one shows. The last is given as
  // text and must still read as 8.
  auto* full = read<gvb::PowerUpPackVO>(
      R"({"powerups": {"powerItem1": 1, "powerItem2": 2, "powerItem3": 3, "powerItem4": 4,
                       "powerItem5": 5, "powerItem6": 6, "powerItem7": 7, "powerItem8": "8"}})");
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(full->GetPowerItem(n), n);

  // With the dictionary missing, or an array or a string in its place, the getter returns null and
  // a count must still read as 0 instead of reaching through the null pointer.
  for (const char* json : {R"({})", R"({"powerups": [1, 2, 3]})", R"({"powerups": "powerItem1"})"}) {
    auto* none = read<gvb::PowerUpPackVO>(json);
    EXPECT_EQ(none->getPowerups(), nullptr) << json;
    EXPECT_EQ(none->GetPowerItem1(), 0) << json;
  }
}

// A non-empty playOnce replaces the name and turns looping off, whatever shouldLoop says.
TEST_F(ValueObjects, SoundEntryLoopsOnlyWithoutAPlayOnceTrack) {
  struct Row {
    const char* json;
    const char* name;
    bool loops;
  };
  // An empty or null playOnce counts as none, so the entry keeps its name and its own loop flag.
  // The last row shows that an entry without keys gives an empty name and no looping.
  const Row rows[] = {
      {R"({"name": "a", "shouldLoop": true, "playOnce": "b"})", "b", false},
      {R"({"name": "a", "shouldLoop": true, "playOnce": ""})", "a", true},
      {R"({"name": "a", "shouldLoop": true})", "a", true},
      {R"({"name": "a", "shouldLoop": true, "playOnce": null})", "a", true},
      {R"({"name": "a", "shouldLoop": false})", "a", false},
      {R"({"name": "a", "shouldLoop": false, "playOnce": "b"})", "b", false},
      {R"({})", "", false},
  };
  for (const Row& row : rows) {
    auto* sound = read<gvb::BingoAudioVO>(row.json);
    EXPECT_EQ(sound->GetAudioName(), row.name) << row.json;
    EXPECT_EQ(sound->ShouldLoopMusic(), row.loops) << row.json;
  }
}

// Follows the reference counts of a value object and its record through creation, a pool drain and
// release.
TEST_F(ValueObjects, ValueObjectKeepsItsRecordAndHandsItBack) {
  // The test owns one reference to this record, given up by the release below; the pool has no
  // part in it.
  auto* record = engine::Dictionary::createRetained();
  record->setObject(engine::String::create("7"), "id");
  auto* level = new gvb::LevelVO();  // autoreleased by its constructor
  // Must come before the drain, which drops the pool's reference; without it the object would be
  // destroyed and the next lines would use freed memory.
  level->retain();
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(level->retainCount(), 1u) << "the creator holds it only through its own retain";
  level->InitWithDictionary(record);
  record->release();  // the value object keeps the record alive
  // The id was stored as the string "7", so this also goes through the text-to-number conversion.
  EXPECT_EQ(level->getId(), 7);
  EXPECT_EQ(level->GetAsDictionary(), level->getParameters());
  // The record handed back still holds the original string; reading it into the Int member did not
  // rewrite it.
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(level->GetAsDictionary()->objectForKey("id")), "7");
  // Gives back the test's own reference, the last one left after the drain.
  level->release();
}

// The holder is shared by the whole process, so the first checks need that no earlier test in this
// process has stored data in it.
TEST_F(ValueObjects, GameDataHolderServesSheetsOfItsContent) {
  gvb::GameData* holder = gvb::GameData::GetInstance();
  EXPECT_FALSE(holder->getGameDataLoaded());
  EXPECT_NE(holder->getGameData(), nullptr);
  // Before any data arrives the holder gives an empty dictionary, not null, so callers can query
  // it straight away.
  EXPECT_EQ(holder->getGameData()->count(), 0u);
  EXPECT_EQ(holder->GetSheetData("levels"), nullptr);

  auto* reply = dynamic_cast<engine::Dictionary*>(
      quandor::QNDJSONParser::ParseData(R"({"content": {"levels": [{"id": 0}]}})"));
  // Storing only marks the data as loaded; sheets are served after setGameData, so the loaded flag
  // alone does not mean that a sheet can be found.
  holder->StoreGameData(reply);
  EXPECT_TRUE(holder->getGameDataLoaded());
  EXPECT_EQ(holder->GetSheetData("levels"), nullptr) << "storing keeps nothing";

  holder->setGameData(reply);
  // The sheet is found by name inside the reply's "content" object, not at its top level, and
  // comes back as a plain object that the caller casts.
  auto* levels = dynamic_cast<engine::Array*>(holder->GetSheetData("levels"));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->count(), 1u);
  EXPECT_EQ(holder->GetSheetData("rewards"), nullptr);
  // Takes the reply out of the shared holder before the pool is drained, and shows that a lookup
  // without data gives null.
  holder->setGameData(nullptr);
  EXPECT_EQ(holder->GetSheetData("levels"), nullptr);
}

}  // namespace
