// The names of the in-house error tracker's notifications.
#pragma once

namespace zephrin {
namespace ErrorTrackerNotifications {

// A report to queue (object: the queued report).
inline constexpr const char* kAddToQueue = "ZPInhouseErrorEvents::AddToQueue";
// Send the first queued report.
inline constexpr const char* kCallErrorTracking = "ZPInhouseErrorEvents::CallErrorTracking";
// The post of a report ended (object: the reply's text, or "ERROR").
inline constexpr const char* kErrorTrackingCalled = "ZPInhouseErrorEvents::ErrorTrackingCalled";

}  // namespace ErrorTrackerNotifications
}  // namespace zephrin
