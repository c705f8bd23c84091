/*
 * Joins the game's start-up steps, social login, notification handlers, image downloads, sound
 * requests, formatting and sheet lookups in one main-thread singleton. The constructor makes empty
 * containers, probes the voice-over files and registers the observers. InitGameFunctions later
 * fills the containers from the sheets, then starts the game-server session, the quests and the
 * downloads, in an order that matters. Sounds are posted as notifications and come back to this
 * object's own handlers, and completed quests feed a queue of achievements to be awarded.
 */
#include "game/session/GameUtil.h"

#include <cstdlib>
#include <ctime>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/ThreadCheck.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUserDefaults.h"
#include "framework/QNDUtils.h"
#include "framework/ZPGenericUtils.h"
#include "game/lobby/ConnectionScreens.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestTagsVO.h"
#include "game/quests/QuestsVO.h"
#include "game/rooms/CustomAssetsManager.h"
#include "game/rooms/DownloadManager.h"
#include "game/rooms/RoomNotifications.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/AchievementsVO.h"
#include "game/session/AvatarVO.h"
#include "game/session/ChatHistorySaver.h"
#include "game/session/FacebookFeedVO.h"
#include "game/session/GVBChatData.h"
#include "game/session/GVBUserData.h"
#include "game/session/PowerUpPackVO.h"
#include "game/session/RewardVO.h"
#include "game/session/SDKPlacementsVO.h"
#include "game/session/SessionNotifications.h"
#include "game/session/UserSegmentation.h"
#include "game/social/SocialNotifications.h"
#include "game/startup/PlayerLoginScreen.h"
#include "game/startup/RetryToUpdateProcessPopup.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/startup/LoadingNotifications.h"
#include "publisher/startup/NetworkNotifications.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

using quandor::QNDFileSaverAdapter;
using quandor::QNDNotificationCenter;
using quandor::QNDString;
using quandor::QNDUserDefaults;
using quandor::QNDUtils;
using zephrin::ZPGameDataManager;

namespace {

// Holds the one owning reference. After discardForTesting the next GetInstance builds a fresh
// object.
GameUtil* instance = nullptr;

// The order fixes the index that EffectFileName and PreLoadOtherSoundEffects take, from 0 to
// kEffectCount - 1. With fewer names than kEffectCount the last entries would be null; with more
// the array does not compile.
const char* const kEffects[GameUtil::kEffectCount] = {
    "anotherBingo.mp3",
    "noBingo.mp3",
    "bingo.mp3",
    "coinCount1.mp3",
    "congatulations.mp3",
    "First Place Bingo.mp3",
    "gameStarter_0.mp3",
    "gameStarter_1.mp3",
    "gameStarter_2.mp3",
    "opening_treasure_chest.mp3",
    "powerbar1.mp3",
    "powerbar2.mp3",
    "powerbar3.mp3",
    "powerbar4.mp3",
    "powerupactive.mp3",
    "round over bg.mp3",
    "round over congrats.mp3",
    "round over.mp3",
};

// Stored by FBLoginCompleted and read by InitLoading at the next start, which then skips the login
// screen.
const char* const kFBLoggedIn = "FBLoggedIn";
const char* const kRateUsClicked = "isRateUsClicked";
// Holds a server time as decimal text; ReviewPopupCheck asks for no popup before it.
const char* const kReviewTime = "reviewPopupEnableTime";
const char* const kLoginSuccess = SocialNotifications::kLoginSuccess;
const char* const kLoginFail = SocialNotifications::kLoginFail;
const char* const kFBInitCompleted = zephrin::LoadingNotifications::kFBInitCompleted;

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

// Null, or an object that is not a String, reads as false.
bool storedBool(const char* key) {
  auto* value = dynamic_cast<engine::String*>(QNDUserDefaults::standardUserDefaults()->getObject(key));
  return value && value->boolValue();
}

std::string documents(const std::string& relative) {
  return QNDFileSaverAdapter::GetFilePathInDocuments(relative);
}

// A name from outside that can be used as one file name in a folder.
bool isPlainFileName(const std::string& name) {
  // These two contain no separator and would pass the search below, yet they name folders.
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the zero byte in the searched set; a plain C string would end
  // before it. A separator would move the file to another folder, and a zero byte would cut the
  // path short in a system call.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string replaceAll(std::string text, const std::string& find, const std::string& with) {
  return QNDString::replaceString(text, find, with);
}

// Ties a notification to its handler, so that registering and removing walk the same table and
// cannot drift apart.
struct Observed {
  const char* name;
  void (GameUtil::*handler)(engine::Object*);
};

// Registered at construction in this order, after the chat listener.
const Observed kObservers[] = {
    {RoomNotifications::kQueueCompleted, &GameUtil::UpdateDownLoadedIcons},
    {SessionNotifications::kLTEventEnabled, &GameUtil::GetLTEventData},
    {SessionNotifications::kLTEventDisabled, &GameUtil::GetLTEventDisabled},
    {SessionNotifications::kQuestComplete, &GameUtil::LaunchAchievementReward},
    {zephrin::NetworkNotifications::kConnectingToServer, &GameUtil::ConnectingToServer},
    {zephrin::LoadingNotifications::kGameReloading, &GameUtil::GameReloading},
    {zephrin::LoadingNotifications::kGameResuming, &GameUtil::GameResuming},
    {zephrin::NetworkNotifications::kConnectionLost, &GameUtil::LaunchConnectionLostScreen},
    {zephrin::NetworkNotifications::kConnectionGain, &GameUtil::LaunchConnectionGainScreen},
    {zephrin::LoadingNotifications::kUserIDFetchCompleted, &GameUtil::InitLTeventManager},
    {kFBInitCompleted, &GameUtil::GetUserFBLikes},
    {zephrin::LoadingNotifications::kLoadingFailedPleaseRetry, &GameUtil::LoadingFail},
    {GameUtil::kPlayBgMusic, &GameUtil::PlayBGMusic},
    {GameUtil::kPlayEffect, &GameUtil::PlayEffect},
};

}  // namespace

