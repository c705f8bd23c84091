// The sample game data: every sheet the game reads is there, every record
// carries every key its value object reads with the JSON type that key needs,
// and the cross-references and constraints the game relies on hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "TestSupport.h"
#include "core/Fixtures.h"

namespace {

// The JSON shapes a key can need. Int and Float are kept apart because a fraction is acceptable
// for one and not for the other; hasType holds the exact rules.
enum class T { Text, Int, Float, Bool, Dict, Array };

using KeyTypes = std::vector<std::pair<const char*, T>>;

// Maps each sheet's name to the keys its records must carry. The table is built on the first call
// and shared after that. Keys that are not listed go unchecked, so an extra key in a record
// passes. A new sheet needs an entry here as well, or the count comparison in
// EverySheetHasRecordsWithEveryKeyInItsType fails.
const std::map<std::string, KeyTypes>& sheetKeys() {
  static const std::map<std::string, KeyTypes> keys = {
      {"achievements",
       {{"id", T::Text},
        {"title", T::Text},
        {"description", T::Text},
        {"rewardId", T::Text},
        {"imageURL", T::Text},
        {"feedId", T::Text},
        {"feedImageURL", T::Text},
        {"fbPoints", T::Int},
        {"analyticsID", T::Text},
        {"fileSize", T::Int}}},
      {"rewards", {{"id", T::Text}, {"name", T::Text}, {"coins", T::Int}, {"energy", T::Int}}},
      {"treasures",
       {{"id", T::Text},
        {"name", T::Text},
        {"description", T::Text},
        {"value", T::Int},
        {"world", T::Text},
        {"worldImageURL", T::Text},
        {"feedImageURL", T::Text},
        {"fileSize", T::Int}}},
      {"powerUps",
       {{"id", T::Text},
        {"name", T::Text},
        {"probability", T::Int},
        {"linkage", T::Text},
        {"packProbability", T::Int},
        {"feedImageURL", T::Text}}},
      {"powerUpPacksCanvas",
       {{"id", T::Text},
        {"name", T::Text},
        {"type", T::Text},
        {"value", T::Float},
        {"symbol", T::Text},
        {"quantity", T::Int},
        {"feedImageURL", T::Text},
        {"powerups", T::Dict}}},
      {"CustomDaub",
       {{"id", T::Text}, {"name", T::Text}, {"linkage", T::Text}, {"type", T::Text}, {"value", T::Int}}},
      {"crossPromoGames",
       {{"id", T::Text},
        {"imageName", T::Text},
        {"iosURL", T::Text},
        {"androidURL", T::Text},
        {"amazonURL", T::Text}}},
      {"gameStates", {{"id", T::Int}, {"name", T::Text}, {"enable", T::Bool}, {"placement", T::Text}}},
      {"loginBonus", {{"id", T::Int}, {"type", T::Text}, {"reward", T::Int}, {"bonusReward", T::Int}}},
      {"sdkPlacements",
       {{"id", T::Int},
        {"SDK", T::Text},
        {"placement", T::Text},
        {"ios", T::Bool},
        {"android", T::Bool},
        {"amazon", T::Bool},
        {"oncePerSession", T::Bool},
        {"monetizing_factor", T::Float}}},
      {"levels",
       {{"id", T::Int},
        {"name", T::Text},
        {"xpRequired", T::Int},
        {"coinIncrement", T::Int},
        {"xpIncrement", T::Int},
        {"tier", T::Int},
        {"showPopup", T::Bool},
        {"energyReward", T::Int},
        {"coinReward", T::Int}}},
      {"userSegmentation",
       {{"userAction", T::Text},
        {"activity_factor", T::Float},
        {"monetization_factor", T::Float},
        {"virality_factor", T::Float}}},
      {"customAssets",
       {{"id", T::Text},
        {"url", T::Text},
        {"isEnabled", T::Bool},
        {"version", T::Float},
        {"hashKey", T::Text}}},
      {"pirateAvatar",
       {{"id", T::Text},
        {"imageURL", T::Text},
        {"largeImageURL", T::Text},
        {"isGoPirate", T::Text},
        {"fileSize", T::Int}}},
      {"treasuresRoom",
       {{"id", T::Text}, {"name", T::Text}, {"roomImageURL", T::Text}, {"fileSize", T::Int}}},
      {"feeds",
       {{"id", T::Text},
        {"name", T::Text},
        {"link", T::Text},
        {"picture", T::Text},
        {"caption", T::Text},
        {"description", T::Text},
        {"actions", T::Text}}},
      {"tournamentCategoriesMobile",
       {{"id", T::Int},
        {"buyIn", T::Int},
        {"numberOfPlayers", T::Int},
        {"name", T::Text},
        {"description", T::Text},
        {"roomCount", T::Int},
        {"xpNeeded", T::Int},
        {"rake", T::Int},
        {"minWinRatio", T::Int},
        {"biasPercentage", T::Int},
        {"powerup", T::Int},
        {"linkage", T::Text},
        {"bg", T::Text},
        {"locked", T::Int},
        {"card1", T::Int},
        {"card2", T::Int},
        {"card3", T::Int},
        {"card4", T::Int},
        {"xpIncrement", T::Int},
        {"coinIncrement", T::Int},
        {"winner1", T::Text},
        {"winner2", T::Text},
        {"winner3", T::Text},
        {"winnerRest", T::Text},
        {"maxRealUsers", T::Int},
        {"minBots", T::Int},
        {"platform", T::Text},
        {"bingoPatterns", T::Int},
        {"levelRequiredToUnlock", T::Int},
        {"type", T::Text},
        {"collectibleSet", T::Text}}},
      {"userDefaults",
       {{"firstName", T::Text},
        {"lastName", T::Text},
        {"machinePreferences", T::Array},
        {"installStatus", T::Dict},
        {"quests", T::Dict},
        {"achievements", T::Dict},
        {"monetization_factor", T::Float},
        {"virality_factor", T::Float},
        {"activity_factor", T::Float},
        {"monetization_count", T::Int},
        {"virality_count", T::Int},
        {"activity_count", T::Int},
        {"avatar", T::Int},
        {"xp", T::Float},
        {"giftReceivers", T::Array},
        {"lastLogin", T::Float},
        {"sessionsToday", T::Int},
        {"lastEnergyBonusTime", T::Float},
        {"lastCoinBonusTime", T::Float},
        {"requestedFriendsForEnergy", T::Bool},
        {"energy", T::Int},
        {"bingosWon", T::Int},
        {"givenOutCoinsWhenNotPurchasing", T::Bool},
        {"coins", T::Float},
        {"gamesStarted", T::Float},
        {"gamesFinished", T::Float},
        {"dailyBonusTime", T::Float},
        {"powerUps", T::Dict},
        {"requestedCoinsFromFriends", T::Bool},
        {"highestCoins", T::Float},
        {"pageLike", T::Bool},
        {"collectibles", T::Dict},
        {"collectiblesRewardsEarned", T::Bool},
        {"firstCollectibleGained", T::Bool},
        {"giftCollectiblePool", T::Array},
        {"todaysGiftCollectible", T::Text},
        {"currentRank", T::Int},
        {"loginStreak", T::Int},
        {"dailyBonusStreak", T::Int},
        {"daubSymbols", T::Array},
        {"currentDaubSymbol", T::Dict}}},
      {"questTags", {{"id", T::Text}, {"description", T::Text}}},
      {"quests",
       {{"id", T::Text},
        {"name", T::Text},
        {"rewardId", T::Text},
        {"autoStart", T::Bool},
        {"achievementId", T::Text},
        {"objectives", T::Dict}}},
      {"inAppPurchase",
       {{"id", T::Text},
        {"title", T::Text},
        {"price", T::Float},
        {"value", T::Int},
        {"tier0", T::Float},
        {"tier1", T::Float},
        {"tier2", T::Float},
        {"tier3", T::Float},
        {"tier4", T::Float},
        {"isOffer", T::Bool},
        {"analyticsPrice", T::Text},
        {"bonusOfferId", T::Text},
        {"analyticsName", T::Text},
        {"category", T::Text},
        {"bundle", T::Dict}}},
  };
  return keys;
}

// Tells whether a value fits the wanted type. A missing key reads as JSON null, which fits none of
// the types, so absence and a wrong type are caught by the same check.
bool hasType(const Json::Value& v, T t) {
  switch (t) {
    case T::Text:
      return v.isString();
    case T::Int:
      // JsonCpp also counts a real number without a fraction as integral, so 3 and 3.0 pass and
      // 2.5 does not. Booleans are ruled out explicitly, so true cannot stand in for a number.
      return v.isIntegral() && !v.isBool();
    case T::Float:
      // Whole numbers pass too: 5 and 5.5 are both fine, while the text "5" is not.
      return v.isNumeric() && !v.isBool();
    case T::Bool:
      return v.isBool();
    case T::Dict:
      return v.isObject();
    case T::Array:
      return v.isArray();
  }
  return false;
}

// Loads the sample folder afresh for each test, since googletest builds a new fixture object per
// test. The path is a macro that must be defined when this is compiled. If load throws, the test
// fails before its body runs.
class LocalWorldSampleData : public ::testing::Test {
 protected:
  localworld::Fixtures f = localworld::Fixtures::load(QND_LOCALWORLD_FIXTURES);
  const Json::Value& sheet(const char* name) { return f.sheets()[name]; }
  // Collects a sheet's ids as text for lookups; numeric ids are converted. The set merges
  // duplicates, so a repeated id is not noticed here, and a record without an id adds an empty
  // text. Use it for sheets keyed by id: userSegmentation, for one, is keyed by userAction.
  std::set<std::string> ids(const char* name) {
    std::set<std::string> out;
    for (const auto& r : sheet(name)) out.insert(r["id"].asString());
    return out;
  }
};

TEST_F(LocalWorldSampleData, EverySheetHasRecordsWithEveryKeyInItsType) {
  // Equal counts alone would miss a misnamed sheet. Together with the lookup of each table's name
  // below, they prove that the two sets of names are the same.
  EXPECT_EQ(f.sheets().size(), sheetKeys().size())
      << "a sheet without a key table, or a table without a sheet";
  for (const auto& [name, keys] : sheetKeys()) {
    const Json::Value& records = sheet(name.c_str());
    // Stops the test at a missing or empty sheet, where the loops below would find no records and
    // pass without checking anything.
    ASSERT_TRUE(records.isArray() && !records.empty()) << name;
    for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
      for (const auto& [key, type] : keys) {
        // Expectations do not stop the loop, so one run reports the wrong keys of all records, in
        // the form levels[3].xpRequired.
        EXPECT_TRUE(hasType(records[i][key], type)) << name << "[" << i << "]." << key;
      }
    }
  }
}

