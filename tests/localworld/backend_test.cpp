// test-labels: net
// The backend's user, device and game-data methods over real HTTP: ids,
// records merged per key, counters through the ledger, and refusals that
// leave the stored state as it was.
#include <gtest/gtest.h>

#include <regex>

#include "WorldHarness.h"
#include "core/World.h"

using lwtest::params;
using lwtest::toJson;
using lwtest::WorldHarness;

namespace {

std::string gameId(WorldHarness& w, const std::string& device, const std::string& social,
                   const std::string& vendor = "v", const std::string& advertiser = "a") {
  Json::Value p(Json::arrayValue);
  for (const auto& s : {device, social, vendor, advertiser, std::string()}) p.append(s);
  p.append(Json::Value());
  return w.ok("User.getGameId", p)["data"]["id"].asString();
}

TEST(LocalWorldIds, PublisherIdsFollowTheDeviceAndTheSocialAccount) {
  WorldHarness w;
  std::string guestA = gameId(w, "device-A", "");
  EXPECT_TRUE(std::regex_match(guestA, std::regex("ZP_[0-9]{8}"))) << guestA;
  // The same device asks again (changed advertising id): same id.
  EXPECT_EQ(gameId(w, "device-A", "", "v", "a2"), guestA);
  std::string guestB = gameId(w, "device-B", "");
  EXPECT_NE(guestB, guestA);
  // The guest of device A signs in: the account takes the guest's id, on any device.
  EXPECT_EQ(gameId(w, "device-A", "1234567"), guestA);
  EXPECT_EQ(gameId(w, "device-C", "1234567"), guestA);
  // Another account on device A, whose guest id is taken: a new id.
  std::string other = gameId(w, "device-A", "7654321");
  EXPECT_NE(other, guestA);
  EXPECT_NE(other, guestB);
  // Nothing to know the caller by: a new id each time.
  EXPECT_NE(gameId(w, "", ""), gameId(w, "", ""));
}

// A social player is named "gvb_<social id>" by the backend's callers and by
// the bare social id by the game server; both name the account the social id
// is linked to, so a guest who signs in on the device keeps the guest's record
// and balance, and an id linked to nothing is an account of its own.
TEST(LocalWorldIds, EveryNameOfASocialPlayerReachesOneRecordAndOneBalance) {
  WorldHarness w;
  const std::string guest = gameId(w, "device-A", "");
  w.ok("User.setData", params("[\"" + guest + R"(", {"firstName": {"Value": {"S": "Guest"}},
      "coins": {"Value": {"N": "0"}}, "xp": {"Value": {"N": "0"}}, "energy": {"Value": {"N": "0"}}}])"));
  w.ok("User.setOffsetData", params("[\"" + guest + R"(", {"coins": {"Value": {"N": "500"}}}])"));

  EXPECT_EQ(gameId(w, "device-A", "1234567"), guest);
  Json::Value data = w.ok("User.getData", params(R"(["gvb_1234567"])"))["data"];
  EXPECT_EQ(toJson(data["firstName"]), R"({"S":"Guest"})") << toJson(data);
  EXPECT_EQ(toJson(data["coins"]), R"({"N":"500.000000"})");
  w.ok("User.setOffsetData", params(R"(["gvb_1234567", {"coins": {"Value": {"N": "25"}}}])"));
  for (const std::string& name : {guest, std::string("gvb_1234567"), std::string("1234567")})
    EXPECT_EQ(w.ledger(name)["coins"].asDouble(), 525.0) << name;

  // Not linked: its own empty record.
  EXPECT_EQ(toJson(w.ok("User.getData", params(R"(["gvb_999"])"))["data"]), "{}");
}

// A world kept from before kept a social player's record and balance under
// the names the callers used; opening it moves them to the account.
TEST(LocalWorldIds, AWorldFromBeforeMovesASocialPlayersRowsToTheAccount) {
  testsupport::TempDir dir;
  const std::string path = dir.file("world.sqlite");
  std::string account;
  {
    localworld::World world(path, QND_LOCALWORLD_FIXTURES);
    world.transact([&](localworld::World& wd) {
      localworld::DeviceIds ids;
      ids.deviceId = "device-A";
      ids.socialId = "1234567";
      account = wd.accounts().publisherIdFor(ids);
      localworld::Statement(wd.db(),
                            "INSERT INTO records (player_id, key, tag, value, updated_at) "
                            "VALUES ('gvb_1234567', 'firstName', 'S', '\"Ann\"', 0)")
          .run();
      localworld::Statement(wd.db(),
                            "INSERT INTO ledger (player_id, coins, xp, energy) VALUES ('1234567', 70, 0, 3)")
          .run();
    });
  }
  localworld::World world(path, QND_LOCALWORLD_FIXTURES);
  world.withLock([&](localworld::World& wd) {
    EXPECT_EQ(toJson(wd.records().read(account)), R"({"firstName":{"S":"Ann"}})");
    EXPECT_EQ(wd.ledger().balance(account).coins, 70.0);
    EXPECT_EQ(wd.ledger().balance(account).energy, 3);
  });
}

TEST(LocalWorldParams, WrongParamsAreRefusedAndChangeNothing) {
  WorldHarness w;
  struct Case {
    const char* method;
    const char* params;
  };
  const Case cases[] = {
      {"User.getGameId", "[1234, \"\", \"v\", \"a\", \"\"]"},  // a device id that lost its quotes
      {"User.getGameId", "[]"},
      {"User.getData", "[]"},
      {"User.getData", "[12345]"},  // a numeric id travels as a number: refused, not guessed at
      {"User.getData", "[\"\"]"},
      {"User.setData", "[\"p1\", \"{\\\"a\\\":1}\"]"},  // the record as a text, not an object
      {"User.setData", "[\"p1\"]"},
      {"User.setOffsetData", "[\"p1\", [1, 2]]"},
      {"User.updateOffSetData", "[\"p1\", {}]"},
      {"User.setApnsKey", "[\"p1\", \"android\", \"\"]"},
      {"Device.syncToFacebook", "[\"ZP_00000001\", \"gvb_1\", \"not an object\"]"},
      {"User.setRewardPoints", "[\"p1\", \"many\"]"},
      {"GameData.getGameConfig", "[1.2, \"android\", \"p1\"]"},  // "1.2.3" that lost its quotes
      {"GameData.getGameData", "[\"p1\", \"android\", 2.0]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w.errorCode(c.method, params(c.params)), -32602) << c.method << " " << c.params;
  }
  EXPECT_EQ(w.get("/control/records")["players"].size(), 0u);
  EXPECT_EQ(w.get("/control/ledger")["balances"].size(), 0u);
}

TEST(LocalWorldRecords, ANewPlayerHasAnEmptyRecord) {
  WorldHarness w;
  Json::Value result = w.ok("User.getData", params("[\"ZP_00000042\"]"));
  ASSERT_TRUE(result["data"].isObject());
  EXPECT_TRUE(result["data"].empty());
}

TEST(LocalWorldRecords, SetDataMergesPerKeyAndEchoesWhatItSaved) {
  WorldHarness w;
  Json::Value first = w.ok("User.setData", params(R"(["p1", {
      "firstName": {"Value": {"S": "Ann"}},
      "blobVersion": {"Value": {"N": 24}},
      "pageLike_": {"Value": {"S": "true"}},
      "powerUps_": {"Value": {"S": "{\"powerItem1\":2}"}},
      "todaysGiftCollectible": {"Value": {"S": "null"}}}])"));
  EXPECT_EQ(toJson(first["data"]["blobVersion"]), R"({"Value":{"N":24}})");
  EXPECT_EQ(first["data"].size(), 5u);

  // The second save names two keys; the others keep their entries.
  Json::Value second = w.ok("User.setData", params(R"(["p1", {
      "pageLike_": {"Value": {"S": "false"}},
      "lastName": {"Value": {"S": "Lee \"the\" Brave"}}}])"));
  EXPECT_EQ(toJson(second["data"]),
            R"({"lastName":{"Value":{"S":"Lee \"the\" Brave"}},"pageLike_":{"Value":{"S":"false"}}})");

  Json::Value data = w.ok("User.getData", params("[\"p1\"]"))["data"];
  EXPECT_EQ(
      toJson(data),
      R"({"blobVersion":{"N":24},"firstName":{"S":"Ann"},"lastName":{"S":"Lee \"the\" Brave"},)"
      R"("pageLike_":{"S":"false"},"powerUps_":{"S":"{\"powerItem1\":2}"},"todaysGiftCollectible":{"S":"null"}})");
  // Another player's record is untouched by all of this.
  EXPECT_TRUE(w.ok("User.getData", params("[\"p2\"]"))["data"].empty());
}

