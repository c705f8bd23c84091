// The game-data value objects: for every class, each key read into its member
// with its type (a full record, an empty one, one with values of the wrong
// kind), and the few operations beyond reading.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ValueObjectFields.h"
#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"
#include "game/session/BingoAudioVO.h"
#include "game/session/GameData.h"
#include "game/session/LevelVO.h"
#include "game/session/PowerUpPackVO.h"
#include "game/session/RewardVO.h"

namespace {

using vofields::Field;
using vofields::Kind;
using vofields::show;
using vofields::zeroFor;

// The JSON value and the expected reading of field number i of a full record;
// every key gets a value of its own, so a member read from another key shows.
struct Sample {
  std::string json, expected;
};
// checkClass calls this twice for a field, once to build the JSON and once for the expected
// reading, so the result must depend only on the arguments. The index keeps numbers of one kind
// apart: an Int field at index 3 gets 31, one at index 4 gets 41.
Sample sampleFor(const char* key, Kind kind, int i) {
  const std::string k = key;
  switch (kind) {
    case Kind::Text:
      return {"\"" + k + "-v\"", k + "-v"};
    case Kind::Int:
      return {std::to_string(i * 10 + 1), std::to_string(i * 10 + 1)};
    case Kind::Long: {  // beyond 32 bits
      // Index 2 gives 3 * 4294967296 + 2 = 12884901890. Its low 32 bits are just 2, so a reading
      // cut to 32 bits cannot match.
      const std::string v = std::to_string(4294967296LL * (i + 1) + i);
      return {v, v};
    }
    case Kind::Float:
      return {std::to_string(i) + ".5", show(i + 0.5)};
    case Kind::Double:
      // At this size neighbouring floats lie 64 apart, so the .25 survives only when the value is
      // read as a double.
      return {std::to_string(1000000000 + i) + ".25", show(1000000000.0 + i + 0.25)};
    case Kind::Bool:
      return {"true", "true"};
    case Kind::Dict:
      return {"{\"" + k + "\":" + std::to_string(i) + "}", "{\"" + k + "\":" + std::to_string(i) + "}"};
    case Kind::Array:
      return {"[" + std::to_string(i) + ",\"" + k + "\"]", "[" + std::to_string(i) + ",\"" + k + "\"]"};
  }
  return {};
}
class ValueObjects : public ::testing::Test {
 protected:
  void SetUp() override { engine::markMainThread(); }
  // The objects that read returns are autoreleased, so they stay valid until this drain and a test
  // needs no release for them.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }

  // A value object read from the JSON record (autoreleased).
  template <class T>
  static T* read(const std::string& json) {
    auto* record = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
    // ASSERT_NE cannot be used here, because it returns without a value and this method returns a
    // pointer.
    EXPECT_NE(record, nullptr) << json;
    T* vo = new T();
    vo->InitWithDictionary(record);
    // Compares pointers: the value object has to keep this very record, not a copy with equal
    // content.
    EXPECT_EQ(vo->getParameters(), record);
    return vo;
  }

  // Full, empty and wrongly typed records of one class.
  template <class T>
  static void checkClass(const char* name, const std::vector<Field<T>>& fields) {
    SCOPED_TRACE(name);
    std::string full = "{", wrong = "{";
    // One pass builds both records with the same keys. A single Int field "id" gives {"id":1} in
    // full and {"id":{"n":5}} in wrong.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const char* sep = i ? "," : "";
      full += sep + std::string("\"") + fields[i].key +
              "\":" + sampleFor(fields[i].key, fields[i].kind, int(i)).json;
      // A wrong value has to be one that the kind cannot convert. Scalars convert from each other,
      // as a number gives text and the text "5" gives 5, so they get a dictionary; Dict and Array
      // fields get a text.
      const bool container = fields[i].kind == Kind::Dict || fields[i].kind == Kind::Array;
      wrong += sep + std::string("\"") + fields[i].key + "\":" + (container ? "\"5\"" : "{\"n\":5}");
    }
    full += "}";
    wrong += "}";

    T* complete = read<T>(full);
    T* empty = read<T>("{}");
    T* mistyped = read<T>(wrong);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Field<T>& f = fields[i];
      SCOPED_TRACE(f.key);
      EXPECT_EQ(f.read(*complete), sampleFor(f.key, f.kind, int(i)).expected);
      EXPECT_EQ(f.read(*empty), zeroFor(f.kind)) << "an absent key";
      EXPECT_EQ(f.read(*mistyped), zeroFor(f.kind)) << "a value of another kind";
    }
  }
};

