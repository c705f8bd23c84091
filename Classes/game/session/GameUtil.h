// The game-wide session state: one process-wide object that the game's
// screens read and change through get/set pairs (flags shared between
// screens, the selected room and category, tables built from game data, the
// audio switches, the HUD objects, the chat history and the voice-over
// table), with the operations around them: start-up of the game functions,
// handlers of application and network events, the social-login bookkeeping
// and feed texts, image downloads, audio dispatch, formatting, clipping,
// lookups and the ten-line chat history.
//
// Audio: PlayAudioEffects / PlayAudioVoice / PlayAudioBg only post a
// SoundToPlay ("PLAY_EFFECT_INTERNAL" / "PLAY_BG_MUSIC_INTERNAL"); the sound
// starts at the next notification delivery on the main thread, through the
// engine's audio engine. File names are passed to the audio engine as given.
//
// The social network's facts come through Links (empty: not logged in).
//
// Ownership: object-valued setters retain the new value and release the old
// (setting the same object again does nothing); the containers made at
// construction are owned. The current limited-time event is not retained.
//
// Threads: main thread only, no lock; in a checked build GetInstance() aborts
// when called from another thread (engine/ThreadCheck.h).
#pragma once

#include <functional>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/Primitives.h"
#include "game/hud/DefaultHUD.h"
#include "game/hud/InGameHUD.h"
#include "game/rooms/BingoMachines.h"
#include "game/round/RoundNotifications.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/DefaultUserVO.h"
#include "game/session/SessionNotifications.h"
#include "game/session/TournamentVO.h"
#include "game/widgets/InteractiveScreen.h"

// The social network's picture host (a build setting; the local world by default).
#ifndef QND_SOCIAL_PICTURE_URL
#define QND_SOCIAL_PICTURE_URL "http://127.0.0.1:18080/social"
#endif

namespace quandor {
class QNDBasicObject;
}

namespace gvb {

class RewardVO;

// One sound request carried by "PLAY_EFFECT_INTERNAL" / "PLAY_BG_MUSIC_INTERNAL".
class SoundToPlay : public engine::Object {
 public:
  SoundToPlay(std::string file, bool loop) : file_(std::move(file)), loop_(loop) {}
  const std::string& getFileName() const { return file_; }
  bool getLoop() const { return loop_; }

 private:
  std::string file_;
  bool loop_;
};

#define GVB_VALUE_PROPERTY(T, Name, initial)           \
 public:                                               \
  virtual T get##Name() const { return Name##_; }      \
  virtual void set##Name(T value) { Name##_ = value; } \
                                                       \
 private:                                              \
  T Name##_ = initial;

#define GVB_TEXT_PROPERTY(Name)                                         \
 public:                                                                \
  virtual const std::string& get##Name() const { return Name##_; }      \
  virtual void set##Name(const std::string& value) { Name##_ = value; } \
                                                                        \
 private:                                                               \
  std::string Name##_;

#define GVB_OBJECT_PROPERTY(T, Name)                                           \
 public:                                                                       \
  virtual T* get##Name() const { return Name##_; }                             \
  virtual void set##Name(T* value) { engine::assignRetained(Name##_, value); } \
                                                                               \
 private:                                                                      \
  T* Name##_ = nullptr;

class GameUtil : public engine::Object {
 public:
  static constexpr const char* kPlayEffect = SessionNotifications::kPlayEffect;
  static constexpr const char* kPlayBgMusic = SessionNotifications::kPlayBgMusic;
  static constexpr const char* kChatUpdate = RoundNotifications::kChatUpdate;
  static constexpr const char* kGameInterrupted = RoundNotifications::kGameInterrupted;
  static constexpr int kChatHistoryLines = 10;
  static constexpr int kBallCount = 75;
  static constexpr int kEffectCount = 18;
  static constexpr long kReviewDelaySeconds = 259200;  // three days

  // The social network's facts about the player (empty when not logged in).
  struct SocialFacts {
    std::string userId, firstName, gender;
    bool brandPageLiked = false;
  };
  // The social-network adapter; may be left empty.
  struct Links {
    std::function<SocialFacts()> socialFacts;
  };

