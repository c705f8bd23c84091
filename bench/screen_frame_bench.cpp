// Frame time of a screen laid out with 100 objects: one frame of the screen
// stack (update, then draw, finished on the GPU) in a headless 960 x 640 HD
// view. The reference draws the same 100 objects in a plain loop, so the ratio
// is what the screen stack adds to drawing. Prints the median and the 99th
// percentile of each and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchView.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Thread.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDScreenManager.h"
#include "game/widgets/InteractiveScreen.h"
#include "shell/FileIO.h"

namespace {

constexpr int kObjects = 100;
const int kFrames = benchsupport::runCount(3000, 100);

// Milliseconds, one entry per timed frame. Either vector stays empty when a benchmark filter
// leaves its benchmark out, which main checks before it reads them.
std::vector<double> gScreenMs, gReferenceMs;

// A path prefix, not a file name: the layout on disk is this plus "_layout_iPhone4.json". main
// sets it before a benchmark runs, since LoadContent reads it.
std::string gLayoutPath;

// 100 plain objects over the sheet's still frames and its animation, spread
// over the design area.
bool writeLayout(const std::string& folder) {
  const char* names[] = {"Red", "Green", "Spin"};
  std::string json = "{\"screenName\": \"Sample\", \"objects\": [";
  for (int i = 0; i < kObjects; ++i) {
    // Ten objects to a row, 44 apart across and 30 down. Object 37 is a "Green" in column 7 of row
    // 3, at x 20 + 7 * 44 = 328, y 20 + 3 * 30 = 110.
    json += std::string(i ? "," : "") + "{\"name\":\"" + names[i % 3] +
            "\",\"type\":\"bo\",\"x\":" + std::to_string(20 + (i % 10) * 44) +
            ",\"y\":" + std::to_string(20 + (i / 10) * 30) + ",\"w\":16,\"h\":16}";
  }
  json += "]}";
  std::string sheet, description;
  const std::string fixtures = QND_LAYOUT_FIXTURES;
  // The sheet and its description are copied next to the layout. The chain stops at the first read
  // or write that fails.
  return shell::readWholeFile(fixtures + "/Sample_00.png", &sheet) &&
         shell::readWholeFile(fixtures + "/Sample_00-hd.json", &description) &&
         shell::writeFileAtomically(folder + "/Sample_00.png", sheet) &&
         shell::writeFileAtomically(folder + "/Sample_00-hd.json", description) &&
         shell::writeFileAtomically(folder + "/Bench_layout_iPhone4.json", json);
}

class BenchScreen : public gvb::InteractiveScreen {
 public:
  void LoadContent() override {
    InteractiveScreen::LoadContent();
    LayoutScreen(gLayoutPath, 1);
  }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // The index is cut down to a whole number, with no interpolation: for 3000 samples and p 0.99,
  // 0.99 * 2999 = 2969.01 picks v[2969]. v must hold at least one value, because size() - 1 wraps
  // around on an empty vector.
  return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

void BM_ScreenFrame(benchmark::State& state) {
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  manager->AddScreen(new BenchScreen());
  long long ms = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT);
    // The screens get a made-up time that grows by 16 a frame (16, 32, 48), so their updates take
    // the same time steps however long a frame really takes.
    manager->Update(ms += 16);
    manager->Draw();
    // Waits until the GPU is done; without it the span would cover little more than handing over
    // the commands.
    glFinish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gScreenMs.push_back(seconds * 1000);
    // Drained after the time is taken, so the cost of releasing is not part of the frame, yet
    // autoreleased objects do not pile up over the run.
    engine::AutoreleasePool::instance().drain();
  }
  manager->RemoveAllScreens();
}

void BM_PlainObjectLoop(benchmark::State& state) {
  auto* screen = new BenchScreen();
  // No screen manager is involved here, so the content is loaded by hand before the objects are
  // collected.
  screen->LoadContent();
  std::vector<quandor::QNDBasicObject*> objects;
  for (std::size_t i = 0; i < screen->GetLayoutObjectCount(); ++i)
    objects.push_back(screen->GetLayoutObjectAtIndex(i));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT);
    // Draw only, with no Update: the ratio therefore holds the cost of updating as well as that of
    // the screen stack's drawing.
    for (quandor::QNDBasicObject* o : objects) o->Draw();
    glFinish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gReferenceMs.push_back(seconds * 1000);
  }
  // Released only after the loop, which draws through pointers obtained from this screen.
  screen->release();
}

// With manual time the library reports the values given to SetIterationTime, so the work after the
// clock is read is left out.
BENCHMARK(BM_ScreenFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainObjectLoop)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!benchsupport::makeHeadlessDesignView()) return 1;
  char folder[] = "/tmp/screen_frame_bench.XXXXXX";
  // mkdtemp replaces the X's in place, which is why folder is a writable array; from here on it
  // holds the real name.
  if (!mkdtemp(folder) || !writeLayout(folder)) {
    std::fprintf(stderr, "cannot write the layout\n");
    return 1;
  }
  gLayoutPath = std::string(folder) + "/Bench";

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (!gScreenMs.empty() && !gReferenceMs.empty()) {
    const double screenMedian = percentile(gScreenMs, 0.5), screenP99 = percentile(gScreenMs, 0.99);
    const double refMedian = percentile(gReferenceMs, 0.5), refP99 = percentile(gReferenceMs, 0.99);
    std::printf("\nOne frame of a screen with %d layout objects (update + draw), %zu frames:\n", kObjects,
                gScreenMs.size());
    std::printf("  screen stack         median %7.3f ms   99th percentile %7.3f ms\n", screenMedian,
                screenP99);
    std::printf("  plain object loop    median %7.3f ms   99th percentile %7.3f ms\n", refMedian, refP99);
    std::printf("  ratio (screen stack / plain loop): median %.2f, 99th percentile %.2f\n",
                screenMedian / refMedian, screenP99 / refP99);
  }
  std::string cleanup = std::string("rm -rf ") + folder;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
  return 0;
}
