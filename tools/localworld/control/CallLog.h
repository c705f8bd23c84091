// The calls the backend answered, for tests to read: method, player, params
// and outcome, oldest first. Kept in memory only (never written to the log),
// bounded to the newest kMaxCalls. Thread-safe.
#pragma once

#include <json/value.h>

#include <deque>
#include <string>

#include "engine/ThreadAnnotations.h"

namespace localworld {

class CallLog {
 public:
  static constexpr size_t kMaxCalls = 10000;

  // outcome: "ok", "error CODE", or "fault KIND".
  void add(const std::string& method, const std::string& player, const Json::Value& params,
           const std::string& outcome);
  // [{seq, method, player, params, outcome}]
  Json::Value all() const;
  void clear();

 private:
  mutable engine::Mutex mutex_;
  std::deque<Json::Value> calls_ GUARDED_BY(mutex_);
  int64_t next_ GUARDED_BY(mutex_) = 1;
};

}  // namespace localworld