TEST_F(LocalWorldSampleData, TheGameConfigurationSwitchesEverythingOff) {
  const Json::Value& outer = f.gameConfig();
  // The type is checked as well as the value because a missing flag reads as null, and null
  // converts to false: without isBool an absent switch would pass as switched off. forceUpdate
  // sits at the top level, the other flags inside "config".
  EXPECT_TRUE(outer["forceUpdate"].isBool() && !outer["forceUpdate"].asBool());
  for (const char* flag : {"isMaintenance", "isLeanplumEnabled", "zrcEnabled"}) {
    EXPECT_TRUE(outer["config"][flag].isBool() && !outer["config"][flag].asBool()) << flag;
  }
  // These may be empty but must be present as text. Keys are matched letter for letter,
  // maintenaceMessage included.
  for (const char* text : {"kontagentKey", "forceUpdateUrl", "maintenanceTitle", "maintenaceMessage"}) {
    EXPECT_TRUE(outer["config"][text].isString()) << text;
  }
}

// A level's id is its number, one above its position: the level-up popup
// pays the entry at index (level - 1).
TEST_F(LocalWorldSampleData, LevelsStartAtZeroXpWithTheirNumbersAsIds) {
  const Json::Value& levels = sheet("levels");
  EXPECT_EQ(levels[0]["xpRequired"].asInt(), 0);
  // For i = 0 the record must have id 1 and the name "Level 1". A level inserted in the middle
  // therefore means renumbering those after it.
  for (Json::ArrayIndex i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(levels[i]["id"].asUInt(), i + 1);
    EXPECT_EQ(levels[i]["name"].asString(), "Level " + std::to_string(i + 1));
    // Thresholds must rise strictly, so two levels with equal xpRequired fail. The first level has
    // no predecessor, and with an unsigned index i - 1 would wrap around there.
    if (i > 0) {
      EXPECT_GT(levels[i]["xpRequired"].asInt(), levels[i - 1]["xpRequired"].asInt()) << i;
    }
  }
}

