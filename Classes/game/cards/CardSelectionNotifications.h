// The notifications card selection and the waiting room observe beyond the
// game-play ones (RoundNotifications.h).
#pragma once

namespace gvb {
namespace CardSelectionNotifications {

// The device or the game server lost the connection (no object).
inline constexpr const char* kNetworkConnectionLost = "ZPNetworkEventsNetworkConnectionLost";

}  // namespace CardSelectionNotifications
}  // namespace gvb
