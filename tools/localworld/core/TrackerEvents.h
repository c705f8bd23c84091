// What the analytics endpoints received: the in-house tracker's events (one
// row per event id: a repeat of an id already kept is counted, not kept
// again), every in-house post with its counts, and the advanced analytics
// uploads with their fields and event lines. Calls must be made with the
// world's lock held.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "core/Database.h"

namespace localworld {

class TrackerEvents {
 public:
  // Creates the tables when missing.
  explicit TrackerEvents(Database& db);

  // Keeps the event unless its "event_id" is kept already; true when kept.
  // An event without an id is always kept.
  bool addEvent(const Json::Value& event, const std::string& userAgent);
  // One in-house post: its body and what became of its events.
  void addPost(const std::string& body, int kept, int repeats, const std::string& outcome);
  // One advanced analytics upload.
  void addUpload(const Json::Value& fields, const std::string& events);

  // [{"id", "receivedAt", "eventId", "event": {...}, "userAgent"}], oldest first.
  Json::Value events();
  // [{"id", "receivedAt", "kept", "repeats", "outcome", "bodyBytes"}], oldest first.
  Json::Value posts();
  // [{"id", "receivedAt", "fields": {...}, "lines": [...]}], oldest first.
  Json::Value uploads();
  // Empties the three tables.
  void clear();

 private:
  Database& db_;
};

}  // namespace localworld
