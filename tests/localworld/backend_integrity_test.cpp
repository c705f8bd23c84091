// test-labels: net
// What the backend keeps whole against a client that repeats itself or sends
// what it should not: offset calls applied once per call key, amounts and
// balances kept finite and exact, texts that are not UTF-8 refused, and a
// request log whose lines no value can forge.
#include <gtest/gtest.h>

#include <cstdio>

#include "WorldHarness.h"

using lwtest::fromJson;
using lwtest::params;
using lwtest::toJson;
using lwtest::WorldHarness;

namespace {

// {"coins": {"Value": {"N": coins}}, ...} for the given counters (texts as sent).
Json::Value offsets(const std::string& coins, const std::string& xp = "", const std::string& energy = "") {
  Json::Value o(Json::objectValue);
  if (!coins.empty()) o["coins"]["Value"]["N"] = coins;
  if (!xp.empty()) o["xp"]["Value"]["N"] = xp;
  if (!energy.empty()) o["energy"]["Value"]["N"] = energy;
  return o;
}

Json::Value offsetParams(const std::string& player, const Json::Value& counters, const Json::Value& key) {
  Json::Value p(Json::arrayValue);
  p.append(player);
  p.append(counters);
  if (!key.isNull()) p.append(key);
  p.append(Json::Value());
  return p;
}

Json::Value updateParams(const std::string& player, const Json::Value& fields, const Json::Value& counters,
                         const std::string& key) {
  Json::Value p(Json::arrayValue);
  p.append(player);
  p.append(fields);
  p.append(counters);
  p.append(key);
  p.append(Json::Value());
  return p;
}

TEST(LocalWorldOffsetKeys, EachCallKeyIsAppliedOnceAndARepeatIsAnsweredAsTheFirst) {
  WorldHarness w;
  const Json::Value first = w.ok("User.setOffsetData", offsetParams("p1", offsets("100", "", "5"), "k1"));
  EXPECT_EQ(toJson(first), R"({"coins":{"Value":{"N":"100"}},"energy":{"Value":{"N":"5"}}})");
  EXPECT_FALSE(first.isMember("repeated"));

  // The same key again, even with other amounts (the client's balance grew
  // since): the first echo, marked, and nothing applied.
  Json::Value again = w.ok("User.setOffsetData", offsetParams("p1", offsets("250"), "k1"));
  EXPECT_TRUE(again["repeated"].asBool());
  again.removeMember("repeated");
  EXPECT_EQ(toJson(again), toJson(first));
  // The key is the player's, whichever offset method brings it.
  Json::Value fields(Json::objectValue);
  fields["firstName"]["Value"]["S"] = "Ann";
  Json::Value combined = w.ok("User.updateOffSetData", updateParams("p1", fields, offsets("7"), "k1"));
  EXPECT_TRUE(combined["repeated"].asBool());
  EXPECT_EQ(toJson(combined["OFFSETDATA"]), toJson(first));
  EXPECT_FALSE(w.stored("p1").isMember("firstName")) << "a repeat saves nothing";
  Json::Value ledger = w.ledger("p1");
  EXPECT_DOUBLE_EQ(ledger["coins"].asDouble(), 100);
  EXPECT_EQ(ledger["energy"].asInt64(), 5);
  EXPECT_EQ(ledger["entries"].size(), 1u);

  // A new key, another player's same key, and calls without a key (an older
  // client) are each applied.
  w.ok("User.setOffsetData", offsetParams("p1", offsets("10"), "k2"));
  w.ok("User.setOffsetData", offsetParams("p2", offsets("10"), "k1"));
  w.ok("User.setOffsetData", offsetParams("p1", offsets("1"), Json::Value()));
  w.ok("User.setOffsetData", offsetParams("p1", offsets("1"), ""));
  EXPECT_DOUBLE_EQ(w.ledger("p1")["coins"].asDouble(), 112);
  EXPECT_DOUBLE_EQ(w.ledger("p2")["coins"].asDouble(), 10);

  // A reply lost after the call took effect; the client sends it again.
  for (const char* method : {"User.setOffsetData", "User.updateOffSetData"}) {
    SCOPED_TRACE(method);
    Json::Value fault;
    fault["method"] = method;
    fault["kind"] = "empty";
    fault["apply"] = true;
    w.control("/control/fault", fault);
    const std::string key = std::string("lost-") + method;
    const bool combinedCall = std::string(method) == "User.updateOffSetData";
    auto call = [&] {
      return combinedCall ? w.rpc(method, updateParams("p3", fields, offsets("40"), key))
                          : w.rpc(method, offsetParams("p3", offsets("40"), key));
    };
    const double before = w.ledger("p3")["coins"].asDouble();
    EXPECT_EQ(call(), Json::Value("<not json>"));  // the empty body
    Json::Value retry = call();
    EXPECT_TRUE(retry["result"]["repeated"].asBool()) << toJson(retry);
    EXPECT_DOUBLE_EQ(w.ledger("p3")["coins"].asDouble(), before + 40);
  }

  // A key that is not a text, or too long, is refused.
  EXPECT_EQ(w.errorCode("User.setOffsetData", offsetParams("p1", offsets("1"), 12)),
            localworld::kInvalidParams);
  EXPECT_EQ(w.errorCode("User.setOffsetData", offsetParams("p1", offsets("1"), std::string(129, 'k'))),
            localworld::kInvalidParams);
  EXPECT_DOUBLE_EQ(w.ledger("p1")["coins"].asDouble(), 112);
}

TEST(LocalWorldAmounts, BalancesStayFiniteAndWholeNumbersStayExact) {
  WorldHarness w;
  // 2^53 + 1 energy: applied exactly, read back exactly.
  const std::string big = "9007199254740993";
  Json::Value echo = w.ok("User.setOffsetData", offsetParams("p1", offsets("", "", big), Json::Value()));
  EXPECT_EQ(echo["energy"]["Value"]["N"].asString(), big);
  EXPECT_EQ(w.ledger("p1")["energy"].asInt64(), 9007199254740993LL);
  EXPECT_EQ(w.ok("User.getData", params("[\"p1\"]"))["data"]["energy"]["N"].asString(), big);
  // As a JSON number too.
  Json::Value bare(Json::objectValue);
  bare["energy"]["Value"]["N"] = Json::Int64(2);
  w.ok("User.setOffsetData", offsetParams("p1", bare, Json::Value()));
  EXPECT_EQ(w.ledger("p1")["energy"].asInt64(), 9007199254740995LL);

  // Refused whole, the balance as it was.
  struct Case {
    const char* name;
    Json::Value counters;
  };
  const Case refused[] = {
      {"coins of 1e308", offsets("1e308")},
      {"xp of 2^53", offsets("", "9007199254740992")},
      {"coins whose sum reaches 2^53", offsets("9007199254740991")},
      {"energy whose sum passes 64 bits", offsets("", "", "9223372036854775807")},
      {"energy beyond 64 bits", offsets("", "", "9223372036854775808")},
      {"fractional energy", offsets("", "", "1.5")},
      {"a valid coin offset beside a bad xp", offsets("5", "1e300")},
  };
  w.ok("User.setOffsetData", offsetParams("p1", offsets("1"), Json::Value()));
  const Json::Value before = w.ledger("p1");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(w.errorCode("User.setOffsetData", offsetParams("p1", c.counters, Json::Value())),
              localworld::kInvalidParams);
    EXPECT_EQ(toJson(w.ledger("p1")), toJson(before));
  }
  // Two offsets of 1e308 never make an infinite balance; the first is refused already.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(w.errorCode("User.setOffsetData", offsetParams("p2", offsets("1e308"), Json::Value())),
              localworld::kInvalidParams);
  EXPECT_FALSE(w.ledger("p2")["exists"].asBool());
  // A new player's first whole save cannot open an out-of-range balance either.
  Json::Value record(Json::objectValue);
  record["firstName"]["Value"]["S"] = "Ann";
  record["coins"]["Value"]["N"] = "1e308";
  Json::Value p(Json::arrayValue);
  p.append("p3");
  p.append(record);
  EXPECT_EQ(w.errorCode("User.setData", p), localworld::kInvalidParams);
  EXPECT_FALSE(w.stored("p3").isMember("firstName"));
  // Reward points stay finite.
  EXPECT_EQ(w.errorCode("User.setRewardPoints", params("[\"p1\", 1e308]")), localworld::kInvalidParams);
}