TEST_F(ValueObjects, EveryClassReadsEachKeyWithItsType) {
  // The lambda is generic because fields is a vector of a different Field<T> for each class; T is
  // recovered from the Object type that the element type names.
  vofields::forEachValueObjectClass([](const char*, const char* name, const auto& fields) {
    using T = typename std::decay_t<decltype(fields)>::value_type::Object;
    checkClass<T>(name, fields);
  });
}

TEST_F(ValueObjects, ScalarReadingsOfParsedValues) {
  struct Row {
    const char* json;  // the value under "v"
    std::string text;
    int integer;
    long long longValue;
    bool flag;
    double real;
  };
  // Text gives its leading number, so "12abc" is 12 and "yes" is 0, yet as a flag "yes" is true;
  // of the texts here only "false", "0" and the empty one are false. 9007199254740993 is 2^53 + 1,
  // which a double cannot hold, so it comes back as 9007199254740992, with the six decimals of a
  // real in its text.
  const Row rows[] = {
      {"42", "42", 42, 42, true, 42},
      {"2.9", "2.900000", 2, 2, true, 2.9},  // a real truncates into the integers
      {"-7", "-7", -7, -7, true, -7},
      {"true", "1", 1, 1, true, 1},
      {"false", "0", 0, 0, false, 0},
      {"\"false\"", "false", 0, 0, false, 0},
      {"\"0\"", "0", 0, 0, false, 0},
      {"\"\"", "", 0, 0, false, 0},
      {"null", "", 0, 0, false, 0},
      {"\"yes\"", "yes", 0, 0, true, 0},
      {"\"12abc\"", "12abc", 12, 12, true, 12},
      {"3000000000", "3000000000", INT_MAX, 3000000000LL, true, 3e9},  // clamped, not wrapped
      {"-3000000000", "-3000000000.000000", INT_MIN, -3000000000LL, true, -3e9},
      {"9007199254740993", "9007199254740992.000000", INT_MAX, 9007199254740992LL, true, 9007199254740992.0},
      {"1e30", "1000000000000000019884624838656.000000", INT_MAX, LLONG_MAX, true, 1e30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    auto* record = dynamic_cast<engine::Dictionary*>(
        quandor::QNDJSONParser::ParseData(std::string("{\"v\":") + row.json + "}"));
    ASSERT_NE(record, nullptr);
    engine::Object* v = record->objectForKey("v");
    EXPECT_EQ(zephrin::ZPBasicVO::TextValue(v), row.text);
    EXPECT_EQ(zephrin::ZPBasicVO::IntValue(v), row.integer);
    EXPECT_EQ(zephrin::ZPBasicVO::LongLongValue(v), row.longValue);
    EXPECT_EQ(zephrin::ZPBasicVO::BoolValue(v), row.flag);
    EXPECT_DOUBLE_EQ(zephrin::ZPBasicVO::DoubleValue(v), row.real);
    EXPECT_FLOAT_EQ(zephrin::ZPBasicVO::FloatValue(v), static_cast<float>(row.real));
  }
  // Null and containers read as absent.
  EXPECT_EQ(zephrin::ZPBasicVO::IntValue(nullptr), 0);
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(engine::Array::create()), "");
  EXPECT_FALSE(zephrin::ZPBasicVO::BoolValue(engine::Dictionary::create()));
}

TEST_F(ValueObjects, TextMemberOfANumericValueHoldsThatNumbersText) {
  auto* reward = read<gvb::RewardVO>(R"({"id": 50, "name": 1.5, "coins": "250"})");
  EXPECT_EQ(reward->getId(), "50");
  EXPECT_EQ(reward->getName(), "1.500000");
  EXPECT_EQ(reward->getCoins(), 250) << "and a number given as text reads as the number";
}

