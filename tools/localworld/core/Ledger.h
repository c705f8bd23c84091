// The per-player balance ledger: coins, experience and energy.
//
// Balances change only by adding accepted offsets (or by the first record
// write of a player without a balance), each change kept as an entry, so the
// backend and, later, the game server share one account per player. Calls must
// be made with the world's lock held, inside a transaction for writes. Player
// ids name accounts as accountOf (core/Accounts.h) says, so the backend's and
// the game server's names for one social player reach one balance.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "core/Database.h"

namespace localworld {

struct Balance {
  bool exists = false;  // false: the player has no balance yet (all zero)
  double coins = 0;
  double xp = 0;
  int64_t energy = 0;
};

struct Offsets {
  double coins = 0;
  double xp = 0;
  int64_t energy = 0;
};

class Ledger {
 public:
  explicit Ledger(Database& db) : db_(db) {}

  Balance balance(const std::string& player);
  // Adds the offsets to the balance (a missing balance starts at zero) and
  // records an entry naming its source (the method that brought it).
  void add(const std::string& player, const Offsets& offsets, const std::string& source);
  // Opens the balance of a player who has none, at the given values.
  void open(const std::string& player, const Offsets& start, const std::string& source);
  // The entries of one player, oldest first: [{source, coins, xp, energy}].
  Json::Value entries(const std::string& player);
  // Every balance: [{player, coins, xp, energy}], by player id.
  Json::Value all();

 private:
  void record(const std::string& player, const Offsets& change, const std::string& source);
  Database& db_;
};

}  // namespace localworld
