// test-labels: net
// The control interface: scripted faults for the next calls of a method,
// reset, and the reads tests use (ledger, records, calls).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "WorldHarness.h"

using lwtest::fromJson;
using lwtest::params;
using lwtest::toJson;
using lwtest::WorldHarness;

namespace {

// Builds the body for /control/fault with the keys common to the faults here. Tests add what a
// kind needs, such as code, message, result, delayMs or apply, before they post it. With times
// left at 1, a single call uses the fault up.
Json::Value faultSpec(const std::string& method, const std::string& kind, int times = 1) {
  Json::Value spec;
  spec["method"] = method;
  spec["kind"] = kind;
  spec["times"] = times;
  return spec;
}

// The request as raw text, for tests that must see the HTTP reply itself, since a faulted body may
// be empty or not JSON. Its id of 1 is what the noresult case looks for.
std::string getDataBody() {
  return R"({"id":1,"jsonrpc":"2.0","method":"User.getData","params":["p1",null]})";
}

TEST(LocalWorldFaults, EachKindAnswersAsScriptedOnceThenTheMethodAnswers) {
  WorldHarness w;
  struct Case {
    const char* kind;
    std::function<void(const httplib::Response&)> check;
  };
  const Case cases[] = {
      {"error",
       [](const httplib::Response& r) {
         EXPECT_EQ(r.status, 200);
         Json::Value v = fromJson(r.body);
         EXPECT_EQ(v["error"]["code"].asInt(), -32000);
         EXPECT_FALSE(v.isMember("result"));
       }},
      {"http500", [](const httplib::Response& r) { EXPECT_EQ(r.status, 500); }},
      {"garbage",
       [](const httplib::Response& r) {
         EXPECT_EQ(r.status, 200);
         EXPECT_EQ(fromJson(r.body).asString(), "<not json>") << r.body;
       }},
      {"noresult",
       [](const httplib::Response& r) {
         Json::Value v = fromJson(r.body);
         EXPECT_EQ(v["id"].asInt(), 1);
         EXPECT_FALSE(v.isMember("result"));
         EXPECT_FALSE(v.isMember("error"));
       }},
      {"empty",
       [](const httplib::Response& r) {
         EXPECT_EQ(r.status, 200);
         EXPECT_TRUE(r.body.empty());
       }},
  };
  // Each round arms one fault for one call and posts the same request twice: the first reply must
  // be the scripted one, the second the method's own. A fault left over would spill into the next
  // round.
  for (const auto& c : cases) {
    w.control("/control/fault", faultSpec("User.getData", c.kind));
    auto faulted = w.post("/jsonrpc/v1/", getDataBody());
    // An httplib result is empty when no response came at all, so the test stops here before
    // dereferencing it. A status 500 or an empty body still counts as a response.
    ASSERT_TRUE(faulted) << c.kind;
    c.check(*faulted);
    auto next = w.post("/jsonrpc/v1/", getDataBody());
    ASSERT_TRUE(next) << c.kind;
    EXPECT_TRUE(fromJson(next->body)["result"]["data"].isObject()) << c.kind << ": " << next->body;
  }
}

TEST(LocalWorldFaults, TimesCountsAndOtherMethodsAreNotTouched) {
  WorldHarness w;
  Json::Value spec = faultSpec("User.getData", "error", 3);
  spec["code"] = -32099;
  spec["message"] = "backend down";
  w.control("/control/fault", spec);
  w.ok("User.getServerTime", params("[]"));  // another method answers normally
  // The call to User.getServerTime must not have used up one of the three turns. Calls one to
  // three of User.getData get the given code instead of the -32000 of a plain error fault, and the
  // fourth succeeds.
  for (int i = 0; i < 3; ++i) {
    Json::Value reply = w.rpc("User.getData", params("[\"p1\"]"));
    EXPECT_EQ(reply["error"]["code"].asInt(), -32099);
    EXPECT_EQ(reply["error"]["message"].asString(), "backend down");
  }
  w.ok("User.getData", params("[\"p1\"]"));
  EXPECT_TRUE(w.get("/control/faults")["pending"].empty());
}

TEST(LocalWorldFaults, AnyMethodFaultsWaitBehindTheMethodsOwn) {
  WorldHarness w;
  // The fault for any method is armed first, so plain first-come order would answer User.getData
  // with -32000. The 500 shows that the method's own fault goes first; the other then hits
  // User.getServerTime once.
  w.control("/control/fault", faultSpec("*", "error"));
  w.control("/control/fault", faultSpec("User.getData", "http500"));
  auto first = w.post("/jsonrpc/v1/", getDataBody());
  EXPECT_EQ(first->status, 500);
  EXPECT_EQ(w.errorCode("User.getServerTime", params("[]")), -32000);
  w.ok("User.getServerTime", params("[]"));
}

TEST(LocalWorldFaults, AResultStandsInForTheMethodWhichDoesNotRun) {
  WorldHarness w;
  Json::Value spec = faultSpec("GameData.getGameConfig", "result");
  spec["result"] = fromJson(R"({"gameConfig":{"forceUpdate":false,"config":{"isMaintenance":true,
                               "maintenanceTitle":"Back soon","maintenaceMessage":"Tide's out"}}})");
  w.control("/control/fault", spec);
  Json::Value result = w.ok("GameData.getGameConfig", params(R"(["1.0", "android", "p1"])"));
  EXPECT_TRUE(result["gameConfig"]["config"]["isMaintenance"].asBool());
  EXPECT_FALSE(w.ok("GameData.getGameConfig",
                    params(R"(["1.0", "android", "p1"])"))["gameConfig"]["config"]["isMaintenance"]
                   .asBool());

  // A save answered by a scripted result is not applied.
  spec = faultSpec("User.setOffsetData", "result");
  // An empty object is still a result, so the save looks successful to the caller although p1 gets
  // no ledger.
  spec["result"] = Json::Value(Json::objectValue);
  w.control("/control/fault", spec);
  w.ok("User.setOffsetData", params(R"(["p1", {"coins":{"Value":{"N":"10"}}}])"));
  EXPECT_FALSE(w.ledger("p1")["exists"].asBool());
}

