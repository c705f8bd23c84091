// Start-up time: the desktop host from launch to the end of the loading road
// (the loading screen hands over), as a player sees it (60 frames a second),
// against the local world, as a guest. Five runs; prints the median time, the
// backend calls of one start, and how the time splits into what waits on fixed
// frame counts (logos, screen changes, the login tap, the bar catching up
// after its last value) against the road's own work (first bar value to the
// last: backend calls, the room list and the first room's download), with
// their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "HostRunner.h"
#include "LocalWorld.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
  double firstBar = -1, lastBar = -1, end = -1;  // seconds since launch
  bool ok() const { return firstBar >= 0 && lastBar >= firstBar && end >= lastBar; }
};

// Runs the host and notes when its log shows the first and last bar values
// and the end of the road.
Timings runOnce(testsupport::LocalWorld& world) {
  testsupport::HostRunOptions o;
  o.program = QND_DESKTOP_HOST;
  o.script = "at frame 200 touch 300,500\n";
  o.args = {"--frames", "1200", "--backend", world.baseUrl()};
  Timings t;
  const Clock::time_point start = Clock::now();
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // The rest of the run after the end of the road is not measured.
  auto endsWith = [](const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  // The rest of the run after the end of the road is not measured.
  o.onLine = [&](const std::string& line) {
    if (endsWith(line, "startup: loading bar 0") && t.firstBar < 0) t.firstBar = since();
    if (endsWith(line, "startup: loading bar 1")) t.lastBar = since();
    if (line.find("ZPLoadingStub::LoadingUpdateCompleted") != std::string::npos) {
      t.end = since();
      return false;
    }
    return true;
  };
  testsupport::runHost(o);
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void printStartup() {
  const int kRuns = benchsupport::runCount(5, 1);
  testsupport::LocalWorld world;
  std::vector<double> total, waits, road;
  std::size_t calls = 0;
  for (int i = 0; i < kRuns; ++i) {
    world.reset();
    Timings t = runOnce(world);
    if (!t.ok()) {
      std::printf("startup: run %d did not reach the end of the loading road\n", i + 1);
      continue;
    }
    calls = world.calls().size();
    total.push_back(t.end);
    road.push_back(t.lastBar - t.firstBar);
    waits.push_back(t.firstBar + (t.end - t.lastBar));
  }
  if (total.empty()) return;
  const double m = median(total), w = median(waits), r = median(road);
  std::printf("startup: launch to the end of the loading road, median of %zu runs: %.3f s\n", total.size(),
              m);
  std::printf("startup: backend calls in one start: %zu\n", calls);
  std::printf("startup: waiting on fixed frame counts %.3f s (%.1f%% of the time); the road's work %.3f s\n",
              w, 100.0 * w / m, r);
  std::printf("startup: ratio fixed-frame waits / road's work = %.2f\n", r > 0 ? w / r : 0.0);
}

// A Google Benchmark entry as well, so the program reports like the others.
void BM_StartupToEndOfLoadingRoad(benchmark::State& state) {
  testsupport::LocalWorld world;
  for (auto _ : state) {
    world.reset();
    Timings t = runOnce(world);
    if (!t.ok()) state.SkipWithError("the loading road did not end");
    state.SetIterationTime(t.end);
  }
}
BENCHMARK(BM_StartupToEndOfLoadingRoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  printStartup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
