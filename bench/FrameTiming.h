// Frame timing for the drawing benchmarks: one frame of work timed in wall
// time (finished on the GPU) and in the process's CPU time, and the median and
// 99th percentile of a screen's frames printed beside a plain loop's with
// their ratios. Main thread (the GL context's).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/GL.h"

namespace benchsupport {

struct FrameSamples {
  std::vector<double> wallMs, cpuMs;
};

inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The value below which the fraction p of v lies; v must not be empty.
inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Clears, runs work, waits for the GPU, and adds the frame's times to samples
// and its wall time to the benchmark's state.
template <class Work>
void timeFrame(benchmark::State& state, FrameSamples& samples, Work work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  glClear(GL_COLOR_BUFFER_BIT);
  work();
  glFinish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  samples.cpuMs.push_back((cpuSeconds() - cpuStart) * 1000);
  samples.wallMs.push_back(seconds * 1000);
  state.SetIterationTime(seconds);
}

// Prints the wall and CPU rows of screen (named what, padded to 18 columns)
// against the plain loop, with the ratios; nothing when either is empty.
inline void printFrameRatios(const char* what, const FrameSamples& screen, const FrameSamples& plain) {
  if (screen.wallMs.empty() || plain.wallMs.empty()) return;
  const struct {
    const char* kind;
    const std::vector<double>& screen;
    const std::vector<double>& plain;
  } rows[] = {{"wall", screen.wallMs, plain.wallMs}, {"CPU ", screen.cpuMs, plain.cpuMs}};
  for (const auto& r : rows) {
    const double sMedian = percentile(r.screen, 0.5), sP99 = percentile(r.screen, 0.99);
    const double pMedian = percentile(r.plain, 0.5), pP99 = percentile(r.plain, 0.99);
    std::printf("  %s %-18s median %7.3f ms   99th percentile %7.3f ms\n", r.kind, what, sMedian, sP99);
    std::printf("  %s %-18s median %7.3f ms   99th percentile %7.3f ms\n", r.kind, "plain object loop",
                pMedian, pP99);
    std::printf("  %s ratio (%s / plain loop): median %.2f, 99th percentile %.2f\n", r.kind, what,
                pMedian > 0 ? sMedian / pMedian : 0.0, pP99 > 0 ? sP99 / pP99 : 0.0);
  }
}

}  // namespace benchsupport