// The pointer is set only after the constructor has returned, so nothing the constructor calls may
// come back here: it would start building a second object.
GameUtil* GameUtil::GetInstance() {
  QND_ASSERT_MAIN_THREAD();
  if (!instance) instance = new GameUtil();
  return instance;
}

void GameUtil::discardForTesting() {
  QND_ASSERT_MAIN_THREAD();
  if (!instance) return;
  // Removed before the release, so that no later notification is sent to an object that may be
  // gone.
  instance->removeObservers();
  instance->release();
  instance = nullptr;
}

// Lives apart from the singleton: the functions can be set before the first GetInstance and they
// survive discardForTesting. socialFacts may be empty, so test it before calling it.
GameUtil::Links& GameUtil::links() {
  static Links links;
  return links;
}

// The tables exist, empty, from here on. A lookup before InitGameFunctions therefore finds nothing
// instead of meeting a null table.
GameUtil::GameUtil() {
  AchievementRewards_ = engine::Array::createRetained();
  AchIconsDownloaded_ = engine::Array::createRetained();
  Rewards_ = engine::Dictionary::createRetained();
  PowerUpVOs_ = engine::Dictionary::createRetained();
  QuestTagsVOs_ = engine::Dictionary::createRetained();
  AchievementVOs_ = engine::Dictionary::createRetained();
  SdkPlacements_ = engine::Array::createRetained();
  ChatColors_ = engine::Dictionary::createRetained();
  ChatHistoryArray_ = engine::Array::createRetained();
  DefaultHUD_ = new DefaultHUD();
  InGameHUD_ = new InGameHUD();
  for (int n = 1; n <= kBallCount; ++n) GetAllVoiceOverFileCount(n);
  // Comes last, so that no handler can run before the members it uses exist.
  registerObservers();
}

GameUtil::~GameUtil() {
  // The casts give the list a single element type. A new retained member has to be added here too,
  // or its reference is never given back.
  for (engine::Object* o :
       {InAppItemSelected_, static_cast<engine::Object*>(AchievementRewards_),
        static_cast<engine::Object*>(AchIconsDownloaded_),
        static_cast<engine::Object*>(SelectedTournamentVO_), static_cast<engine::Object*>(Rewards_),
        static_cast<engine::Object*>(PowerUpVOs_), static_cast<engine::Object*>(QuestTagsVOs_),
        static_cast<engine::Object*>(AchievementVOs_), static_cast<engine::Object*>(SdkPlacements_),
        static_cast<engine::Object*>(ChatColors_), static_cast<engine::Object*>(ChatHistoryArray_),
        static_cast<engine::Object*>(CurrentDauber_), static_cast<engine::Object*>(DefaultUserData_),
        static_cast<engine::Object*>(DefaultHUD_), static_cast<engine::Object*>(InGameHUD_),
        static_cast<engine::Object*>(SelectedBingoMachine_),
        static_cast<engine::Object*>(CurrentLobbyBingoMachine_), currentLTEvent_})
    engine::safeRelease(o);
}

void GameUtil::registerObservers() {
  EnableChatListner();
  // Turning a GameUtil member pointer into the centre's handler type is valid only because the
  // target registered with it, this, is a GameUtil.
  for (const Observed& o : kObservers)
    centre()->addObserver(this, static_cast<engine::ObjectHandler>(o.handler), o.name);
}

void GameUtil::removeObservers() {
  DisableChatListner();
  for (const Observed& o : kObservers) centre()->removeObserver(this, o.name);
  // The login pair is registered only while a login is outstanding, but it is removed here in
  // every case, since the object may go away in the middle of one.
  centre()->removeObserver(this, kLoginSuccess);
  centre()->removeObserver(this, kLoginFail);
}

// ---- Start-up.

void GameUtil::InitLoading() {
  if (storedBool(kFBLoggedIn)) {
    // Set before LoadGame, so that whatever the loading runs at once already sees a social player.
    GetInstance()->setFacebookLoggingIn(true);
    zephrin::ZPLoadingStub::GetInstance()->LoadGame(new RoomSelectionScreen());
  } else {
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new PlayerLoginScreen());
  }
}

namespace {

// The value objects of the sheet by their text id into the table.
template <class VO>
void fillTable(engine::Dictionary* table, const char* sheet, bool logIds) {
  // The elements are cast without a test, so the array must hold VO objects only. The table is not
  // emptied first: entries from an earlier fill stay unless their id comes again.
  engine::Array* records = ZPGameDataManager::GetInstance()->GetVOArray<VO>(sheet);
  for (engine::Object* o : *records) {
    auto* vo = static_cast<VO*>(o);
    if (logIds) engine::log("vo.id %s", vo->getId().c_str());
    table->setObject(vo, vo->getId());
  }
}

struct GameServerAddress {
  std::string host = QND_GAME_SERVER_HOST;
  int port = QND_GAME_SERVER_PORT;
};

// Made on first use with the build's address, which SetGameServerAddress can then replace.
GameServerAddress& gameServer() {
  static GameServerAddress address;
  return address;
}

}  // namespace

// InitGameFunctions is the reader of this address, so set it before that call.
void GameUtil::SetGameServerAddress(const std::string& host, int port) {
  gameServer().host = host;
  gameServer().port = port;
}

