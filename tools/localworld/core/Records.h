// Player records in their typed form: one row per player and key, holding the
// entry {tag: value} exactly as it arrived (without the "Value" level).
// A write replaces the entries it names and keeps the others (merge per key).
// Calls must be made with the world's lock held, inside a transaction for writes.
// Player ids name accounts as accountOf (core/Accounts.h) says.
#pragma once

#include <json/value.h>

#include <string>

#include "core/Database.h"
#include "core/TypedForm.h"

namespace localworld {

class Records {
 public:
  explicit Records(Database& db) : db_(db) {}

  void put(const std::string& player, const std::string& key, const TypedEntry& entry);
  // key -> {tag: value}; an empty object for a player without a record.
  Json::Value read(const std::string& player);
  // Every player id that has a record, in id order.
  Json::Value players();

 private:
  Database& db_;
};

}  // namespace localworld