  // The process-wide object, created on first use; never destroyed.
  static GameUtil* GetInstance();
  // For tests: removes the observers and drops the object, so the next
  // GetInstance() builds a fresh one. Links are kept.
  static void discardForTesting();

  // ---- Properties, in slot order.
  GVB_VALUE_PROPERTY(bool, ForceUpdateEnabled, false)
  GVB_VALUE_PROPERTY(bool, MaintenanceModeEnabled, false)
  GVB_VALUE_PROPERTY(bool, GameConfigLoaded, false)
  GVB_VALUE_PROPERTY(bool, FacebookLoggingIn, false)
  GVB_TEXT_PROPERTY(KontagentKey)
  GVB_TEXT_PROPERTY(FlurryKey)
  GVB_TEXT_PROPERTY(InHouseAppID)
  GVB_TEXT_PROPERTY(InHouseLiveURL)
  GVB_TEXT_PROPERTY(SupportLinkUrl)
  GVB_VALUE_PROPERTY(int, WhaleSpenderFactor, 0)
  GVB_VALUE_PROPERTY(float, BgVolume, 0)
  GVB_VALUE_PROPERTY(float, VoiceAndEffects, 0)
  GVB_VALUE_PROPERTY(bool, FirstLogin, true)
  GVB_VALUE_PROPERTY(bool, IsFreshUser, false)
  GVB_VALUE_PROPERTY(bool, FBLoginUIInitiated, false)
  GVB_VALUE_PROPERTY(bool, ShouldCheckForFBSession, false)
  GVB_VALUE_PROPERTY(bool, LoadingCompleteOnce, false)
  GVB_VALUE_PROPERTY(bool, LoadingInProgress, true)
  GVB_VALUE_PROPERTY(bool, HasEnteredLobby, false)
  GVB_VALUE_PROPERTY(bool, HasAlreadyUsedVacationRoom, false)
  GVB_VALUE_PROPERTY(bool, IsInGamePlayScreen, false)
  GVB_VALUE_PROPERTY(bool, GamePlayInterrupted, false)
  GVB_VALUE_PROPERTY(bool, QueueConnectionLost, false)
  GVB_VALUE_PROPERTY(bool, OutOfCoinsActive, false)
  GVB_VALUE_PROPERTY(bool, OutOfEnergyActive, false)
  GVB_VALUE_PROPERTY(bool, FirstTimeOutOfEnergy, false)
  GVB_VALUE_PROPERTY(bool, FirstTimeOutOfCoins, false)
  GVB_VALUE_PROPERTY(bool, EligibleForEnergyReward, false)
  GVB_VALUE_PROPERTY(bool, EligibleForCoinReward, false)
  GVB_VALUE_PROPERTY(int, EnergySinkInGamePlay, 0)
  GVB_VALUE_PROPERTY(int, CurrentRoomSelection, 0)
  GVB_VALUE_PROPERTY(bool, PlayerEnteredLoginScreen, false)
  GVB_VALUE_PROPERTY(bool, IsCoinPurchase, false)
  GVB_VALUE_PROPERTY(bool, IsEnergyPurchase, false)
  GVB_VALUE_PROPERTY(bool, IsPowerupPurchase, false)
  GVB_VALUE_PROPERTY(bool, DoDailyBonusCheck, false)
  GVB_VALUE_PROPERTY(bool, FbInviteButtonActive, true)
  GVB_VALUE_PROPERTY(bool, SaveUserDataToServer, false)
  GVB_VALUE_PROPERTY(bool, InWaitingRoom, false)
  GVB_OBJECT_PROPERTY(engine::Object, InAppItemSelected)  // the store pack chosen during a game
  GVB_VALUE_PROPERTY(bool, PurchaseInCardSelection, false)
  GVB_VALUE_PROPERTY(bool, ExitPopupActive, false)
  GVB_VALUE_PROPERTY(bool, PurchaseInProgress, false)
  GVB_VALUE_PROPERTY(bool, DisplayingAchievementReward, false)
  GVB_OBJECT_PROPERTY(engine::Array, AchievementRewards)  // of AchievementsVO
  GVB_OBJECT_PROPERTY(engine::Array, AchIconsDownloaded)
  GVB_VALUE_PROPERTY(bool, QueueLevelUpPopup, false)
  GVB_VALUE_PROPERTY(int, SkipedLevelCount, 0)
  GVB_VALUE_PROPERTY(bool, LevelUpPopupActive, false)
  GVB_OBJECT_PROPERTY(TournamentVO, SelectedTournamentVO)
  GVB_OBJECT_PROPERTY(engine::Dictionary, Rewards)         // id -> RewardVO
  GVB_OBJECT_PROPERTY(engine::Dictionary, PowerUpVOs)      // id -> PowerUpPackVO
  GVB_OBJECT_PROPERTY(engine::Dictionary, QuestTagsVOs)    // id -> quest tag record
  GVB_OBJECT_PROPERTY(engine::Dictionary, AchievementVOs)  // id -> AchievementsVO
  GVB_TEXT_PROPERTY(RoomPrefix)
  GVB_TEXT_PROPERTY(BgAudioFileName)
  GVB_OBJECT_PROPERTY(engine::Array, SdkPlacements)  // of SDKPlacementsVO
  GVB_VALUE_PROPERTY(bool, PicDownloadCompleted, false)
  GVB_VALUE_PROPERTY(bool, OneAdPerSession, true)
  GVB_VALUE_PROPERTY(bool, LoadingScreenActive, false)
  GVB_VALUE_PROPERTY(bool, SplashScreenActive, false)
  GVB_VALUE_PROPERTY(bool, RetryLoadingProcess, false)
  GVB_VALUE_PROPERTY(bool, PlayAudioBg, true)
  GVB_VALUE_PROPERTY(bool, PlayAudioEffects, true)
  GVB_VALUE_PROPERTY(bool, PlayAudioVoice, true)
  GVB_VALUE_PROPERTY(bool, ChatActive, false)
  GVB_OBJECT_PROPERTY(engine::Dictionary, ChatColors)
  GVB_OBJECT_PROPERTY(engine::Array, ChatHistoryArray)  // of ChatHistorySaver, oldest first
  GVB_OBJECT_PROPERTY(CustomDaubVO, CurrentDauber)
 public:
  virtual engine::Color4F getCurrentDaubColor() const { return currentDaubColor_; }
  virtual void setCurrentDaubColor(const engine::Color4F& color) { currentDaubColor_ = color; }