// Needs the game-data sheets and the user id to be there already. The order is binding: the tables
// come before the quests and the achievement queue, which take their ids and objects from them.
void GameUtil::InitGameFunctions() {
  SetCurrentDauberFromBlob();
  fillTable<RewardVO>(Rewards_, "rewards", false);
  fillTable<PowerUpPackVO>(PowerUpVOs_, "powerUpPacksCanvas", true);
  fillTable<QuestTagsVO>(QuestTagsVOs_, "questTags", true);
  fillTable<AchievementsVO>(AchievementVOs_, "achievements", true);
  setSdkPlacements(ZPGameDataManager::GetInstance()->GetVOArray<SDKPlacementsVO>("sdkPlacements"));
  engine::log("smartfox init");
  QNDGVBGameManager::GetInstance()->Initialize(
      gameServer().host, gameServer().port, "HarlowTideBingo", "gildvane", "gildvanezone",
      zephrin::ZPUserDataManager::GetInstance()->GetUserId(), BingoCurrencyEnergy);
  GVBUserData* record = GVBUserData::GetInstance();
  // The tag ids come from the table filled above. Without a user record the manager gets null for
  // the stored quest state.
  QuestManager::GetInstance()->InitializeQuests(
      ZPGameDataManager::GetInstance()->GetVOArray<QuestsVO>("quests"), QuestTagsVOs_->allKeys(),
      record ? record->quests : nullptr);
  // Placed after InitializeQuests, because the level correction can complete a quest, and before
  // AchievementCorrection, which collects the completed ones.
  if (record) record->LevelUPCorrection();
  UserSegmentation::GetInstance()->Initialize();
  DownloadInventryIcons();
  CustomAssetsManager::GetInstance()->InitAssetDownload();
  ReviewPopupCheck();
  AchievementCorrection();
}

void GameUtil::InitDefaultUser() {
  if (DefaultUserData_) return;
  engine::Array* records = ZPGameDataManager::GetInstance()->GetVOArray<DefaultUserVO>("userDefaults");
  // Only the first record counts, and the sheet must have one. Once a default user is set, later
  // calls return above without reading the sheet.
  setDefaultUserData(static_cast<DefaultUserVO*>(records->objectAtIndex(0)));
}

void GameUtil::SetCurrentDauberFromBlob() {
  engine::Array* daubs = ZPGameDataManager::GetInstance()->GetVOArray<CustomDaubVO>("CustomDaub");
  // The sheet's first daub is the fallback. It stays when there is no user record, no stored
  // symbol or no daub with the stored id; the daub colour is then left as it was.
  setCurrentDauber(static_cast<CustomDaubVO*>(daubs->objectAtIndex(0)));
  GVBUserData* record = GVBUserData::GetInstance();
  if (!record || !record->currentDaubSymbol || record->currentDaubSymbol->count() == 0) return;
  // Only the first entry is used: its key is the daub's id and its value the colour, packed as
  // GetRGBvalues unpacks it.
  const engine::Dictionary::Entry& first = *record->currentDaubSymbol->begin();
  for (engine::Object* o : *daubs) {
    auto* daub = static_cast<CustomDaubVO*>(o);
    if (daub->getId() != first.first) continue;
    setCurrentDauber(daub);
    setCurrentDaubColor(GetRGBvalues(static_cast<int>(zephrin::ZPBasicVO::LongLongValue(first.second))));
    return;
  }
}

void GameUtil::AchievementCorrection() {
  // The queue is rebuilt from nothing, so a repeated start-up does not keep achievements earned in
  // the meantime; queueAchievement leaves out those the record marks.
  AchievementRewards_->removeAllObjects();
  for (engine::Object* o : *QuestManager::GetInstance()->getCompletedQuests())
    if (auto* quest = dynamic_cast<QuestsVO*>(o)) queueAchievement(quest->getAchievementId());
}

void GameUtil::ReviewPopupCheck() {
  GameUtil* self = GetInstance();
  const bool social = self->getFacebookLoggingIn();
  // Counts as liked only for a social player whose facts are available. With no socialFacts
  // function the page counts as not liked.
  const bool liked = social && links().socialFacts && links().socialFacts().brandPageLiked;
  const bool rateUsClicked = storedBool(kRateUsClicked);
  // Nothing is left to ask when rate-us was clicked and the player either is not social or already
  // likes the page. A social player who clicked it but does not like the page goes on, for the
  // like-us popup.
  if (rateUsClicked && !(social && !liked)) return;

  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  const long long now =
      static_cast<long long>(zephrin::ZPUserDataManager::GetInstance()->GetCurrentServerTime());
  const std::string stored = settings->getString(kReviewTime);
  // The first check only starts the waiting time; the earliest popup comes kReviewDelaySeconds
  // later.
  if (stored.empty()) {
    settings->setObject(QNDString::createWithLongLong(now + kReviewDelaySeconds), kReviewTime);
    settings->synchronize();
    return;
  }
  // Text that does not start with a number parses as 0, which counts as due.
  if (now < std::strtoll(stored.c_str(), nullptr, 10)) return;
  // Counted from now and not from the time that was due, so a long absence leads to one popup and
  // not to several in a row.
  settings->setObject(QNDString::createWithLongLong(now + kReviewDelaySeconds), kReviewTime);

  // The seed belongs to the whole process: GetVoiceOverFileName draws from the same generator.
  srand48(static_cast<long>(engine::clock().unixTime()));
  // A social player who has neither liked nor rated gets like-us on an odd draw and rate-us on an
  // even one. Once rate-us was clicked both draws give like-us, because the test above lets such a
  // player through only when social and not liking. Everyone else gets rate-us on both.
  if (lrand48() % 2 == 1) {
    if (social && !liked)
      self->setShowLikeUs(true);
    else
      self->setShowRateUs(true);
  } else if (rateUsClicked) {
    self->setShowLikeUs(true);
  } else {
    self->setShowRateUs(true);
  }
}

// ---- Event handlers.

namespace {

// Pushes screen on the stack; released when there is no stack.
void push(quandor::QNDGameScreen* screen) {
  // Takes over the caller's reference, so callers pass a new screen directly and must not use it
  // afterwards.
  if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager)
    manager->AddScreen(screen);
  else
    screen->release();
}

}  // namespace

