// The JSON-RPC backend's methods: a table from method name to handler.
//
// A handler takes the call's "params" array (the client ends it with one extra
// null, which no handler reads) and returns the "result", or throws RpcFailure
// for a refusal (bad params). Handlers run on the HTTP front's threads; they
// touch the world only through World::withLock.
#pragma once

#include <json/value.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "core/World.h"

namespace localworld {

// JSON-RPC 2.0 error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;

class RpcFailure : public std::runtime_error {
 public:
  RpcFailure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

struct RpcOutcome {
  bool ok = false;
  Json::Value result;  // when ok
  int code = 0;        // when not ok
  std::string message;
};

struct MethodEntry {
  // Index of the param that names the player (for the request log); -1: none.
  int playerParam = -1;
  std::function<Json::Value(World&, const Json::Value& params)> run;
};
using MethodTable = std::map<std::string, MethodEntry>;

// Fillers of the table, one per family of methods.
void addUserMethods(MethodTable& table);
void addGameDataMethods(MethodTable& table);
void addPurchaseMethods(MethodTable& table);
// The limited-time events; the sample events are served while the switch is on.
void addEventMethods(MethodTable& table);
void setSampleEventsServed(bool on);
bool sampleEventsServed();
// The rewards club's methods (RewardsClubMethods.cpp).
void addRewardsClubMethods(MethodTable& table);

class Backend {
 public:
  explicit Backend(World& world);

  bool has(const std::string& method) const { return methods_.count(method) != 0; }
  // The player a call names, for the log; "" when the method names none or the
  // param is not a text.
  std::string playerOf(const std::string& method, const Json::Value& params) const;
  // Runs a known method. Refusals and database failures become error outcomes;
  // nothing a handler throws escapes.
  RpcOutcome call(const std::string& method, const Json::Value& params);
  // Every method name served, in name order.
  std::vector<std::string> methodNames() const;

 private:
  World& world_;
  MethodTable methods_;
};

// Param readers shared by the method families. Each throws RpcFailure
// (kInvalidParams) naming the param when it is missing or of another type.
std::string textParam(const Json::Value& params, int index, const char* name, bool allowEmpty);
const Json::Value& objectParam(const Json::Value& params, int index, const char* name);

}  // namespace localworld
