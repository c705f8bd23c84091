// The rewards club's backend: the tier table, members by e-mail, the server
// time that seeds each signed write, and the three signed writes. A write
// whose signature does not match its fields under the salt is refused with
// status 401 and changes nothing. No call names a player for the request
// log: the e-mail is personal data.
#include <json/reader.h>

#include <cmath>
#include <memory>

#include "backend/Backend.h"
#include "core/Time.h"

namespace localworld {

namespace {

// The club's tiers: a member whose points reach "max_points" of an entry
// stands above it.
Json::Value tierTable() {
  static const double maxPoints[] = {100, 500, 1000, 5000, 10000};
  Json::Value tiers(Json::arrayValue);
  for (int i = 0; i < 5; ++i) {
    Json::Value t;
    t["id"] = i;
    t["max_points"] = maxPoints[i];
    tiers.append(t);
  }
  return tiers;
}

Json::Value status(int code, const char* message = nullptr) {
  Json::Value r(Json::objectValue);
  r["status"] = code;
  if (message) r["message"] = message;
  return r;
}

// A write's data object: the object itself, or its JSON text.
Json::Value dataParam(const Json::Value& params) {
  Json::Value data = params.isArray() ? params[0] : Json::Value();
  if (data.isString()) {
    const std::string text = data.asString();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) return Json::Value();
    data = parsed;
  }
  return data.isObject() ? data : Json::Value();
}

std::string member(const Json::Value& data, const char* name) {
  const Json::Value& v = data[name];
  return v.isString() ? v.asString() : std::string();
}

// The seed as the client signed it: a whole number's decimal text, or a text.
std::string seedText(const Json::Value& data) {
  const Json::Value& v = data["seed"];
  if (v.isIntegral()) return std::to_string(v.asInt64());
  if (v.isString()) return v.asString();
  return std::string();
}

// The points text as a number; NaN for a text that is none.
double pointsOf(const std::string& text) {
  if (text.empty()) return std::nan("");
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return *end || !std::isfinite(v) ? std::nan("") : v;
}

// [] -> {"data": {"content": {"tierData": [...]}}}
Json::Value getZRCGameData(World&, const Json::Value&) {
  Json::Value result(Json::objectValue);
  result["data"]["content"]["tierData"] = tierTable();
  return result;
}

// [email] -> {"data": {firstName, lastName, gender, joiningDate, zephPoints}}, {} for no member
Json::Value getZephRewards(World& world, const Json::Value& params) {
  const std::string email = textParam(params, 0, "email", false);
  RewardsClub::Member m = world.withLock([&](World& w) { return w.rewardsClub().find(email); });
  Json::Value result(Json::objectValue);
  result["data"] = Json::Value(Json::objectValue);
  if (m.exists) {
    Json::Value& d = result["data"];
    d["firstName"] = m.firstName;
    d["lastName"] = m.lastName;
    d["gender"] = m.gender;
    d["joiningDate"] = static_cast<Json::Int64>(m.joiningDate);
    d["zephPoints"] = m.points;
  }
  return result;
}

// [email] -> {"data": {"currentTime": Unix seconds}}
Json::Value getServerTime(World&, const Json::Value& params) {
  textParam(params, 0, "email", true);
  Json::Value result(Json::objectValue);
  result["data"]["currentTime"] = static_cast<Json::Int64>(unixWholeSecondsNow());
  return result;
}

// [{email, firstName, lastName, gender, zephPoints, seed}, signature] -> {"status"}
Json::Value setZephRewards(World& world, const Json::Value& params) {
  const Json::Value data = dataParam(params);
  const std::string signature = params.isArray() && params[1].isString() ? params[1].asString() : "";
  if (data.isNull()) return status(400, "no data object");
  const std::string email = member(data, "email"), points = member(data, "zephPoints");
  const std::vector<std::string> fields = {
      email,         member(data, "firstName"), member(data, "lastName"), member(data, "gender"), points,
      seedText(data)};
  if (!rewardsSignatureValid(fields, world.rewardsSalt(), signature)) return status(401, "bad signature");
  const double value = pointsOf(points);
  if (email.empty() || std::isnan(value)) return status(400, "bad member");
  world.transact([&](World& w) { w.rewardsClub().enrol(email, fields[1], fields[2], fields[3], value); });
  return status(200);
}

// [{email, zephPoints, seed}, signature] -> {"status"}
Json::Value updateZephRewards(World& world, const Json::Value& params) {
  const Json::Value data = dataParam(params);
  const std::string signature = params.isArray() && params[1].isString() ? params[1].asString() : "";
  if (data.isNull()) return status(400, "no data object");
  const std::string email = member(data, "email"), points = member(data, "zephPoints");
  if (!rewardsSignatureValid({email, points, seedText(data)}, world.rewardsSalt(), signature))
    return status(401, "bad signature");
  const double value = pointsOf(points);
  if (std::isnan(value)) return status(400, "bad points");
  const bool known = world.transact([&](World& w) { return w.rewardsClub().addPoints(email, value); });
  return status(known ? 200 : 404, known ? nullptr : "no such member");
}

// [{email, appid, item, amount, platform, seed}, signature] -> {"status"}
Json::Value updatePurchase(World& world, const Json::Value& params) {
  const Json::Value data = dataParam(params);
  const std::string signature = params.isArray() && params[1].isString() ? params[1].asString() : "";
  if (data.isNull()) return status(400, "no data object");
  const std::vector<std::string> fields = {member(data, "email"),    member(data, "appid"),
                                           member(data, "item"),     member(data, "amount"),
                                           member(data, "platform"), seedText(data)};
  if (!rewardsSignatureValid(fields, world.rewardsSalt(), signature)) return status(401, "bad signature");
  world.transact(
      [&](World& w) { w.rewardsClub().addPurchase(fields[0], fields[1], fields[2], fields[3], fields[4]); });
  return status(200);
}

}  // namespace

void addRewardsClubMethods(MethodTable& table) {
  table["GameData.getZRCGameData"] = {-1, getZRCGameData};
  table["ZephRewardClub.getZephRewards"] = {-1, getZephRewards};
  table["ZephRewardClub.getServerTime"] = {-1, getServerTime};
  table["ZephRewardClub.setZephRewards"] = {-1, setZephRewards};
  table["ZephRewardClub.updateZephRewards"] = {-1, updateZephRewards};
  table["ZephPurchases.updatePurchase"] = {-1, updatePurchase};
}

}  // namespace localworld
