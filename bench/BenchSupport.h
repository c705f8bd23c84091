// Shared by the benchmark programs that print ratios against a reference run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// True when QND_BENCH_QUICK is set (and not "0"): CI runs each program once,
// briefly, to see that it still works; its figures then mean little.
inline bool quickRun() {
  const char* q = std::getenv("QND_BENCH_QUICK");
  return q && *q && std::strcmp(q, "0") != 0;
}

// full, or quick in a quick run.
inline int runCount(int full, int quick) { return quickRun() ? quick : full; }

// Prints as usual and keeps each benchmark's real time per iteration, by
// function name, for the ratios printed after the run.
class TimeReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
        seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
};

}  // namespace benchsupport
