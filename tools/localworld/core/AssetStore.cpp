/*
 * Loads the room list once and then answers requests for files below the assets folder. load fills
 * the folder name and the room array, resolve turns a request path into a file on disk, and
 * contentType labels it by extension. Nothing is cached: resolve checks the disk on each call.
 */
#include "core/AssetStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Fixtures.h"
#include "core/TypedForm.h"

namespace fs = std::filesystem;

namespace localworld {

AssetStore AssetStore::load(const std::string& dir) {
  AssetStore store;
  if (dir.empty()) return store;
  // Set before rooms.json is looked for, so a folder without a room list still serves its files.
  store.dir_ = dir;
  const fs::path list = fs::path(dir) / "rooms.json";
  std::error_code ec;
  if (!fs::is_regular_file(list, ec)) return store;
  std::ifstream in(list, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  Json::Value value;
  std::string why;
  if (!in || !parseJson(text.str(), value, &why))
    throw FixtureError("room list " + list.string() + " is not JSON: " + why);
  // The object test comes first because JsonCpp does not allow looking up a name in, say, an
  // array.
  if (!value.isObject() || !value["machines"].isArray())
    throw FixtureError("room list " + list.string() + " must be an object holding a \"machines\" array");
  store.machines_ = value["machines"];
  return store;
}

bool AssetStore::resolve(const std::string& relative, std::string* fullPath) const {
  if (dir_.empty() || relative.empty() || relative[0] == '/' || relative.find('\\') != std::string::npos)
    return false;
  std::stringstream parts(relative);
  // Checks whole components, so "a..b" passes while "rooms/../x" and "rooms//x" are refused.
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  const fs::path path = fs::path(dir_) / relative;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  *fullPath = path.string();
  return true;
}

std::string AssetStore::contentType(const std::string& name) {
  // Dropping the folders first keeps a dot in a folder name from counting as an extension. Without
  // a slash, npos + 1 is 0 and the whole name is kept.
  const std::string base = name.substr(name.find_last_of('/') + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot + 1 == base.size()) return "application/octet-stream";
  // The comparison is case-sensitive: "r1.PNG" falls through to "application/PNG".
  const std::string ext = base.substr(dot + 1);
  if (ext == "zip") return "application/zip";
  if (ext == "png") return "image/png";
  if (ext == "jpeg") return "image/jpeg";
  if (ext == "json") return "application/json";
  if (ext == "wav") return "audio/wav";
  if (ext == "mp3") return "audio/mp3";
  return "application/" + ext;
}

}  // namespace localworld
