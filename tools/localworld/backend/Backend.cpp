/*
 * Fills one name-to-handler table at construction, then answers calls by looking the method up and
 * running its handler against the shared world. A handler's refusal, thrown as RpcFailure often
 * from the param readers at the end, comes back as an outcome with its own code.
 */
#include "backend/Backend.h"

namespace localworld {

Backend::Backend(World& world) : world_(world) {
  addUserMethods(methods_);
  addGameDataMethods(methods_);
  addPurchaseMethods(methods_);
  addEventMethods(methods_);
  addRewardsClubMethods(methods_);
}

std::string Backend::playerOf(const std::string& method, const Json::Value& params) const {
  auto it = methods_.find(method);
  // The negative check must come before the indexing, since jsoncpp asserts on a negative int
  // index. An index past the end yields null, so a short array gives "".
  if (it == methods_.end() || it->second.playerParam < 0 || !params.isArray()) return std::string();
  const Json::Value& p = params[it->second.playerParam];
  return p.isString() ? p.asString() : std::string();
}

RpcOutcome Backend::call(const std::string& method, const Json::Value& params) {
  RpcOutcome outcome;
  auto it = methods_.find(method);
  if (it == methods_.end()) {
    outcome.code = kMethodNotFound;
    outcome.message = "Method not found";
    return outcome;
  }
  try {
    // If the handler throws, ok keeps its default false. RpcFailure is itself a std::exception, so
    // its catch has to come first to keep its code.
    outcome.result = it->second.run(world_, params);
    outcome.ok = true;
  } catch (const RpcFailure& f) {
    outcome.code = f.code();
    outcome.message = f.what();
  } catch (const std::exception& e) {
    outcome.code = kInternalError;
    outcome.message = std::string("Internal error: ") + e.what();
  }
  return outcome;
}

std::vector<std::string> Backend::methodNames() const {
  std::vector<std::string> names;
  for (const auto& m : methods_) names.push_back(m.first);
  return names;
}

std::string textParam(const Json::Value& params, int index, const char* name, bool allowEmpty) {
  const Json::Value& p = params.isArray() ? params[index] : Json::Value::nullSingleton();
  if (!p.isString())
    throw RpcFailure(kInvalidParams, std::string("Invalid params: ") + name + " must be a text");
  std::string text = p.asString();
  if (!allowEmpty && text.empty())
    throw RpcFailure(kInvalidParams, std::string("Invalid params: ") + name + " must not be empty");
  return text;
}

// The reference points into params, so it is valid only while the caller's params live.
const Json::Value& objectParam(const Json::Value& params, int index, const char* name) {
  const Json::Value& p = params.isArray() ? params[index] : Json::Value::nullSingleton();
  if (!p.isObject())
    throw RpcFailure(kInvalidParams, std::string("Invalid params: ") + name + " must be an object");
  return p;
}

}  // namespace localworld