 private:
  engine::Color4F currentDaubColor_{1, 0, 0, 1};
  GVB_VALUE_PROPERTY(bool, ShowSpecialOffer, false)
  GVB_VALUE_PROPERTY(bool, ShowChatNotification, false)
  GVB_VALUE_PROPERTY(bool, OpenLtemPopupOnLaunch, true)
  GVB_VALUE_PROPERTY(long, CurrentServerTime, 0)
  GVB_OBJECT_PROPERTY(DefaultUserVO, DefaultUserData)
  GVB_VALUE_PROPERTY(double, LastSetDataTime, 0)
  GVB_VALUE_PROPERTY(bool, ScheduleSetData, false)
  GVB_VALUE_PROPERTY(bool, ShowRateUs, false)
  GVB_VALUE_PROPERTY(bool, ShowLikeUs, false)
  GVB_VALUE_PROPERTY(bool, QueueReviewPopups, false)
  GVB_VALUE_PROPERTY(bool, ShowTapjoyButton, false)
  GVB_VALUE_PROPERTY(bool, InventoryCustomizeActive, false)
  GVB_VALUE_PROPERTY(bool, IsPowerupPurchaseWithCoins, false)
  // The two HUDs, made at construction and kept for the process; the screens
  // that show one attach it with SetHUD.
  GVB_OBJECT_PROPERTY(DefaultHUD, DefaultHUD)
  GVB_OBJECT_PROPERTY(InGameHUD, InGameHUD)
  GVB_VALUE_PROPERTY(bool, CommonAssetBundleStatus, true)
  GVB_TEXT_PROPERTY(ActiveLobbyName)
  GVB_TEXT_PROPERTY(ActiveLobbyPrefix)
  GVB_OBJECT_PROPERTY(BingoMachines, SelectedBingoMachine)
  GVB_OBJECT_PROPERTY(BingoMachines, CurrentLobbyBingoMachine)
  GVB_VALUE_PROPERTY(bool, UpdatePopupShown, false)

 public:
  // ---- The social-network adapter.
  static Links& links();

