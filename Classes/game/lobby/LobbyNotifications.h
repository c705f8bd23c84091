// Notification names the lobby screens observe.
#pragma once

namespace gvb {
namespace lobby {

// The game-server session logged the player in.
inline constexpr const char* kPlayerLoggedIn = "QNDGVBGamePlayEventsOnPlayerLoggedIn";
// The device or the game-server connection was lost (also: a connection
// attempt failed).
inline constexpr const char* kConnectionLost = "ZPNetworkEventsNetworkConnectionLost";
// A limited-time event was enabled / disabled.
inline constexpr const char* kEventEnabled = "LTEventManagerEvents::EventEnabled";
inline constexpr const char* kEventDisabled = "LTEventManagerEvents::EventDisabled";

}  // namespace lobby
}  // namespace gvb
