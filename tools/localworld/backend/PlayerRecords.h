// Writes of player records and offsets, shared by the save methods.
//
// Both validate every entry before writing anything, so a call is applied
// whole or not at all, and must run with the world's lock held inside a
// transaction. The counters coins, xp and energy live in the ledger, never in
// the record: they change by offsets only.
#pragma once

#include <json/value.h>

#include <string>

#include "core/World.h"

namespace localworld {

// Merges typed fields ({key: {"Value": {tag: value}}}) into the player's
// record, key by key; keys not named keep their entries. Counter fields open
// the balance of a player who has none (a new player's first whole save) and
// are ignored otherwise. Returns the echo of what was saved, with the "Value"
// level. Throws RpcFailure for a malformed entry.
Json::Value saveRecordFields(World& world, const std::string& player, const Json::Value& fields,
                             const std::string& source);

// Adds typed offsets of the counters ({"coins"|"xp"|"energy": {"Value": {"N": n}}})
// to the player's balance. Other keys are not accepted and left out of the
// echo. Returns the echo of the accepted offsets, with the "Value" level.
// Throws RpcFailure for a malformed entry, a fractional energy, an amount or
// a resulting balance out of range (coins and xp from +-2^53 on, where a
// double stops holding every whole number; energy beyond 64 bits); then nothing is applied.
Json::Value applyOffsets(World& world, const std::string& player, const Json::Value& offsets,
                         const std::string& source);

// Offset calls that carry a key are applied once per (player, key): the echo
// of the first is kept, and a repeat is answered with it. findOffsetCall gives
// the kept echo (false for an empty or unknown key); keepOffsetCall keeps one
// (nothing for an empty key).
bool findOffsetCall(World& world, const std::string& player, const std::string& key, Json::Value* echo);
void keepOffsetCall(World& world, const std::string& player, const std::string& key, const Json::Value& echo);

// The record as "User.getData" answers it: key -> {tag: value}, the counters
// taken from the ledger.
Json::Value readRecord(World& world, const std::string& player);

}  // namespace localworld