  // ---- Start-up.
  // After an earlier social login ("FBLoggedIn" true in the settings):
  // FacebookLoggingIn = true and the loading stub's LoadGame with a new room
  // carousel; otherwise the login screen through the framework loading screen.
  static void InitLoading();
  // The loading step after the game data and the player record arrived:
  // dauber, the game-data tables, the game-server session's settings (the
  // game server's address, zone "HarlowTideBingo", commands "gildvane" and
  // "gildvanezone", the player id, energy as the currency), the quest
  // manager over the "quests" records and the record's "quests" counts, the
  // level correction, segmentation, the inventory icons, custom assets, the
  // review prompts and the achievement correction.
  void InitGameFunctions();
  // The game server InitGameFunctions gives the session (default: the
  // build's QND_GAME_SERVER_HOST and QND_GAME_SERVER_PORT).
  static void SetGameServerAddress(const std::string& host, int port);
  // DefaultUserData = the first "userDefaults" record, when none is set.
  void InitDefaultUser();
  // CurrentDauber = the first "CustomDaub" record; then the record named by
  // the first key of the player's "currentDaubSymbol" (with its colour) when
  // there is one.
  void SetCurrentDauberFromBlob();
  // Empties AchievementRewards, then queues the achievement of each completed
  // quest that the record does not mark earned ("1").
  void AchievementCorrection();
  // Schedules the rate-us / like-us prompts ("reviewPopupEnableTime", three
  // days apart, by the server time).
  static void ReviewPopupCheck();

  // ---- Event handlers (registered at construction).
  // The device or the game server lost the connection: the session's
  // NotifyConnectionLost once the session exists, then a connection-lost
  // popup on the stack unless one is showing already.
  void LaunchConnectionLostScreen(engine::Object* object);
  // The device regained its network: the session's NotifyConnectionGain.
  void LaunchConnectionGainScreen(engine::Object* object);
  // The game server is being connected to: a connecting modal on the stack,
  // unless loading is in progress or one is showing already.
  void ConnectingToServer(engine::Object* object);
  // Posts "QNDGVBGamePlayEventsOnGameInterrupted".
  void GameResuming(engine::Object* object);
  // Stops the music at once; the loading stub reloads with a new room carousel.
  void GameReloading(engine::Object* object);
  // The retry popup on the screen manager, when there is one.
  void LoadingFail(engine::Object* object);
  // Starts the limited-time events: the manager is initialised for
  // "android" and the game's version, resolves relative resource addresses
  // against AssetServerBase(), and asks for the events of type "popup"; then
  // the player record's level manager is reset.
  void InitLTeventManager(engine::Object* object);
  // Stops observing "ZPLoadingEvents::FBInitCompleted".
  void GetUserFBLikes(engine::Object* object);
  // Keeps the event (retained, so a later fetch that replaces it cannot
  // leave it dangling); ShowSpecialOffer when its offer's
  // "showSpecialOfferIcon" is 1. Disabled: clears both.
  void GetLTEventData(engine::Object* event);
  void GetLTEventDisabled(engine::Object* event);
  engine::Object* getCurrentLTEvent() const { return currentLTEvent_; }
  // Appends the achievement named by the quest's "achievementId", unless the
  // record marks it earned ("1") or it is queued already.
  void LaunchAchievementReward(engine::Object* quest);
  void UpdateDownLoadedIcons(engine::Object* object) {}
  // ShowChatNotification = true and "<sender> : <message> " in white. The
  // object is the chat message; a message without a sender or text is kept
  // with what it has.
  void OnChatMessageReceived(engine::Object* chat);
  // The audio engine plays the request (objects of another kind are ignored).
  void PlayEffect(engine::Object* sound);
  void PlayBGMusic(engine::Object* sound);

  // ---- Social login.
  // Counts an outstanding login; observes the login results on the first.
  void DoFBLogin();
  int getOutstandingLogins() const { return outstandingLogins_; }
  void FBLoginFailed(engine::Object* object);
  // The bookkeeping, then "FBLoggedIn" = true (written), FacebookLoggingIn =
  // true, the loading stub takes the social user, then reloads with a new
  // room carousel.
  void FBLoginCompleted(engine::Object* object);
  // A new, autoreleased feed dictionary of framework strings from the "feeds"
  // record with that id (the last record when none has it).
  engine::Dictionary* GetFacebookFeedDictionary(const std::string& feedId, const std::string& value);
  // The placeholders replaced: {0} level, {player}, the he/she forms, {position}.
  std::string CreateFacebookFeedString(const std::string& text, const std::string& value);
  // The documents path of the player's icon.
  std::string IconPath();

