// test-labels: net
// Power-up rooms on the game server: the claims power-ups make (an instant
// bingo sends five zeros, auto-daubs claim uncalled numbers) rank in power-up
// rooms and not in classic ones; and the sample rooms' categories are records
// of the world's fixtures, at least one of them a power-up room.
#include <gtest/gtest.h>

#include <filesystem>

#include "gameserver_client.h"

using namespace gstest;

namespace {

Json::Value readJson(const std::string& path) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errors, text = testsupport::readFile(path);
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << path << ": " << errors;
  return v;
}

TEST(GamePowerUpClaims, InstantBingoAndEarlyClaimsRankOnlyInPowerUpRooms) {
  struct Case {
    const char* name;
    int powerup;
    bool instant;  // five zeros, as an instant bingo without a line sends
    bool accepted;
  } cases[] = {
      {"power-up room, instant bingo", 1, true, true},
      {"classic room, instant bingo", 0, true, false},
      {"power-up room, a row before its numbers", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    Json::Value fields(Json::objectValue);
    fields["powerup"] = c.powerup;
    testsupport::LocalWorld lw(fixturesWith(dir, 2, fields));
    Json::Value timing = fastTiming(0, 2);
    timing["callIntervalMs"] = 40;
    lw.control("POST", "/control/game/timing", timing);
    backendOffset(lw, "ZP_77", "energy", 10);
    Player p(lw.gamePort(), "ZP_77");
    auto cards = p.enter(2, 2);
    ASSERT_EQ(cards.size(), 2u);
    ASSERT_TRUE(p.waitExt("bingoNumberUpdate"));
    const std::vector<int32_t> numbers =
        c.instant ? std::vector<int32_t>(5, 0) : std::vector<int32_t>(cards[1].begin(), cards[1].begin() + 5);
    p.claim(1, true, numbers);
    if (c.accepted) {
      auto ranks = p.waitExt("RANK_LIST");
      ASSERT_TRUE(ranks);
      EXPECT_EQ(ranks->GetUtfStringArray("ranks"), (std::vector<std::string>{"ZP_77"}));
    } else {
      EXPECT_TRUE(p.noExt("RANK_LIST", 300));
    }
    Json::Value claims;
    testsupport::waitUntil([&] {
      claims = lw.control("GET", "/control/game/state")["claims"];
      return claims.size() >= 1u;
    });
    ASSERT_EQ(claims.size(), 1u) << toJson(claims);
    EXPECT_EQ(claims[0]["card"].asInt(), 1);
    EXPECT_FALSE(claims[0]["strictOk"].asBool()) << "no called line in either case";
    EXPECT_EQ(claims[0]["accepted"].asBool(), c.accepted);
    if (c.accepted) {
      EXPECT_NE(lw.log().find("numbers disagree"), std::string::npos) << "a trusted claim is logged";
    }
  }
}

// Every playable sample room names a category the world serves (its prices
// and its power-up flag come from there), and some room is a power-up room.
TEST(GamePowerUpRooms, SampleRoomsPlayInTheFixturesCategories) {
  namespace fs = std::filesystem;
  const fs::path fixtures = QND_LOCALWORLD_FIXTURES;
  const Json::Value categories = readJson((fixtures / "sheets" / "tournamentCategoriesMobile.json").string());
  ASSERT_TRUE(categories.isArray());
  const fs::path rooms = fixtures / ".." / ".." / ".." / "assets" / "rooms";
  ASSERT_TRUE(fs::is_directory(rooms)) << rooms;
  int playable = 0, powerUpRooms = 0;
  for (const auto& entry : fs::directory_iterator(rooms)) {
    const Json::Value record = readJson(entry.path().string())["record"];
    if (record["isLobby"].asBool()) continue;
    ++playable;
    const Json::Value* category = nullptr;
    for (const Json::Value& c : categories)
      if (c["id"].asInt() == record["category"].asInt()) category = &c;
    ASSERT_NE(category, nullptr) << entry.path().filename() << " names category " << record["category"];
    if ((*category)["powerup"].asInt() != 0) ++powerUpRooms;
  }
  EXPECT_GT(playable, 0);
  EXPECT_GE(powerUpRooms, 1);
}

}  // namespace
