// The full sample game data (every sheet of the local world's fixtures, as one
// "GameData.getGameData" result) turned into value objects: parsing the reply,
// keeping its content and building every sheet's value objects, against
// parsing the same JSON alone, which the first includes. The ratio is the cost
// of the whole path relative to that reference.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"
#include "game/session/AchievementsVO.h"
#include "game/session/AvatarVO.h"
#include "game/session/CollectibleVO.h"
#include "game/session/CrossPromoVO.h"
#include "game/session/CustomAssetsVO.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/DefaultUserVO.h"
#include "game/session/FacebookFeedVO.h"
#include "game/session/GameStatesVO.h"
#include "game/session/LevelVO.h"
#include "game/session/LoginBonusVO.h"
#include "game/session/PowerUpPackVO.h"
#include "game/session/PowerUpsVO.h"
#include "game/session/RewardVO.h"
#include "game/session/SDKPlacementsVO.h"
#include "game/session/TournamentVO.h"
#include "game/session/UserSegmentationVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using zephrin::ZPGameDataManager;

// {"content":{"<sheet>":<file text>,...}} from every NAME.json of the folder.
std::string loadReply(const std::string& dir, std::vector<std::string>* names) {
  // A folder that cannot be opened gives an empty string, while one without usable files gives the
  // bare wrapper; main treats both as no data.
  DIR* folder = opendir(dir.c_str());
  if (!folder) return "";
  std::vector<std::string> files;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    // The length test leaves out a file named just ".json", whose sheet name would be empty.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) files.push_back(name);
  }
  closedir(folder);
  // readdir promises no order, so sorting keeps the reply text the same from one run to the next.
  std::sort(files.begin(), files.end());
  std::string reply = "{\"content\":{";
  for (const std::string& file : files) {
    std::FILE* in = std::fopen((dir + "/" + file).c_str(), "rb");
    if (!in) continue;
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
    const std::string sheet = file.substr(0, file.size() - 5);
    // The name list doubles as the test for the first entry, so it must be empty on entry. A file
    // that could not be opened was skipped before this point and leaves no stray comma.
    if (!names->empty()) reply += ',';
    // The file's text is pasted in unchanged as the member's value, so one malformed sheet makes
    // the whole reply malformed.
    reply += "\"" + sheet + "\":" + text;
    names->push_back(sheet);
  }
  return reply + "}}";
}

// Filled as a side effect of the first reply() call, so it is empty until then. The text is built
// once and both benchmarks parse the same string.
std::vector<std::string> gSheets;
const std::string& reply() {
  static const std::string text = loadReply(QND_GAMEDATA_SHEETS_DIR, &gSheets);
  return text;
}

// Every sheet the game reads into value objects of its own; returns how many.
std::size_t buildAll(ZPGameDataManager* m) {
  // The string is the sheet's name in the reply, which is its file name without ".json", and the
  // template argument is the class built from it. A new sheet needs a line here to be part of the
  // measurement.
  std::size_t n = 0;
  n += m->GetVOArray<gvb::AchievementsVO>("achievements")->count();
  n += m->GetVOArray<gvb::RewardVO>("rewards")->count();
  n += m->GetVOArray<gvb::CollectibleVO>("treasures")->count();
  n += m->GetVOArray<gvb::PowerUpsVO>("powerUps")->count();
  n += m->GetVOArray<gvb::CustomDaubVO>("CustomDaub")->count();
  n += m->GetVOArray<gvb::CrossPromoVO>("crossPromoGames")->count();
  n += m->GetVOArray<gvb::GameStatesVO>("gameStates")->count();
  n += m->GetVOArray<gvb::LoginBonusVO>("loginBonus")->count();
  n += m->GetVOArray<gvb::SDKPlacementsVO>("sdkPlacements")->count();
  n += m->GetVOArray<gvb::LevelVO>("levels")->count();
  n += m->GetVOArray<gvb::UserSegmentationVO>("userSegmentation")->count();
  n += m->GetVOArray<gvb::CustomAssetsVO>("customAssets")->count();
  n += m->GetVOArray<gvb::DefaultUserVO>("userDefaults")->count();
  n += m->GetVOArray<gvb::PowerUpPackVO>("powerUpPacksCanvas")->count();
  n += m->GetVOArray<gvb::AvatarVO>("pirateAvatar")->count();
  n += m->GetVOArray<gvb::FacebookFeedVO>("feeds")->count();
  n += m->GetVOArray<gvb::TournamentVO>("tournamentCategoriesMobile")->count();
  return n;
}

void ParseOnly(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) {
    engine::Object* tree = quandor::QNDJSONParser::ParseData(text);
    benchmark::DoNotOptimize(tree);
    // Drains the pool in every iteration so that autoreleased objects do not pile up over the run.
    // The drain is inside the timed loop here and in the other benchmark, so both figures include
    // the cleanup.
    engine::AutoreleasePool::instance().drain();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void ParseAndBuildValueObjects(benchmark::State& state) {
  const std::string& text = reply();
  ZPGameDataManager* manager = ZPGameDataManager::GetInstance();
  std::size_t objects = 0;
  for (auto _ : state) {
    // Parses the text afresh in every iteration, so this time contains the whole of ParseOnly's
    // work plus storing the content and building the objects.
    if (!manager->gameDataReadComplete(quandor::QNDJSONParser::ParseData(text))) {
      state.SkipWithError("the sample game data did not parse");
      break;
    }
    // Overwritten and not summed, so the counter reports the objects of one pass, however many
    // iterations were run.
    objects = buildAll(manager);
    engine::AutoreleasePool::instance().drain();
  }
  state.counters["value_objects"] = static_cast<double>(objects);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// The unit must stay the same as ParseOnly's, because the reporter keeps each time in its
// benchmark's own unit. With milliseconds here and microseconds there, the ratio would come out a
// thousand times too small.
BENCHMARK(ParseAndBuildValueObjects)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

using RatioReporter = benchsupport::TimeReporter;

}  // namespace

int main(int argc, char** argv) {
  engine::markMainThread();
  // This first call to reply() also loads the sheets, before any timing and before gSheets is read
  // below. A reply no longer than the 14 characters of the empty wrapper holds no sheet, so the
  // program ends with status 1.
  if (reply().size() <= std::string("{\"content\":{}}").size()) {
    std::fprintf(stderr, "no sample sheets in %s\n", QND_GAMEDATA_SHEETS_DIR);
    return 1;
  }
  std::printf("game data: %zu sheets, %zu bytes\n", gSheets.size(), reply().size());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto reference = reporter.seconds.find("ParseOnly");
  auto ours = reporter.seconds.find("ParseAndBuildValueObjects");
  // Either time is missing when a filter left its benchmark out or it ended with an error, and
  // then no ratio is printed. A ratio of 2.50 means that storing and building cost another 1.5
  // times the parse.
  if (reference != reporter.seconds.end() && ours != reporter.seconds.end() && reference->second > 0)
    std::printf("ratio parse + value objects / parse alone: %.2f\n", ours->second / reference->second);
  benchmark::Shutdown();
  return 0;
}