  // ---- Image downloads (general download queue). Names from the game data
  // that are not one plain file name are skipped and logged.
  void DownloadPlayerIcon();
  void DownloadInventryIcons();
  void DownloadAvatars();
  // The asset server's base that game-data image paths are appended to
  // (default: the build's asset server address, "…/assets"; kept without a
  // trailing "/").
  static const std::string& AssetServerBase();
  static void SetAssetServerBase(const std::string& base);
  // Where the social network's profile pictures are fetched from
  // (base + "/<id>/picture?type=square"; default: the build's setting).
  static void SetSocialPictureBase(const std::string& base);
  // The address of the social network's profile picture of the player id.
  static std::string SocialPictureUrl(const std::string& id);

  // ---- Audio.
  void PlayAudioEffects(const std::string& file, bool loop);
  void PlayAudioVoice(const std::string& file, bool loop);
  void PlayAudioBg(const std::string& file, bool loop);
  void StopAudioBg();
  // Preloads effect index (0..17) and returns true; false for any other index.
  bool PreLoadOtherSoundEffects(int index);
  static const char* EffectFileName(int index);  // null outside 0..17
  // Counts the package's variants "n_k.mp3" of ball n from k = 0 up.
  void GetAllVoiceOverFileCount(int n);
  // Preloads the next variant of ball n (1..75) and returns true; false when
  // the ball is done (or n is out of range).
  bool PreLoadVoiceOver(int n);
  // "n_k.mp3" with k a random preloaded variant (variant 0 when none);
  // "" for n out of range.
  std::string GetVoiceOverFileName(int n);
  int getVoiceOverVariants(int n) const;
  int getVoiceOverLoaded(int n) const;
  bool getVoiceOverDone(int n) const;

  // ---- Formatting and drawing.
  std::string CoinFormatter(long n);
  static std::string ToOrdinal(int n);
  static int GetColorValue(int r, int g, int b);
  static engine::Color4F GetRGBvalues(int colour);
  static void EnableClippingInRect(float x, float y, float width, float height);
  static void DisableClipping();
  // A new display object (count one, the caller owns it) showing the sheet
  // frame, or the looping animation at speed 0.5, centred at (x, y).
  quandor::QNDBasicObject* CreateBasicObject(const std::string& frameName, float x, float y, bool animate);

  // ---- Lookups.
  void SetTournamentVO(TournamentVO* tournament) { setSelectedTournamentVO(tournament); }
  RewardVO* GetRewardWinner1() const;
  RewardVO* GetRewardWinner2() const;
  RewardVO* GetRewardWinner3() const;
  RewardVO* GetRewardWinnerRest() const;
  bool getTapJoyStatus() const;
  bool GetPlacementStatus(const std::string& sdk, bool shownThisSession) const;
  // Keys of the player's "collectibles" that are ids of the records (count >= 1).
  int GetOwnedItemCountFrom(engine::Array* records) const;

  // ---- Chat history.
  void EnableChatListner();
  void DisableChatListner();
  // Appends the line; the oldest is dropped beyond ten.
  void AddTextToChatHistory(const std::string& text, const engine::Color4F& color);

 private:
  GameUtil();
  ~GameUtil() override;
  void registerObservers();
  void removeObservers();
  RewardVO* rewardFor(const std::string& id) const;
  void queueAchievement(const std::string& achievementId);
  void queueImage(const std::string& url, const std::string& folder, const std::string& name, long long size);

  struct VoiceOver {
    int variants = 0;
    int loaded = 0;
    bool done = false;
  };
  VoiceOver voiceOvers_[kBallCount];
  int outstandingLogins_ = 0;
  engine::Object* currentLTEvent_ = nullptr;  // retained
};

#undef GVB_VALUE_PROPERTY
#undef GVB_TEXT_PROPERTY
#undef GVB_OBJECT_PROPERTY

}  // namespace gvb