TEST(LocalWorldRecords, NumbersKeepTheTextTheyCameAs) {
  WorldHarness w;
  w.ok("User.setData", params(R"(["p1", {"a": {"Value": {"N": "007"}}, "b": {"Value": {"N": 1.5}},
                                          "c": {"Value": {"N": "12345678901234567890"}}}])"));
  EXPECT_EQ(toJson(w.ok("User.getData", params("[\"p1\"]"))["data"]),
            R"({"a":{"N":"007"},"b":{"N":1.5},"c":{"N":"12345678901234567890"}})");
}

TEST(LocalWorldRecords, AMalformedEntryRefusesTheWholeSave) {
  WorldHarness w;
  w.ok("User.setData", params(R"(["p1", {"firstName": {"Value": {"S": "Ann"}}}])"));
  const char* bad[] = {
      R"({"S": "Bob"})",               // no "Value" level
      R"({"Value": {"X": "1"}})",      // unknown tag
      R"({"Value": {"N": "12abc"}})",  // not a number
      R"({"Value": {"N": "inf"}})",
      R"({"Value": {"N": true}})",
      R"({"Value": {"S": 5}})",              // a text tag holding a number
      R"({"Value": {"N": "1", "S": "2"}})",  // two tags
      R"({"Value": {}})",
      R"("Bob")",
      R"({"Value": {"S": "x"}, "Other": {"S": "y"}})",
  };
  for (const char* entry : bad) {
    std::string p = std::string(R"(["p1", {"firstName": {"Value": {"S": "Bob"}}, "broken": )") + entry + "}]";
    EXPECT_EQ(w.errorCode("User.setData", params(p)), -32602) << entry;
  }
  EXPECT_EQ(toJson(w.stored("p1")), R"({"firstName":{"S":"Ann"}})");
}