// The game-server session is told of the device's network once it exists
// (InitGameFunctions makes it); before that there is nothing to tell. A long
// outage reports the loss and the connection attempts again and again: one
// popup of each kind is shown at a time, so they never fill the stack.
void GameUtil::LaunchConnectionLostScreen(engine::Object*) {
  // Comes before the popup test, so that the session hears of every loss, even while the popup is
  // up.
  if (QNDGVBGameManager* session = QNDGVBGameManager::Existing()) session->NotifyConnectionLost();
  if (ConnectionLostScreen::Showing()) return;
  push(new ConnectionLostScreen());
}

void GameUtil::LaunchConnectionGainScreen(engine::Object*) {
  if (QNDGVBGameManager* session = QNDGVBGameManager::Existing()) session->NotifyConnectionGain();
}

void GameUtil::ConnectingToServer(engine::Object*) {
  // During loading the popup is held back altogether, not just while another one is showing.
  if (getLoadingInProgress() || ConnectingToSerever::Showing()) return;
  push(new ConnectingToSerever());
}

void GameUtil::GameResuming(engine::Object*) { centre()->postNotification(kGameInterrupted); }

void GameUtil::GameReloading(engine::Object*) {
  // The music plays in the process-wide audio engine and not in a screen, so replacing the screens
  // is not relied on to end it.
  StopAudioBg();
  zephrin::ZPLoadingStub::GetInstance()->ReloadWith(new RoomSelectionScreen());
}

void GameUtil::LoadingFail(engine::Object*) {
  // The popup is built only when a manager can take it, so there is nothing to release otherwise.
  if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager)
    manager->AddScreen(new RetryToUpdateProcessPopup());
}

void GameUtil::InitLTeventManager(engine::Object*) {
  zephrin::LTEventManager* events = zephrin::LTEventManager::GetInstance();
  // The base and the platform are set before GetEvents, so that they are in place when the request
  // for events starts.
  events->setResourceBase(AssetServerBase());
  events->InitWithPlatform("android", quandor::ZPGenericUtils::GetInstance()->GetGameVersion());
  events->GetEvents("popup");
  if (GVBUserData* record = GVBUserData::GetInstance()) record->ResetLevelManager();
}

// Acts once: the first event takes this observer off, and only registerObservers puts it back.
void GameUtil::GetUserFBLikes(engine::Object*) { centre()->removeObserver(this, kFBInitCompleted); }

void GameUtil::GetLTEventData(engine::Object* event) {
  // The object is kept whatever its type; the tests below decide only about the special offer. An
  // event without such an offer leaves a flag raised earlier as it is, and GetLTEventDisabled is
  // what lowers it.
  engine::assignRetained(currentLTEvent_, event);
  auto* lt = dynamic_cast<zephrin::LTEMEventVO*>(event);
  if (lt && lt->getInAppOfferVO() && lt->getInAppOfferVO()->getShowSpecialOfferIcon() == 1)
    setShowSpecialOffer(true);
}

void GameUtil::GetLTEventDisabled(engine::Object*) {
  // The cast gives the null the member's pointer type, which a bare nullptr does not carry.
  engine::assignRetained(currentLTEvent_, static_cast<engine::Object*>(nullptr));
  setShowSpecialOffer(false);
}

void GameUtil::LaunchAchievementReward(engine::Object* quest) {
  // Reads the raw parameters instead of casting to QuestsVO, so any value object with an
  // "achievementId" will do. A missing id ends in queueAchievement, which ignores an empty text.
  auto* vo = dynamic_cast<zephrin::ZPBasicVO*>(quest);
  if (!vo || !vo->getParameters()) return;
  queueAchievement(zephrin::ZPBasicVO::TextValue(vo->getParameters()->objectForKey("achievementId")));
}

// An achievement is paid once: one the record marks earned ("1") or one that
// waits in the queue already is not queued again. Both paths reach here for
// the same quest when a broadcast during start-up (the level correction)
// completes it: the correction queues it from the completed array, and its
// "questComplete" arrives at the next delivery.
void GameUtil::queueAchievement(const std::string& id) {
  if (id.empty()) return;
  GVBUserData* record = GVBUserData::GetInstance();
  if (record && record->achievements &&
      zephrin::ZPBasicVO::TextValue(record->achievements->objectForKey(id)) == "1")
    return;
  // An id that the table does not know is dropped. The queue holds the table's own objects, so a
  // second call with the same id meets the same object and finds it queued.
  engine::Object* achievement = AchievementVOs_->objectForKey(id);
  if (!achievement || AchievementRewards_->containsObject(achievement)) return;
  AchievementRewards_->addObject(achievement);
}

void GameUtil::OnChatMessageReceived(engine::Object* chat) {
  auto* message = dynamic_cast<GVBChatData*>(chat);
  if (!message) return;
  setShowChatNotification(true);
  // The name "Ann" and the message "hi" give the white line "Ann : hi ", with a space at its end.
  AddTextToChatHistory(message->getName() + " : " + message->getMessage() + " ", engine::Color4F(1, 1, 1, 1));
}

// Serves both effects and voices. The on/off switches are tested before posting and not here, so a
// kPlayEffect posted from elsewhere sounds whatever the switches say. Objects of another type are
// ignored.
void GameUtil::PlayEffect(engine::Object* sound) {
  if (auto* request = dynamic_cast<SoundToPlay*>(sound))
    engine::AudioEngine::instance().playEffect(request->getFileName(), request->getLoop());
}

void GameUtil::PlayBGMusic(engine::Object* sound) {
  if (auto* request = dynamic_cast<SoundToPlay*>(sound))
    engine::AudioEngine::instance().playBackgroundMusic(request->getFileName(), request->getLoop());
}

// ---- Social login.