TEST_F(LocalWorldSampleData, NamedRecordsTheGameLooksUpExist) {
  // One lookup the sheet must satisfy: the values that have to occur in the given field. The field
  // is named because not every sheet is searched by id; gameStates, for example, is searched by
  // name.
  struct Need {
    const char* sheet;
    const char* field;
    std::vector<std::string> values;
  };
  const Need needs[] = {
      {"rewards", "id", {"r_50", "r_53", "r_59", "r_60", "r_61", "r_80"}},
      {"gameStates", "name", {"dailyBonusPopup", "FBSyncButton"}},
      {"sdkPlacements", "SDK", {"tapjoyOfferWall", "adcolonyInterstitial", "applovin"}},
      {"userSegmentation",
       "userAction",
       {"publish_feed", "play_session", "monitization_on_coins", "monitization_on_chips",
        "monitization_on_powerup", "friend_invites"}},
      {"customAssets", "id", {"lobbyBg", "purchase_cart"}},
      {"feeds", "id", {"f_1", "f_25", "f_33"}},
      {"questTags",
       "id",
       {"o_1", "o_2", "o_3", "o_4", "o_5", "o_6", "o_7", "o_8", "o_9", "o_10", "o_11", "o_17", "o_20"}},
      {"powerUps",
       "id",
       {"powerItem1", "powerItem2", "powerItem3", "powerItem4", "powerItem5", "powerItem6", "powerItem7",
        "powerItem8"}},
  };
  for (const auto& need : needs) {
    // Gathers the field's values once per need, then tests each wanted one. Additional records do
    // no harm; a missing one is reported with its sheet and value.
    std::set<std::string> have;
    for (const auto& r : sheet(need.sheet)) have.insert(r[need.field].asString());
    for (const auto& v : need.values) EXPECT_TRUE(have.count(v)) << need.sheet << " lacks " << v;
  }
  EXPECT_GE(sheet("loginBonus").size(), 5u) << "days 1 to 5 are read by index";
  // Here the set of values is closed: a placement other than these two fails, even on a newly
  // added record.
  for (const auto& s : sheet("gameStates")) {
    std::string placement = s["placement"].asString();
    EXPECT_TRUE(placement == "roomSelection" || placement == "cardSelection") << placement;
  }
  // The category is closed in the same way and compared exactly, so the fourth one has to be
  // spelled limitted in the data.
  for (const auto& p : sheet("inAppPurchase")) {
    std::string c = p["category"].asString();
    EXPECT_TRUE(c == "coins" || c == "chips" || c == "power" || c == "limitted") << c;
  }
}

