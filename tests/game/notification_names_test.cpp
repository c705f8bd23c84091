// The game's notification names, pinned to their texts:
// a changed text would be a notification its old observers no longer hear.
#include <gtest/gtest.h>

#include "PinnedNames.h"

#include <string>

#include "game/rooms/RoomNotifications.h"
#include "game/round/RoundNotifications.h"
#include "game/session/SessionNotifications.h"
#include "game/social/SocialNotifications.h"
#include "game/widgets/WidgetNotifications.h"

namespace {

// Each row pairs a constant with its text written out again as a literal, so an edit to the
// constant alone makes the two differ. The literals must not be built from the constants, or the
// check would compare a value with itself. Spellings are part of the contract:
// "OnCardSelectionSucess" keeps its single c although the constant is called
// kCardSelectionSuccess. When a text has to change on purpose, its row changes in the same edit,
// together with whatever posts or observes the old text as a literal.
const std::vector<testsupport::PinnedName> kNames = {
    {gvb::RoomNotifications::kInitCompleted, "BingoMachinesEvents::InitCompleted"},
    {gvb::RoomNotifications::kInitFailed, "BingoMachinesEvents::InitFailed"},
    {gvb::RoomNotifications::kDownloadCompleted, "BingoMachinesEvents::BingoMachinesDownloadCompleted"},
    {gvb::RoomNotifications::kDownloadFailed, "BingoMachinesEvents::BingoMachinesResourceDownloadFailed"},
    {gvb::RoomNotifications::kIconDownloadCompleted, "BingoMachinesEvents::IconResourceDownloadCompleted"},
    {gvb::RoomNotifications::kIconDownloadFailed, "BingoMachinesEvents::IconResourceDownloadFailed"},
    {gvb::RoomNotifications::kEnterRoom, "BingoMachinesEvents::EnterRoom"},
    {gvb::RoomNotifications::kReadyToUse, "BingoMachinesEvents::BingoMachineReadyToUse"},
    {gvb::RoomNotifications::kDownloadGaveUp, "BingoMachinesEvents::BingoMachineDownloadGaveUp"},
    {gvb::RoomNotifications::kCustomAssetInternalCompleted, "CustomAssetsManager::DownloadComplete"},
    {gvb::RoomNotifications::kCustomAssetInternalFailed, "CustomAssetsManager::DownloadFail"},
    {gvb::RoomNotifications::kCustomAssetCompleted, "CustomAssetsManager::DownloadCompleted"},
    {gvb::RoomNotifications::kCustomAssetFailed, "CustomAssetsManager::DownloadFailed"},
    {gvb::RoomNotifications::kCustomAssetsNoMoreFiles, "CustomAssetsManager::NoMoreFilesToDownload"},
    {gvb::RoomNotifications::kQueueInternalCompleted, "DownloadManager::DownloadCompleted"},
    {gvb::RoomNotifications::kQueueInternalFailed, "DownloadManager::DownloadFailed"},
    {gvb::RoomNotifications::kQueueCompleted, "DownloadManagerEvent::DownloadCompleted"},
    {gvb::RoomNotifications::kQueueFailed, "DownloadManagerEvent::DownloadFailed"},
    {gvb::RoomNotifications::kQueueNoMoreFiles, "DownloadManagerEvent::NoMoreFilesToDownload"},
    {gvb::RoomNotifications::kCollectibleInternalCompleted, "CollectibleDownloadManager::DownloadCompleted"},
    {gvb::RoomNotifications::kCollectibleInternalFailed, "CollectibleDownloadManager::DownloadFailed"},
    {gvb::RoomNotifications::kCollectibleCompleted, "CollectibleDownloadManagerEvent::DownloadCompleted"},
    {gvb::RoomNotifications::kCollectibleFailed, "CollectibleDownloadManagerEvent::DownloadFailed"},
    {gvb::RoomNotifications::kCollectibleNoMoreFiles,
     "CollectibleDownloadManagerEvent::NoMoreFilesToDownload"},
    {gvb::RoundNotifications::kPlayerLoggedIn, "QNDGVBGamePlayEventsOnPlayerLoggedIn"},
    {gvb::RoundNotifications::kConnectionLost, "QNDGVBGamePlayEventsOnConnectionLost"},
    {gvb::RoundNotifications::kInMaintenance, "QNDGVBGamePlayEventsInMaintenance"},
    {gvb::RoundNotifications::kRoundStart, "QNDGVBGamePlayEventsOnRoundStart"},
    {gvb::RoundNotifications::kNotifyRoundStart, "QNDGVBGamePlayEventsOnNotifyRoundStart"},
    {gvb::RoundNotifications::kRoundCompleted, "QNDGVBGamePlayEventsOnRoundCompleted"},
    {gvb::RoundNotifications::kLeaderBoardUpdate, "QNDGVBGamePlayEventsOnPlayerLeaderBoardUpdate"},
    {gvb::RoundNotifications::kRoomDataUpdate, "QNDGVBGamePlayEventsOnNotifyRoomDataUpdate"},
    {gvb::RoundNotifications::kBingoNumber, "QNDGVBGamePlayEventsOnNotifyBingoNumber"},
    {gvb::RoundNotifications::kCardSelectionSuccess, "QNDGVBGamePlayEventsOnCardSelectionSucess"},
    {gvb::RoundNotifications::kCardSelectionFail, "QNDGVBGamePlayEventsOnCardSelectionFail"},
    {gvb::RoundNotifications::kUserRankUpdate, "QNDGVBGamePlayEventsOnUserRankUpdate"},
    {gvb::RoundNotifications::kPlayerRankUpdate, "QNDGVBGamePlayEventsOnPlayerRankUpdate"},
    {gvb::RoundNotifications::kChatUpdate, "QNDGVBGamePlayEventsOnPlayerChatUpdate"},
    {gvb::RoundNotifications::kKickedOut, "QNDGVBGamePlayEventsOnPlayerKickedOut"},
    {gvb::RoundNotifications::kExitGame, "QNDGVBGamePlayEventsOnPlayerExitGame"},
    {gvb::RoundNotifications::kPlayerDataUpdate, "QNDGVBGamePlayEventsOnPlayerDataUpdate"},
    {gvb::RoundNotifications::kGameInterrupted, "QNDGVBGamePlayEventsOnGameInterrupted"},
    {gvb::SessionNotifications::kPlayEffect, "PLAY_EFFECT_INTERNAL"},
    {gvb::SessionNotifications::kPlayBgMusic, "PLAY_BG_MUSIC_INTERNAL"},
    {gvb::SessionNotifications::kQuestComplete, "questComplete"},
    {gvb::SessionNotifications::kLTEventEnabled, "LTEventManagerEvents::EventEnabled"},
    {gvb::SessionNotifications::kLTEventDisabled, "LTEventManagerEvents::EventDisabled"},
    {gvb::SocialNotifications::kLoginSuccess, "FBSessionLoginSuccess"},
    {gvb::SocialNotifications::kLoginFail, "FBSessionLoginFail"},
    {gvb::SocialNotifications::kLoadLoadingScreen, "GVBFacebookDelegate::LoadLoadingScreen"},
    {gvb::WidgetNotifications::kSettingsClick, "SettingsButton::OnSettingsClick"},
};

// Hands the whole table to the shared helper in one call. A constant is covered only once it has a
// row, so a new notification needs one added by hand. Near twins are the ones to copy with care:
// "CustomAssetsManager::DownloadComplete" is the internal text and
// "CustomAssetsManager::DownloadCompleted" the other one, just as
// "DownloadManager::DownloadFailed" and "DownloadManagerEvent::DownloadFailed" differ only in the
// prefix. If two such texts were exchanged, both would still look plausible, and only the pairing
// of constant and literal in the rows shows the mix-up.
TEST(NotificationNames, GameTextsAreFixed) {
  testsupport::expectPinnedNames(kNames);
}

}  // namespace
