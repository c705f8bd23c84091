// One limited-time event: the backend's record, the downloader of its
// resource (a zip or a single file with the offer popup's layout and art),
// and the offer it carries (InAppOfferVO, from the record's "data").
//
// StartDownload fetches assetUrl into LtemResources (HD displays store
// "<base>-hd.<ext>"); an event without assetUrl reports completion at once.
// The downloader reports on its worker thread; the event then only posts
// "LTEMEvents::LTEMResourceDownloadCompleted" or "...Failed" with itself; it
// keeps itself alive from StartDownload until the manager, on the main thread,
// has that report (EndDownloadHold), so it never goes inside the downloader's
// call. DownLoadCompleted
// (main thread, called by the manager) checks the file's MD5 against
// "checksum", unpacks a ".zip" into LtemResources and removes it, then
// enables the offer; a mismatch removes the file and reports failure.
//
// Ownership: created autoreleased; retains its record, downloader and offer.
// Threads: main thread, except the two RemoteDownloaderResponse calls.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "framework/RemoteDownloader.h"

namespace zephrin {

class InAppOfferVO;

class LTEMEventVO : public engine::Object, public quandor::RemoteDownloaderResponse {
 public:
  LTEMEventVO();
  ~LTEMEventVO() override;

  // One event per dictionary of records, in order, up to the first slot that
  // is not a dictionary; autoreleased.
  static engine::Array* CreateEventsArray(engine::Array* records);

  virtual engine::Dictionary* getParameters() const { return parameters_; }
  virtual void setParameters(engine::Dictionary* parameters);
  virtual quandor::RemoteDownloader* getDownloader() const { return downloader_; }
  virtual void setDownloader(quandor::RemoteDownloader* downloader);
  virtual InAppOfferVO* getInAppOfferVO() const { return offer_; }
  virtual void setInAppOfferVO(InAppOfferVO* offer);
  virtual bool getCanUseEvent() const { return canUseEvent_; }
  virtual std::string getFileLocalPath() const { return fileLocalPath_; }
  // RemoteDownloaderResponse, on the download's worker thread.
  void DownloadCompleted(const std::string& path) override;
  void DownloadFailed(const std::string& path) override;

  // Keeps the record and reads its keys; the offer is built from "data".
  void InitWithDictionary(engine::Dictionary* record);
  // Starts (or starts again) the resource download. False, reporting the
  // failure, when assetUrl names no plain file.
  void StartDownload();
  // Drops the reference StartDownload took for the download (main thread;
  // nothing when none is held).
  void EndDownloadHold();
  // Verifies the downloaded resource (see above).
  void DownLoadCompleted();
  // The offer's "popupType".
  int GetPopupType() const;

  // The resource's address: assetUrl as it is, or, for an address that
  // starts with "/", the manager's resource base followed by it.
  std::string GetResourceURL() const;

  const std::string& getAssetUrl() const { return assetUrl_; }
  const std::string& getChecksum() const { return checksum_; }
  engine::Dictionary* getData() const { return data_; }
  long long getRemainingTime() const { return remainingTime_; }
  const std::string& getEventId() const { return eventId_; }
  const std::string& getType() const { return type_; }
  const std::string& getUserType() const { return userType_; }
  const std::string& getTags() const { return tags_; }

  // The record's typed readers: a missing key reads as false, 0 or ""; a
  // missing dictionary or array is stored under the key as a new empty one.
  bool ReadBool(const std::string& key) const;
  int ReadInt(const std::string& key) const;
  float ReadFloat(const std::string& key) const;
  double ReadDouble(const std::string& key) const;
  long long ReadLongLong(const std::string& key) const;
  std::string ReadText(const std::string& key) const;
  engine::Dictionary* ReadDictionary(const std::string& key);
  engine::Array* ReadArray(const std::string& key);

  // Failed attempts at the resource in this run (the manager's retry count).
  int getFailedAttempts() const { return failedAttempts_; }
  void setFailedAttempts(int n) { failedAttempts_ = n; }

 private:
  void report(const char* name);

  engine::Dictionary* parameters_ = nullptr;         // retained
  quandor::RemoteDownloader* downloader_ = nullptr;  // retained
  InAppOfferVO* offer_ = nullptr;                    // retained
  bool canUseEvent_ = false;
  std::string fileLocalPath_;
  std::string assetUrl_;
  std::string checksum_;
  engine::Dictionary* data_ = nullptr;  // points into the parameters
  long long remainingTime_ = 0;
  std::string eventId_;
  std::string type_;
  std::string userType_;
  std::string tags_;
  int failedAttempts_ = 0;
  bool downloadHeld_ = false;
};

}  // namespace zephrin