TEST_F(LocalWorldSampleData, CrossReferencesResolve) {
  // The ids of the sheets that others point to are collected first, so each reference below is a
  // simple set lookup. A renamed id shows up as a failure at every record that still uses the old
  // one.
  std::set<std::string> rewards = ids("rewards");
  std::set<std::string> achievements = ids("achievements");
  std::set<std::string> tags = ids("questTags");
  std::set<std::string> daubers = ids("CustomDaub");
  std::set<std::string> treasures = ids("treasures");
  std::set<std::string> packs = ids("inAppPurchase");
  for (const auto& c : sheet("tournamentCategoriesMobile")) {
    // The key table only proves that these four are texts; here each must also name an existing
    // reward, so an empty text fails unless a reward has an empty id.
    for (const char* k : {"winner1", "winner2", "winner3", "winnerRest"})
      EXPECT_TRUE(rewards.count(c[k].asString())) << "category " << c["id"].asInt() << " " << k;
  }
  for (const auto& a : sheet("achievements"))
    EXPECT_TRUE(rewards.count(a["rewardId"].asString())) << a["id"].asString();
  for (const auto& q : sheet("quests")) {
    EXPECT_TRUE(rewards.count(q["rewardId"].asString())) << q["id"].asString();
    EXPECT_TRUE(achievements.count(q["achievementId"].asString())) << q["id"].asString();
    // The member names of objectives are the questTags ids and the values are the counts. The key
    // table stops at the outer object, so its contents are checked here: {"o_1":"3"} passes if the
    // tag exists, {"o_1":3} does not.
    for (const auto& tag : q["objectives"].getMemberNames()) {
      EXPECT_TRUE(tags.count(tag)) << q["id"].asString() << " " << tag;
      EXPECT_TRUE(q["objectives"][tag].isString()) << "objective counts are number texts";
    }
  }
  for (const auto& p : sheet("powerUpPacksCanvas")) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It does not look the item up, so powerItem12 would pass even without such a power-up.
    for (const auto& item : p["powerups"].getMemberNames()) EXPECT_EQ(item.rfind("powerItem", 0), 0u) << item;
  }
  for (const auto& p : sheet("inAppPurchase")) {
    std::string bonus = p["bonusOfferId"].asString();
    // An empty text means the offer has no bonus and is skipped. Otherwise the id must be that of
    // another or the same record in this sheet.
    if (!bonus.empty()) {
      EXPECT_TRUE(packs.count(bonus)) << bonus;
    }
  }
  // Just the first userDefaults record is examined. daubSymbols lists daub ids as array elements,
  // while currentDaubSymbol carries them as member names, hence the two ways of looping. An empty
  // list passes.
  const Json::Value& user = sheet("userDefaults")[0];
  for (const auto& d : user["daubSymbols"]) EXPECT_TRUE(daubers.count(d.asString())) << d.asString();
  for (const auto& d : user["currentDaubSymbol"].getMemberNames()) EXPECT_TRUE(daubers.count(d)) << d;
  for (const auto& t : user["giftCollectiblePool"])
    EXPECT_TRUE(treasures.count(t.asString())) << t.asString();
  EXPECT_GT(user["coins"].asDouble(), 0) << "the starting balance";
  EXPECT_GT(user["energy"].asInt(), 0) << "the starting balance";
}

