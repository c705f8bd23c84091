// The names of the round screen's own notifications: the wheel's chart and
// missed-number posts and the card views' posts (each number is a QNDString).
#pragma once

namespace gvb {
namespace RoundScreenNotifications {

// The wheel: a number to mark on the chart and voice.
inline constexpr const char* kHistoryChartUpdate = "GamePlayScreen::OnHistoryChartUpdate";
// The wheel: a number called while it spun, daubed on the cards for the player.
inline constexpr const char* kMissedNumbers = "GamePlayScreen::OnMissedNumbers";
// The round screen: leave to card selection.
inline constexpr const char* kGameInterruptedLocal = "GamePlayScreen::GameInterrupted";
// A cell view: the instant-bingo cell was daubed (object: the card model).
inline constexpr const char* kInstantBingoDaubed = "QNDGVBGamePlayEventsOnInstantBingoDaubed";
// A cell view: a called number was daubed in a power-up room / a classic room.
inline constexpr const char* kDaubNumberSucess = "QNDGVBGamePlayEventsOnDaubNumberSucess";
inline constexpr const char* kDaubSuccessClassic = "QNDGVBGamePlayEventsOnDaubSuccessClassic";

}  // namespace RoundScreenNotifications
}  // namespace gvb
