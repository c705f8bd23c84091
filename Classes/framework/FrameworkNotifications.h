// The names of the notifications the framework posts and observes.
#pragma once

namespace quandor {
namespace FrameworkNotifications {

// The device's back and home keys (no object).
inline constexpr const char* kBackButton = "QNDScreenManager::HandleBackButtonNotification";
inline constexpr const char* kHomeButton = "QNDScreenManager::HandleHomeButtonNotification";
// The system keyboard closed (no object).
inline constexpr const char* kKeyboardDetached = "KEY_BOARD_DETACHED";
// The GL context was lost: reset the texture cache at the next update, then the shaders.
inline constexpr const char* kShouldResetTextureCache = "ShouldResetTextureCacheInNextUpdate";
inline constexpr const char* kResetShader = "ResetShader";
// A screen fader's fade ended.
inline constexpr const char* kFaderRemoved = "SCREENFADER_REMOVED";
// A timer's firing handed to the main thread (object: the timer).
inline constexpr const char* kTimerProcessInMainThread = "QNDTimerProcessInMainThread";
// A remote download ended (object: the downloader).
inline constexpr const char* kRemoveUnwantedObjects = "RemoteDownloader::RemoveUnwantedObjects";
// An asset of the version list was fetched (object: its name, and
// "kAllAssetDownloaded" after the last).
inline constexpr const char* kAssetDownloadCompleted = "kAssetDownloadCompleted";

}  // namespace FrameworkNotifications
}  // namespace quandor
