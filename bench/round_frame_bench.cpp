// Frame time of the round screen with four cards, the wheel spinning (a new
// number whenever it has landed), the ranking list shown with ten players
// and three winners, the in-room HUD and the "starSparkle" particle effect
// running over it: one frame of the main loop (notifications, tweens, update,
// then draw, finished on the GPU) in a headless 960 x 640 HD view, against a
// plain loop drawing as many plain sprites, of the cell frame, as the round
// screen's frame makes draw calls (each drawn object, label or particle system
// is one draw call), with the same particle effect. Prints the median and the
// 99th percentile of each, in wall time and in the process's CPU time, and
// their ratios.
//
// The room is the first sample room whose bundle holds a round layout
// ("<prefix>GamePlayScreen"), copied into a fresh documents folder. While the
// room's round layout has no card objects yet, the bench writes its own small
// round layout in its place (the object types and names the round screen
// reads: "wheel", "history", "leader", "rank", "dummy", "mask", "card", "box",
// "button", "Icon") with a sheet of plain frames, so it draws a whole round
// screen now and the room's own art once that lands (the cells' numbers then
// from the room's common-assets layout, or the package's when it has none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchView.h"
#include "FrameTiming.h"
#include "engine/AutoreleasePool.h"
#include "engine/GL.h"
#include "engine/GLState.h"
#include "engine/Image.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDParticleEmitter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/Tweener.h"
#include "game/hud/InGameHUD.h"
#include "game/round/BingoCard.h"
#include "game/round/PlayingUserInfo.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/roundscreen/Wheel.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/TournamentVO.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCards = 4;
constexpr int kPlayers = 10;
constexpr int kWinners = 3;
const int kFrames = benchsupport::runCount(3000, 100);

benchsupport::FrameSamples gRound, gReference;
std::uint64_t gDrawCalls = 0;  // one round-screen frame, the particle effect's excluded
std::string gPrefix, gCellFrame;
bool gOwnLayout = false;
bool gCommonInPackage = false;  // the cells' number sheet comes from the package, not the room
gvb::GamePlayScreen* gScreen = nullptr;
quandor::QNDParticleEmitter* gSparkle = nullptr;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// ---- The bench's own round layout.

struct FixtureObject {
  const char* name;
  const char* type;
  int x, y, w, h;
  int frames;  // 0: no frame of its own; 1: a frame; more: an animation
  unsigned colour;
  int frameW = 0, frameH = 0;  // the frame's size when not w x h (the list's clip is w/2 x h/2)
};

