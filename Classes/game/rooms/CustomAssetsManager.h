// Custom assets: remote files (an image, or a zip of images and layouts)
// named by the "customAssets" game-data sheet that replace packaged art.
//
// Enabled records are fetched one at a time into the documents folder
// "Assets/CustomResource/" (staged in "Download/CustomResource/"), checked
// against their "hashKey" (MD5; an empty key accepts any file), moved into
// place, and a zip is unpacked beside it and removed. The installed version
// of each record is kept in the settings store under the record id as a whole
// number (the version cut to an integer); it is written only once the files
// are in place. An asset is fetched when the record's version is greater than
// the installed one; an entry that needs no transfer is passed over. A file
// that already exists at the asset's place is not queued while its installed
// version is current.
//
// Notifications: internal "CustomAssetsManager::DownloadComplete" (with the
// staging path) and "CustomAssetsManager::DownloadFail" (posted from the
// download thread); public "CustomAssetsManager::DownloadCompleted" with the
// final path, "CustomAssetsManager::DownloadFailed" with the staging path,
// "CustomAssetsManager::NoMoreFilesToDownload". A download that fails or does
// not match its hash is tried again at most twice in a row, then dropped.
//
// Threads: main thread, except DownloadCompleted/DownloadFailed (download
// thread, post only).
#pragma once

#include <string>

#include "engine/Array.h"
#include "framework/RemoteDownloader.h"
#include "game/rooms/DownloadManager.h"
#include "game/rooms/RoomNotifications.h"

namespace gvb {

// One queued custom asset.
class AssetDownloadHolder : public engine::Object {
 public:
  AssetDownloadHolder(const std::string& url, const std::string& stagingPath, const std::string& id,
                      float version, const std::string& hashKey);
  ~AssetDownloadHolder() override;  // detaches its downloader

  virtual quandor::RemoteDownloader* getDownloader() const { return downloader_; }
  virtual void setDownloader(quandor::RemoteDownloader* downloader);  // retaining

  const std::string& getURL() const { return url_; }
  const std::string& getStagingPath() const { return stagingPath_; }  // a full documents path
  const std::string& getId() const { return id_; }
  float getVersion() const { return version_; }
  const std::string& getHashKey() const { return hashKey_; }

 private:
  std::string url_, stagingPath_, id_;
  float version_;
  std::string hashKey_;
  quandor::RemoteDownloader* downloader_ = nullptr;
};

class CustomAssetsManager : public DownloadQueue, public quandor::RemoteDownloaderResponse {
 public:
  static constexpr const char* kInternalCompleted = RoomNotifications::kCustomAssetInternalCompleted;
  static constexpr const char* kInternalFailed = RoomNotifications::kCustomAssetInternalFailed;
  static constexpr const char* kCompleted = RoomNotifications::kCustomAssetCompleted;
  static constexpr const char* kFailed = RoomNotifications::kCustomAssetFailed;
  static constexpr const char* kNoMoreFiles = RoomNotifications::kCustomAssetsNoMoreFiles;
  static constexpr const char* kFolder = "Assets/CustomResource";

  // The process-wide manager, created on first use and never freed.
  static CustomAssetsManager* GetInstance();
  // Drops the manager, so the next GetInstance() starts as a new run would.
  // For tests only, while no transfer runs.
  static void discardForTesting();

  virtual engine::Array* getCustomAssetsVOArray() const { return records_; }
  virtual void setCustomAssetsVOArray(engine::Array* records);  // retaining
  virtual engine::Array* getAssetsToDownload() const { return queue_; }
  virtual void setAssetsToDownload(engine::Array* assets);  // retaining

  // The asset server's base for custom assets (default: the build's asset
  // server address without its trailing "/"); a record's URL is base + "/" + "url".
  static void SetAssetBaseURL(const std::string& base);
  static const std::string& GetAssetBaseURL();

  // Takes the "customAssets" sheet as the records, queues every enabled one
  // (into kFolder + "/" + the last path component of its "url") and starts.
  void InitAssetDownload();
  // Queues an asset for the documents path (see the class comment).
  void AddFilesToDownload(const std::string& url, const std::string& documentsPath, const std::string& id,
                          float version, const std::string& hashKey);
  // True when a record with that id exists and is enabled.
  bool IsAssetEnabled(const std::string& id) const;
  // The documents path of kFolder + "/" + name.
  std::string GetAssetFullPath(const std::string& name) const;
  // The installed version of a record (-1 when none is stored).
  static long InstalledVersion(const std::string& id);

  // Download thread: post the internal notifications.
  void DownloadCompleted(const std::string& filePath) override;
  void DownloadFailed(const std::string& filePath) override;
  // Internal notification handlers.
  void DownloadComplete(engine::Object* path);
  void DownloadFail(engine::Object* object);
  // Checks the staged head against its hash key; a mismatch removes the file.
  bool IsMD5HashCheckSuccess();

 protected:
  // Starts the head's transfer when its version is newer than the installed one.
  bool StartHead(engine::Object* head) override;

 private:
  CustomAssetsManager();
  ~CustomAssetsManager() override;
  void HeadFailedOnce();

  engine::Array* records_ = nullptr;  // retained
};

}  // namespace gvb
