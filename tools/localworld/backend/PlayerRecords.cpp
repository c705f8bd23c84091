#include "backend/PlayerRecords.h"

#include <vector>

#include "backend/Backend.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {

bool isCounter(const std::string& key) { return key == "coins" || key == "xp" || key == "energy"; }

struct ParsedField {
  std::string key;
  TypedEntry entry;
};

std::vector<ParsedField> parseFields(const Json::Value& fields, const char* what) {
  std::vector<ParsedField> parsed;
  for (const auto& key : fields.getMemberNames()) {
    ParsedField f;
    f.key = key;
    std::string why;
    if (key.empty() || !readWrappedEntry(fields[key], f.entry, why)) {
      if (key.empty()) why = "empty key";
      throw RpcFailure(kInvalidParams, std::string("Invalid params: ") + what + " \"" + key + "\": " + why);
    }
    parsed.push_back(std::move(f));
  }
  return parsed;
}

// Reads one counter's value into the offsets; throws for a wrong tag or kind.
void readCounter(const ParsedField& f, Offsets& into) {
  auto refuse = [&](const char* why) {
    throw RpcFailure(kInvalidParams, "Invalid params: counter \"" + f.key + "\" " + why);
  };
  if (f.entry.tag != "N") refuse("must be a number (\"N\")");
  if (f.key == "energy") {
    int64_t energy = 0;
    if (!integerOf(f.entry.value, energy)) refuse("must be a whole number");
    into.energy = energy;
  } else {
    double value = 0;
    numberOf(f.entry.value, value);  // checked by readWrappedEntry
    (f.key == "coins" ? into.coins : into.xp) = value;
  }
}

}  // namespace

Json::Value saveRecordFields(World& world, const std::string& player, const Json::Value& fields,
                             const std::string& source) {
  std::vector<ParsedField> parsed = parseFields(fields, "field");
  Offsets start;
  bool hasCounters = false;
  for (const auto& f : parsed) {
    if (!isCounter(f.key)) continue;
    readCounter(f, start);
    hasCounters = true;
  }
  Json::Value echo(Json::objectValue);
  const bool opensBalance = hasCounters && !world.ledger().balance(player).exists;
  for (const auto& f : parsed) {
    if (isCounter(f.key)) {
      if (opensBalance) echo[f.key] = wrappedEntry(f.entry);
      continue;
    }
    world.records().put(player, f.key, f.entry);
    echo[f.key] = wrappedEntry(f.entry);
  }
  if (opensBalance) world.ledger().open(player, start, source);
  return echo;
}

Json::Value applyOffsets(World& world, const std::string& player, const Json::Value& offsets,
                         const std::string& source) {
  std::vector<ParsedField> parsed = parseFields(offsets, "offset");
  Offsets add;
  Json::Value echo(Json::objectValue);
  for (const auto& f : parsed) {
    if (!isCounter(f.key)) continue;
    readCounter(f, add);
    echo[f.key] = wrappedEntry(f.entry);
  }
  if (!echo.empty()) world.ledger().add(player, add, source);
  return echo;
}

Json::Value readRecord(World& world, const std::string& player) {
  Json::Value data = world.records().read(player);
  Balance b = world.ledger().balance(player);
  if (b.exists) {
    data["coins"] = bareEntry({"N", Json::Value(formatReal(b.coins))});
    data["xp"] = bareEntry({"N", Json::Value(formatReal(b.xp))});
    data["energy"] = bareEntry({"N", Json::Value(formatInteger(b.energy))});
  }
  return data;
}

}  // namespace localworld