TEST_F(ValueObjects, PowerUpPackCountsComeFromItsPowerupsDictionary) {
  auto* pack = read<gvb::PowerUpPackVO>(R"({"id": "p1", "powerups": {"powerItem3": 5}})");
  const int counts[] = {pack->GetPowerItem1(), pack->GetPowerItem2(), pack->GetPowerItem3(),
                        pack->GetPowerItem4(), pack->GetPowerItem5(), pack->GetPowerItem6(),
                        pack->GetPowerItem7(), pack->GetPowerItem8()};
  // The array index starts at 0 and the item names at 1, so index 2 is powerItem3.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], i == 2 ? 5 : 0) << "powerItem" << i + 1;
  EXPECT_EQ(pack->GetPowerItem(0), 0);
  EXPECT_EQ(pack->GetPowerItem(9), 0);

  // Each count equals its item number, so a number mapped to another item fails in the loop below.
  // The last one is text and still reads as 8.
  auto* full = read<gvb::PowerUpPackVO>(
      R"({"powerups": {"powerItem1": 1, "powerItem2": 2, "powerItem3": 3, "powerItem4": 4,
                       "powerItem5": 5, "powerItem6": 6, "powerItem7": 7, "powerItem8": "8"}})");
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(full->GetPowerItem(n), n);

  // Without a dictionary under "powerups" the member is null, and the getter has to give 0 rather
  // than look into it.
  for (const char* json : {R"({})", R"({"powerups": [1, 2, 3]})", R"({"powerups": "powerItem1"})"}) {
    auto* none = read<gvb::PowerUpPackVO>(json);
    EXPECT_EQ(none->getPowerups(), nullptr) << json;
    EXPECT_EQ(none->GetPowerItem1(), 0) << json;
  }
}

TEST_F(ValueObjects, SoundEntryLoopsOnlyWithoutAPlayOnceTrack) {
  struct Row {
    const char* json;
    const char* name;
    bool loops;
  };
  // A playOnce text that is not empty replaces the name and turns looping off whatever shouldLoop
  // says. An empty or null playOnce counts as absent, leaving the name and shouldLoop to decide.
  const Row rows[] = {
      {R"({"name": "a", "shouldLoop": true, "playOnce": "b"})", "b", false},
      {R"({"name": "a", "shouldLoop": true, "playOnce": ""})", "a", true},
      {R"({"name": "a", "shouldLoop": true})", "a", true},
      {R"({"name": "a", "shouldLoop": true, "playOnce": null})", "a", true},
      {R"({"name": "a", "shouldLoop": false})", "a", false},
      {R"({"name": "a", "shouldLoop": false, "playOnce": "b"})", "b", false},
      {R"({})", "", false},
  };
  for (const Row& row : rows) {
    auto* sound = read<gvb::BingoAudioVO>(row.json);
    EXPECT_EQ(sound->GetAudioName(), row.name) << row.json;
    EXPECT_EQ(sound->ShouldLoopMusic(), row.loops) << row.json;
  }
}

TEST_F(ValueObjects, ValueObjectKeepsItsRecordAndHandsItBack) {
  auto* record = engine::Dictionary::createRetained();
  record->setObject(engine::String::create("7"), "id");
  auto* level = new gvb::LevelVO();  // autoreleased by its constructor
  // Must come before the drain, which drops the reference held by the pool and would otherwise
  // destroy the object.
  level->retain();
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(level->retainCount(), 1u) << "the creator holds it only through its own retain";
  level->InitWithDictionary(record);
  record->release();  // the value object keeps the record alive
  EXPECT_EQ(level->getId(), 7);
  EXPECT_EQ(level->GetAsDictionary(), level->getParameters());
  EXPECT_EQ(zephrin::ZPBasicVO::TextValue(level->GetAsDictionary()->objectForKey("id")), "7");
  level->release();
}

TEST_F(ValueObjects, GameDataHolderServesSheetsOfItsContent) {
  // The holder is one shared instance, so the checks of its initial state need to run before
  // anything else in the process stores game data.
  gvb::GameData* holder = gvb::GameData::GetInstance();
  EXPECT_FALSE(holder->getGameDataLoaded());
  EXPECT_NE(holder->getGameData(), nullptr);
  EXPECT_EQ(holder->getGameData()->count(), 0u);
  EXPECT_EQ(holder->GetSheetData("levels"), nullptr);

  auto* reply = dynamic_cast<engine::Dictionary*>(
      quandor::QNDJSONParser::ParseData(R"({"content": {"levels": [{"id": 0}]}})"));
  holder->StoreGameData(reply);
  EXPECT_TRUE(holder->getGameDataLoaded());
  EXPECT_EQ(holder->GetSheetData("levels"), nullptr) << "storing keeps nothing";

  holder->setGameData(reply);
  // The sheet is looked up under "content" in the reply, not at its top level.
  auto* levels = dynamic_cast<engine::Array*>(holder->GetSheetData("levels"));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->count(), 1u);
  EXPECT_EQ(holder->GetSheetData("rewards"), nullptr);
  // Clears the shared instance, so that the reply does not stay behind after this test.
  holder->setGameData(nullptr);
  EXPECT_EQ(holder->GetSheetData("levels"), nullptr);
}

}  // namespace