// Design points, y up, in the order the round screen needs them (the wheel
// image before the needle, the dummy before the card background).
const FixtureObject kRoundObjects[] = {
    {"SpinWheel", "wheel", 400, 230, 120, 120, 1, 0x3a7bd5ff},
    {"Needle", "wheel", 400, 292, 10, 28, 1, 0xe8e8e8ff},
    {"SegmentGlow", "wheel", 400, 280, 36, 36, 4, 0xfff07080},
    {"WheelMaskRect", "wheel", 400, 230, 260, 260, 0, 0},
    {"BallTextField", "wheel", 400, 272, 18, 18, 75, 0xffffffff},
    {"BallHistoryCategory", "wheel", 300, 150, 20, 20, 5, 0xd03030ff},
    {"HistoryChartBg", "history", 400, 80, 150, 110, 1, 0x20204aff},
    {"HistoryChartSlot", "history", 340, 125, 12, 7, 1, 0x404060ff},
    {"HistoryRedDot", "history", 340, 125, 10, 6, 1, 0xe02020ff},
    {"LeaderBoardBtn", "history", 455, 16, 40, 16, 1, 0xf2c230ff},
    {"LeaderBoardBorder", "leader", 400, 80, 300, 220, 1, 0x30186eff, 150, 110},
    {"HistoryBtn", "leader", 345, 16, 40, 16, 1, 0xf2c230ff},
    {"Base", "rank", 400, 120, 140, 20, 1, 0x5050a0ff},
    {"PlayerName", "rank", 360, 122, 0, 0, 0, 0},
    {"CoinTextBox", "rank", 420, 120, 0, 0, 0, 0},
    {"EnergyTextBox", "rank", 450, 120, 0, 0, 0, 0},
    {"Image", "rank", 340, 120, 16, 16, 0, 0},
    {"RankTextBox", "rank", 330, 120, 0, 0, 0, 0},
    {"RankHolder", "rank", 330, 120, 14, 14, 1, 0xf2c230ff},
    {"Dummy", "dummy", 255, 191, 170, 185, 1, 0x00000060},
    {"CardMask", "mask", 160, 160, 640, 640, 0, 0},
    {"BingoCard", "card", 90, 191, 170, 185, 1, 0xf4efe0ff},
    {"NumberBox", "box", 23, 262, 30, 32, 1, 0xffffffff},
    {"GoldenBox", "box", 23, 262, 26, 28, 1, 0xf2c230ff},
    {"Diamond", "box", 23, 262, 18, 18, 1, 0x30a0e0ff},
    {"DaubIcon", "box", 23, 262, 14, 14, 1, 0x20c060ff},
    {"NumberText", "box", 23, 262, 0, 0, 0, 0},
    {"CustomDaub", "box", 23, 262, 0, 0, 0, 0},
    {"BingoBtn", "card", 90, 88, 80, 16, 1, 0xd02060ff},
    {"BingoResult", "card", 90, 200, 100, 40, 1, 0x20c060ff},
    {"NoBingoResult", "card", 90, 200, 100, 40, 1, 0x808080ff},
    {"ScrollBtn", "button", 176, 20, 24, 24, 1, 0xf2c230ff},
    {"ChatIcon", "Icon", 20, 300, 20, 20, 2, 0x40c0f0ff},
};

// The sheet the card cells' numbers come from while the room's common assets
// are not used.
const FixtureObject kCommonObjects[] = {
    {"BallTextField", "sheet", 0, 0, 16, 16, 75, 0xffffffff},
};

