/*
 * Sets up the world's database and empties it again. The constructor opens the file, loads the
 * fixtures, creates the missing tables and then merges social aliases; reset() deletes the rows
 * but keeps the tables. The two SQL scripts belong together: a table added to the schema also
 * needs a line in the reset script, or its rows outlive a reset.
 */
#include "core/World.h"

namespace localworld {

namespace {
// Runs at each start, so each CREATE has IF NOT EXISTS and an existing database keeps its rows.
// CHECK (id = 1) on a primary key holds offerwall_balance and social_session to one row at most.
// publisher_id may be NULL in many identities, since SQLite's UNIQUE lets NULLs repeat.
const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS identities (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  publisher_id TEXT UNIQUE,
  device_id TEXT NOT NULL,
  social_id TEXT NOT NULL,
  vendor_id TEXT NOT NULL,
  advertising_id TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS identities_device ON identities (device_id);
CREATE INDEX IF NOT EXISTS identities_social ON identities (social_id);
CREATE TABLE IF NOT EXISTS records (
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  tag TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, key));
CREATE TABLE IF NOT EXISTS ledger (
  player_id TEXT PRIMARY KEY,
  coins REAL NOT NULL,
  xp REAL NOT NULL,
  energy INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS offset_calls (
  player_id TEXT NOT NULL,
  call_key TEXT NOT NULL,
  echo TEXT NOT NULL,
  PRIMARY KEY (player_id, call_key));
CREATE TABLE IF NOT EXISTS ledger_entries (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL,
  source TEXT NOT NULL,
  coins REAL NOT NULL,
  xp REAL NOT NULL,
  energy INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS push_keys (
  player_id TEXT NOT NULL,
  platform TEXT NOT NULL,
  registration_id TEXT NOT NULL,
  PRIMARY KEY (player_id, platform));
CREATE TABLE IF NOT EXISTS social_links (
  prefixed_id TEXT PRIMARY KEY,
  publisher_id TEXT NOT NULL,
  profile TEXT NOT NULL,
  linked_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS reward_points (
  player_id TEXT PRIMARY KEY,
  total REAL NOT NULL);
CREATE TABLE IF NOT EXISTS purchases (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  transaction_id TEXT UNIQUE NOT NULL,
  player_id TEXT NOT NULL,
  product TEXT NOT NULL,
  answer TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS zrc_members (
  email TEXT PRIMARY KEY,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  gender TEXT NOT NULL,
  points REAL NOT NULL,
  joining_date INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS zrc_purchases (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  app_id TEXT NOT NULL,
  item TEXT NOT NULL,
  amount TEXT NOT NULL,
  platform TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS offerwall_balance (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  points INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS social_session (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  player_id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS social_events (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  body TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS error_reports (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_at INTEGER NOT NULL,
  body TEXT NOT NULL,
  fields TEXT NOT NULL,
  user_agent TEXT NOT NULL);
)sql";

// The tracker and upload tables are not in the schema above; the TrackerEvents constructor creates
// them. Deleting from sqlite_sequence restarts the AUTOINCREMENT counters, so new rows number from
// 1 again.
const char* kReset = R"sql(
DELETE FROM identities;
DELETE FROM records;
DELETE FROM ledger;
DELETE FROM ledger_entries;
DELETE FROM offset_calls;
DELETE FROM push_keys;
DELETE FROM social_links;
DELETE FROM reward_points;
DELETE FROM error_reports;
DELETE FROM purchases;
DELETE FROM zrc_members;
DELETE FROM zrc_purchases;
DELETE FROM offerwall_balance;
DELETE FROM social_session;
DELETE FROM social_events;
DELETE FROM tracker_events;
DELETE FROM tracker_posts;
DELETE FROM aam_uploads;
DELETE FROM sqlite_sequence;
)sql";
}  // namespace

// Members are built in the order World.h declares them, so db_ is open before the stores that
// refer to it. Those stores are built before the schema below has run, so on a new file their
// constructors cannot count on its tables.
World::World(const std::string& dbPath, const std::string& fixturesDir)
    : db_(dbPath), fixtures_(Fixtures::load(fixturesDir)) {
  db_.execScript(kSchema);
  // Comes after the schema, so that the tables are there even in a new file.
  mergeSocialAliases(db_);
}

void World::reset() {
  // The lock is taken here, so call this from outside withLock() and transact(), which hold the
  // same mutex.
  engine::MutexLock lock(mutex_);
  // One transaction for the whole script, so a failure part way does not leave some tables emptied
  // and others full.
  Transaction t(db_);
  db_.execScript(kReset);
  t.commit();
}

}  // namespace localworld