TEST(LocalWorldFaults, AnAppliedFaultLosesTheReplyOfACallThatTookEffect) {
  WorldHarness w;
  Json::Value spec = faultSpec("User.setOffsetData", "garbage");
  // With apply set the method still runs and just its reply is replaced: the caller gets an
  // unreadable body, yet the ledger holds the 10 coins.
  spec["apply"] = true;
  w.control("/control/fault", spec);
  auto res = w.post(
      "/jsonrpc/v1/",
      R"({"id":1,"jsonrpc":"2.0","method":"User.setOffsetData","params":["p1",{"coins":{"Value":{"N":"10"}}},null]})");
  ASSERT_TRUE(res);
  EXPECT_EQ(fromJson(res->body).asString(), "<not json>");
  EXPECT_EQ(w.ledger("p1")["coins"].asDouble(), 10.0);
}

TEST(LocalWorldFaults, ADelayHoldsTheReplyAtLeastThatLong) {
  WorldHarness w;
  Json::Value spec = faultSpec("User.getServerTime", "delay");
  spec["delayMs"] = 300;
  w.control("/control/fault", spec);
  // The clock starts after the fault is armed, so the control request is not counted. The cast
  // drops fractions, so 299.9 ms would read 299 and fail.
  auto start = std::chrono::steady_clock::now();
  w.ok("User.getServerTime", params("[]"));
  auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), 300);
}

