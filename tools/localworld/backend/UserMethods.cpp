// The user and device methods: ids, push registration, server time, the
// player's record, its saves and offsets, the social link and the
// rewards-club points.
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

// [player, {counter: {"Value": {"N": n}}}] -> echo of the accepted offsets
Json::Value setOffsetData(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  const Json::Value& offsets = objectParam(params, 1, "offsets");
  return world.transact([&](World& w) { return applyOffsets(w, player, offsets, "User.setOffsetData"); });
}

// [player, changed fields, offsets] -> {"OFFSETDATA": echo of the accepted offsets}
Json::Value updateOffSetData(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  const Json::Value& fields = objectParam(params, 1, "record fields");
  const Json::Value& offsets = objectParam(params, 2, "offsets");
  Json::Value result(Json::objectValue);
  result["OFFSETDATA"] = world.transact([&](World& w) {
    saveRecordFields(w, player, fields, "User.updateOffSetData");
    return applyOffsets(w, player, offsets, "User.updateOffSetData");
  });
  return result;
}

// [player, points] -> {"data": {"rewardPoint": points, "totalPoints": total}}
Json::Value setRewardPoints(World& world, const Json::Value& params) {
  std::string player = textParam(params, 0, "player id", false);
  double points = 0;
  if (!params.isArray() || !numberOf(params[1], points))
    throw RpcFailure(kInvalidParams, "Invalid params: points must be a number");
  double total = world.transact([&](World& w) {
    double sum = w.accounts().addRewardPoints(player, points);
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
