// The framework's notification names, pinned to their texts:
// a changed text would be a notification its old observers no longer hear.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/FrameworkNotifications.h"

namespace {

struct Name {
  const char* constant;
  const char* text;
};

const Name kNames[] = {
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
  std::set<std::string> seen;
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.text);
    EXPECT_STREQ(n.constant, n.text);
    EXPECT_TRUE(seen.insert(n.constant).second) << "two constants share a text";
  }
}

}  // namespace
