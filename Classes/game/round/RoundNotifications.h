// The names of the game-play notifications: the game server session's and
// the session state's.
#pragma once

namespace gvb {
namespace RoundNotifications {

// The game server session.
inline constexpr const char* kPlayerLoggedIn = "QNDGVBGamePlayEventsOnPlayerLoggedIn";
inline constexpr const char* kConnectionLost = "QNDGVBGamePlayEventsOnConnectionLost";
inline constexpr const char* kInMaintenance = "QNDGVBGamePlayEventsInMaintenance";
inline constexpr const char* kRoundStart = "QNDGVBGamePlayEventsOnRoundStart";
inline constexpr const char* kNotifyRoundStart = "QNDGVBGamePlayEventsOnNotifyRoundStart";
inline constexpr const char* kRoundCompleted = "QNDGVBGamePlayEventsOnRoundCompleted";
inline constexpr const char* kLeaderBoardUpdate = "QNDGVBGamePlayEventsOnPlayerLeaderBoardUpdate";
inline constexpr const char* kRoomDataUpdate = "QNDGVBGamePlayEventsOnNotifyRoomDataUpdate";
inline constexpr const char* kBingoNumber = "QNDGVBGamePlayEventsOnNotifyBingoNumber";
inline constexpr const char* kCardSelectionSuccess = "QNDGVBGamePlayEventsOnCardSelectionSucess";
inline constexpr const char* kCardSelectionFail = "QNDGVBGamePlayEventsOnCardSelectionFail";
inline constexpr const char* kUserRankUpdate = "QNDGVBGamePlayEventsOnUserRankUpdate";
inline constexpr const char* kPlayerRankUpdate = "QNDGVBGamePlayEventsOnPlayerRankUpdate";
inline constexpr const char* kChatUpdate = "QNDGVBGamePlayEventsOnPlayerChatUpdate";
inline constexpr const char* kKickedOut = "QNDGVBGamePlayEventsOnPlayerKickedOut";
inline constexpr const char* kExitGame = "QNDGVBGamePlayEventsOnPlayerExitGame";
// The game server session and the player record.
inline constexpr const char* kPlayerDataUpdate = "QNDGVBGamePlayEventsOnPlayerDataUpdate";
// The session state, on a return from the background.
inline constexpr const char* kGameInterrupted = "QNDGVBGamePlayEventsOnGameInterrupted";

}  // namespace RoundNotifications
}  // namespace gvb
