/*
 * Maps the ids a player can arrive with to one account, and hands out new publisher ids. The
 * identities table is the shared state: publisherIdFor searches and fills it, and accountOf reads
 * it to turn a social or prefixed id into the publisher id that owns the rows. mergeSocialAliases
 * applies accountOf to stored rows and moves those kept under another id. Push keys, social links
 * and reward points sit in tables of their own, keyed by the ids exactly as the caller gives them.
 */
#include "core/Accounts.h"

#include <cstdio>
#include <vector>

#include "core/Time.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {
// Leaves out untouched when there is no row, so a caller that starts with an empty string can read
// "" as not found.
bool findOne(Statement& q, std::string& out) {
  if (!q.step()) return false;
  out = q.text(0);
  return true;
}
// The publisher id linked to social id, or "".
std::string linkedTo(Database& db, const std::string& socialId) {
  // Guests are stored with an empty social id, so a lookup for "" would match the oldest guest
  // instead of nobody.
  if (socialId.empty()) return std::string();
  Statement q(db, "SELECT publisher_id FROM identities WHERE social_id = ?1 ORDER BY seq LIMIT 1");
  q.bind(1, socialId);
  std::string found;
  findOne(q, found);
  return found;
}

// Whether the query, with ?1 bound to id, answers a row.
bool hasRows(Database& db, const char* sql, const std::string& id) {
  Statement q(db, sql);
  q.bind(1, id);
  return q.step();
}
}  // namespace

// Tries the id as a publisher id, then as a whole social id, then as a prefixed one. For
// "gvb_100001" the first two find nothing, the part after the underscore is "100001", and its
// linked publisher id is returned. An id that matches nowhere comes back unchanged, so the result
// is empty only for an empty player.
std::string accountOf(Database& db, const std::string& player) {
  if (player.empty() || hasRows(db, "SELECT 1 FROM identities WHERE publisher_id = ?1", player))
    return player;
  std::string found = linkedTo(db, player);
  if (!found.empty()) return found;
  // Cuts at the first underscore, so "a_b_1" is looked up as "b_1". A trailing underscore leaves
  // "", which linkedTo answers with "".
  const std::size_t underscore = player.find('_');
  if (underscore != std::string::npos) found = linkedTo(db, player.substr(underscore + 1));
  return found.empty() ? player : found;
}

// Opens its own transaction, so it must not be called inside another one: SQLite refuses a nested
// BEGIN.
void mergeSocialAliases(Database& db) {
  // The ids are collected before any update, because the loop below changes the same tables this
  // query reads. The inner block also ends the query before the transaction begins.
  std::vector<std::string> aliases;
  {
    Statement q(db,
                "SELECT DISTINCT player_id FROM records UNION SELECT player_id FROM ledger "
                "UNION SELECT player_id FROM ledger_entries");
    while (q.step()) aliases.push_back(q.text(0));
  }
  Transaction t(db);
  for (const std::string& alias : aliases) {
    const std::string account = accountOf(db, alias);
    if (account == alias) continue;
    // If two aliases lead to one account, the first one handled moves its records; the second then
    // finds the account occupied and keeps its rows where they are.
    if (!hasRows(db, "SELECT 1 FROM records WHERE player_id = ?1", account)) {
      Statement move(db, "UPDATE records SET player_id = ?2 WHERE player_id = ?1");
      move.bind(1, alias).bind(2, account).run();
    }
    // The balance and its entries move under one condition, so a moved balance keeps the history
    // that explains it.
    if (!hasRows(db, "SELECT 1 FROM ledger WHERE player_id = ?1", account)) {
      Statement move(db, "UPDATE ledger SET player_id = ?2 WHERE player_id = ?1");
      move.bind(1, alias).bind(2, account).run();
      Statement entries(db, "UPDATE ledger_entries SET player_id = ?2 WHERE player_id = ?1");
      entries.bind(1, alias).bind(2, account).run();
    }
  }
  t.commit();
}

