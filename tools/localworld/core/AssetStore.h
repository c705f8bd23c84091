// The files the asset server hands out and the room list that points at them,
// read from an assets folder at start:
//   DIR/rooms.json   {"machines": [room records]}: the "GameData.getBingoMachineConfig" reply
//   DIR/**           the files served under "/assets/" (bundles, icons, images)
// No folder (""), or a folder without rooms.json, serves no files or no rooms.
// A loaded store is immutable and safe to read from any thread.
#pragma once

#include <json/value.h>

#include <string>

namespace localworld {

class AssetStore {
 public:
  // Throws FixtureError when rooms.json is there but is not an object holding
  // a "machines" array.
  static AssetStore load(const std::string& dir);

  const std::string& dir() const { return dir_; }
  // The room records, in server order (an array, possibly empty).
  const Json::Value& machines() const { return machines_; }
  // The file for a request path below "/assets/" ("rooms/r1.zip"): false when
  // there is no folder, the path is empty, absolute, holds "." or ".."
  // components or a backslash, or names no regular file.
  bool resolve(const std::string& relative, std::string* fullPath) const;
  // The Content-Type for a file name, chosen so that it holds the file's
  // extension (the downloader's check): "application/zip", "image/png",
  // "image/jpeg", "application/json", "audio/wav", "audio/mp3"; any other
  // extension X gets "application/X", a name without one
  // "application/octet-stream".
  static std::string contentType(const std::string& name);

 private:
  std::string dir_;
  Json::Value machines_{Json::arrayValue};
};

}  // namespace localworld
