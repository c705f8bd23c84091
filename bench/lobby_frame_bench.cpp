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
#include "FrameTiming.h"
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

benchsupport::FrameSamples gCarousel, gReference;
std::size_t gObjectCount = 0;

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
    benchsupport::timeFrame(state, gCarousel, [&] {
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
    benchsupport::timeFrame(state, gReference, [&] {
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
  benchsupport::printFrameRatios("carousel", gCarousel, gReference);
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
