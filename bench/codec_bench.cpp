// The multiplayer codec on the messages of a round (a room update with ten
// players, a four-card deal, a called-number update with every ball, a chat
// line) against jsoncpp alone on the same JSON texts: writing a parsed
// Json::Value, and parsing into one. The ratios are the codec's time over
// jsoncpp's, in one run.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <boost/make_shared.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Log.h"
#include "multiplayer/Codec.h"

namespace {

using namespace mp;

// Every message travels under the same outer command; its own kind is the "cmd" string that the
// caller has put inside params.
codec::ServerEvent response(DataObjectPtr params) {
  codec::ServerEvent ev;
  ev.type = EventType::EXTENSION_RESPONSE;
  ev.cmd = "gildvane";
  ev.params = std::move(params);
  return ev;
}

std::vector<codec::ServerEvent> makeEvents() {
  std::vector<codec::ServerEvent> events;

  DataObjectPtr update = DataObject::Create();
  update->PutUtfString("cmd", "update");
  DataArrayPtr vars = DataArray::Create();
  DataObjectPtr state = DataObject::Create();
  state->PutInt("gameState", 105);
  state->PutInt("timer", 12);
  // Each variable is stored in its array form, so the list ends with twelve entries: the state,
  // the player count and ten players.
  vars->AddDataArray(RoomVariable("gameState", DataValue::Object(state)).ToArray());
  vars->AddDataArray(RoomVariable("numPlayers", DataValue::Int(10)).ToArray());
  for (int i = 0; i < 10; ++i) {
    DataObjectPtr p = DataObject::Create();
    p->PutUtfString("_id", i < 8 ? "_bot" + std::to_string(i) : "ZP_10" + std::to_string(i));
    // The two escaped bytes are one non-ASCII letter in UTF-8, so the codecs also handle
    // multi-byte text. The y ends the second escape; a hex digit in its place would be read as
    // part of it.
    p->PutUtfString("firstName", "Pl\xc3\xa4yer " + std::to_string(i));
    p->PutInt("coins", 12000 + i * 37);
    p->PutInt("energy", 40 + i);
    p->PutInt("playerState", 1);
    p->PutInt("avatar", i % 6);
    p->PutInt("leaderBoardIndex", i);
    vars->AddDataArray(RoomVariable("player" + std::to_string(i), DataValue::Object(p)).ToArray());
  }
  update->PutDataArray("gameState", vars);
  DataObjectPtr info = DataObject::Create();
  info->PutInt("totalCards", 24);
  info->PutInt("totalBingos", 3);
  info->PutInt("gameState", 105);
  update->PutDataObject("roomInfo", info);
  events.push_back(response(update));

  DataObjectPtr deal = DataObject::Create();
  deal->PutUtfString("cmd", "CARDSELECTRESPONSE");
  deal->PutUtfString("result", "OK");
  DataObjectPtr cards = DataObject::Create();
  for (int c = 0; c < 4; ++c) {
    std::vector<int32_t> numbers;
    // Fills a card row by row: the column, cell % 5, picks a span of fifteen numbers, and the row
    // shifted by the card index picks one of them. On card 1, cell 7 is column 2, row 1, which
    // gives 30 + 1 + (1 + 1) % 15 = 33. The centre, cell 12, is 0.
    for (int cell = 0; cell < 25; ++cell)
      numbers.push_back(cell == 12 ? 0 : (cell % 5) * 15 + 1 + (cell / 5 + c) % 15);
    cards->PutIntArray(std::to_string(c), numbers);
  }
  deal->PutDataObject("playerCards", cards);
  events.push_back(response(deal));

  DataObjectPtr balls = DataObject::Create();
  balls->PutUtfString("cmd", "bingoNumberUpdate");
  balls->PutInt("remainingBingoBalls", 0);
  balls->PutInt("remainingBingo", 1);
  balls->PutInt("currentNumber", 75);
  DataObjectPtr list = DataObject::Create();
  // 31 and 75 share no factor, so the steps give each number from 1 to 75 exactly once, in
  // scattered order: 1, 32, 63, 19 and so on.
  for (int i = 0; i < 75; ++i) list->PutInt(std::to_string(i), (i * 31) % 75 + 1);
  balls->PutDataObject("bingoList", list);
  events.push_back(response(balls));

  DataObjectPtr chat = DataObject::Create();
  chat->PutUtfString("cmd", "CHAT_MESSAGE");
  DataObjectPtr line = DataObject::Create();
  line->PutUtfString("id", "ZP_104");
  line->PutUtfString("name", "Guest_104");
  line->PutUtfString("message", "Good luck everyone! \xe2\x98\x85");
  chat->PutDataObject("chat", line);
  events.push_back(response(chat));
  return events;
}

// Holds each message as an event, as text and as a Json::Value under the same index, so the
// benchmarks time only their own step. The byte count covers the JSON without framing and is the
// size that all four benchmarks report per iteration.
struct Documents {
  std::vector<codec::ServerEvent> events = makeEvents();
  std::vector<std::string> texts;
  std::vector<Json::Value> values;
  std::size_t bytes = 0;
  Documents() {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    for (const auto& ev : events) {
      std::string json, error;
      codec::encodeServerEvent(ev, json, error);
      texts.push_back(json);
      bytes += json.size();
      Json::Value v;
      reader->parse(json.data(), json.data() + json.size(), &v, &error);
      values.push_back(v);
    }
  }
};

// Built on the first call. main makes that call before the benchmarks start, which keeps the
// preparation out of the measured times.
const Documents& docs() {
  static const Documents d;
  return d;
}

void CodecEncode(benchmark::State& state) {
  const Documents& d = docs();
  std::string json, error, framed;
  for (auto _ : state) {
    for (const auto& ev : d.events) {
      codec::encodeServerEvent(ev, json, error);
      // Framing is timed with the encoding, while the jsoncpp write has no such step, so the ratio
      // includes its cost.
      framed = codec::frame(json);
      benchmark::DoNotOptimize(framed.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}
BENCHMARK(CodecEncode)->MinTime(1.0);

void JsoncppWrite(benchmark::State& state) {
  const Documents& d = docs();
  Json::StreamWriterBuilder b;
  // No indentation gives compact text, and emitUTF8 keeps non-ASCII characters as raw bytes
  // instead of escapes.
  b["indentation"] = "";
  b["emitUTF8"] = true;
  for (auto _ : state) {
    for (const auto& v : d.values) {
      std::string json = Json::writeString(b, v);
      benchmark::DoNotOptimize(json.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}
BENCHMARK(JsoncppWrite)->MinTime(1.0);

void CodecDecode(benchmark::State& state) {
  const Documents& d = docs();
  for (auto _ : state) {
    for (const auto& text : d.texts) {
      // A new event for each message puts both building and freeing its contents in the measured
      // time, as with the Json::Value in JsoncppParse.
      codec::ServerEvent ev;
      std::string error;
      bool ok = codec::decodeServerEvent(text, ev, error);
      benchmark::DoNotOptimize(ok);
      benchmark::DoNotOptimize(ev.params.get());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}
BENCHMARK(CodecDecode)->MinTime(1.0);

void JsoncppParse(benchmark::State& state) {
  const Documents& d = docs();
  Json::CharReaderBuilder b;
  Json::CharReaderBuilder::strictMode(&b.settings_);
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  for (auto _ : state) {
    for (const auto& text : d.texts) {
      Json::Value root;
      std::string errors;
      bool ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
      benchmark::DoNotOptimize(ok);
      benchmark::DoNotOptimize(root);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}
BENCHMARK(JsoncppParse)->MinTime(1.0);

class RatioReporter : public benchsupport::TimeReporter {
 public:
  // Looks the times up by function name, so both names must match the benchmark functions exactly.
  // Prints nothing when either has no time, for example because a filter left it out. A ratio of
  // 1.30 means ours took 30 percent longer.
  void ratio(const char* label, const char* ours, const char* reference) {
    auto a = seconds.find(ours);
    auto b = seconds.find(reference);
    if (a != seconds.end() && b != seconds.end() && b->second > 0)
      std::printf("ratio %s: %.2f\n", label, a->second / b->second);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::printf("documents: %zu messages, %zu bytes of JSON\n", docs().texts.size(), docs().bytes);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.ratio("codec encode / jsoncpp write", "CodecEncode", "JsoncppWrite");
  reporter.ratio("codec decode / jsoncpp parse", "CodecDecode", "JsoncppParse");
  benchmark::Shutdown();
  return 0;
}
