// Analytics events tracked through the hub into the in-house tracker's
// persisted queue (every event stored atomically with the queue so far, up to
// its cap), against appending the same event texts to a plain file in the
// same run; the ratio is our cost per event relative to the append.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/analytics/ZPGameAnalyticsManagers.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

struct Fixture {
  std::string docs;
  zephrin::ZPBingoAnalyticsManager* hub = nullptr;
  Fixture() {
    char pattern[] = "/tmp/analytics_bench.XXXXXX";
    docs = std::string(mkdtemp(pattern)) + "/";
    engine::markMainThread();
    shell::useJavaRegistry();
    shell::registerDesktopFileSaver(docs, "Bench/1.0");
    hub = zephrin::ZPBingoAnalyticsManager::GetInstance();
    hub->InitializeInHouseAnalytics("318046227712944", zephrin::PlatFormAndroid, "http://127.0.0.1:9/none");
  }
  // The queue's files grow to some hundred megabytes over the runs: gone with
  // the process.
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void TrackThroughHub(benchmark::State& state) {
  Fixture& f = fixture();
  long n = 0;
  for (auto _ : state) {
    f.hub->TrackInHouseEvent("player_action", "room_selected", "Paris", std::to_string(++n), "", "", "98765",
                             "1234", "42");
  }
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["queued"] = static_cast<double>(f.hub->GetInHouseAnalytics()->QueuedEvents().size());
}
BENCHMARK(TrackThroughHub)->MinTime(1.0);

void AppendToFile(benchmark::State& state) {
  Fixture& f = fixture();
  FILE* out = std::fopen((f.docs + "append.log").c_str(), "a");
  long n = 0;
  for (auto _ : state) {
    const std::string text = zephrin::ZPInHouseAnalytics::EventText(
        {"318046227712944", "gvb_1", "Android", "player_action", "room_selected", "Paris",
         std::to_string(++n), "", "", "98765", "1234", "42"},
        n, "", "0123456789abcdef-" + std::to_string(n));
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
  }
  std::fclose(out);
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AppendToFile)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  fixture();
  benchmark::Initialize(&argc, argv);
  benchsupport::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto a = reporter.seconds.find("TrackThroughHub"), b = reporter.seconds.find("AppendToFile");
  if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
    std::printf("TrackThroughHub: %.0f events/s; AppendToFile: %.0f events/s; ratio (time per event) %.1f\n",
                1e9 / a->second, 1e9 / b->second, a->second / b->second);
  benchmark::Shutdown();
  return 0;
}