void GameUtil::DoFBLogin() {
  // Only the first of several outstanding logins registers the pair; otherwise a second tap would
  // register the same handlers again.
  if (outstandingLogins_ == 0) {
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GameUtil::FBLoginCompleted), kLoginSuccess);
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GameUtil::FBLoginFailed), kLoginFail);
  }
  // Counted before the sign-on starts, so that a result reported at once finds the right number.
  ++outstandingLogins_;
  zephrin::ZPFacebookAdapter::GetInstance()->DoSingleSignOn();
}

void GameUtil::FBLoginFailed(engine::Object*) {
  // Listening ends with the last outstanding login. With two outstanding, the first failure lowers
  // the count to 1 and keeps the observers, so the other login can still succeed; the second
  // failure removes them.
  if (outstandingLogins_ == 1) {
    centre()->removeObserver(this, kLoginSuccess);
    centre()->removeObserver(this, kLoginFail);
  }
  if (outstandingLogins_ > 0) --outstandingLogins_;
}

void GameUtil::FBLoginCompleted(engine::Object*) {
  // The first success answers every outstanding login: a login reported
  // again (a second tap, or the loading's own login after the reload) must
  // not reload the game a second time.
  centre()->removeObserver(this, kLoginSuccess);
  centre()->removeObserver(this, kLoginFail);
  // Back to zero, so that the next DoFBLogin registers the observers again.
  outstandingLogins_ = 0;
  engine::log("GameUtil: reload as the social player");
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  // Written out before the reload begins, so that a restart at any later point already goes the
  // social way in InitLoading.
  settings->setBool(true, kFBLoggedIn);
  settings->synchronize();
  setFacebookLoggingIn(true);
  zephrin::ZPLoadingStub::GetInstance()->InitWithFBUser();
  QNDGVBGameManager* gameServer = QNDGVBGameManager::GetInstance();
  // The id is read after InitWithFBUser and handed over before the disconnect, so that a
  // connection made afterwards finds the social player's id in place.
  gameServer->SetUserId(zephrin::ZPUserDataManager::GetInstance()->GetUserId());
  gameServer->DoDisconnect();
  zephrin::ZPLoadingStub::GetInstance()->ReloadWith(new RoomSelectionScreen());
}

engine::Dictionary* GameUtil::GetFacebookFeedDictionary(const std::string& feedId, const std::string& value) {
  FacebookFeedVO* feed = nullptr;
  for (engine::Object* o : *ZPGameDataManager::GetInstance()->GetVOArray<FacebookFeedVO>("feeds")) {
    // Assigned before the test, so an id that is not in the sheet ends with the last record. An
    // empty sheet leaves null, and each text of the feed then reads as "".
    feed = static_cast<FacebookFeedVO*>(o);
    if (feed->getId() == feedId) break;
  }
  // Static because text returns a reference, which must stay valid after the lambda has ended.
  static const std::string kNone;
  auto text = [&](const std::string& (FacebookFeedVO::*get)() const) -> const std::string& {
    return feed ? (feed->*get)() : kNone;
  };
  // Made with create and not createRetained, so a caller that keeps the dictionary must retain it.
  engine::Dictionary* dictionary = engine::Dictionary::create();
  auto put = [&](const std::string& key, const std::string& v) {
    dictionary->setObject(QNDString::createWithString(v), key);
  };
  put("name", text(&FacebookFeedVO::getName));
  put("link", text(&FacebookFeedVO::getLink));
  put("picture", AssetServerBase() + text(&FacebookFeedVO::getPicture));
  put("caption", text(&FacebookFeedVO::getCaption));
  put("description", CreateFacebookFeedString(text(&FacebookFeedVO::getDescription), value));
  engine::Dictionary* actions = engine::Dictionary::create();
  actions->setObject(QNDString::createWithString(text(&FacebookFeedVO::getActions)), "name");
  actions->setObject(QNDString::createWithString(text(&FacebookFeedVO::getLink)), "link");
  // The nested dictionary travels as JSON text, so every value in the result is a string.
  put("actions", quandor::QNDJSONParser::GetJsonString(actions));
  return dictionary;
}

std::string GameUtil::CreateFacebookFeedString(const std::string& text, const std::string& value) {
  const SocialFacts facts = links().socialFacts ? links().socialFacts() : SocialFacts();
  GVBUserData* record = GVBUserData::GetInstance();
  // Without a user record the level reads as 0.
  const int level = record ? record->GetLevelmanager()->GetCurrentLevel() : 0;
  // Any gender text other than "male", the empty one included, selects the feminine forms.
  const bool male = facts.gender == "male";
  // Each step works on the result of the one before. With level 7 and first name "Ann", "{player}
  // reached {0}" becomes first "{player} reached 7" and then "Ann reached 7".
  std::string out = replaceAll(text, "{0}", std::to_string(level));
  out = replaceAll(out, "{player}", facts.firstName);
  out = replaceAll(out, "{heORshe}", male ? "he" : "she");
  out = replaceAll(out, "{himORher}", male ? "him" : "her");
  out = replaceAll(out, "{hisORher}", male ? "his" : "her");
  out = replaceAll(out, "{HeORShe}", male ? "He" : "She");
  out = replaceAll(out, "{HimORHer}", male ? "Him" : "Her");
  out = replaceAll(out, "{HisORHer}", male ? "His" : "Her");
  // The caller's value goes in last, so placeholders inside it are not expanded.
  return replaceAll(out, "{position}", value);
}

namespace {

// The social user id when it can name a file, else "".
std::string safeSocialId() {
  // The id comes from outside the game and becomes part of a local path, so both IconPath and
  // DownloadPlayerIcon take it from here.
  if (!GameUtil::links().socialFacts) return "";
  std::string id = GameUtil::links().socialFacts().userId;
  if (!isPlainFileName(id)) {
    // An empty id is skipped without a log line; the message leaves out the id itself.
    if (!id.empty()) engine::log("GameUtil: social id not usable as a file name, icon skipped");
    return "";
  }
  return id;
}

}  // namespace