// Writes screenName's layout (all three device files) and its sheet of plain
// frames (two pixels per point) into folder.
bool writeFixture(const fs::path& folder, const std::string& screenName, const FixtureObject* objects,
                  std::size_t count) {
  struct Frame {
    std::string file;
    int w, h;
    unsigned colour;
    int x = 0, y = 0;
  };
  std::vector<Frame> frames;
  std::string layout = "{\"screenName\":\"" + screenName + "\",\"objects\":[";
  for (std::size_t i = 0; i < count; ++i) {
    const FixtureObject& o = objects[i];
    layout += std::string(i ? "," : "") + "{\"name\":\"" + o.name + "\",\"type\":\"" + o.type +
              "\",\"x\":" + std::to_string(o.x) + ",\"y\":" + std::to_string(o.y) +
              ",\"w\":" + std::to_string(o.w) + ",\"h\":" + std::to_string(o.h) + "}";
    const int w = std::max(2, (o.frameW ? o.frameW : o.w) * 2),
              h = std::max(2, (o.frameH ? o.frameH : o.h) * 2);
    if (o.frames == 1) frames.push_back({std::string(o.name), w, h, o.colour});
    for (int f = 0; o.frames > 1 && f < o.frames; ++f) {
      char part[16];
      std::snprintf(part, sizeof part, "/%02d", f);
      frames.push_back({std::string(o.name) + part, w, h, o.colour ^ (static_cast<unsigned>(f) << 9)});
    }
  }
  layout += "]}";
  for (const char* device : {"iPhone4", "iPhone5", "iPad"})
    if (!writeText(folder / (screenName + "_layout_" + device + ".json"), layout)) return false;

  // Shelf packing, 1024 pixels wide, 2 pixels apart.
  int x = 0, y = 0, shelf = 0, width = 1024;
  for (Frame& f : frames) {
    if (x + f.w > width) {
      x = 0;
      y += shelf + 2;
      shelf = 0;
    }
    f.x = x;
    f.y = y;
    x += f.w + 2;
    shelf = std::max(shelf, f.h);
  }
  const int height = y + shelf;
  std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  const std::string sheet = screenName + "_00";
  std::string json = "{\"frames\":[";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    for (int py = 0; py < f.h; ++py)
      for (int px = 0; px < f.w; ++px) {
        const bool edge = px < 2 || py < 2 || px >= f.w - 2 || py >= f.h - 2;
        uint8_t* p = &rgba[(static_cast<std::size_t>(f.y + py) * width + f.x + px) * 4];
        const unsigned c = edge ? 0x000000ffu : f.colour;
        p[0] = static_cast<uint8_t>(c >> 24);
        p[1] = static_cast<uint8_t>(c >> 16);
        p[2] = static_cast<uint8_t>(c >> 8);
        p[3] = static_cast<uint8_t>(c);
      }
    const std::string size = "\"w\":" + std::to_string(f.w) + ",\"h\":" + std::to_string(f.h);
    json += std::string(i ? "," : "") + "{\"filename\":\"" + sheet + "/" + f.file +
            ".png\",\"frame\":{\"x\":" + std::to_string(f.x) + ",\"y\":" + std::to_string(f.y) + "," + size +
            "},\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":{\"x\":0,\"y\":0," + size +
            "},\"sourceSize\":{" + size + "}}";
  }
  json += "],\"meta\":{\"image\":\"" + sheet + ".png\",\"size\":{\"w\":" + std::to_string(width) +
          ",\"h\":" + std::to_string(height) + "},\"format\":\"RGBA8888\",\"scale\":\"1\"}}";
  return engine::savePNG((folder / (sheet + ".png")).string(), rgba.data(), width, height) &&
         writeText(folder / (sheet + "-hd.json"), json) && writeText(folder / (sheet + ".json"), json);
}

// Copies the first sample room with a round layout into the documents
// folder's "Assets/BingoMachines" and, while that layout has no cards, writes
// the bench's own round layout over it. Sets gPrefix, gCellFrame, gOwnLayout.
bool stageRoom(const fs::path& documents) {
  const fs::path machines = documents / "Assets" / "BingoMachines";
  fs::create_directories(machines);
  std::vector<fs::path> bundles;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(QND_ROOMS_STAGE) / "bundles", ec))
    if (e.is_directory()) bundles.push_back(e.path());
  std::sort(bundles.begin(), bundles.end());
  const std::string suffix = "GamePlayScreen_layout_iPhone4.json";
  for (const fs::path& bundle : bundles) {
    for (const auto& e : fs::directory_iterator(bundle)) {
      const std::string file = e.path().filename().string();
      if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix))
        continue;
      gPrefix = file.substr(0, file.size() - suffix.size());
      for (const auto& f : fs::directory_iterator(bundle))
        fs::copy_file(f.path(), machines / f.path().filename(), fs::copy_options::overwrite_existing);
      break;
    }
    if (!gPrefix.empty()) break;
  }
  if (gPrefix.empty()) {
    std::fprintf(stderr, "no sample room with a round layout under %s\n", QND_ROOMS_STAGE);
    return false;
  }
  const std::string layout = readText(machines / (gPrefix + suffix));
  gOwnLayout = layout.find("\"card\"") == std::string::npos;
  gCommonInPackage =
      !gOwnLayout && !fs::exists(machines / (gPrefix + "GamePlayCommonAssets_layout_iPhone4.json"));
  if (gOwnLayout) {
    if (!writeFixture(machines, gPrefix + "GamePlayScreen", kRoundObjects, std::size(kRoundObjects)) ||
        !writeFixture(machines, gPrefix + "GamePlayCommonAssets", kCommonObjects, std::size(kCommonObjects)))
      return false;
    gCellFrame = gPrefix + "GamePlayScreen_00/NumberBox";
    return true;
  }
  // The room's own cell frame: the first "box" object named with "NumberBox".
  auto* top = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(layout));
  auto* objects = top ? dynamic_cast<engine::Array*>(top->objectForKey("objects")) : nullptr;
  for (engine::Object* o : objects ? *objects : *engine::Array::create()) {
    auto* d = dynamic_cast<engine::Dictionary*>(o);
    auto* name = d ? dynamic_cast<engine::String*>(d->objectForKey("name")) : nullptr;
    if (name && name->text().find("NumberBox") != std::string::npos) {
      gCellFrame = gPrefix + "GamePlayScreen_00/" + name->text();
      break;
    }
  }
  return true;
}

