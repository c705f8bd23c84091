// Notification names the HUDs observe.
#pragma once

namespace gvb {

// The game-server session's room data changed (balances of the room's players).
constexpr const char* kHudRoomDataUpdate = "QNDGVBGamePlayEventsOnNotifyRoomDataUpdate";
// The player's record changed (a credit, a purchase, a reward).
constexpr const char* kHudPlayerDataUpdate = "QNDGVBGamePlayEventsOnPlayerDataUpdate";
// The game server refused a card purchase.
constexpr const char* kHudCardSelectionFail = "QNDGVBGamePlayEventsOnCardSelectionFail";
// The offer wall reported earned points (object: the points as text).
constexpr const char* kHudTapPointsReceived = "TAPJOY_RESPONSE_RECEIVED";

}  // namespace gvb
