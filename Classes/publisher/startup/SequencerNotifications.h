// The names of the step sequencers' notifications (object: the queue's name).
#pragma once

namespace quandor {
namespace SequencerNotifications {

// ZPSequenceController: a step's outcome, and a step asked to start a fourth time.
inline constexpr const char* kProcessCompleted = "ZPSequenceController::ProcessCompleted";
inline constexpr const char* kProcessFailed = "ZPSequenceController::ProcessFailed";
inline constexpr const char* kRetryCountExceeded = "ZPSequencedProcess_RetryCount_Exceeded";
// The plain sequencers: a step's outcome.
inline constexpr const char* kPlainProcessCompleted = "SequenceController::ProcessCompleted";
inline constexpr const char* kPlainProcessFailed = "SequenceController::ProcessFailed";

}  // namespace SequencerNotifications
}  // namespace quandor
