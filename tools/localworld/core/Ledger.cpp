/*
 * Keeps a running balance per account and a log of the changes behind it. Public methods that take
 * a player id pass it through accountOf first, so the names of one linked player reach the same
 * rows. Writes change the ledger row and then call record, and the two belong in one caller
 * transaction so that balance and log stay in step.
 */
#include "core/Ledger.h"

#include "core/Accounts.h"
#include "core/Time.h"

namespace localworld {

namespace {
// Gives all and entries the same field names for the amounts.
Json::Value balanceJson(const std::string& player, double coins, double xp, int64_t energy) {
  Json::Value row(Json::objectValue);
  row["player"] = player;
  row["coins"] = coins;
  row["xp"] = xp;
  row["energy"] = static_cast<Json::Int64>(energy);
  return row;
}
}  // namespace

Balance Ledger::balance(const std::string& player) {
  Statement q(db_, "SELECT coins, xp, energy FROM ledger WHERE player_id = ?1");
  q.bind(1, accountOf(db_, player));
  // Without a row the default Balance is returned: exists is false and the amounts are zero, which
  // differs from a stored balance of zero.
  Balance b;
  if (q.step()) {
    b.exists = true;
    b.coins = q.real(0);
    b.xp = q.real(1);
    b.energy = q.integer(2);
  }
  return b;
}

void Ledger::add(const std::string& playerId, const Offsets& offsets, const std::string& source) {
  const std::string player = accountOf(db_, playerId);
  // One statement covers both cases: a new player gets the offsets as the balance, an existing one
  // has them added. With 100 coins, an offset of -30 leaves 70. Doing the sum inside SQL avoids a
  // separate read.
  Statement up(db_,
               "INSERT INTO ledger (player_id, coins, xp, energy) VALUES (?1, ?2, ?3, ?4) "
               "ON CONFLICT(player_id) DO UPDATE SET coins = coins + ?2, xp = xp + ?3, energy = energy + ?4");
  up.bind(1, player).bind(2, offsets.coins).bind(3, offsets.xp).bind(4, offsets.energy).run();
  record(player, offsets, source);
}

void Ledger::open(const std::string& playerId, const Offsets& start, const std::string& source) {
  const std::string player = accountOf(db_, playerId);
  Statement ins(db_, "INSERT OR IGNORE INTO ledger (player_id, coins, xp, energy) VALUES (?1, ?2, ?3, ?4)");
  ins.bind(1, player).bind(2, start.coins).bind(3, start.xp).bind(4, start.energy).run();
  record(player, start, source);
}

// Expects an account id that accountOf has already resolved, as its callers pass; a raw social id
// would put the entry where entries does not look once the player is linked.
void Ledger::record(const std::string& player, const Offsets& change, const std::string& source) {
  Statement ins(db_,
                "INSERT INTO ledger_entries (player_id, source, coins, xp, energy, at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  ins.bind(1, player).bind(2, source).bind(3, change.coins).bind(4, change.xp).bind(5, change.energy);
  ins.bind(6, unixWholeSecondsNow()).run();
}

Json::Value Ledger::entries(const std::string& player) {
  Statement q(db_, "SELECT source, coins, xp, energy FROM ledger_entries WHERE player_id = ?1 ORDER BY seq");
  q.bind(1, accountOf(db_, player));
  Json::Value out(Json::arrayValue);
  while (q.step()) {
    Json::Value row = balanceJson(player, q.real(1), q.real(2), q.integer(3));
    // The whole list belongs to the one player asked for, so the name is taken out of each row.
    row.removeMember("player");
    row["source"] = q.text(0);
    out.append(row);
  }
  return out;
}

// Lists the stored account ids, so a linked social player appears under the publisher id.
Json::Value Ledger::all() {
  Statement q(db_, "SELECT player_id, coins, xp, energy FROM ledger ORDER BY player_id");
  Json::Value out(Json::arrayValue);
  while (q.step()) out.append(balanceJson(q.text(0), q.real(1), q.real(2), q.integer(3)));
  return out;
}

}  // namespace localworld
