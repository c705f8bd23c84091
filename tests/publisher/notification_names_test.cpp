// The publisher's notification and loading queue names, pinned to their texts:
// a changed text would be a notification its old observers no longer hear.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "publisher/errors/ErrorTrackerNotifications.h"
#include "publisher/startup/LoadingNotifications.h"
#include "publisher/startup/NetworkNotifications.h"
#include "publisher/startup/SequencerNotifications.h"

namespace {

struct Name {
  const char* constant;
  const char* text;
};

const Name kNames[] = {
    {zephrin::ErrorTrackerNotifications::kAddToQueue, "ZPInhouseErrorEvents::AddToQueue"},
    {zephrin::ErrorTrackerNotifications::kCallErrorTracking, "ZPInhouseErrorEvents::CallErrorTracking"},
    {zephrin::ErrorTrackerNotifications::kErrorTrackingCalled, "ZPInhouseErrorEvents::ErrorTrackingCalled"},
    {zephrin::LoadingNotifications::kUpdateLoadingBar, "ZPLoadingEvents::UpdateLoadingBar"},
    {zephrin::LoadingNotifications::kLoadingFailedPleaseRetry, "ZPLoadingEvents::LoadingFailedPleaseRerty"},
    {zephrin::LoadingNotifications::kGameReloading, "ZPLoadingEvents::GameReloading"},
    {zephrin::LoadingNotifications::kGameResuming, "ZPLoadingEvents::GameResuming"},
    {zephrin::LoadingNotifications::kUserIDFetchCompleted, "ZPLoadingEvents::UserIDFetchCompleted"},
    {zephrin::LoadingNotifications::kSaveModifiedDataCallCompleted,
     "ZPLoadingEvents::SaveModifiedDataCallCompleted"},
    {zephrin::LoadingNotifications::kSaveOffsetDataCallCompleted,
     "ZPLoadingEvents::SaveOffsetDataCallCompleted"},
    {zephrin::LoadingNotifications::kFBInitCompleted, "ZPLoadingEvents::FBInitCompleted"},
    {zephrin::LoadingNotifications::kProductsLoaded, "kInAppHelperProductsLoaded"},
    {zephrin::LoadingNotifications::kProductsLoadFailed, "kInAppHelperProductsLoadFailed"},
    {zephrin::LoadingNotifications::kRegisterAgain, "ZPLoadingStub::RegisterAgain"},
    {zephrin::LoadingSequences::kBasicLoading, "ZPLoadingEvents::BasicLoading"},
    {zephrin::LoadingSequences::kFBDataLoading, "ZPLoadingEvents::FBDataLoading"},
    {zephrin::LoadingSequences::kGameSpecificSequence, "ZPLoadingEvents::GameSpecificSequence"},
    {zephrin::NetworkNotifications::kConnectionLost, "ZPNetworkEventsNetworkConnectionLost"},
    {zephrin::NetworkNotifications::kConnectionGain, "ZPNetworkEventsNetworkConnectionGain"},
    {zephrin::NetworkNotifications::kConnectingToServer, "ZPNetworkEventsConnectingToServer"},
    {zephrin::NetworkNotifications::kConnectionComplete, "ZPNetworkEventsConnectionComplete"},
    {quandor::SequencerNotifications::kProcessCompleted, "ZPSequenceController::ProcessCompleted"},
    {quandor::SequencerNotifications::kProcessFailed, "ZPSequenceController::ProcessFailed"},
    {quandor::SequencerNotifications::kRetryCountExceeded, "ZPSequencedProcess_RetryCount_Exceeded"},
    {quandor::SequencerNotifications::kPlainProcessCompleted, "SequenceController::ProcessCompleted"},
    {quandor::SequencerNotifications::kPlainProcessFailed, "SequenceController::ProcessFailed"},
};

TEST(NotificationNames, PublisherTextsAreFixed) {
  std::set<std::string> seen;
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.text);
    EXPECT_STREQ(n.constant, n.text);
    EXPECT_TRUE(seen.insert(n.constant).second) << "two constants share a text";
  }
}

}  // namespace
