// A whole player record (51 members, containers filled as a long-time player
// has them) through the typed key-value wire form: encode with the compact
// text that "User.setData" sends, and decode of the text "User.getData"
// answers. References in the same run: jsoncpp writing and parsing the same
// record in its plain JSON form; the ratios are our cost relative to them.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"
#include "publisher/userdata/ZPDynamoDBParser.h"

namespace {

using quandor::QNDJSONParser;
using zephrin::ZPDynamoDBParser;

// Builds the record as literal JSON text. One loop grows six containers side by side to 20 entries
// each, with a comma before each entry but the first; the scalar members are fixed text spliced
// around them. An entry added to one container has to keep that comma rule, because the closing
// brackets are appended only after the loop.
std::string plainRecordText() {
  std::string quests = "{", collectibles = "{", achievements = "{", daubs = "[", pool = "[", friends = "[";
  for (int i = 1; i <= 20; ++i) {
    std::string n = std::to_string(i);
    if (i > 1)
      quests += ",", collectibles += ",", achievements += ",", daubs += ",", pool += ",", friends += ",";
    quests += "\"o_" + n + "\":\"" + std::to_string(i * 3) + "\"";
    // The set number cycles through 0 to 3, so the sets share the collectibles evenly: i = 5 gives
    // "c_5":{"count":5,"set":"s_1"}.
    collectibles += "\"c_" + n + "\":{\"count\":" + n + ",\"set\":\"s_" + std::to_string(i % 4) + "\"}";
    achievements += "\"a_" + n + "\":" + (i % 2 ? "true" : "false");
    daubs += "\"d_" + n + "\"";
    pool += "\"g_" + n + "\"";
    friends += "\"10000" + n + "\"";
  }
  quests += "}", collectibles += "}", achievements += "}", daubs += "]", pool += "]", friends += "]";
  // The raw strings need the B delimiter because the record itself holds "()" values, whose )"
  // would end a plain raw string early. Backslashes stay as written, so the quotes in firstName
  // reach the parsers as JSON escapes.
  return std::string(R"B({"firstName":"Ann \"the daubist\"","lastName":"Lee","blobVersion":24,)B") +
         R"B("machinePreferences":[{"room":"R1","auto":true},{"room":"R2","auto":false}],)B" +
         R"B("installStatus":{"R1":"3","R2":"3","R3":"0"},"quests":)B" + quests +
         ",\"achievements\":" + achievements +
         R"B(,"monetization_factor":1.5,"virality_factor":0.25,"activity_factor":12.75,"monetization_count":3,)B"
         R"B("virality_count":7,"activity_count":140,"avatar":4,"xp":123456.0,"joiningDate":1700000000000.0,)B"
         R"B("giftReceivers":)B" +
         friends +
         R"B(,"lastLogin":1700500000000.0,"sessionsToday":5,"lastEnergyBonusTime":1700400000000.0,)B"
         R"B("lastCoinBonusTime":1700300000000.0,"requestedFriendsForEnergy":false,"energy":42,"bingosWon":310,)B"
         R"B("givenOutCoinsWhenNotPurchasing":true,"coins":98765.0,"gamesStarted":1200.0,"gamesFinished":1180.0,)B"
         R"B("dailyBonusTime":1700450000000.0,"powerUps":{"powerItem1":3,"powerItem2":0,"powerItem3":5,)B"
         R"B("powerItem4":1,"powerItem5":2,"powerItem6":0,"powerItem7":9,"powerItem8":4},)B"
         R"B("requestedCoinsFromFriends":false,"highestCoins":150000.0,"pageLike":true,"collectibles":)B" +
         collectibles +
         R"B(,"collectiblesRewardsEarned":true,"firstCollectibleGained":true,"giftCollectiblePool":)B" +
         pool + R"B(,"todaysGiftCollectible":"g_3","currentRank":12,"loginStreak":9,"dailyBonusStreak":4,)B" +
         R"B("daubSymbols":)B" + daubs +
         R"B(,"currentDaubSymbol":{"d_3":16711680},"eventId":["e1","e2"],"tutorialStarted":true,)B"
         R"B("tutorial1Completed":true,"tutorial2Completed":true,"queryParams":"()","ktObj":"()",)B"
         R"B("tutorialSkipped":false,"collectibleSetComplete":{"s_1":true}})B";
}

struct Fixture {
  std::string plainText = plainRecordText();
  engine::Dictionary* plain = nullptr;  // retained
  std::string typedText;                // as "User.getData" answers: no "Value" level
  Json::Value plainValue;
  // Everything the benchmarks read is prepared here, outside their timed loops. What outlives the
  // constructor is either retained or held by value, since the drain at the end lets go of the
  // pooled objects.
  Fixture() {
    engine::markMainThread();
    plain = static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(plainText));
    plain->retain();
    // The getData form: the sent form with its "Value" level taken away.
    auto* sent = static_cast<engine::Dictionary*>(
        QNDJSONParser::ParseData(QNDJSONParser::GetJsonString(ZPDynamoDBParser::encode(plain))));
    engine::Dictionary* stripped = engine::Dictionary::create();
    // Only the outermost wrapper of each member goes: {"coins":{"Value":T}} becomes {"coins":T},
    // and whatever T nests is left as encoded. The unchecked cast relies on encode() wrapping each
    // top-level member in a dictionary.
    for (const auto& [key, wrapper] : *sent)
      stripped->setObject(static_cast<engine::Dictionary*>(wrapper)->objectForKey("Value"), key);
    // Has to come before the drain, as stripped is not retained; the string is an independent
    // copy.
    typedText = QNDJSONParser::GetJsonString(stripped);
    Json::Reader().parse(plainText, plainValue);
    engine::AutoreleasePool::instance().drain();
  }
};

