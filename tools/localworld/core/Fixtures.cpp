/*
 * Reads the game configuration and the data sheets into memory, checking their shape on the way.
 * Fixtures::load takes the configuration first, then each sheet in name order, and passes each
 * file through readJsonFile. The first problem throws a FixtureError, so a caller never receives a
 * half-loaded result.
 */
#include "core/Fixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/TypedForm.h"

namespace fs = std::filesystem;

namespace localworld {

namespace {
Json::Value readJsonFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FixtureError("cannot read fixture " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  Json::Value value;
  std::string why;
  if (!parseJson(text.str(), value, &why))
    throw FixtureError("fixture " + path.string() + " is not JSON: " + why);
  return value;
}
}  // namespace

Fixtures Fixtures::load(const std::string& dir) {
  Fixtures f;
  const fs::path root(dir);
  const fs::path configPath = root / "gameconfig.json";
  f.gameConfig_ = readJsonFile(configPath);
  // The object test has to come first, since JsonCpp does not allow a lookup by name in an array
  // or a text.
  if (!f.gameConfig_.isObject() || !f.gameConfig_["config"].isObject())
    throw FixtureError("fixture " + configPath.string() + " must be an object holding a \"config\" object");

  const fs::path sheetDir = root / "sheets";
  std::error_code ec;
  if (!fs::is_directory(sheetDir, ec))
    throw FixtureError("fixture folder " + sheetDir.string() + " is missing");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(sheetDir, ec)) {
    // Looks at the folder's direct entries only; subfolders and files with another extension are
    // passed over.
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // A directory is listed in no fixed order. Sorting makes the loading order, and so which bad
  // file is reported first, the same on each run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Json::Value sheet = readJsonFile(file);
    if (!sheet.isArray()) throw FixtureError("fixture " + file.string() + " must be an array of records");
    for (const auto& record : sheet) {
      if (!record.isObject())
        throw FixtureError("fixture " + file.string() + " holds a record that is not an object");
    }
    // Stored once each record has passed the check above. "sheets/items.json" is kept under
    // "items".
    f.sheets_[file.stem().string()] = sheet;
  }
  return f;
}

}  // namespace localworld
