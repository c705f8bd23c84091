// The names of the session state's notifications.
#pragma once

namespace gvb {
namespace SessionNotifications {

// A sound to play on the main thread (object: the request).
inline constexpr const char* kPlayEffect = "PLAY_EFFECT_INTERNAL";
inline constexpr const char* kPlayBgMusic = "PLAY_BG_MUSIC_INTERNAL";
// A quest was completed.
inline constexpr const char* kQuestComplete = "questComplete";
// A limited-time event began or ended.
inline constexpr const char* kLTEventEnabled = "LTEventManagerEvents::EventEnabled";
inline constexpr const char* kLTEventDisabled = "LTEventManagerEvents::EventDisabled";

}  // namespace SessionNotifications
}  // namespace gvb
