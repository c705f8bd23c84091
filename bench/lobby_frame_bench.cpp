// Frame time of the room carousel with eight rooms, laid out from the
// application package with the top HUD: one frame of the screen stack (update,
// then draw, finished on the GPU) in a headless 960 x 640 HD view, against a
// plain loop drawing the same display objects (the carousel's and the HUD's
// layout objects and the tiles). Prints the median and the 99th
// percentile of each, in wall time and in the process's CPU time, and their
// ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDScreenManager.h"
#include "game/hud/DefaultHUD.h"
#include "game/lobby/RoomButton.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

namespace {

constexpr int kRooms = 8;
const int kFrames = benchsupport::runCount(3000, 100);

struct Samples {
  std::vector<double> wallMs, cpuMs;
};
Samples gCarousel, gReference;
std::size_t gObjectCount = 0;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

// Times one frame of work (finished on the GPU) into samples and the state.
template <class Work>
void timeFrame(benchmark::State& state, Samples& samples, Work work) {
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

// The room list as the backend sends it: rooms of type "normal", icons and
// bundles already current, so nothing is downloaded.
void loadRooms() {
  std::string json = R"({"machines":[)";
  for (int i = 0; i < kRooms; ++i) {
    const std::string name = "Room" + std::to_string(i);
    json += std::string(i ? "," : "") + R"({"id":")" + name + R"(-id","name":")" + name + R"(","prefix":")" +
            name + R"(","category":7,"type":"normal","enableUnlock":true,)" +
            R"("levelRequired":1,"assetVersion":0,"iconVersion":0,"isLobby":false})";
  }
  json += "]}";
  gvb::BingoMachineManager::GetInstance()->ServerResponseSuccess(quandor::QNDJSONParser::ParseData(json));
}

void BM_CarouselFrame(benchmark::State& state) {
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  manager->AddScreen(new gvb::RoomSelectionScreen());
  long long ms = 0;
  for (auto _ : state) {
    timeFrame(state, gCarousel, [&] {
      manager->Update(ms += 16);
      manager->Draw();
    });
    engine::AutoreleasePool::instance().drain();
  }
  manager->RemoveAllScreens();
  engine::AutoreleasePool::instance().drain();
}

void BM_PlainObjectLoop(benchmark::State& state) {
  auto* screen = new gvb::RoomSelectionScreen();
  screen->LoadContent();
  std::vector<quandor::QNDBasicObject*> objects;
  for (const gvb::InteractiveScreen* s :
       {static_cast<gvb::InteractiveScreen*>(screen),
        static_cast<gvb::InteractiveScreen*>(gvb::GameUtil::GetInstance()->getDefaultHUD())})
    for (std::size_t i = 0; i < s->GetLayoutObjectCount(); ++i)
      objects.push_back(s->GetLayoutObjectAtIndex(i));
  for (int i = 0; i < screen->GetTileCount(); ++i) objects.push_back(screen->GetTile(i));
  gObjectCount = objects.size();
  for (auto _ : state) {
    timeFrame(state, gReference, [&] {
      for (quandor::QNDBasicObject* o : objects) o->Draw();
    });
  }
  screen->UnloadContent();
  screen->release();
  engine::AutoreleasePool::instance().drain();
}

BENCHMARK(BM_CarouselFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainObjectLoop)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void printRatios() {
  if (gCarousel.wallMs.empty() || gReference.wallMs.empty()) return;
  std::printf(
      "\nOne frame of the room carousel, %d rooms, with the top HUD (update + draw), %zu frames;\n"
      "the plain loop draws the same %zu display objects:\n",
      kRooms, gCarousel.wallMs.size(), gObjectCount);
  const struct {
    const char* what;
    const std::vector<double>& carousel;
    const std::vector<double>& reference;
  } rows[] = {{"wall", gCarousel.wallMs, gReference.wallMs}, {"CPU ", gCarousel.cpuMs, gReference.cpuMs}};
  for (const auto& r : rows) {
    const double cMedian = percentile(r.carousel, 0.5), cP99 = percentile(r.carousel, 0.99);
    const double pMedian = percentile(r.reference, 0.5), pP99 = percentile(r.reference, 0.99);
    std::printf("  %s carousel           median %7.3f ms   99th percentile %7.3f ms\n", r.what, cMedian,
                cP99);
    std::printf("  %s plain object loop  median %7.3f ms   99th percentile %7.3f ms\n", r.what, pMedian,
                pP99);
    std::printf("  %s ratio (carousel / plain loop): median %.2f, 99th percentile %.2f\n", r.what,
                pMedian > 0 ? cMedian / pMedian : 0.0, pP99 > 0 ? cP99 / pP99 : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!benchsupport::makeHeadlessDesignView()) return 1;
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->setResolutionHandler(1.0f);

  char folder[] = "/tmp/lobby_frame_bench.XXXXXX";
  if (!mkdtemp(folder) || !shell::registerDesktopFileSaver(folder)) {
    std::fprintf(stderr, "cannot make the documents folder\n");
    return 1;
  }
  shell::setPackagePath(QND_APP_PACKAGE);
  auto* record = new gvb::GVBUserData();
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record);
  record->release();
  record->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
      R"({"firstName":"Ann","blobVersion":"24","coins":"1000","highestCoins":"1000","energy":"50"})")));
  gvb::GameUtil::GetInstance()->setLoadingInProgress(false);
  gvb::GameUtil::GetInstance()->getDefaultHUD()->LoadContent();
  loadRooms();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();

  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
  shell::unregisterDesktopFileSaver();
  std::string cleanup = std::string("rm -rf ") + folder;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
  return 0;
}