TEST(LocalWorldLedger, CountersLiveInTheLedgerAndMoveByOffsetsOnly) {
  WorldHarness w;
  // A new player's whole save carries the counters: they open the balance.
  Json::Value whole = w.ok("User.setData", params(R"(["p1", {
      "firstName": {"Value": {"S": "Ann"}},
      "coins": {"Value": {"N": "0.000000"}}, "xp": {"Value": {"N": "10.000000"}},
      "energy": {"Value": {"N": "0"}}}])"));
  EXPECT_TRUE(whole["data"].isMember("coins"));
  EXPECT_EQ(w.ledger("p1")["xp"].asDouble(), 10.0);
  EXPECT_FALSE(w.stored("p1").isMember("coins")) << "counters are not kept in the record";

  struct Step {
    const char* offsets;
    double coins, xp;
    int64_t energy;
  };
  const Step steps[] = {
      {R"({"coins":{"Value":{"N":"1000.000000"}},"xp":{"Value":{"N":"0.000000"}},"energy":{"Value":{"N":"30"}}})",
       1000, 10, 30},
      {R"({"coins":{"Value":{"N":"-250.500000"}},"energy":{"Value":{"N":"-4"}}})", 749.5, 10, 26},
      {R"({"xp":{"Value":{"N":42}},"energy":{"Value":{"N":"2.000000"}}})", 749.5, 52, 28},
  };
  for (const auto& s : steps) {
    Json::Value echo = w.ok("User.setOffsetData", params(std::string("[\"p1\", ") + s.offsets + "]"));
    // The echo is the accepted offsets as sent, not the new totals.
    EXPECT_EQ(toJson(echo), toJson(lwtest::fromJson(s.offsets)));
    Json::Value l = w.ledger("p1");
    EXPECT_EQ(l["coins"].asDouble(), s.coins) << s.offsets;
    EXPECT_EQ(l["xp"].asDouble(), s.xp) << s.offsets;
    EXPECT_EQ(l["energy"].asInt64(), s.energy) << s.offsets;
  }
  EXPECT_EQ(w.ledger("p1")["entries"].size(), 4u);

  // Later saves that carry counters neither set the balance nor echo them.
  Json::Value later = w.ok("User.setData", params(R"(["p1", {"coins": {"Value": {"N": "99999.000000"}},
                                                             "avatar": {"Value": {"N": "3"}}}])"));
  EXPECT_EQ(toJson(later["data"]), R"({"avatar":{"Value":{"N":"3"}}})");
  EXPECT_EQ(w.ledger("p1")["coins"].asDouble(), 749.5);

  // The record read back carries the ledger's balances.
  Json::Value data = w.ok("User.getData", params("[\"p1\"]"))["data"];
  EXPECT_EQ(toJson(data["coins"]), R"({"N":"749.500000"})");
  EXPECT_EQ(toJson(data["xp"]), R"({"N":"52.000000"})");
  EXPECT_EQ(toJson(data["energy"]), R"({"N":"28"})");
}

