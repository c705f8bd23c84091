// The sample game data and game configuration the backend serves, read from a
// fixtures folder at start:
//   DIR/gameconfig.json   the "gameConfig" object: {"forceUpdate": bool, "config": {...}}
//   DIR/sheets/NAME.json  one game-data sheet each: an array of record objects,
//                         served under NAME (the file name without ".json")
// Loading checks the shapes above and throws FixtureError naming the file.
// A loaded Fixtures is immutable and safe to read from any thread.
#pragma once

#include <json/value.h>

#include <stdexcept>
#include <string>

namespace localworld {

class FixtureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Fixtures {
 public:
  static Fixtures load(const std::string& dir);

  const Json::Value& gameConfig() const { return gameConfig_; }
  // sheet name -> array of records
  const Json::Value& sheets() const { return sheets_; }

 private:
  Json::Value gameConfig_{Json::objectValue};
  Json::Value sheets_{Json::objectValue};
};

}  // namespace localworld
