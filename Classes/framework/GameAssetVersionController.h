// Versioned sheet textures and their sheet JSON files in the documents folder.
//
// "ResourceVersionList.json" (in the package and in the documents folder) is
// a JSON object: "Version" (the list's version) and, per asset keyed by the
// texture's base name, an object with "textureVersion" and "jsonVersion".
// CheckVersion() compares it with a server list and fetches the newer files
// on a background thread (AssetLoader), which posts "kAssetDownloadCompleted"
// with the texture name for each asset fetched and then with
// "kAllAssetDownloaded".
//
// The controller belongs to the main thread; the loader thread only calls the
// file saver and posts notifications.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Object.h"

namespace quandor {

// One server entry: the texture and the sheet JSON to fetch, with versions.
class AssetWrapper : public engine::Object {
 public:
  std::string textureName;
  std::string texturePath;  // address to fetch the texture from
  double textureVersion = 0;
  std::string jsonName;
  std::string jsonPath;  // address to fetch the sheet JSON from
  double jsonVersion = 0;
};

// Fetches a set of assets on its own detached thread. The thread holds the
// loader's reference until it ends (DistroyAssetLoader).
class AssetLoader : public engine::Object {
 public:
  // Retains wrappers (an array of AssetWrapper, no longer changed by the
  // caller) and starts the loading thread.
  explicit AssetLoader(engine::Array* wrappers);
  ~AssetLoader() override;
  // Drops the loading thread's reference to the loader.
  void DistroyAssetLoader();

 private:
  void AssetLoadingThread();
  engine::Array* wrappers_;
};

class GameAssetVersionController : public engine::Object {
 public:
  // The controller, created on first use (main thread) and never destroyed.
  static GameAssetVersionController* sharedGameAssetVersionController();

  // Compares the documents list with the server reply text (its "result" an
  // array of entries with "textureName", "texturePath", "textureVersion",
  // "jsonName", "jsonPath" and "jsonVersion") and starts a loader for every
  // listed asset whose "textureVersion" is newer. Entries whose names would
  // leave the documents folder are ignored.
  void CheckVersion(const std::string& serverListText);
  // Saves the package's list (or {"Version":0.0} when the package has none)
  // as the documents list.
  void LoadAssetVersionListFromBundle();
  // Moves the downloaded texture from the documents "Download" folder to
  // "Assets"; when that worked, drops the sheet of its base name from the
  // sprite-frame cache and moves base name + ".json" the same way.
  void LoadAssetFromDownloadToAssets(const std::string& textureName);
  void CheckAndSetNewAssetAvailable(const std::string& textureName);
  // Observer of "kAssetDownloadCompleted"; nothing to do.
  void DownloadCompletedResponse(engine::Object* object);

 private:
  GameAssetVersionController();
};

}  // namespace quandor
