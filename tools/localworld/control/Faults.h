// Faults that tests script for the next calls of a method: a JSON-RPC error,
// an HTTP 500, a garbage body, a reply without "result", an empty body, a
// given result in place of the method's, or only a delay.
//
// Faults wait per method in the order they were added; a fault for "*"
// applies to any method once no fault for the method itself is waiting.
// Thread-safe.
#pragma once

#include <json/value.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "engine/ThreadAnnotations.h"

namespace localworld {

struct Fault {
  enum class Kind { Error, Http500, Garbage, NoResult, Empty, Result, Delay };
  Kind kind = Kind::Error;
  int delayMs = 0;                           // waited before anything else, with every kind
  bool apply = false;                        // run the method first, then answer with the fault
  int code = -32000;                         // Error
  std::string message = "Injected failure";  // Error
  Json::Value result;                        // Result
};

const char* kindName(Fault::Kind kind);

// Reads {"method": M, "kind": K, "times": N, "delayMs": D, "apply": bool,
// "code": C, "message": T, "result": R}. Only "method" and "kind" are
// required; "times" defaults to 1 (1 to 1000). false with a reason otherwise.
bool parseFault(const Json::Value& body, std::string& method, Fault& fault, int& times, std::string& why);

class FaultBook {
 public:
  void add(const std::string& method, const Fault& fault, int times);
  // The next fault for the method (then for "*"), removed from the book.
  std::optional<Fault> take(const std::string& method);
  void clear();
  // {method: [kind, ...]} of what still waits.
  Json::Value pending() const;

 private:
  mutable engine::Mutex mutex_;
  std::map<std::string, std::deque<Fault>> faults_ GUARDED_BY(mutex_);
};

}  // namespace localworld