std::string GameUtil::IconPath() {
  // Without a usable social id the result is this bare prefix, a path to which DownloadPlayerIcon
  // never saves.
  std::string name = "Assets/PlayerIcons/PI_";
  if (FacebookLoggingIn_) {
    const std::string id = safeSocialId();
    if (!id.empty()) name += QNDUtils::AppendSuffix(id, "jpeg");
  }
  return documents(name);
}

// ---- Image downloads.

namespace {

// Removes all slashes at the end, so "base//" becomes "base". SocialPictureUrl adds its own slash,
// and one left here would double it.
std::string withoutTrailingSlash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string& assetBase() {
  static std::string base = withoutTrailingSlash(QND_ASSET_SERVER_URL);
  return base;
}

std::string& pictureBase() {
  static std::string base = withoutTrailingSlash(QND_SOCIAL_PICTURE_URL);
  return base;
}

}  // namespace

const std::string& GameUtil::AssetServerBase() { return assetBase(); }
void GameUtil::SetSocialPictureBase(const std::string& base) { pictureBase() = withoutTrailingSlash(base); }

std::string GameUtil::SocialPictureUrl(const std::string& id) {
  return pictureBase() + "/" + id + "/picture?type=square";
}

// Set it before images are queued and before InitLTeventManager runs, since both build on the base
// as it is at that moment.
void GameUtil::SetAssetServerBase(const std::string& base) { assetBase() = withoutTrailingSlash(base); }

void GameUtil::queueImage(const std::string& url, const std::string& folder, const std::string& name,
                          long long size) {
  // Tested before the name is joined to a path, as it comes from sheet data. A refused image is
  // skipped and the rest of the batch goes on.
  if (!isPlainFileName(name)) {
    engine::log("GameUtil: image name \"%s\" is not a plain file name; %s skipped", name.c_str(),
                url.c_str());
    return;
  }
  QNDFileSaverAdapter::CreateFolderInPath(documents(folder));
  // A size of 0 or less means that the sheet gives none, so any length is accepted. Cast directly,
  // a negative size would turn into a huge expected length.
  const unsigned long expected = size > 0 ? static_cast<unsigned long>(size) : DownloadHolder::kAnySize;
  // This only queues the file; the caller starts the transfer with InitDownLoad once its batch is
  // complete.
  DownloadManager::GetInstance()->AddFilesToDownload(
      url, documents(folder + "/" + QNDUtils::AppendSuffix(name, "png")), expected);
}

namespace {

// The last path component of a URL without its extension.
std::string stemOf(const std::string& url) {
  // "/img/gem.jpg" gives "gem". queueImage adds its own suffix, so the stored name does not depend
  // on the extension in the URL.
  return QNDString::getStringByDeletingPathExtension(QNDString::getLastPathComponent(url));
}

}  // namespace

void GameUtil::DownloadPlayerIcon() {
  if (!FacebookLoggingIn_) return;
  const std::string id = safeSocialId();
  if (id.empty()) return;
  QNDFileSaverAdapter::CreateFolderInPath(documents("Assets"));
  QNDFileSaverAdapter::CreateFolderInPath(documents("Assets/PlayerIcons"));
  // IconPath reads the same flag and the same id as the tests above, so here it yields a full file
  // name and not the bare prefix.
  DownloadManager::GetInstance()->AddFilesToDownload(SocialPictureUrl(id), IconPath(),
                                                     DownloadHolder::kAnySize);
  DownloadManager::GetInstance()->InitDownLoad();
}

void GameUtil::DownloadInventryIcons() {
  DownloadPlayerIcon();
  ZPGameDataManager* data = ZPGameDataManager::GetInstance();
  for (engine::Object* o : *data->GetVOArray<AchievementsVO>("achievements")) {
    auto* achievement = static_cast<AchievementsVO*>(o);
    // Without this test the request would go to the server's base address itself.
    if (achievement->getImageURL().empty()) continue;
    // Joined without a separator, so the sheet's image path has to bring its own leading slash.
    const std::string url = AssetServerBase() + achievement->getImageURL();
    queueImage(url, "Assets/achievementIcons", stemOf(url), achievement->getFileSize());
  }
  // This sheet is read as plain dictionaries and may be absent, in which case the rooms are left
  // out.
  if (engine::Array* rooms = data->getSheetData("treasuresRoom")) {
    for (engine::Object* o : *rooms) {
      auto* room = dynamic_cast<engine::Dictionary*>(o);
      if (!room) continue;
      const std::string image = zephrin::ZPBasicVO::TextValue(room->objectForKey("roomImageURL"));
      if (image.empty()) continue;
      // A room's image is stored under the room's "name" and not under the last part of its URL,
      // so it can be found by room.
      queueImage(AssetServerBase() + image, "Assets/CollectibleRooms",
                 zephrin::ZPBasicVO::TextValue(room->objectForKey("name")),
                 zephrin::ZPBasicVO::LongLongValue(room->objectForKey("fileSize")));
    }
  }
  // Started once, after the achievements and the rooms are queued.
  DownloadManager::GetInstance()->InitDownLoad();
}

void GameUtil::DownloadAvatars() {
  for (engine::Object* o : *ZPGameDataManager::GetInstance()->GetVOArray<AvatarVO>("pirateAvatar")) {
    auto* avatar = static_cast<AvatarVO*>(o);
    if (avatar->getImageURL().empty()) continue;
    const std::string url = AssetServerBase() + avatar->getImageURL();
    // The file is named after the last part of the URL, so avatars whose URLs end alike share one
    // file.
    queueImage(url, "Assets/AvatarPic", stemOf(url), avatar->getFileSize());
  }
  DownloadManager::GetInstance()->InitDownLoad();
}

// ---- Audio.

