/*
 * Binds the general download queue to the collectible notification names: the instance, made on
 * first use, hands kNames to the base constructor, and MakeHolder hands the same set to its
 * holders, so queue and transfers agree on the names.
 */
#include "game/rooms/CollectibleDownloadManager.h"

#include "game/rooms/RoomNotifications.h"

namespace gvb {

namespace {
CollectibleDownloadManager* collectibleQueue = nullptr;
}

// Filled by position: internal completed and failed, public completed and failed, then no more
// files; swapping two would send one event under another's name.
const DownloadQueueNames CollectibleDownloadManager::kNames = {
    RoomNotifications::kCollectibleInternalCompleted, RoomNotifications::kCollectibleInternalFailed,
    RoomNotifications::kCollectibleCompleted, RoomNotifications::kCollectibleFailed,
    RoomNotifications::kCollectibleNoMoreFiles};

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