// The function-local static is built on the first call, which main() makes before any benchmark
// runs, so the set-up cost stays out of the timings and the benchmarks share one record.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void EncodeRecord(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::string wire = QNDJSONParser::GetJsonString(ZPDynamoDBParser::encode(f.plain));
    benchmark::DoNotOptimize(wire);
    // Drained in every iteration and inside the timing: the cost of freeing the temporary objects
    // belongs to the encoding, and they would otherwise pile up over the whole run.
    engine::AutoreleasePool::instance().drain();
  }
  // A rate counter is divided by the measured time, so 1000 iterations in half a second show as
  // 2000 records/s.
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EncodeRecord)->MinTime(1.0);

void DecodeRecord(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto* typed = static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(f.typedText));
    engine::Dictionary* plain = ZPDynamoDBParser::decode(typed);
    benchmark::DoNotOptimize(plain);
    // typed and plain are not retained here, so neither may be used after this drain.
    engine::AutoreleasePool::instance().drain();
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeRecord)->MinTime(1.0);

void JsoncppWriteRecord(benchmark::State& state) {
  Fixture& f = fixture();
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  for (auto _ : state) {
    std::string text = Json::writeString(builder, f.plainValue);
    benchmark::DoNotOptimize(text);
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(JsoncppWriteRecord)->MinTime(1.0);

void JsoncppParseRecord(benchmark::State& state) {
  Fixture& f = fixture();
  Json::CharReaderBuilder builder;
  // The reader is made once, outside the loop, so that only parsing is timed; newCharReader()
  // hands over ownership, hence the unique_ptr.
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    // A fresh root per iteration puts the tree's destruction inside the timing, as the drain does
    // for DecodeRecord.
    Json::Value root;
    std::string errors;
    bool ok = reader->parse(f.plainText.data(), f.plainText.data() + f.plainText.size(), &root, &errors);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(root);
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(JsoncppParseRecord)->MinTime(1.0);

using RatioReporter = benchsupport::TimeReporter;

}  // namespace

int main(int argc, char** argv) {
  Fixture& f = fixture();
  std::printf("record: %zu members, plain JSON %zu bytes, typed reply %zu bytes\n", f.plain->count(),
              f.plainText.size(), f.typedText.size());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Prints nothing when either benchmark has no recorded time, for instance when a command-line
  // filter left it out; the check for a positive reference also guards the division.
  auto ratio = [&](const char* ours, const char* reference) {
    auto a = reporter.seconds.find(ours), b = reporter.seconds.find(reference);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) return;
    // The times are per iteration in the benchmarks' default unit, nanoseconds, despite the map's
    // name. With 50000 for ours and 25000 for the reference this prints 20000 records/s and a
    // ratio of 2.00, so a value above 1 means ours is slower.
    std::printf("%s: %.0f records/s; ratio to %s: %.2f\n", ours, 1e9 / a->second / 1.0, reference,
                a->second / b->second);
  };
  ratio("EncodeRecord", "JsoncppWriteRecord");
  ratio("DecodeRecord", "JsoncppParseRecord");
  benchmark::Shutdown();
  return 0;
}