void GameUtil::PlayAudioEffects(const std::string& file, bool loop) {
  // The switch is read when the sound is requested; turning it off does not stop a sound that is
  // already playing.
  if (!PlayAudioEffects_) return;
  auto* request = new SoundToPlay(file, loop);
  centre()->postNotification(kPlayEffect, request);
  // Gives back the reference from new. Whoever needs the request after the post must hold one of
  // its own.
  request->release();
}

void GameUtil::PlayAudioVoice(const std::string& file, bool loop) {
  // Voices have a switch of their own but share kPlayEffect with the effects, so one handler plays
  // both.
  if (!PlayAudioVoice_) return;
  auto* request = new SoundToPlay(file, loop);
  centre()->postNotification(kPlayEffect, request);
  request->release();
}

void GameUtil::PlayAudioBg(const std::string& file, bool loop) {
  // No switch is tested for music here, unlike for effects and voices.
  auto* request = new SoundToPlay(file, loop);
  centre()->postNotification(kPlayBgMusic, request);
  request->release();
}

void GameUtil::StopAudioBg() { engine::AudioEngine::instance().stopBackgroundMusic(); }

const char* GameUtil::EffectFileName(int index) {
  // Null marks an index outside the table, and PreLoadOtherSoundEffects turns it into false.
  return index >= 0 && index < kEffectCount ? kEffects[index] : nullptr;
}

// Loads one file per call, so the work can be spread out: count up from 0 until it returns false.
bool GameUtil::PreLoadOtherSoundEffects(int index) {
  const char* file = EffectFileName(index);
  if (!file) return false;
  engine::AudioEngine::instance().preloadEffect(file);
  return true;
}

namespace {

// Ball 7 with variant 0 gives "7_0.mp3". Variants are numbered from 0, balls from 1.
std::string voiceOverName(int n, int k) { return std::to_string(n) + "_" + std::to_string(k) + ".mp3"; }

}  // namespace

void GameUtil::GetAllVoiceOverFileCount(int n) {
  if (n < 1 || n > kBallCount) return;
  // Counting stops at the first missing file, so the variants must be numbered without gaps: with
  // 7_0, 7_1 and 7_3 present the count is 2.
  int k = 0;
  while (QNDFileSaverAdapter::FileExistAtPath(voiceOverName(n, k))) ++k;
  voiceOvers_[n - 1].variants = k;
}

// Loads at most one variant per call, and true means that one was loaded. With two variants the
// first call loads variant 0, the second loads variant 1, and the third marks the ball done and
// returns false, as do all later calls.
bool GameUtil::PreLoadVoiceOver(int n) {
  if (n < 1 || n > kBallCount) return false;
  VoiceOver& ball = voiceOvers_[n - 1];
  if (ball.done) return false;
  if (ball.loaded >= ball.variants) {
    ball.done = true;
    return false;
  }
  engine::AudioEngine::instance().preloadEffect(voiceOverName(n, ball.loaded));
  ++ball.loaded;
  return true;
}

std::string GameUtil::GetVoiceOverFileName(int n) {
  if (n < 1 || n > kBallCount) return "";
  // Draws only among the variants preloaded so far: with three on disk and one loaded, the answer
  // is variant 0. With none loaded the divisor becomes 1, which avoids a division by zero and
  // names variant 0 as well.
  const int loaded = voiceOvers_[n - 1].loaded;
  return voiceOverName(n, static_cast<int>(lrand48() % (loaded > 0 ? loaded : 1)));
}

// These three getters answer 0 or false for a ball outside 1 to kBallCount, so callers need no
// range test.
int GameUtil::getVoiceOverVariants(int n) const {
  return n >= 1 && n <= kBallCount ? voiceOvers_[n - 1].variants : 0;
}
int GameUtil::getVoiceOverLoaded(int n) const {
  return n >= 1 && n <= kBallCount ? voiceOvers_[n - 1].loaded : 0;
}
bool GameUtil::getVoiceOverDone(int n) const { return n >= 1 && n <= kBallCount && voiceOvers_[n - 1].done; }

// ---- Formatting and drawing.

std::string GameUtil::CoinFormatter(long n) {
  // Negative numbers leave here too, so the divisions below see only values above 10000.
  if (n <= 10000) return QNDUtils::FormatNumberWithComma(n);
  long whole, rest;
  const char* suffix;
  if (n < 1000000L) {
    whole = n / 1000;
    rest = n % 1000;
    suffix = "K";
    // The remainder loses its leading zeros as text: 10050 leaves 50, whose first digit would read
    // as .5. Below 100 the tenths digit is 0, so the fraction is dropped and the result is "10K".
    // The limits for M and B follow the same rule.
    if (rest < 100) rest = 0;
  } else if (n < 1000000000L) {
    whole = n / 1000000;
    rest = n % 1000000;
    suffix = "M";
    if (rest < 100000) rest = 0;
  } else {
    whole = n / 1000000000L;
    rest = n % 1000000000L;
    suffix = "B";
    if (rest < 100000000L) rest = 0;
  }
  std::string text = std::to_string(whole);
  // Keeps the point and one digit, so the value is cut and not rounded: 12345 gives "12.3K" and
  // 999999 gives "999.9K".
  if (rest != 0) text += ("." + std::to_string(rest)).substr(0, 2);
  text += suffix;
  return text.substr(0, 9);
}

