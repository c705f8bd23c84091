// The names of the loading road: its notifications and its sequencer queues.
#pragma once

namespace zephrin {
namespace LoadingNotifications {

// The loading bar's new value (object: an engine string).
inline constexpr const char* kUpdateLoadingBar = "ZPLoadingEvents::UpdateLoadingBar";
// A loading queue gave up (object: the queue's name).
inline constexpr const char* kLoadingFailedPleaseRetry = "ZPLoadingEvents::LoadingFailedPleaseRerty";
// Back from the background after a long or a short time away.
inline constexpr const char* kGameReloading = "ZPLoadingEvents::GameReloading";
inline constexpr const char* kGameResuming = "ZPLoadingEvents::GameResuming";
// The player's id is known.
inline constexpr const char* kUserIDFetchCompleted = "ZPLoadingEvents::UserIDFetchCompleted";
// The outcome of a save of the player record (object: a boolean string).
inline constexpr const char* kSaveModifiedDataCallCompleted =
    "ZPLoadingEvents::SaveModifiedDataCallCompleted";
inline constexpr const char* kSaveOffsetDataCallCompleted = "ZPLoadingEvents::SaveOffsetDataCallCompleted";
// The social-network SDK is ready.
inline constexpr const char* kFBInitCompleted = "ZPLoadingEvents::FBInitCompleted";
// The store's product list arrived or could not be had.
inline constexpr const char* kProductsLoaded = "kInAppHelperProductsLoaded";
inline constexpr const char* kProductsLoadFailed = "kInAppHelperProductsLoadFailed";
// The loading stub's own: register the basic steps once the old queues are gone.
inline constexpr const char* kRegisterAgain = "ZPLoadingStub::RegisterAgain";

}  // namespace LoadingNotifications

// The names of the loading road's sequencer queues.
namespace LoadingSequences {

inline constexpr const char* kBasicLoading = "ZPLoadingEvents::BasicLoading";
inline constexpr const char* kFBDataLoading = "ZPLoadingEvents::FBDataLoading";
inline constexpr const char* kGameSpecificSequence = "ZPLoadingEvents::GameSpecificSequence";

}  // namespace LoadingSequences
}  // namespace zephrin
