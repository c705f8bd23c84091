/*
 * Stores typed record entries one row per account and key, and rebuilds them as one JSON object.
 * put and read both resolve the player through accountOf, so an entry written under a social id is
 * found under the linked publisher id too.
 */
#include "core/Records.h"

#include "core/Accounts.h"
#include "core/Time.h"

namespace localworld {

void Records::put(const std::string& player, const std::string& key, const TypedEntry& entry) {
  // The conflict clause rewrites the tag together with the value, so an entry that changes its
  // type does not keep the old tag.
  Statement up(db_,
               "INSERT INTO records (player_id, key, tag, value, updated_at) VALUES (?1, ?2, ?3, ?4, ?5) "
               "ON CONFLICT(player_id, key) DO UPDATE SET tag = ?3, value = ?4, updated_at = ?5");
  up.bind(1, accountOf(db_, player)).bind(2, key).bind(3, entry.tag).bind(4, compactJson(entry.value));
  up.bind(5, unixWholeSecondsNow()).run();
}

Json::Value Records::read(const std::string& player) {
  Statement q(db_, "SELECT key, tag, value FROM records WHERE player_id = ?1 ORDER BY rowid");
  q.bind(1, accountOf(db_, player));
  Json::Value out(Json::objectValue);
  while (q.step()) {
    TypedEntry entry;
    entry.tag = q.text(1);
    // A value that does not parse leaves out its own key, and the rest of the record is still
    // returned.
    if (!parseJson(q.text(2), entry.value)) continue;  // only our own writes are stored
    out[q.text(0)] = bareEntry(entry);
  }
  return out;
}

// Returns account ids as stored; DISTINCT is needed because a player has one row per key.
Json::Value Records::players() {
  Statement q(db_, "SELECT DISTINCT player_id FROM records ORDER BY player_id");
  Json::Value out(Json::arrayValue);
  while (q.step()) out.append(q.text(0));
  return out;
}

}  // namespace localworld
