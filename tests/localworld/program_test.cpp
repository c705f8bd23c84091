// test-labels: net
// The local world program started as a child by the test-support helper: it
// listens on loopback, answers the backend and its control interface, logs
// requests, refuses bad options, and is gone once the helper is destroyed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

TEST(LocalWorldProgram, StartsServesAndStopsWithItsHelper) {
  // Declared outside the block so the process can still be looked up after the helper has been
  // destroyed.
  pid_t pid = -1;
  {
    testsupport::LocalWorld world;
    pid = world.pid();
    ASSERT_GT(world.port(), 0);
    EXPECT_EQ(world.backendUrl(), "http://127.0.0.1:" + std::to_string(world.port()) + "/jsonrpc/v1/");

    httplib::Client client("127.0.0.1", world.port());
    auto res = client.Post("/jsonrpc/v1/",
                           R"({"id":1,"jsonrpc":"2.0","method":"User.setOffsetData","params":["ZP_00000001",)"
                           R"({"coins":{"Value":{"N":"250.000000"}}},null]})"
                           "\n",
                           "application/json-rpc");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("\"result\""), std::string::npos) << res->body;
    EXPECT_EQ(world.ledger("ZP_00000001")["coins"].asDouble(), 250.0);

    world.failNext("User.getServerTime", 2);
    for (int i = 0; i < 2; ++i) {
      res = client.Post("/jsonrpc/v1/",
                        R"({"id":1,"jsonrpc":"2.0","method":"User.getServerTime","params":[null]})",
                        "application/json-rpc");
      EXPECT_NE(res->body.find("\"error\""), std::string::npos);
    }
    // One User.setOffsetData and two User.getServerTime calls make three, so index 2 is the second
    // of the two faulted answers. The ledger read in between is not counted.
    ASSERT_EQ(world.calls().size(), 3u);
    EXPECT_EQ(world.calls()[2]["outcome"].asString(), "fault error");

    world.reset();
    EXPECT_FALSE(world.ledger("ZP_00000001")["exists"].asBool());
    // Read after the reset on purpose: the ledger is emptied, but the log still holds the earlier
    // request.
    EXPECT_NE(world.log().find("User.setOffsetData player=ZP_00000001 ok"), std::string::npos) << world.log();
  }
  // The helper waited for its child: the process is gone.
  EXPECT_EQ(kill(pid, 0), -1);
  // Signal 0 sends nothing and just probes the pid. A child that had exited without being waited
  // for would still be found, so ESRCH shows that it was reaped as well as stopped.
  EXPECT_EQ(errno, ESRCH);
}

TEST(LocalWorldProgram, TwoWorldsRunSideBySideOnTheirOwnPortsAndDatabases) {
  testsupport::LocalWorld a;
  testsupport::LocalWorld b;
  EXPECT_NE(a.port(), b.port());
  EXPECT_NE(a.dbPath(), b.dbPath());
  // The lambda is called on the spot to build the request body.
  a.control("POST", "/control/fault", [] {
    Json::Value spec;
    spec["method"] = "User.getData";
    spec["kind"] = "error";
    return spec;
  }());
  // The fault waits in world a, so a list shared between the two would show it here.
  EXPECT_TRUE(b.control("GET", "/control/faults")["pending"].empty());
}

TEST(LocalWorldProgram, ABrokenFixturesFolderStopsTheStartWithItsReason) {
  testsupport::TempDir empty;
  try {
    testsupport::LocalWorld world(empty.path());
    // Reached when the constructor does not throw, which is the failure this test looks for.
    FAIL() << "started without fixtures";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("gameconfig.json"), std::string::npos) << e.what();
  }
}

}  // namespace
