// Shared by the benchmark programs that print ratios against a reference run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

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
