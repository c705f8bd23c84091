// The names of the rooms' notifications: the room bundles' and the download
// queues'.
#pragma once

namespace gvb {
namespace RoomNotifications {

// The room bundles (BingoMachineManager, BingoMachines).
inline constexpr const char* kInitCompleted = "BingoMachinesEvents::InitCompleted";
inline constexpr const char* kInitFailed = "BingoMachinesEvents::InitFailed";
inline constexpr const char* kDownloadCompleted = "BingoMachinesEvents::BingoMachinesDownloadCompleted";
inline constexpr const char* kDownloadFailed = "BingoMachinesEvents::BingoMachinesResourceDownloadFailed";
inline constexpr const char* kIconDownloadCompleted = "BingoMachinesEvents::IconResourceDownloadCompleted";
inline constexpr const char* kIconDownloadFailed = "BingoMachinesEvents::IconResourceDownloadFailed";
inline constexpr const char* kEnterRoom = "BingoMachinesEvents::EnterRoom";
inline constexpr const char* kReadyToUse = "BingoMachinesEvents::BingoMachineReadyToUse";
inline constexpr const char* kDownloadGaveUp = "BingoMachinesEvents::BingoMachineDownloadGaveUp";

// The custom assets queue: to itself, then to its listeners.
inline constexpr const char* kCustomAssetInternalCompleted = "CustomAssetsManager::DownloadComplete";
inline constexpr const char* kCustomAssetInternalFailed = "CustomAssetsManager::DownloadFail";
inline constexpr const char* kCustomAssetCompleted = "CustomAssetsManager::DownloadCompleted";
inline constexpr const char* kCustomAssetFailed = "CustomAssetsManager::DownloadFailed";
inline constexpr const char* kCustomAssetsNoMoreFiles = "CustomAssetsManager::NoMoreFilesToDownload";

// The general download queue: to itself, then to its listeners.
inline constexpr const char* kQueueInternalCompleted = "DownloadManager::DownloadCompleted";
inline constexpr const char* kQueueInternalFailed = "DownloadManager::DownloadFailed";
inline constexpr const char* kQueueCompleted = "DownloadManagerEvent::DownloadCompleted";
inline constexpr const char* kQueueFailed = "DownloadManagerEvent::DownloadFailed";
inline constexpr const char* kQueueNoMoreFiles = "DownloadManagerEvent::NoMoreFilesToDownload";

// The collectibles' download queue: to itself, then to its listeners.
inline constexpr const char* kCollectibleInternalCompleted = "CollectibleDownloadManager::DownloadCompleted";
inline constexpr const char* kCollectibleInternalFailed = "CollectibleDownloadManager::DownloadFailed";
inline constexpr const char* kCollectibleCompleted = "CollectibleDownloadManagerEvent::DownloadCompleted";
inline constexpr const char* kCollectibleFailed = "CollectibleDownloadManagerEvent::DownloadFailed";
inline constexpr const char* kCollectibleNoMoreFiles =
    "CollectibleDownloadManagerEvent::NoMoreFilesToDownload";

}  // namespace RoomNotifications
}  // namespace gvb
