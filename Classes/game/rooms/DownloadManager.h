// Sequential download queues for small remote files (pictures, icons,
// collectible images) into the documents folder.
//
// A queue fetches one file at a time into its staging path (the documents
// folder's "Download/" + R for a final path "Assets/" + R), checks its size
// when one is expected, moves it into place, announces it and goes on with
// the next. A failing head is tried again; once more than kMaxFailures
// failures in a row were counted the head is dropped. The failure count
// starts again whenever the head changes (dropped or done).
//
// DownloadManager (general images) and its twin CollectibleDownloadManager
// (collectible buttons) differ only in their notification names:
//   internal (posted from the download thread): "<Q>::DownloadCompleted",
//     "<Q>::DownloadFailed" with the staging path;
//   public: "<Q>Event::DownloadCompleted" with the final path,
//     "<Q>Event::DownloadFailed" with the staging path,
//     "<Q>Event::NoMoreFilesToDownload" without an object;
// where <Q> is "DownloadManager" or "CollectibleDownloadManager".
//
// Threads: main thread, except the holders' download callbacks, which run on
// the download thread and only post.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Object.h"
#include "framework/QNDTimer.h"
#include "framework/RemoteDownloader.h"

namespace gvb {

// The mechanics shared by the sequential queues: running, paused, a start
// asked for while paused, the failure count and the queue of holders.
class DownloadQueue : public engine::Object {
 public:
  static constexpr int kMaxFailures = 2;

  // When the queue is not running: marks it running and starts the head.
  void InitDownLoad();
  // Stops further starts (a running transfer still ends and is handled).
  void PauseDownload();
  // When paused: unpauses and, when a start was asked for meanwhile, starts.
  void ResumeDownload();
  // Starts the head: while paused it is remembered; an empty queue stops
  // running, logs "No More Files to download" and posts the queue's
  // "NoMoreFilesToDownload"; while a transfer runs nothing happens.
  void StartDownload();

  bool getRunning() const { return running_; }
  bool getPaused() const { return paused_; }
  int getFailureCount() const { return failureCount_; }
  engine::Array* getQueue() const { return queue_; }

  // For a documents path (documents folder + "Assets/" + R): sets *relative
  // to R. False (logged) for a path outside the documents folder's "Assets/"
  // or one whose R would leave it.
  static bool AssetRelativePath(const std::string& documentsPath, std::string* relative);

 protected:
  explicit DownloadQueue(const char* noMoreFilesName);
  ~DownloadQueue() override;
  // Starts the head's transfer (or arranges a later start). False when the
  // head needs no transfer; it is then dropped and the next one started.
  virtual bool StartHead(engine::Object* head) = 0;
  // The head's transfer ended (true when one ran).
  void TransferEnded() { transferRunning_ = false; }
  void SetTransferRunning() { transferRunning_ = true; }
  bool getTransferRunning() const { return transferRunning_; }
  // The head is done: it is removed and the next start runs.
  void HeadSucceeded();
  // The head failed once more: counted; dropped past kMaxFailures; next start.
  void HeadFailed();
  engine::Object* Head() const { return queue_->empty() ? nullptr : queue_->objectAtIndex(0); }
  void DropHead();

  engine::Array* queue_;  // retained

 private:
  const char* noMoreFilesName_;
  int failureCount_ = 0;
  bool paused_ = false;
  bool startRequested_ = false;
  bool running_ = false;
  bool transferRunning_ = false;
};

// The names one general-style queue posts.
struct DownloadQueueNames {
  const char* internalCompleted;
  const char* internalFailed;
  const char* publicCompleted;
  const char* publicFailed;
  const char* noMoreFiles;
};

// One queued file: URL, staging path (a full documents path), expected size
// (kAnySize: not checked) and its downloader.
class DownloadHolder : public engine::Object, public quandor::RemoteDownloaderResponse {
 public:
  static constexpr unsigned long kAnySize = static_cast<unsigned long>(-1);

  DownloadHolder(const std::string& url, const std::string& stagingPath, unsigned long expectedSize,
                 const DownloadQueueNames& names);
  // Detaches from its downloader first, so it is never called afterwards.
  ~DownloadHolder() override;

  virtual quandor::RemoteDownloader* getDownloader() const { return downloader_; }
  virtual void setDownloader(quandor::RemoteDownloader* downloader);  // retaining

  const std::string& getURL() const { return url_; }
  const std::string& getStagingPath() const { return stagingPath_; }
  unsigned long getExpectedSize() const { return expectedSize_; }

  // Starts a new downloader on the URL to the staging path (no cache-busting query).
  void Start();

  // Download thread. Completion: with an expected size (other than kAnySize
  // and 0), a file whose size cannot be read or differs posts the internal
  // failure; otherwise the internal completion. Failure: the internal failure.
  void DownloadCompleted(const std::string& filePath) override;
  void DownloadFailed(const std::string& filePath) override;

 private:
  std::string url_;
  std::string stagingPath_;
  unsigned long expectedSize_;
  const DownloadQueueNames& names_;
  quandor::RemoteDownloader* downloader_ = nullptr;
};

class DownloadManager : public DownloadQueue {
 public:
  static const DownloadQueueNames kNames;
  // Seconds between network checks while the device is offline.
  static constexpr double kOfflineRetrySeconds = 15.0;

  // The process-wide queue, created on first use and never freed.
  static DownloadManager* GetInstance();
  // Drops the queue, so the next GetInstance() starts as a new run would. For
  // tests only, while no transfer runs.
  static void discardForTesting();

  virtual engine::Array* getFilesToDownload() const { return queue_; }
  virtual void setFilesToDownload(engine::Array* files);  // retaining

  // Queues url for the documents path unless a file exists there or the same
  // path is already queued. The staging folder is created.
  void AddFilesToDownload(const std::string& url, const std::string& documentsPath,
                          unsigned long expectedSize = DownloadHolder::kAnySize);

  // Internal notification handlers (the object is the staging path).
  void DownloadCompleted(engine::Object* path);
  void DownloadFailed(engine::Object* path);
  // The offline timer's callback.
  void RetryStart();

 protected:
  explicit DownloadManager(const DownloadQueueNames& names);
  ~DownloadManager() override;
  // A new holder of the queue's own kind.
  virtual DownloadHolder* MakeHolder(const std::string& url, const std::string& staging, unsigned long size);
  // Online: the head starts; offline: a start in kOfflineRetrySeconds.
  bool StartHead(engine::Object* head) override;

 private:
  DownloadHolder* HeadFor(engine::Object* path) const;
  const DownloadQueueNames& names_;
  quandor::QNDTimer* offlineTimer_ = nullptr;  // retained while pending
};

}  // namespace gvb
