#include "game/rooms/CollectibleDownloadManager.h"

namespace gvb {

namespace {
CollectibleDownloadManager* collectibleQueue = nullptr;
}

const DownloadQueueNames CollectibleDownloadManager::kNames = {
    "CollectibleDownloadManager::DownloadCompleted", "CollectibleDownloadManager::DownloadFailed",
    "CollectibleDownloadManagerEvent::DownloadCompleted", "CollectibleDownloadManagerEvent::DownloadFailed",
    "CollectibleDownloadManagerEvent::NoMoreFilesToDownload"};

CollectibleDownloadManager* CollectibleDownloadManager::GetInstance() {
  if (!collectibleQueue) collectibleQueue = new CollectibleDownloadManager();
  return collectibleQueue;
}

void CollectibleDownloadManager::discardForTesting() {
  if (!collectibleQueue) return;
  collectibleQueue->release();
  collectibleQueue = nullptr;
}

CollectibleDownloadManager::CollectibleDownloadManager() : DownloadManager(kNames) {}

DownloadHolder* CollectibleDownloadManager::MakeHolder(const std::string& url, const std::string& staging,
                                                       unsigned long size) {
  return new CollectibleDownloadHolder(url, staging, size, kNames);
}

}  // namespace gvb