// ---- The round.

gvb::PlayingUserInfo* makePlayer(const std::string& id) {
  auto* p = new gvb::PlayingUserInfo();
  mp::DataObjectPtr o = mp::DataObject::Create();
  o->PutUtfString("_id", id);
  o->PutUtfString("firstName", "Player " + id);
  o->PutInt("avatar", -1);
  p->updateUserData(o);
  return p;
}

// Four dealt cards, ten players, three winners in the round state.
engine::Array* dealRound(gvb::QNDGVBGameManager* session) {
  gvb::BingoGameData* round = session->GetBingoGameData();
  auto* cards = new engine::Array();
  for (int i = 0; i < kCards; ++i) {
    auto* card = new gvb::BingoCard(i, round);
    std::vector<int> numbers(25);
    for (int c = 0; c < 25; ++c) numbers[c] = c == 12 ? 0 : 15 * (c % 5) + (c / 5 + i * 3) % 15 + 1;
    card->SetNumbers(numbers);
    round->GetCards()->addObject(card);
    cards->addObject(card);
    card->release();
  }
  for (int i = 0; i < kPlayers; ++i) {
    const std::string id = "_p" + std::to_string(i);
    gvb::PlayingUserInfo* p = makePlayer(id);
    round->GetPlayers()->setObject(p, id);
    p->release();
    if (i < kWinners) round->GetRanks()->addObject(quandor::QNDString::createWithString(id));
  }
  round->SetPlayerCount(kPlayers);
  return cards;
}

int gNextNumber = 0;

// One frame of the main loop: a new number whenever the wheel has landed, the
// notifications, the tweens, the stack's update and draw.
void roundFrame(quandor::QNDScreenManager* manager, long long& ms) {
  if (!gScreen->GetWheel()->IsSpinning()) {
    gNextNumber = gNextNumber % 75 + 1;
    gScreen->NewBingoNumber(quandor::QNDString::createWithInt(gNextNumber));
  }
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  quandor::Tweener::UpdateTweens();
  manager->Update(ms += 16);
  manager->Draw();
}

void sparkleFrame() {
  gSparkle->updateWithDelta(1.0f / 60);
  gSparkle->Draw();
}

void BM_RoundFrame(benchmark::State& state) {
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  long long ms = 0;
  // Settle the load and count one frame's draw calls (the particle effect's not).
  for (int i = 0; i < 3; ++i) roundFrame(manager, ms);
  const std::uint64_t before = engine::drawCallCount();
  roundFrame(manager, ms);
  gDrawCalls = engine::drawCallCount() - before;
  engine::AutoreleasePool::instance().drain();
  for (auto _ : state) {
    benchsupport::timeFrame(state, gRound, [&] {
      roundFrame(manager, ms);
      sparkleFrame();
    });
    engine::AutoreleasePool::instance().drain();
  }
}

