// The publisher's notification and loading queue names, pinned to their texts:
// a changed text would be a notification its old observers no longer hear.
#include <gtest/gtest.h>

#include "PinnedNames.h"

#include <string>

#include "publisher/errors/ErrorTrackerNotifications.h"
#include "publisher/startup/LoadingNotifications.h"
#include "publisher/startup/NetworkNotifications.h"
#include "publisher/startup/SequencerNotifications.h"

namespace {

// Pairs each constant with the literal text it must hold, and the one test passes the whole table
// to testsupport::expectPinnedNames. The right-hand texts are written out in full and never built
// from the constants, so an edit to a constant cannot carry its expected value along with it. The
// texts follow no single pattern: some have a class-like prefix with "::", the network ones run
// together without it, and the two product texts start with "kInAppHelper". A text is therefore to
// be copied exactly and not worked out from the constant's name.
const std::vector<testsupport::PinnedName> kNames = {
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

// Only the rows of kNames are checked, so a constant added to one of these headers stays unpinned
// until it gets a row here. Near twins need a row each: kProcessCompleted and
// kPlainProcessCompleted differ in their texts only by the leading "ZP", and an observer of one
// does not hear the other.
TEST(NotificationNames, PublisherTextsAreFixed) {
  testsupport::expectPinnedNames(kNames);
}

}  // namespace
