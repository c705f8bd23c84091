// The rewards club's backend: its tier table, members by e-mail, and the
// three signed writes, which pass only with the MD5 of their fields and the
// salt the world was given, and otherwise change nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <memory>
#include <string>
#include <thread>

#include "WorldHarness.h"
#include "core/RewardsClub.h"
#include "http/Server.h"

namespace {

using lwtest::fromJson;
using lwtest::toJson;

// Both the worlds and sign()'s default argument use this salt, so a signature made without naming
// a salt fits a world built with kSalt.
const char* const kSalt = "0123456789abcdef0123456789abcdef";

// The server in-process with a salt of the test's choosing.
class SaltedWorld {
 public:
  // Starts the server on its own thread and points a client at it. Port 0 leaves the choice of a
  // free port to the system, so bind() has to run first: its return value is the port the client
  // needs, and only then does run() start on the thread.
  explicit SaltedWorld(const std::string& salt) {
    localworld::ServerOptions o;
    o.port = 0;
    o.dbPath = dir_.file("world.sqlite");
    o.fixturesDir = QND_LOCALWORLD_FIXTURES;
    o.log = nullptr;
    o.rewardsSalt = salt;
    server_ = std::make_unique<localworld::Server>(o);
    port_ = server_->bind();
    thread_ = std::thread([this] { server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(30);
  }
  // stop() has to come before join(), which waits for run() to return. The join cannot be left
  // out, because destroying a std::thread that is still joinable ends the process.
  ~SaltedWorld() {
    server_->stop();
    thread_.join();
  }
  // Wraps the params in a JSON-RPC request and hands back only the reply's "result". If no reply
  // arrives, the string "<no reply>" takes its place.
  Json::Value result(const std::string& method, const Json::Value& params) {
    Json::Value request;
    request["id"] = 1;
    request["jsonrpc"] = "2.0";
    request["method"] = method;
    request["params"] = params;
    // A null closes the params of each call, so [email] goes out as [email, null]. It is added to
    // the request's own copy, and the caller's array stays as it was.
    request["params"].append(Json::Value());
    auto res = client_->Post("/jsonrpc/v1/", toJson(request) + "\n", "application/json-rpc");
    if (!res) return Json::Value("<no reply>");
    Json::Value reply = fromJson(res->body);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(reply.isMember("result")) << method << ": " << res->body;
    return reply["result"];
  }
  // Reads the club's stored state through the control endpoint, so a test can see what a write
  // left behind without relying on the write's own reply.
  Json::Value club() {
    auto res = client_->Get("/control/rewards");
    return res ? fromJson(res->body) : Json::Value();
  }

 private:
  // Declared first and so destroyed last, after the server whose database file lies in this
  // directory.
  testsupport::TempDir dir_;
  std::unique_ptr<localworld::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

// The signed text is the field values in a fixed order with bars between them, then a bar and the
// salt: "a|b" is hashed as "a|b|" followed by the salt.
std::string sign(const std::string& joined, const std::string& salt = kSalt) {
  return localworld::md5Hex(joined + "|" + salt);
}

// Points travel as text and the seed as a number. The quote in the last name is escaped in the
// JSON but goes into the signed text as the plain character.
Json::Value setData(const std::string& email, const std::string& points, int seed) {
  Json::Value d;
  d["email"] = email;
  d["firstName"] = "Ada";
  d["lastName"] = "O\"Brien";
  d["gender"] = "female";
  d["zephPoints"] = points;
  d["seed"] = seed;
  return d;
}

Json::Value call(const Json::Value& data, const std::string& signature) {
  Json::Value p(Json::arrayValue);
  p.append(data);
  p.append(signature);
  return p;
}

TEST(RewardsClubBackend, ServesTheTierTableMembersAndTheServerTime) {
  // sign() relies on md5Hex, so the known digest of empty input ties it to real MD5 before any
  // signature is judged.
  EXPECT_EQ(localworld::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  SaltedWorld world(kSalt);
  Json::Value tiers = world.result("GameData.getZRCGameData", Json::Value(Json::arrayValue));
  const Json::Value& table = tiers["data"]["content"]["tierData"];
  ASSERT_EQ(table.size(), 5u);
  const double maxPoints[] = {100, 500, 1000, 5000, 10000};
  for (Json::ArrayIndex i = 0; i < 5; ++i) {
    EXPECT_EQ(table[i]["id"].asInt(), static_cast<int>(i));
    EXPECT_EQ(table[i]["max_points"].asDouble(), maxPoints[i]);
  }
  Json::Value email(Json::arrayValue);
  email.append("nobody@example.test");
  // An unknown e-mail is answered with empty data and not with an error.
  EXPECT_TRUE(world.result("ZephRewardClub.getZephRewards", email)["data"].empty());
  EXPECT_GT(world.result("ZephRewardClub.getServerTime", email)["data"]["currentTime"].asInt64(), 1600000000);
}

TEST(RewardsClubBackend, SignedWritesEnrolCreditAndRecordPurchases) {
  SaltedWorld world(kSalt);
  const std::string email = "ada@example.test";
  Json::Value set = setData(email, "250.000000", 1700000000);
  EXPECT_EQ(world.result("ZephRewardClub.setZephRewards",
                         call(set, sign(email + "|Ada|O\"Brien|female|250.000000|1700000000")))["status"],
            200);
  Json::Value update;
  update["email"] = email;
  update["zephPoints"] = "30.000000";
  // Here the seed is text, while setData sends a number. Both are signed by their digits alone.
  update["seed"] = "1700000001";
  EXPECT_EQ(world.result("ZephRewardClub.updateZephRewards",
                         call(update, sign(email + "|30.000000|1700000001")))["status"],
            200);
  Json::Value purchase;
  purchase["email"] = email;
  purchase["appid"] = "bingo";
  purchase["item"] = "coins_1";
  purchase["amount"] = "0.99";
  purchase["platform"] = "android";
  purchase["seed"] = 1700000002;
  // The data object may also come as its JSON text.
  EXPECT_EQ(
      world.result("ZephPurchases.updatePurchase",
                   call(toJson(purchase), sign(email + "|bingo|coins_1|0.99|android|1700000002")))["status"],
      200);

  Json::Value p(Json::arrayValue);
  p.append(email);
  const Json::Value member = world.result("ZephRewardClub.getZephRewards", p)["data"];
  EXPECT_EQ(member["firstName"], "Ada");
  EXPECT_EQ(member["lastName"], "O\"Brien");
  // 250 from enrolling plus 30 from the update: the update adds to the balance and does not
  // replace it.
  EXPECT_EQ(member["zephPoints"].asDouble(), 280.0);
  EXPECT_GT(member["joiningDate"].asInt64(), 0);
  EXPECT_EQ(world.club()["purchases"][0]["item"], "coins_1");

  // An update for someone who never enrolled.
  update["email"] = "stranger@example.test";
  // The request is signed again for the new e-mail, so the 404 comes from the missing member and
  // not from a bad signature, which would give 401.
  EXPECT_EQ(world.result("ZephRewardClub.updateZephRewards",
                         call(update, sign("stranger@example.test|30.000000|1700000001")))["status"],
            404);
}

TEST(RewardsClubBackend, AForgedOrAlteredSignatureIsRefusedAndChangesNothing) {
  SaltedWorld world(kSalt);
  const std::string email = "ada@example.test";
  // The text that matches the unaltered data. Each case then departs from it in one respect: the
  // salt, a field, the digest's letter case, or the signature being absent.
  const std::string joined = email + "|Ada|O\"Brien|female|250.000000|1700000000";
  struct Case {
    const char* what;
    Json::Value data;
    std::string signature;
  } cases[] = {
      {"another salt", setData(email, "250.000000", 1700000000),
       sign(joined, "ffffffffffffffffffffffffffffffff")},
      {"points raised after signing", setData(email, "9999.000000", 1700000000), sign(joined)},
      {"another seed", setData(email, "250.000000", 1700000005), sign(joined)},
      {"upper-case digits", setData(email, "250.000000", 1700000000),
       [&] {
         std::string s = sign(joined);
         // The cast to unsigned char is needed because toupper is undefined for negative values.
         // The digest is the same number in capitals, yet it is refused: the comparison is by
         // exact text.
         for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return s;
       }()},
      {"no signature", setData(email, "250.000000", 1700000000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(world.result("ZephRewardClub.setZephRewards", call(c.data, c.signature))["status"], 401);
  }
  // Checked once after all the cases, so a single refused write that still stored a member would
  // show here.
  EXPECT_TRUE(world.club()["members"].empty());

  // A world without a salt signs nothing off.
  SaltedWorld unsalted("");
  EXPECT_EQ(unsalted.result("ZephRewardClub.setZephRewards",
                            call(setData(email, "250.000000", 1700000000), sign(joined, "")))["status"],
            401);
}

}  // namespace
