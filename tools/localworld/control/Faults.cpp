/*
 * Turns a test's JSON request into a fault and keeps the faults until calls use them up.
 * parseFault checks the request and fills the fault, add queues copies of it under the method's
 * name, and take removes one copy per call. One table of kind names serves both parsing and
 * listing, so pending shows the same words that a request uses.
 */
#include "control/Faults.h"

namespace localworld {

namespace {
const std::pair<const char*, Fault::Kind> kKinds[] = {
    {"error", Fault::Kind::Error},       {"http500", Fault::Kind::Http500}, {"garbage", Fault::Kind::Garbage},
    {"noresult", Fault::Kind::NoResult}, {"empty", Fault::Kind::Empty},     {"result", Fault::Kind::Result},
    {"delay", Fault::Kind::Delay},
};
constexpr int kMaxTimes = 1000;
constexpr int kMaxDelayMs = 600000;
}  // namespace

const char* kindName(Fault::Kind kind) {
  for (const auto& k : kKinds)
    if (k.second == kind) return k.first;
  return "?";
}

// On false the outputs may already be partly written, so the caller must discard them. Optional
// fields that are absent leave the fault's own defaults in place, so pass a fresh Fault.
bool parseFault(const Json::Value& body, std::string& method, Fault& fault, int& times, std::string& why) {
  if (!body.isObject()) {
    why = "the body must be a JSON object";
    return false;
  }
  if (!body["method"].isString() || body["method"].asString().empty()) {
    why = "\"method\" must be a method name (or \"*\")";
    return false;
  }
  method = body["method"].asString();
  const Json::Value& kind = body["kind"];
  bool known = false;
  for (const auto& k : kKinds) {
    if (kind.isString() && kind.asString() == k.first) {
      fault.kind = k.second;
      known = true;
    }
  }
  if (!known) {
    why = "\"kind\" must be one of error, http500, garbage, noresult, empty, result, delay";
    return false;
  }
  // A missing or null field passes and leaves out unchanged. The isInt test runs first because
  // asInt throws on values it cannot convert. With "times" the range is 1 to 1000, so 1001 is
  // refused and the reason names both limits.
  auto intField = [&](const char* name, int low, int high, int& out) {
    const Json::Value& v = body[name];
    if (v.isNull()) return true;
    if (!v.isInt() || v.asInt() < low || v.asInt() > high) {
      why = std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
            std::to_string(high);
      return false;
    }
    out = v.asInt();
    return true;
  };
  times = 1;
  if (!intField("times", 1, kMaxTimes, times) || !intField("delayMs", 0, kMaxDelayMs, fault.delayMs))
    return false;
  if (!intField("code", -2147483647, 2147483647, fault.code)) return false;
  if (body.isMember("message")) {
    if (!body["message"].isString()) {
      why = "\"message\" must be a text";
      return false;
    }
    fault.message = body["message"].asString();
  }
  if (body.isMember("apply")) {
    if (!body["apply"].isBool()) {
      why = "\"apply\" must be true or false";
      return false;
    }
    fault.apply = body["apply"].asBool();
  }
  if (fault.kind == Fault::Kind::Result) {
    // Tests for presence, not for null, so an explicit null is accepted as the result to answer
    // with.
    if (!body.isMember("result")) {
      why = "kind \"result\" needs a \"result\"";
      return false;
    }
    fault.result = body["result"];
  }
  // An absent delay has kept its default 0, so this refuses both a missing and a zero "delayMs".
  if (fault.kind == Fault::Kind::Delay && fault.delayMs == 0) {
    why = "kind \"delay\" needs \"delayMs\"";
    return false;
  }
  return true;
}

void FaultBook::add(const std::string& method, const Fault& fault, int times) {
  engine::MutexLock lock(mutex_);
  auto& queue = faults_[method];
  for (int i = 0; i < times; ++i) queue.push_back(fault);
}

std::optional<Fault> FaultBook::take(const std::string& method) {
  engine::MutexLock lock(mutex_);
  // The method's own queue is tried first. With one delay waiting for a method and one error for
  // "*", its first call takes the delay and its second the error.
  for (const std::string& key : {method, std::string("*")}) {
    auto it = faults_.find(key);
    if (it == faults_.end() || it->second.empty()) continue;
    Fault f = it->second.front();
    it->second.pop_front();
    // An emptied queue is removed, so pending does not list a method with nothing left.
    if (it->second.empty()) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

void FaultBook::clear() {
  engine::MutexLock lock(mutex_);
  faults_.clear();
}

Json::Value FaultBook::pending() const {
  engine::MutexLock lock(mutex_);
  Json::Value out(Json::objectValue);
  for (const auto& m : faults_) {
    Json::Value kinds(Json::arrayValue);
    for (const auto& f : m.second) kinds.append(kindName(f.kind));
    out[m.first] = kinds;
  }
  return out;
}

}  // namespace localworld
