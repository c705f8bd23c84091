// The framework's notification names, pinned to their texts:
// a changed text would be a notification its old observers no longer hear.
#include <gtest/gtest.h>

#include "PinnedNames.h"

#include <string>

#include "framework/FrameworkNotifications.h"

namespace {

// Pairs framework notification constants with the literal texts they must keep and hands the table
// to the shared check. The texts follow no common pattern and cannot be worked out from the
// constants' names, so they are written out here. A constant is covered only if it has a row, and
// an intended change of text has to be made in both places.
const std::vector<testsupport::PinnedName> kNames = {
    {quandor::FrameworkNotifications::kBackButton, "QNDScreenManager::HandleBackButtonNotification"},
    {quandor::FrameworkNotifications::kHomeButton, "QNDScreenManager::HandleHomeButtonNotification"},
    {quandor::FrameworkNotifications::kKeyboardDetached, "KEY_BOARD_DETACHED"},
    {quandor::FrameworkNotifications::kShouldResetTextureCache, "ShouldResetTextureCacheInNextUpdate"},
    {quandor::FrameworkNotifications::kResetShader, "ResetShader"},
    {quandor::FrameworkNotifications::kFaderRemoved, "SCREENFADER_REMOVED"},
    {quandor::FrameworkNotifications::kTimerProcessInMainThread, "QNDTimerProcessInMainThread"},
    {quandor::FrameworkNotifications::kRemoveUnwantedObjects, "RemoteDownloader::RemoveUnwantedObjects"},
    {quandor::FrameworkNotifications::kAssetDownloadCompleted, "kAssetDownloadCompleted"},
};

TEST(NotificationNames, FrameworkTextsAreFixed) {
  testsupport::expectPinnedNames(kNames);
}

}  // namespace
