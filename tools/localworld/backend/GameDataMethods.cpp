// The game configuration and the game-data sheets, served from the fixtures.
#include "backend/Backend.h"

namespace localworld {

namespace {

// [game version, platform, player] -> {"gameConfig": {...}}
Json::Value getGameConfig(World& world, const Json::Value& params) {
  textParam(params, 0, "game version", true);
  textParam(params, 1, "platform", true);
  textParam(params, 2, "player id", true);
  Json::Value result(Json::objectValue);
  result["gameConfig"] = world.fixtures().gameConfig();
  return result;
}

// [player, platform, game version] -> {"content": {sheet: [records]}}
Json::Value getGameData(World& world, const Json::Value& params) {
  textParam(params, 0, "player id", true);
  textParam(params, 1, "platform", true);
  textParam(params, 2, "game version", true);
  Json::Value result(Json::objectValue);
  result["content"] = world.fixtures().sheets();
  return result;
}

// [window size "WxH", OS, version name, player] -> {"machines": [room records]}
Json::Value getBingoMachineConfig(World& world, const Json::Value& params) {
  textParam(params, 0, "window size", true);
  textParam(params, 1, "OS", true);
  textParam(params, 2, "version", true);
  textParam(params, 3, "player id", true);
  Json::Value result(Json::objectValue);
  result["machines"] = world.assets().machines();
  return result;
}

}  // namespace

void addGameDataMethods(MethodTable& table) {
  table["GameData.getGameConfig"] = {2, getGameConfig};
  table["GameData.getGameData"] = {0, getGameData};
  table["GameData.getBingoMachineConfig"] = {3, getBingoMachineConfig};
}

}  // namespace localworld
