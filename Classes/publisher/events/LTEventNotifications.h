// The limited-time events' notifications.
#pragma once

namespace zephrin {
namespace LTEventNotifications {

// Posted by an event's downloader (download thread) or by the event itself;
// object: the event. Observed by LTEventManager.
inline constexpr const char* kResourceDownloadCompleted = "LTEMEvents::LTEMResourceDownloadCompleted";
inline constexpr const char* kResourceDownloadFailed = "LTEMEvents::LTEMResourceDownloadFailed";
// Fetch outcomes: EventsFetched carries the stored type (text), the others nothing.
inline constexpr const char* kEventsFetched = "LTEventManagerEvents::EventsFetched";
inline constexpr const char* kNoEvents = "LTEventManagerEvents::NoEvents";
inline constexpr const char* kEventFetchingFailed = "LTEventManagerEvents::EventFetchingFailed";
// An offer turned on or off; object: the enabled event that owns it.
inline constexpr const char* kEventEnabled = "LTEventManagerEvents::EventEnabled";
inline constexpr const char* kEventDisabled = "LTEventManagerEvents::EventDisabled";

}  // namespace LTEventNotifications
}  // namespace zephrin
