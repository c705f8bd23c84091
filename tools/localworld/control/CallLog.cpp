/*
 * Keeps a bounded in-memory list of answered calls, numbered in order of arrival.
 */
#include "control/CallLog.h"

namespace localworld {

void CallLog::add(const std::string& method, const std::string& player, const Json::Value& params,
                  const std::string& outcome) {
  Json::Value call(Json::objectValue);
  call["method"] = method;
  call["player"] = player;
  call["params"] = params;
  call["outcome"] = outcome;
  engine::MutexLock lock(mutex_);
  // Numbered under the lock, so list order and seq order agree; dropping old calls never
  // renumbers, so after 10001 calls the list starts at seq 2.
  call["seq"] = static_cast<Json::Int64>(next_++);
  calls_.push_back(std::move(call));
  if (calls_.size() > kMaxCalls) calls_.pop_front();
}

Json::Value CallLog::all() const {
  engine::MutexLock lock(mutex_);
  Json::Value out(Json::arrayValue);
  for (const auto& c : calls_) out.append(c);
  return out;
}

void CallLog::clear() {
  engine::MutexLock lock(mutex_);
  calls_.clear();
  next_ = 1;
}

}  // namespace localworld