TEST(LocalWorldTexts, TextsThatAreNotUtf8AreRefusedAndNothingIsKept) {
  WorldHarness w;
  auto setName = [&](const std::string& nameJson) {
    const std::string body = R"({"id":1,"jsonrpc":"2.0","method":"User.setData","params":["p1",)"
                             R"({"firstName":{"Value":{"S":)" +
                             nameJson + "}}},null]}\n";
    auto res = w.post("/jsonrpc/v1/", body);
    return res ? fromJson(res->body) : Json::Value("<no reply>");
  };
  const char* const bad[] = {
      "\"A\xff\"",          // a byte that never starts a character
      "\"A\xc3\"",          // a character cut short
      "\"A\xc0\xaf\"",      // an overlong form
      "\"A\xed\xa0\x80\"",  // a surrogate written out
      "\"A\\udc00\"",       // a lone low surrogate as an escape
  };
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    Json::Value reply = setName(name);
    EXPECT_EQ(reply["error"]["code"].asInt(), localworld::kParseError) << toJson(reply);
    EXPECT_FALSE(w.stored("p1").isMember("firstName"));
  }
  // A player id of such bytes is refused the same way.
  auto res = w.post("/jsonrpc/v1/",
                    "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"User.getData\",\"params\":[\"p\xfe\"]}");
  ASSERT_TRUE(res);
  EXPECT_EQ(fromJson(res->body)["error"]["code"].asInt(), localworld::kParseError);

  // UTF-8, escaped or not, is kept and served back as it came.
  Json::Value reply = setName("\"Zo\xc3\xab \\u00e9 \xf0\x9f\x8e\xb2\"");
  EXPECT_TRUE(reply.isMember("result")) << toJson(reply);
  EXPECT_EQ(w.ok("User.getData", params("[\"p1\"]"))["data"]["firstName"]["S"].asString(),
            "Zo\xc3\xab \xc3\xa9 \xf0\x9f\x8e\xb2");
}

TEST(LocalWorldLog, NoValueCanStartALineOfTheRequestLog) {
  testsupport::TempDir dir;
  const std::string path = dir.file("log.txt");
  FILE* log = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(log);
  const std::string forged = "p1\n[localworld] POST /jsonrpc/v1/ 200 User.setData player=victim ok";
  {
    WorldHarness w(QND_LOCALWORLD_FIXTURES, log);
    Json::Value p(Json::arrayValue);
    p.append(forged);
    p.append(Json::Value());
    w.ok("User.getData", p);
    Json::Value q(Json::arrayValue);
    q.append("p2\r\\x0a\x1b[2J");
    q.append(Json::Value());
    w.ok("User.getData", q);
  }
  std::fclose(log);
  const std::string text = testsupport::readFile(path);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 2) << text;
  EXPECT_EQ(text.find("\n[localworld] POST /jsonrpc/v1/ 200 User.setData"), std::string::npos) << text;
  EXPECT_NE(text.find("player=p1\\x0a[localworld] POST"), std::string::npos) << text;
  // The backslash itself is written as an escape, so an escape cannot be faked.
  EXPECT_NE(text.find("player=p2\\x0d\\x5cx0a\\x1b[2J"), std::string::npos) << text;
}

}  // namespace