TEST(LocalWorldLedger, OnlyCounterOffsetsAreAcceptedAndBadOnesChangeNothing) {
  WorldHarness w;
  Json::Value echo = w.ok("User.setOffsetData", params(R"(["p1", {"coins":{"Value":{"N":"5"}},
                                                                  "gems":{"Value":{"N":"7"}}}])"));
  EXPECT_EQ(toJson(echo), R"({"coins":{"Value":{"N":"5"}}})");
  EXPECT_TRUE(w.ok("User.setOffsetData", params(R"(["p1", {"gems":{"Value":{"N":"7"}}}])")).empty());

  const char* bad[] = {
      R"({"coins":{"Value":{"N":"5"}},"energy":{"Value":{"N":"1.5"}}})",  // fractional energy
      R"({"coins":{"Value":{"S":"5"}}})",                                 // a counter as a text
      R"({"coins":{"Value":{"N":"5"}},"xp":{"Value":{"N":"lots"}}})",
  };
  for (const char* offsets : bad) {
    EXPECT_EQ(w.errorCode("User.setOffsetData", params(std::string("[\"p1\", ") + offsets + "]")), -32602)
        << offsets;
  }
  Json::Value l = w.ledger("p1");
  EXPECT_EQ(l["coins"].asDouble(), 5.0);
  EXPECT_EQ(l["entries"].size(), 1u);
}

TEST(LocalWorldLedger, UpdateOffSetDataSavesFieldsAndOffsetsTogether) {
  WorldHarness w;
  Json::Value result = w.ok("User.updateOffSetData", params(R"(["p1",
      {"loginStreak": {"Value": {"N": "2"}}},
      {"coins": {"Value": {"N": "100.000000"}}, "xp": {"Value": {"N": "0.000000"}}, "energy": {"Value": {"N": "5"}}}])"));
  EXPECT_EQ(toJson(result),
            R"({"OFFSETDATA":{"coins":{"Value":{"N":"100.000000"}},"energy":{"Value":{"N":"5"}},)"
            R"("xp":{"Value":{"N":"0.000000"}}}})");
  EXPECT_EQ(toJson(w.stored("p1")), R"({"loginStreak":{"N":"2"}})");
  EXPECT_EQ(w.ledger("p1")["energy"].asInt(), 5);

  // A bad offset refuses the call whole: the changed field is not saved either.
  EXPECT_EQ(w.errorCode("User.updateOffSetData", params(R"(["p1", {"loginStreak": {"Value": {"N": "3"}}},
                                                              {"energy": {"Value": {"N": "x"}}}])")),
            -32602);
  EXPECT_EQ(toJson(w.stored("p1")), R"({"loginStreak":{"N":"2"}})");
  EXPECT_EQ(w.ledger("p1")["energy"].asInt(), 5);
}

TEST(LocalWorldDevice, PushKeySocialLinkServerTimeAndRewardPoints) {
  WorldHarness w;
  EXPECT_TRUE(
      w.ok("User.setApnsKey", params(R"(["ZP_00000001", "android", "push-reg-1"])")).isMember("data"));
  EXPECT_TRUE(w.ok("Device.syncToFacebook",
                   params(R"(["ZP_00000001", "gvb_1234", {"email":"a@b.c","fbId":"1234","firstName":"Ann",
                              "gender":"female","lastName":"Lee","userName":"ann.lee"}])"))
                  .isMember("data"));

  double before = static_cast<double>(time(nullptr));
  double t = w.ok("User.getServerTime", params("[]"))["data"]["time"].asDouble();
  EXPECT_GE(t, before - 1);
  EXPECT_LE(t, before + 60);

  Json::Value first = w.ok("User.setRewardPoints", params(R"(["gvb_1234", 25])"))["data"];
  EXPECT_EQ(first["rewardPoint"].asDouble(), 25);
  EXPECT_EQ(first["totalPoints"].asDouble(), 25);
  EXPECT_EQ(w.ok("User.setRewardPoints", params(R"(["gvb_1234", "15"])"))["data"]["totalPoints"].asDouble(),
            40);
  EXPECT_EQ(toJson(w.ok("User.unsetRewardPoints", params("[]"))),
            R"({"data":{"rewardPoint":0.0,"totalPoints":0.0}})");
}

TEST(LocalWorldGameData, ConfigurationAndEverySheetComeFromTheFixtures) {
  WorldHarness w;
  Json::Value config = w.ok("GameData.getGameConfig", params(R"(["1.2.3", "android", "ZP_00000001"])"));
  ASSERT_TRUE(config["gameConfig"]["config"].isObject());
  EXPECT_FALSE(config["gameConfig"]["forceUpdate"].asBool());
  EXPECT_FALSE(config["gameConfig"]["config"]["isLeanplumEnabled"].asBool());

  Json::Value content =
      w.ok("GameData.getGameData", params(R"(["ZP_00000001", "android", "1.2.3"])"))["content"];
  const Json::Value& sheets = w.server().world().fixtures().sheets();
  EXPECT_EQ(toJson(content), toJson(sheets));
  EXPECT_EQ(content.size(), 21u);
}

}  // namespace
