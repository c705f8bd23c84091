// JSON text of about 1 MB to engine containers (QNDJSONParser::ParseData)
// against jsoncpp's parse alone, which ParseData runs first; the ratio is the
// cost of the whole conversion relative to that reference.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"

namespace {

// Player-record-like rows: ids, names with escapes and UTF-8, counters, reals,
// flags, nulls and small nested containers.
std::string makeDocument(std::size_t targetBytes) {
  std::string text = "{\"players\":[";
  // The size is checked before each row, so the text passes the target by at most one row and the
  // closing brackets.
  for (int i = 0; text.size() < targetBytes; ++i) {
    if (i) text += ',';
    // The name mixes an escaped character, escaped quotes and raw UTF-8 bytes, and xp is beyond a
    // signed 32-bit integer. Row 5, for example, has coins 185, ratio 5.25, vip true and cards 5
    // and 12.
    text += "{\"id\":\"gvb_" + std::to_string(100000 + i) + "\",\"name\":\"Pl\\u00e4yer \\\"" +
            std::to_string(i) + "\\\" \xC3\xA9\",\"coins\":" + std::to_string(i * 37 % 100000) +
            ",\"xp\":" + std::to_string(3000000000LL + i) + ",\"ratio\":" + std::to_string(i % 97) +
            ".25,\"vip\":" + (i % 3 ? "true" : "false") + ",\"note\":null,\"cards\":[" +
            std::to_string(i % 75) + "," + std::to_string((i + 7) % 75) + "],\"quests\":{\"o_2\":\"" +
            std::to_string(i % 9) + "\",\"o_9\":\"1\"}}";
  }
  text += "]}";
  return text;
}

// Built once, at the first call, and shared by both benchmarks. main asks for its size first,
// which keeps the building out of the timings.
const std::string& document() {
  static const std::string text = makeDocument(1 << 20);
  return text;
}

void JsoncppParse(benchmark::State& state) {
  const std::string& text = document();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowTrailingCommas"] = false;
  // The reader is made once outside the loop, so its setup is not timed. The root value lives
  // inside the loop, so freeing the parsed tree is.
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    Json::Value root;
    std::string errors;
    bool ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsoncppParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void ParseDataToContainers(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    engine::Object* tree = quandor::QNDJSONParser::ParseData(text);
    benchmark::DoNotOptimize(tree);
    // Draining inside the timed loop keeps trees from piling up across iterations and charges
    // their release to this side, as the reference pays for destroying its root.
    engine::AutoreleasePool::instance().drain();  // the frame loop's drain frees the tree
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseDataToContainers)->Unit(benchmark::kMillisecond)->MinTime(1.0);

using RatioReporter = benchsupport::TimeReporter;

}  // namespace

int main(int argc, char** argv) {
  std::printf("document: %zu bytes\n", document().size());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The keys must match the benchmark function names. A filter on the command line can leave
  // either one out, and then no ratio is printed.
  auto reference = reporter.seconds.find("JsoncppParse");
  auto ours = reporter.seconds.find("ParseDataToContainers");
  if (reference != reporter.seconds.end() && ours != reporter.seconds.end() && reference->second > 0)
    std::printf("ratio ParseData / jsoncpp parse alone: %.2f\n", ours->second / reference->second);
  benchmark::Shutdown();
  return 0;
}
