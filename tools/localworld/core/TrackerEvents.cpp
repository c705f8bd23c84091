/*
 * Keeps what the analytics endpoints received in three SQLite tables and reads them back as JSON
 * arrays. Events and upload fields are stored as compact JSON text and parsed again on reading,
 * while a post leaves only its size, counts and outcome. The class holds just a reference to the
 * database, so its state lives in the tables, which the constructor creates before any other
 * method can need them.
 */
#include "core/TrackerEvents.h"

#include "core/Time.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {
// The unique index is partial: it covers only rows with an event_id, so a repeated id is refused
// by the database while rows without one may be many. IF NOT EXISTS lets the script run at each
// start without touching rows already kept.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tracker_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_at INTEGER NOT NULL,
  event_id TEXT,
  event TEXT NOT NULL,
  user_agent TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS tracker_events_by_id ON tracker_events(event_id) WHERE event_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS tracker_posts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_at INTEGER NOT NULL,
  body_bytes INTEGER NOT NULL,
  kept INTEGER NOT NULL,
  repeats INTEGER NOT NULL,
  outcome TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS aam_uploads (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_at INTEGER NOT NULL,
  fields TEXT NOT NULL,
  events TEXT NOT NULL);
)sql";
}  // namespace

TrackerEvents::TrackerEvents(Database& db) : db_(db) { db_.execScript(kSchema); }

bool TrackerEvents::addEvent(const Json::Value& event, const std::string& userAgent) {
  // isObject() must come first, since looking up a key in a JSON text or array is an error in
  // jsoncpp. An "event_id" that is a number or an empty text counts as no id.
  const bool hasId =
      event.isObject() && event["event_id"].isString() && !event["event_id"].asString().empty();
  if (hasId) {
    Statement q(db_, "SELECT 1 FROM tracker_events WHERE event_id = ?1");
    q.bind(1, event["event_id"].asString());
    // Returning here, before the insert, keeps the first copy of the event and lets the caller
    // count this one as a repeat.
    if (q.step()) return false;
  }
  Statement ins(
      db_, "INSERT INTO tracker_events (received_at, event_id, event, user_agent) VALUES (?1, ?2, ?3, ?4)");
  ins.bind(1, unixWholeSecondsNow());
  if (hasId)
    ins.bind(2, event["event_id"].asString());
  else
    ins.bindNull(2);
  ins.bind(3, compactJson(event)).bind(4, userAgent).run();
  return true;
}

void TrackerEvents::addPost(const std::string& body, int kept, int repeats, const std::string& outcome) {
  Statement ins(
      db_,
      "INSERT INTO tracker_posts (received_at, body_bytes, kept, repeats, outcome) VALUES (?1, ?2, ?3, "
      "?4, ?5)");
  ins.bind(1, unixWholeSecondsNow())
      .bind(2, static_cast<int64_t>(body.size()))
      .bind(3, static_cast<int64_t>(kept))
      .bind(4, static_cast<int64_t>(repeats))
      .bind(5, outcome)
      .run();
}

void TrackerEvents::addUpload(const Json::Value& fields, const std::string& events) {
  Statement ins(db_, "INSERT INTO aam_uploads (received_at, fields, events) VALUES (?1, ?2, ?3)");
  ins.bind(1, unixWholeSecondsNow()).bind(2, compactJson(fields)).bind(3, events).run();
}

Json::Value TrackerEvents::events() {
  Statement q(db_, "SELECT id, received_at, event_id, event, user_agent FROM tracker_events ORDER BY id");
  Json::Value out(Json::arrayValue);
  while (q.step()) {
    Json::Value row(Json::objectValue);
    row["id"] = static_cast<Json::Int64>(q.integer(0));
    row["receivedAt"] = static_cast<Json::Int64>(q.integer(1));
    // An event kept without an id is reported with a JSON null, so the key is present in each row.
    row["eventId"] = q.isNull(2) ? Json::Value() : Json::Value(q.text(2));
    Json::Value event;
    parseJson(q.text(3), event);
    row["event"] = event;
    row["userAgent"] = q.text(4);
    out.append(row);
  }
  return out;
}

Json::Value TrackerEvents::posts() {
  Statement q(db_,
              "SELECT id, received_at, body_bytes, kept, repeats, outcome FROM tracker_posts ORDER BY id");
  Json::Value out(Json::arrayValue);
  while (q.step()) {
    Json::Value row(Json::objectValue);
    row["id"] = static_cast<Json::Int64>(q.integer(0));
    row["receivedAt"] = static_cast<Json::Int64>(q.integer(1));
    row["bodyBytes"] = static_cast<Json::Int64>(q.integer(2));
    row["kept"] = static_cast<Json::Int64>(q.integer(3));
    row["repeats"] = static_cast<Json::Int64>(q.integer(4));
    row["outcome"] = q.text(5);
    out.append(row);
  }
  return out;
}

Json::Value TrackerEvents::uploads() {
  Statement q(db_, "SELECT id, received_at, fields, events FROM aam_uploads ORDER BY id");
  Json::Value out(Json::arrayValue);
  while (q.step()) {
    Json::Value row(Json::objectValue);
    row["id"] = static_cast<Json::Int64>(q.integer(0));
    row["receivedAt"] = static_cast<Json::Int64>(q.integer(1));
    Json::Value fields;
    parseJson(q.text(2), fields);
    row["fields"] = fields;
    Json::Value lines(Json::arrayValue);
    const std::string events = q.text(3);
    std::size_t start = 0;
    // Splits the stored text at line feeds. "a\nb" gives "a" from 0 to 1, then "b" from 2 to 3,
    // and start becomes 4, past the size. The <= means a text ending in a line feed yields a last
    // empty line; the empty() test makes an empty text yield no lines instead of one.
    while (!events.empty() && start <= events.size()) {
      std::size_t end = events.find('\n', start);
      if (end == std::string::npos) end = events.size();
      lines.append(events.substr(start, end - start));
      start = end + 1;
    }
    row["lines"] = lines;
    out.append(row);
  }
  return out;
}

// Leaves sqlite_sequence alone, so ids go on from where they were. World::reset() also clears that
// table, and ids then start at 1 again.
void TrackerEvents::clear() {
  db_.execScript("DELETE FROM tracker_events; DELETE FROM tracker_posts; DELETE FROM aam_uploads;");
}

}  // namespace localworld
