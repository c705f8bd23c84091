// Notification names the lobby screens observe.
#pragma once

namespace gvb {
namespace lobby {

// The game-server session logged the player in.
inline constexpr const char* kPlayerLoggedIn = "QNDGVBGamePlayEventsOnPlayerLoggedIn";
// A limited-time event was enabled / disabled.
inline constexpr const char* kEventEnabled = "LTEventManagerEvents::EventEnabled";
inline constexpr const char* kEventDisabled = "LTEventManagerEvents::EventDisabled";

}  // namespace lobby
}  // namespace gvb
