// The user and device methods: ids, push registration, server time, the
// player's record, its saves and offsets, the social link and the
// rewards-club points.
#include <cmath>

#include "backend/Backend.h"
#include "backend/PlayerRecords.h"
#include "core/Time.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {

Json::Value dataReply(const Json::Value& data) {
  Json::Value result(Json::objectValue);
  result["data"] = data;
  return result;
}

Json::Value emptyData() { return dataReply(Json::Value(Json::objectValue)); }

// [deviceId, socialId, vendorId, advertisingId, ""] -> {"data": {"id": publisher id}}
Json::Value getGameId(World& world, const Json::Value& params) {
  DeviceIds ids;
  ids.deviceId = textParam(params, 0, "deviceId", true);
  ids.socialId = textParam(params, 1, "social id", true);
  ids.vendorId = textParam(params, 2, "vendor id", true);
  ids.advertisingId = textParam(params, 3, "advertising id", true);
  std::string id = world.transact([&](World& w) { return w.accounts().publisherIdFor(ids); });
  Json::Value data(Json::objectValue);
  data["id"] = id;
  return dataReply(data);
}

// [player, platform, registration id]
Json::Value setApnsKey(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  std::string platform = textParam(params, 1, "platform", true);
  std::string registration = textParam(params, 2, "registration id", false);
  world.transact([&](World& w) { w.accounts().savePushKey(player, platform, registration); });
  return emptyData();
}

// [] -> {"data": {"time": seconds}}
Json::Value getServerTime(World&, const Json::Value&) {
  Json::Value data(Json::objectValue);
  data["time"] = unixSecondsNow();
  return dataReply(data);
}

// [player] -> {"data": {key: {tag: value}}}; {} for a player without a record.
Json::Value getData(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  return dataReply(world.withLock([&](World& w) { return readRecord(w, player); }));
}

// [publisher id, player, profile {...}]
Json::Value syncToFacebook(World& world, const Json::Value& params) {
  std::string publisherId = textParam(params, 0, "publisher id", false);
  std::string player = textParam(params, 1, "player id", false);
  const Json::Value& profile = objectParam(params, 2, "profile");
  world.transact([&](World& w) { w.accounts().linkSocial(publisherId, player, profile); });
  return emptyData();
}

// [player, {key: {"Value": {tag: value}}}] -> {"data": echo}
Json::Value setData(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  const Json::Value& fields = objectParam(params, 1, "record fields");
  return dataReply(
      world.transact([&](World& w) { return saveRecordFields(w, player, fields, "User.setData"); }));
}

// The optional call key after the offsets: a text, or absent / null (the
// client's closing null) for a call without one.
std::string callKeyParam(const Json::Value& params, int index) {
  const Json::Value& p = params[index];
  if (p.isNull()) return std::string();
  if (!p.isString() || p.asString().size() > 128)
    throw RpcFailure(kInvalidParams, "Invalid params: call key must be a text of at most 128 bytes");
  return p.asString();
}

// [player, {counter: {"Value": {"N": n}}}, call key?] -> echo of the accepted
// offsets; a repeated key is answered with the first echo and "repeated": true.
Json::Value setOffsetData(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  const Json::Value& offsets = objectParam(params, 1, "offsets");
  std::string key = callKeyParam(params, 2);
  return world.transact([&](World& w) {
    Json::Value echo;
    if (findOffsetCall(w, player, key, &echo)) {
      echo["repeated"] = true;
      return echo;
    }
    echo = applyOffsets(w, player, offsets, "User.setOffsetData");
    keepOffsetCall(w, player, key, echo);
    return echo;
  });
}

// [player, changed fields, offsets, call key?] -> {"OFFSETDATA": echo of the
// accepted offsets}; a repeated key saves nothing and is answered with the
// first echo and "repeated": true.
Json::Value updateOffSetData(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  const Json::Value& fields = objectParam(params, 1, "record fields");
  const Json::Value& offsets = objectParam(params, 2, "offsets");
  std::string key = callKeyParam(params, 3);
  return world.transact([&](World& w) {
    Json::Value result(Json::objectValue);
    if (findOffsetCall(w, player, key, &result["OFFSETDATA"])) {
      result["repeated"] = true;
      return result;
    }
    saveRecordFields(w, player, fields, "User.updateOffSetData");
    result["OFFSETDATA"] = applyOffsets(w, player, offsets, "User.updateOffSetData");
    keepOffsetCall(w, player, key, result["OFFSETDATA"]);
    return result;
  });
}

// [player, points] -> {"data": {"rewardPoint": points, "totalPoints": total}}
Json::Value setRewardPoints(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  double points = 0;
  if (!params.isArray() || !numberOf(params[1], points))
    throw RpcFailure(kInvalidParams, "Invalid params: points must be a number");
  constexpr double kPointsLimit = 9007199254740992.0;  // 2^53, as for coins
  if (!(std::fabs(points) < kPointsLimit)) throw RpcFailure(kInvalidParams, "Invalid params: points out of range");
  double total = world.transact([&](World& w) {
    double sum = w.accounts().addRewardPoints(player, points);
    // Thrown inside the transaction, so the points are not kept.
    if (!(std::fabs(sum) < kPointsLimit))
      throw RpcFailure(kInvalidParams, "Invalid params: the points take the total out of range");
    return sum;
  });
  Json::Value data(Json::objectValue);
  data["rewardPoint"] = points;
  data["totalPoints"] = total;
  return dataReply(data);
}

// [] -> zero points. The call names no player, so no total can be changed.
Json::Value unsetRewardPoints(World&, const Json::Value&) {
  Json::Value data(Json::objectValue);
  data["rewardPoint"] = 0.0;
  data["totalPoints"] = 0.0;
  return dataReply(data);
}

}  // namespace

void addUserMethods(MethodTable& table) {
  table["User.getGameId"] = {-1, getGameId};
  table["User.setApnsKey"] = {0, setApnsKey};
  table["User.getServerTime"] = {-1, getServerTime};
  table["User.getData"] = {0, getData};
  table["Device.syncToFacebook"] = {1, syncToFacebook};
  table["User.setData"] = {0, setData};
  table["User.setOffsetData"] = {0, setOffsetData};
  table["User.updateOffSetData"] = {0, updateOffSetData};
  table["User.setRewardPoints"] = {0, setRewardPoints};
  table["User.unsetRewardPoints"] = {-1, unsetRewardPoints};
}

}  // namespace localworld
