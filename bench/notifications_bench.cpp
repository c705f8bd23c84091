// Notifications posted and delivered per second by the notification centre,
// against a plain mutex-guarded queue of std::function run the same way (swap
// the queue out under the lock, run everything outside it). Both deliver to the
// same kind of work: one counter increment per item. Printed last: the centre's
// rate as a fraction of the reference's, per scenario.
//
// The centre writes one engine log line per delivery; the log's sink is set to
// discard them, so the figures include formatting the line but not writing it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDNotificationCenter.h"

namespace {

// The observer: counts what it receives.
struct Counter : engine::Object {
  void onNote(engine::Object* o) {
    if (o) ++received;
  }
  long received = 0;
};

class CentreQueue {
 public:
  CentreQueue() {
    centre_->addObserver(&counter_, ENGINE_OBJECT_HANDLER(Counter::onNote), "Bench.Note", nullptr);
    payload_ = new engine::Integer(1);
  }
  ~CentreQueue() {
    centre_->removeObserver(&counter_, "Bench.Note");
    payload_->release();
  }
  void post() { centre_->postNotification("Bench.Note", payload_, false); }
  void deliver() { centre_->ProcessFiredNotifications(); }
  long received() const { return counter_.received; }

 private:
  quandor::QNDNotificationCenter* centre_ = quandor::QNDNotificationCenter::sharedNotificationCenter();
  Counter counter_;
  engine::Integer* payload_;
};

// The reference: what a minimal cross-thread hand-off to the main thread costs.
class FunctionQueue {
 public:
  FunctionQueue() { payload_ = new engine::Integer(1); }
  ~FunctionQueue() { payload_->release(); }
  void post() {
    // Like a notification, the item keeps its object alive until it has run.
    engine::Integer* p = payload_;
    p->retain();
    std::function<void()> item = [this, p] {
      counter_.onNote(p);
      p->release();
    };
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(item));
  }
  void deliver() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch.swap(queue_);
    }
    for (auto& f : batch) f();
  }
  long received() const { return counter_.received; }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  Counter counter_;
  engine::Integer* payload_;
};

// One frame: the main thread posts a batch, then delivers it.
template <class Queue>
void SameThread(benchmark::State& state) {
  Queue q;
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) q.post();
    q.deliver();
  }
  if (q.received() != static_cast<long>(state.iterations()) * batch) state.SkipWithError("items lost");
  state.SetItemsProcessed(state.iterations() * batch);
}

// Four threads post while the main thread delivers until it has everything.
template <class Queue>
void FourPosters(benchmark::State& state) {
  constexpr int kThreads = 4;
  const int perThread = static_cast<int>(state.range(0));
  Queue q;
  long expected = 0;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&q, perThread] {
        for (int i = 0; i < perThread; ++i) q.post();
      });
    expected += static_cast<long>(kThreads) * perThread;
    while (q.received() < expected) q.deliver();
    for (auto& th : threads) th.join();
  }
  state.SetItemsProcessed(state.iterations() * kThreads * perThread);
}

// Keeps every run's rate to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  engine::markMainThread();
  engine::setLogSink([](const std::string&) {});

  struct Scenario {
    std::string name;
    void (*centre)(benchmark::State&);
    void (*reference)(benchmark::State&);
    long arg;
  };
  const std::vector<Scenario> scenarios = {
      {"same thread, 1 per frame", SameThread<CentreQueue>, SameThread<FunctionQueue>, 1},
      {"same thread, 64 per frame", SameThread<CentreQueue>, SameThread<FunctionQueue>, 64},
      {"same thread, 1024 per frame", SameThread<CentreQueue>, SameThread<FunctionQueue>, 1024},
      {"4 posting threads, 20000 each", FourPosters<CentreQueue>, FourPosters<FunctionQueue>, 20000},
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Scenario& s : scenarios) {
    const std::string base = s.name;
    auto* c = benchmark::RegisterBenchmark(("centre/" + base).c_str(), s.centre);
    auto* r = benchmark::RegisterBenchmark(("function queue/" + base).c_str(), s.reference);
    c->Arg(s.arg)->UseRealTime();
    r->Arg(s.arg)->UseRealTime();
    pairs.emplace_back("centre/" + base + "/" + std::to_string(s.arg) + "/real_time",
                       "function queue/" + base + "/" + std::to_string(s.arg) + "/real_time");
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nNotifications per second: centre / mutex-guarded std::function queue\n");
  for (const auto& [centre, reference] : pairs) {
    auto c = reporter.rates.find(centre);
    auto r = reporter.rates.find(reference);
    if (c == reporter.rates.end() || r == reporter.rates.end() || r->second <= 0) continue;
    std::printf("  %-45s %12.0f /s vs %12.0f /s  ratio %.2f\n", centre.c_str() + 7, c->second, r->second,
                c->second / r->second);
  }
  benchmark::Shutdown();
  return 0;
}