TEST(LocalWorldFaults, StoppingTheServerCutsADelayShort) {
  // Held by pointer so that the test can destroy the server while a call is still waiting in it.
  // The port is copied out, so the caller's thread never touches the harness.
  auto w = std::make_unique<WorldHarness>();
  Json::Value spec = faultSpec("User.getServerTime", "delay");
  spec["delayMs"] = 600000;
  w->control("/control/fault", spec);
  const int port = w->port();
  std::thread caller([port] {
    httplib::Client own("127.0.0.1", port);  // a client of its own: clients are not shared across threads
    own.set_read_timeout(600);
    own.Post("/jsonrpc/v1/", R"({"id":1,"jsonrpc":"2.0","method":"User.getServerTime"})",
             "application/json-rpc");
  });
  // Waits until the request has reached the server: it is listed as a call, or its fault is no
  // longer pending. Destroying the harness earlier could stop the server before any delay had
  // begun.
  while (w->get("/control/calls")["calls"].size() == 0 && !w->get("/control/faults")["pending"].empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  w.reset();  // stops and joins the server: returns only once the delayed handler gave up
  // Joined after the server is gone; the other way round, join would sit out the ten-minute delay.
  caller.join();
}

TEST(LocalWorldControl, ResetForgetsPlayersReportsCallsAndFaults) {
  WorldHarness w;
  Json::Value p(Json::arrayValue);
  for (const char* s : {"dev", "", "v", "a", ""}) p.append(s);
  std::string id = w.ok("User.getGameId", p)["data"]["id"].asString();
  w.ok("User.setData", params(R"(["p1", {"firstName": {"Value": {"S": "Ann"}}}])"));
  w.ok("User.setOffsetData", params(R"(["p1", {"coins":{"Value":{"N":"10"}}}])"));
  w.post("/error_tracker.php", "error_tag=x", "application/x-www-form-urlencoded");
  w.control("/control/fault", faultSpec("User.getData", "error"));

  w.control("/control/reset");
  EXPECT_TRUE(w.stored("p1").empty());
  EXPECT_FALSE(w.ledger("p1")["exists"].asBool());
  EXPECT_EQ(w.get("/control/errors")["reports"].size(), 0u);
  // Must be read before the next game call, which would be listed again.
  EXPECT_EQ(w.get("/control/calls")["calls"].size(), 0u);
  // Fails if the fault armed before the reset is still pending.
  w.ok("User.getData", params("[\"p1\"]"));
  // Ids start over, as after a first start.
  EXPECT_EQ(w.ok("User.getGameId", p)["data"]["id"].asString(), id);
}

TEST(LocalWorldControl, CallsAreListedWithPlayerParamsAndOutcome) {
  WorldHarness w;
  w.ok("User.getData", params("[\"p1\"]"));
  w.control("/control/fault", faultSpec("User.getData", "empty"));
  w.post("/jsonrpc/v1/", getDataBody());
  w.rpc("User.nothing", params("[]"));
  Json::Value calls = w.get("/control/calls")["calls"];
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0]["method"].asString(), "User.getData");
  EXPECT_EQ(calls[0]["player"].asString(), "p1");
  // The test passed just p1; the trailing null is there by the time the call is listed, as in
  // getDataBody.
  EXPECT_EQ(toJson(calls[0]["params"]), R"(["p1",null])");
  EXPECT_EQ(calls[0]["outcome"].asString(), "ok");
  EXPECT_EQ(calls[1]["outcome"].asString(), "fault empty");
  EXPECT_EQ(calls[2]["outcome"].asString(), "error -32601");
}

TEST(LocalWorldControl, MalformedControlRequestsAreRefusedWithAReason) {
  WorldHarness w;
  // In order: no JSON, no method, no kind, an unknown kind, times below one, times as text, a
  // delay without its length, a result fault without a result, and apply as text.
  const char* bad[] = {
      "not json",
      R"({"kind":"error"})",
      R"({"method":"User.getData"})",
      R"({"method":"User.getData","kind":"explode"})",
      R"({"method":"User.getData","kind":"error","times":0})",
      R"({"method":"User.getData","kind":"error","times":"2"})",
      R"({"method":"User.getData","kind":"delay"})",
      R"({"method":"User.getData","kind":"result"})",
      R"({"method":"User.getData","kind":"error","apply":"yes"})",
  };
  for (const char* body : bad) {
    auto res = w.post("/control/fault", body, "application/json");
    ASSERT_TRUE(res) << body;
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_TRUE(fromJson(res->body)["error"].isString()) << body;
  }
  // A refused request must not leave a half-read fault behind for later calls.
  EXPECT_TRUE(w.get("/control/faults")["pending"].empty());
}

}  // namespace