std::string GameUtil::ToOrdinal(int n) {
  // A negative number gets no suffix; its remainders would be negative and match none of the cases
  // below.
  if (n < 0) return std::to_string(n);
  const int lastTwo = n % 100;
  const char* suffix = "th";
  // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit: 111 gives "111th", while
  // 121 gives "121st".
  if (lastTwo < 11 || lastTwo > 13) {
    switch (n % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return std::to_string(n) + suffix;
}

int GameUtil::GetColorValue(int r, int g, int b) {
  // Works unsigned, so that shifting a negative component stays defined. The masks keep the low
  // eight bits of each component, so 256 counts as 0. For example 255, 128, 0 gives 0xFF8000.
  const unsigned value = ((static_cast<unsigned>(r) << 16) & 0xFFFFFFu) |
                         ((static_cast<unsigned>(g) << 8) & 0xFFFFu) | (static_cast<unsigned>(b) & 0xFFu);
  return static_cast<int>(value);
}

// Undoes GetColorValue: 0xFF8000 gives 1, about 0.502 and 0. Bits above the lower 24 are ignored
// and the colour is always opaque.
engine::Color4F GameUtil::GetRGBvalues(int colour) {
  const unsigned c = static_cast<unsigned>(colour);
  return engine::Color4F(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
}

void GameUtil::EnableClippingInRect(float x, float y, float width, float height) {
  quandor::GLUtils::EnableClippingInRect(x, y, width, height);
}

void GameUtil::DisableClipping() { quandor::GLUtils::DisableClipping(); }

quandor::QNDBasicObject* GameUtil::CreateBasicObject(const std::string& frameName, float x, float y,
                                                     bool animate) {
  // The caller receives the reference from new and has to release it.
  auto* object = new quandor::QNDBasicObject();
  if (animate)
    object->PlayAnimationWithName(frameName, 0.5f);
  else
    object->LoadFrameWithName(frameName);
  // Must follow the loading of the frame or animation, since the texture's name is asked from the
  // object itself.
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetCenter(x, y);
  return object;
}

// ---- Lookups.

RewardVO* GameUtil::rewardFor(const std::string& id) const {
  // An id without a reward gives null.
  return dynamic_cast<RewardVO*>(Rewards_->objectForKey(id));
}

// Null has two causes in these four getters, no selected tournament or an id without a reward, so
// callers must test the result.
RewardVO* GameUtil::GetRewardWinner1() const {
  return SelectedTournamentVO_ ? rewardFor(SelectedTournamentVO_->getWinner1()) : nullptr;
}
RewardVO* GameUtil::GetRewardWinner2() const {
  return SelectedTournamentVO_ ? rewardFor(SelectedTournamentVO_->getWinner2()) : nullptr;
}
RewardVO* GameUtil::GetRewardWinner3() const {
  return SelectedTournamentVO_ ? rewardFor(SelectedTournamentVO_->getWinner3()) : nullptr;
}
RewardVO* GameUtil::GetRewardWinnerRest() const {
  return SelectedTournamentVO_ ? rewardFor(SelectedTournamentVO_->getWinnerRest()) : nullptr;
}

namespace {

SDKPlacementsVO* placementFor(engine::Array* placements, const std::string& sdk) {
  for (engine::Object* o : *placements) {
    auto* placement = dynamic_cast<SDKPlacementsVO*>(o);
    // The first record for the SDK wins; later ones with the same name are not looked at.
    if (placement && placement->getSDK() == sdk) return placement;
  }
  return nullptr;
}

}  // namespace

bool GameUtil::getTapJoyStatus() const {
  SDKPlacementsVO* placement = placementFor(SdkPlacements_, "tapjoyOfferWall");
  // Looks only at the Android flag; the monetizing factor and the once-per-session rule of
  // GetPlacementStatus play no part.
  return placement && placement->getAndroid();
}

bool GameUtil::GetPlacementStatus(const std::string& sdk, bool shownThisSession) const {
  SDKPlacementsVO* placement = placementFor(SdkPlacements_, sdk);
  if (!placement || !placement->getAndroid()) return false;
  GVBUserData* record = GVBUserData::GetInstance();
  // Without a user record the player's factor is 0, so a placement whose own factor is not
  // negative passes the next test.
  const float factor = record ? record->monetizationFactor : 0.0f;
  // The placement's factor must reach the player's: a placement of 2 is refused for a player at 3,
  // one of 3 is allowed.
  if (placement->getMonetizingFactor() < factor) return false;
  // The caller keeps track of what was shown; this method remembers nothing between calls.
  return !placement->getOncePerSession() || !shownThisSession;
}

// Counts kinds, not pieces. With five of "a", none of "b" and one of "c" owned, and records for
// "a" and "b", the answer is 1.
int GameUtil::GetOwnedItemCountFrom(engine::Array* records) const {
  GVBUserData* record = GVBUserData::GetInstance();
  if (!record || !record->collectibles || !records) return 0;
  int owned = 0;
  for (const engine::Dictionary::Entry& entry : *record->collectibles) {
    if (zephrin::ZPBasicVO::IntValue(entry.second) < 1) continue;
    for (engine::Object* o : *records) {
      auto* vo = dynamic_cast<zephrin::ZPBasicVO*>(o);
      if (vo && vo->getParameters() &&
          zephrin::ZPBasicVO::TextValue(vo->getParameters()->objectForKey("id")) == entry.first) {
        ++owned;
        // Ends the search at the first match, so an id that occurs twice in the records counts
        // once.
        break;
      }
    }
  }
  return owned;
}

// ---- Chat history.

void GameUtil::EnableChatListner() {
  // Kept out of the table of observers, so that chat can be switched off and on without touching
  // the others.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GameUtil::OnChatMessageReceived), kChatUpdate);
}

void GameUtil::DisableChatListner() { centre()->removeObserver(this, kChatUpdate); }

void GameUtil::AddTextToChatHistory(const std::string& text, const engine::Color4F& color) {
  // The array can be replaced from outside through its setter, so null is possible here.
  if (!ChatHistoryArray_) setChatHistoryArray(engine::Array::create());
  auto* line = new ChatHistorySaver(text, color);
  ChatHistoryArray_->addObject(line);
  // The array holds the line from here on; without this release the line would outlive its removal
  // below.
  line->release();
  // Drops the oldest lines first. A loop is used because an array set from outside may be more
  // than one line over the limit.
  while (ChatHistoryArray_->count() > static_cast<std::size_t>(kChatHistoryLines))
    ChatHistoryArray_->removeObjectAtIndex(0);
}

}  // namespace gvb
