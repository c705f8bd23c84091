// test-labels: threading
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "jsonrpc/JsonRpcClient.h"
#include "jsonrpc/JsonRpcNetworking.h"
#include "jsonrpc/JsonRpcThread.h"

namespace {

using Json::Rpc::Client;

// The smallest transport: records what it would put on the wire.
class RecordingClient : public Client {
 public:
  RecordingClient() : Client("127.0.0.1", 8080) {}
  int GetSocket() const override { return -1; }
  int Connect() override { return 0; }
  // Frames are appended, so a test that sends several times sees them back to back and has to
  // clear wire between formats.
  int Send(const std::string& data) override {
    wire += Encapsulate(data);
    return 0;
  }
  int Recv(std::string& data) override { return 0; }
  void Close() override {}
  std::string wire;
};

TEST(JsonRpcClientBase, FramingAndAddress) {
  RecordingClient c;
  EXPECT_EQ(c.GetAddress(), "127.0.0.1");
  EXPECT_EQ(c.GetPort(), 8080);
  // RAW is the format of a new client, and it passes the data through unchanged.
  EXPECT_EQ(c.GetEncapsulatedFormat(), Json::Rpc::RAW);
  c.Send("{\"a\":1}\n");
  EXPECT_EQ(c.wire, "{\"a\":1}\n");

  c.wire.clear();
  c.SetEncapsulatedFormat(Json::Rpc::NETSTRING);
  c.Send("hello");
  c.Send("");
  // A netstring is the length, a colon, the bytes and a comma, so the five bytes of hello give
  // "5:hello," and an empty message still gives a frame, "0:,".
  EXPECT_EQ(c.wire, "5:hello,0:,");

  c.ChangeAddress("example.invalid");
  c.ChangePort(443);
  EXPECT_EQ(c.GetAddress(), "example.invalid");
  EXPECT_EQ(c.GetPort(), 443);
}

TEST(JsonRpcNetworking, InitSucceedsUnlessMadeToFail) {
  EXPECT_TRUE(networking::init());
  networking::cleanup();
  networking::setInitFailsForTesting(true);
  EXPECT_FALSE(networking::init());
  // The forced failure persists until it is switched off, and would otherwise make later calls to
  // init fail too.
  networking::setInitFailsForTesting(false);
  EXPECT_TRUE(networking::init());
  networking::cleanup();
}

struct Doubler {
  void* Run(void* arg) {
    int* v = static_cast<int*>(arg);
    *v *= 2;
    return v;
  }
};

TEST(JsonRpcThread, JoinableThreadGivesItsResult) {
  Doubler d;
  int value = 21;
  Json::Rpc::ThreadArgImpl<Doubler> arg(d, &Doubler::Run, &value);
  Json::Rpc::Thread t(&arg);
  ASSERT_TRUE(t.Start(false));
  // A thread that has been started cannot be started again; in the same way, the second Join at
  // the end fails.
  EXPECT_FALSE(t.Start(false));
  void* result = nullptr;
  ASSERT_TRUE(t.Join(&result));
  // Run returns the pointer it was given, so Join must hand back the address of value, which holds
  // 21 * 2 = 42 by then.
  EXPECT_EQ(result, &value);
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(t.Join());
}

// A detached job that owns its thread and deletes itself as its last act, the
// way a request connection releases itself at the end of its thread.
struct SelfDeletingJob {
  explicit SelfDeletingJob(std::atomic<int>* doneCount)
      : done(doneCount), arg(*this, &SelfDeletingJob::Run, nullptr), thread(&arg) {}
  void* Run(void*) {
    // The pointer is copied to a local first, because reading the member after the delete would
    // touch freed memory. The counter itself belongs to the test.
    std::atomic<int>* d = done;
    delete this;
    d->fetch_add(1);
    return nullptr;
  }
  std::atomic<int>* done;
  // Members are built in declaration order, so arg exists before thread receives its address, and
  // thread is destroyed before arg.
  Json::Rpc::ThreadArgImpl<SelfDeletingJob> arg;
  Json::Rpc::Thread thread;
};

TEST(JsonRpcThread, DetachedThreadsMayDestroyTheirOwnerAndAreCounted) {
  std::atomic<int> done{0};
  for (int i = 0; i < 16; ++i) {
    // There is no delete in this test, since each job frees itself at the end of Run.
    auto* job = new SelfDeletingJob(&done);
    ASSERT_TRUE(job->thread.Start(true));
  }
  // The jobs count into a local variable, so the test waits for all of them before it reads the
  // total.
  ASSERT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(5000));
  EXPECT_EQ(done.load(), 16);
  EXPECT_EQ(Json::Rpc::Thread::RunningCount(), 0);
}

struct Counter {
  void* Run(void*) {
    for (int i = 0; i < 10000; ++i) {
      // The lock covers a single increment and is released on each pass. Without it, concurrent
      // increments of the plain long could be lost and the total could fall short of 4 * 10000 =
      // 40000.
      Json::Rpc::ScopedLock lock(mutex);
      ++count;
    }
    return nullptr;
  }
  Json::Rpc::Mutex mutex;
  long count = 0;
};

TEST(JsonRpcThread, MutexSerialisesThreads) {
  Counter c;
  // All four threads share this one argument, so they run on the same counter and the same mutex.
  Json::Rpc::ThreadArgImpl<Counter> arg(c, &Counter::Run, nullptr);
  std::vector<std::unique_ptr<Json::Rpc::Thread>> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(std::make_unique<Json::Rpc::Thread>(&arg));
    ASSERT_TRUE(threads.back()->Start(false));
  }
  for (auto& t : threads) t->Join();
  EXPECT_EQ(c.count, 40000);
}

}  // namespace
