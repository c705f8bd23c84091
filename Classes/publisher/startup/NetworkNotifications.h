// The names of the network notifications: the connectivity watch's and the
// game server session's (no object).
#pragma once

namespace zephrin {
namespace NetworkNotifications {

// The device went off line, or came back.
inline constexpr const char* kConnectionLost = "ZPNetworkEventsNetworkConnectionLost";
inline constexpr const char* kConnectionGain = "ZPNetworkEventsNetworkConnectionGain";
// A game server connection is being made, or is made.
inline constexpr const char* kConnectingToServer = "ZPNetworkEventsConnectingToServer";
inline constexpr const char* kConnectionComplete = "ZPNetworkEventsConnectionComplete";

}  // namespace NetworkNotifications
}  // namespace zephrin
