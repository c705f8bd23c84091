/*
 * Splits a player's typed fields between two stores: counters go to the ledger, other keys to the
 * record, and reading joins them again. Both writers first parse every entry into a list and check
 * the counters, and only then write, so a refusal thrown on the way leaves nothing half done. For
 * a keyed offset call, the lookup has to precede applying the offsets, and the echo is kept
 * afterwards within the same transaction.
 */
#include "backend/PlayerRecords.h"

#include <cmath>
#include <vector>

#include "backend/Backend.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {

// Coins and experience are reals; from 2^53 on a double no longer holds every
// whole number, so amounts and balances stay below it and integers stay exact.
constexpr double kRealLimit = 9007199254740992.0;

// Strict on both sides, so 2^53 itself is refused; NaN fails the comparison and is refused too.
bool inRealRange(double value) { return std::fabs(value) < kRealLimit; }

bool isCounter(const std::string& key) { return key == "coins" || key == "xp" || key == "energy"; }

struct ParsedField {
  std::string key;
  TypedEntry entry;
};

// Parses all fields or throws at the first bad one, naming it. An empty key skips the entry
// reader, so its reason is filled in separately.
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
    // Energy is kept as a 64-bit integer, so a fraction such as 1.5 is refused rather than
    // rounded.
    if (!integerOf(f.entry.value, energy)) refuse("must be a whole number");
    into.energy = energy;
  } else {
    double value = 0;
    numberOf(f.entry.value, value);  // checked by readWrappedEntry
    if (!inRealRange(value)) refuse("is out of range");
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
    // Runs even when the player already has a balance, so a malformed counter refuses the whole
    // save although its value would have been ignored.
    readCounter(f, start);
    hasCounters = true;
  }
  Json::Value echo(Json::objectValue);
  // Decided once before the loop, so that the echo names counters exactly when they are used to
  // open the balance below.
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
  // With no counter among the keys there is nothing to add, and the ledger is left untouched.
  if (echo.empty()) return echo;
  // The balance after the offsets must stay in range too: refused whole.
  Balance b = world.ledger().balance(player);
  int64_t energy = 0;
  // Each amount passed its own check, but the sum can still leave the range: 9007199254740991
  // coins plus 1 makes 2^53 and is refused. The energy sum is computed only to detect 64-bit
  // overflow.
  if (!inRealRange(b.coins + add.coins) || !inRealRange(b.xp + add.xp) ||
      __builtin_add_overflow(b.energy, add.energy, &energy))
    throw RpcFailure(kInvalidParams, "Invalid params: the offsets take the balance out of range");
  world.ledger().add(player, add, source);
  return echo;
}

bool findOffsetCall(World& world, const std::string& player, const std::string& key, Json::Value* echo) {
  if (key.empty()) return false;
  Statement find(world.db(), "SELECT echo FROM offset_calls WHERE player_id = ?1 AND call_key = ?2");
  find.bind(1, player).bind(2, key);
  if (!find.step()) return false;
  // Throws instead of returning false, because false tells the caller that the key is new and the
  // offsets would be applied a second time.
  if (!parseJson(find.text(0), *echo))
    throw RpcFailure(kInternalError, "Internal error: the kept reply of a call key is unreadable");
  return true;
}

void keepOffsetCall(World& world, const std::string& player, const std::string& key,
                    const Json::Value& echo) {
  if (key.empty()) return;
  Statement keep(world.db(), "INSERT INTO offset_calls (player_id, call_key, echo) VALUES (?1, ?2, ?3)");
  keep.bind(1, player).bind(2, key).bind(3, compactJson(echo)).run();
}

Json::Value readRecord(World& world, const std::string& player) {
  Json::Value data = world.records().read(player);
  Balance b = world.ledger().balance(player);
  // The ledger's values overwrite any entries of the same name in the record. Without a balance,
  // no counters are added.
  if (b.exists) {
    data["coins"] = bareEntry({"N", Json::Value(formatReal(b.coins))});
    data["xp"] = bareEntry({"N", Json::Value(formatReal(b.xp))});
    data["energy"] = bareEntry({"N", Json::Value(formatInteger(b.energy))});
  }
  return data;
}

}  // namespace localworld