// Climbs from an empty folder to the smallest one that loads. Each step repairs the previous
// complaint and expects the next, so the steps must keep the order in which load reports problems:
// gameconfig.json first, then the sheets.
TEST(LocalWorldFixtures, BrokenFixtureFoldersAreRefusedByName) {
  testsupport::TempDir dir;
  const std::string root = dir.path();
  // Returns the message of the refusal, or an empty text when the folder loads. Only FixtureError
  // is caught, so another exception type escapes and fails the test.
  auto loadError = [&]() -> std::string {
    try {
      localworld::Fixtures::load(root);
    } catch (const localworld::FixtureError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_NE(loadError().find("gameconfig.json"), std::string::npos);
  testsupport::writeFile(root + "/gameconfig.json", R"({"forceUpdate":false})");
  // The quotes are part of the searched text, so the message has to name the missing key itself;
  // the file name gameconfig.json alone would not match.
  EXPECT_NE(loadError().find("\"config\""), std::string::npos);
  testsupport::writeFile(root + "/gameconfig.json", R"({"forceUpdate":false,"config":{}})");
  EXPECT_NE(loadError().find("sheets"), std::string::npos);
  // The folder has to exist before the sheet files below are written into it.
  std::filesystem::create_directories(root + "/sheets");
  // Valid JSON, but a single object where a list of records is needed.
  testsupport::writeFile(root + "/sheets/levels.json", R"({"id":0})");
  EXPECT_NE(loadError().find("levels.json"), std::string::npos);
  // One proper record does not excuse the rest: the second element is a number and not an object,
  // so the whole sheet is refused.
  testsupport::writeFile(root + "/sheets/levels.json", R"([{"id":0}, 3])");
  EXPECT_NE(loadError().find("levels.json"), std::string::npos);
  // Cut off after the comma, so parsing itself fails, and the message must say so instead of
  // complaining about the sheet's shape.
  testsupport::writeFile(root + "/sheets/levels.json", R"([{"id":0},)");
  EXPECT_NE(loadError().find("not JSON"), std::string::npos);
  testsupport::writeFile(root + "/sheets/levels.json", R"([{"id":0}])");
  // One sheet with one bare record is enough for load. It does not ask for the other sheets or for
  // the remaining level keys; that completeness is checked by the sample data tests above.
  EXPECT_EQ(loadError(), "");
}

}  // namespace