void BM_PlainObjectLoop(benchmark::State& state) {
  std::vector<quandor::QNDBasicObject*> objects;
  for (std::uint64_t i = 0; i < gDrawCalls; ++i) {
    auto* o = new quandor::QNDBasicObject();
    o->LoadFrameWithName(gCellFrame);
    o->SetTexture(quandor::QNDTextureCache::GetTextureWithName(o->GetTextureName()));
    o->SetCenter(static_cast<float>(20 + (i * 34) % 440), static_cast<float>(20 + (i * 34 / 440) * 12 % 280));
    objects.push_back(o);
  }
  for (auto _ : state) {
    benchsupport::timeFrame(state, gReference, [&] {
      for (quandor::QNDBasicObject* o : objects) o->Draw();
      sparkleFrame();
    });
  }
  for (quandor::QNDBasicObject* o : objects) o->release();
  engine::AutoreleasePool::instance().drain();
}

BENCHMARK(BM_RoundFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainObjectLoop)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void printRatios() {
  if (gRound.wallMs.empty() || gReference.wallMs.empty()) return;
  std::printf(
      "\nOne frame of the round screen, %d cards, wheel spinning, ranking list of %d players shown,\n"
      "in-room HUD, particles on (update + draw), %zu frames, room \"%s\" with %s;\n"
      "the plain loop draws %llu sprites (the screen's draw calls per frame) and the same particles:\n",
      kCards, kPlayers, gRound.wallMs.size(), gPrefix.c_str(),
      gOwnLayout ? "the bench's own round layout" : "its own round art",
      static_cast<unsigned long long>(gDrawCalls));
  benchsupport::printFrameRatios("round screen", gRound, gReference);
}

}  // namespace

int main(int argc, char** argv) {
  if (!benchsupport::makeHeadlessDesignView()) return 1;
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->setResolutionHandler(1.0f);

  char folder[] = "/tmp/round_frame_bench.XXXXXX";
  if (!mkdtemp(folder) || !shell::registerDesktopFileSaver(folder)) {
    std::fprintf(stderr, "cannot make the documents folder\n");
    return 1;
  }
  shell::setPackagePath(QND_APP_PACKAGE);
  int status = 0;
  if (!stageRoom(folder)) status = 1;

  auto* record = new gvb::GVBUserData();
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record);
  record->release();
  record->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
      R"({"firstName":"Ann","blobVersion":"24","coins":"1000","highestCoins":"1000","energy":"50"})")));

  gvb::GameUtil* state = gvb::GameUtil::GetInstance();
  if (status == 0) {
    state->setLoadingInProgress(false);
    state->setRoomPrefix(gPrefix);
    state->setCommonAssetBundleStatus(gCommonInPackage);
    state->setPlayAudioBg(false);
    auto* room = new gvb::TournamentVO();
    room->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        R"({"id":"2","name":"Bench","powerup":"0","xpIncrement":"5","coinIncrement":"10"})")));
    state->setSelectedTournamentVO(room);
    if (!state->getInGameHUD()) {
      auto* hud = new gvb::InGameHUD();
      state->setInGameHUD(hud);
      hud->release();
    }
    state->getInGameHUD()->LoadContent();

    gSparkle = new quandor::QNDParticleEmitter("starSparkle");
    gSparkle->SetPosition(240, 160);
    gSparkle->setActive(true);

    gvb::QNDGVBGameManager* session = gvb::QNDGVBGameManager::GetInstance();
    engine::Array* cards = dealRound(session);
    gScreen = new gvb::GamePlayScreen(cards, session);
    cards->release();
    quandor::QNDScreenManager* manager = e->screenManager;
    manager->AddScreen(gScreen);
    quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
    gScreen->HistoryAndLeaderBoardToggle();  // the ranking list instead of the chart

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();

    manager->RemoveAllScreens();
    quandor::Tweener::RemoveAllTweens();
    gSparkle->release();
    engine::AutoreleasePool::instance().drain();
  }

  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
  shell::unregisterDesktopFileSaver();
  std::string cleanup = std::string("rm -rf ") + folder;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
  return status;
}
