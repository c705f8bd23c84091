// test-labels: net
// Calls from many connections at once: every offset lands in the ledger
// exactly once and concurrent record saves of different keys all stay.
// (Not labelled threading: run in-process under ThreadSanitizer, the
// uninstrumented HTTP library's own lazily built tables read as races.)
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "WorldHarness.h"

using lwtest::params;
using lwtest::WorldHarness;

namespace {

TEST(LocalWorldConcurrency, ParallelOffsetsAndSavesAllLandOnce) {
  WorldHarness w;
  constexpr int kThreads = 8;
  constexpr int kCalls = 25;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", w.port());  // one client per thread
      client.set_read_timeout(30);
      for (int i = 0; i < kCalls; ++i) {
        std::string offset = R"({"id":1,"jsonrpc":"2.0","method":"User.setOffsetData","params":["p1",)"
                             R"({"coins":{"Value":{"N":"2.000000"}},"energy":{"Value":{"N":"1"}}},null]})";
        std::string save = R"({"id":1,"jsonrpc":"2.0","method":"User.setData","params":["p1",{"k)" +
                           std::to_string(t) + "_" + std::to_string(i) + R"(":{"Value":{"N":"1"}}},null]})";
        for (const auto& body : {offset, save}) {
          auto res = client.Post("/jsonrpc/v1/", body, "application/json-rpc");
          if (!res || res->status != 200 || res->body.find("\"result\"") == std::string::npos) ++failures[t];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  Json::Value l = w.ledger("p1");
  EXPECT_EQ(l["coins"].asDouble(), 2.0 * kThreads * kCalls);
  EXPECT_EQ(l["energy"].asInt(), kThreads * kCalls);
  EXPECT_EQ(l["entries"].size(), static_cast<Json::ArrayIndex>(kThreads * kCalls));
  EXPECT_EQ(w.stored("p1").size(), static_cast<Json::ArrayIndex>(kThreads * kCalls));
}

}  // namespace
