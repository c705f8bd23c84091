// The collectible buttons' download queue: the general queue's design
// (DownloadManager.h) with its own notification names,
// "CollectibleDownloadManager::DownloadCompleted" / "::DownloadFailed"
// (internal) and "CollectibleDownloadManagerEvent::DownloadCompleted",
// "::DownloadFailed", "::NoMoreFilesToDownload" (public). It runs
// independently of the general queue; nothing pauses it.
//
// Threads: main thread, except the holders' download callbacks.
#pragma once

#include "game/rooms/DownloadManager.h"

namespace gvb {

class CollectibleDownloadHolder : public DownloadHolder {
 public:
  using DownloadHolder::DownloadHolder;
};

class CollectibleDownloadManager : public DownloadManager {
 public:
  static const DownloadQueueNames kNames;

  // The process-wide queue, created on first use and never freed.
  static CollectibleDownloadManager* GetInstance();
  // As DownloadManager::discardForTesting, for this queue.
  static void discardForTesting();

 protected:
  DownloadHolder* MakeHolder(const std::string& url, const std::string& staging, unsigned long size) override;

 private:
  CollectibleDownloadManager();
};

}  // namespace gvb