// A social id decides before the device does, so two social players sharing a device get separate
// accounts.
std::string Accounts::publisherIdFor(const DeviceIds& ids) {
  std::string found;
  if (!ids.socialId.empty()) {
    Statement bySocial(db_, "SELECT publisher_id FROM identities WHERE social_id = ?1 ORDER BY seq LIMIT 1");
    bySocial.bind(1, ids.socialId);
    if (findOne(bySocial, found)) {
      touch(found, ids);
      return found;
    }
    if (!ids.deviceId.empty()) {
      // A guest of this device signing in: the guest's id now belongs to the account.
      Statement guest(db_,
                      "SELECT publisher_id FROM identities WHERE device_id = ?1 AND social_id = '' "
                      "ORDER BY seq LIMIT 1");
      // The query's empty social_id condition keeps a row already linked to another social player
      // from being relinked to this one.
      guest.bind(1, ids.deviceId);
      if (findOne(guest, found)) {
        Statement link(db_, "UPDATE identities SET social_id = ?2 WHERE publisher_id = ?1");
        link.bind(1, found).bind(2, ids.socialId).run();
        touch(found, ids);
        return found;
      }
    }
    // Reached when the social id is new and the device has no unlinked guest, even if the device
    // is already known through another social player.
    return issue(ids);
  }
  if (!ids.deviceId.empty()) {
    // Without a social id the oldest identity of the device wins, linked or not, so a device whose
    // first player has signed in keeps getting that account.
    Statement byDevice(db_, "SELECT publisher_id FROM identities WHERE device_id = ?1 ORDER BY seq LIMIT 1");
    byDevice.bind(1, ids.deviceId);
    if (findOne(byDevice, found)) {
      touch(found, ids);
      return found;
    }
  }
  return issue(ids);
}

// The id is built from the row's own sequence number, so the row has to be inserted first and
// named second. The caller's transaction keeps a row without a publisher id from being left
// behind.
std::string Accounts::issue(const DeviceIds& ids) {
  Statement ins(db_,
                "INSERT INTO identities (device_id, social_id, vendor_id, advertising_id, created_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5)");
  ins.bind(1, ids.deviceId).bind(2, ids.socialId).bind(3, ids.vendorId).bind(4, ids.advertisingId);
  ins.bind(5, unixWholeSecondsNow()).run();
  char buf[32];
  // Sequence number 42 gives "ZP_00000042". Eight digits is a minimum width, so larger numbers
  // make longer ids, and 32 characters hold even the longest 64-bit value.
  std::snprintf(buf, sizeof buf, "ZP_%08lld", static_cast<long long>(db_.lastInsertId()));
  Statement name(db_, "UPDATE identities SET publisher_id = ?1 WHERE seq = ?2");
  // An UPDATE does not change SQLite's last insert id, so this still names the row inserted above.
  name.bind(1, std::string(buf)).bind(2, db_.lastInsertId()).run();
  return buf;
}

// Overwrites both identifiers with what the request brought, including empty ones. The device id
// of the row stays as first stored.
void Accounts::touch(const std::string& publisherId, const DeviceIds& ids) {
  Statement up(db_, "UPDATE identities SET vendor_id = ?2, advertising_id = ?3 WHERE publisher_id = ?1");
  up.bind(1, publisherId).bind(2, ids.vendorId).bind(3, ids.advertisingId).run();
}

void Accounts::savePushKey(const std::string& player, const std::string& platform,
                           const std::string& registration) {
  // One registration is kept per player and platform; a newer one replaces it.
  Statement up(db_,
               "INSERT INTO push_keys (player_id, platform, registration_id) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(player_id, platform) DO UPDATE SET registration_id = ?3");
  up.bind(1, player).bind(2, platform).bind(3, registration).run();
}

void Accounts::linkSocial(const std::string& publisherId, const std::string& prefixedId,
                          const Json::Value& profile) {
  // A prefixed id has one row, so linking it again moves it to the new publisher id with a fresh
  // profile and time. accountOf reads identities and not this table, so a link made here does not
  // change which account an id names.
  Statement up(
      db_,
      "INSERT INTO social_links (prefixed_id, publisher_id, profile, linked_at) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(prefixed_id) DO UPDATE SET publisher_id = ?2, profile = ?3, linked_at = ?4");
  up.bind(1, prefixedId).bind(2, publisherId).bind(3, compactJson(profile)).bind(4, unixWholeSecondsNow());
  up.run();
}

// The first call stores points as the total and later ones add to it: 50 and then 25 returns 75.
// The total is read back so that the result is what the table holds.
double Accounts::addRewardPoints(const std::string& player, double points) {
  Statement up(db_,
               "INSERT INTO reward_points (player_id, total) VALUES (?1, ?2) "
               "ON CONFLICT(player_id) DO UPDATE SET total = total + ?2");
  up.bind(1, player).bind(2, points).run();
  Statement q(db_, "SELECT total FROM reward_points WHERE player_id = ?1");
  q.bind(1, player);
  return q.step() ? q.real(0) : points;
}

}  // namespace localworld
