// The session state: its starting values, the object properties' ownership,
// audio dispatch through the notification centre to the recording audio
// backend, the ten-line chat history, level-ups reaching it, and the
// handlers of the application's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "framework/EngineUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "game/session/AchievementsVO.h"
#include "game/session/ChatHistorySaver.h"
#include "game/session/GVBChatData.h"
#include "game/session/GameUtil.h"
#include "game/session/LevelManager.h"
#include "game/session/TournamentVO.h"
#include "game/startup/RetryToUpdateProcessPopup.h"

namespace {

using gvb::GameUtil;
using Strings = std::vector<std::string>;

class SessionState : public sessiontest::SessionTest {
 protected:
  static void post(const std::string& name, engine::Object* object = nullptr) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, object);
  }
  // The retry popups on the screen manager's stack.
  static int retryPopups() {
    quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
    int n = 0;
    for (std::size_t i = 0; i < manager->GetScreenCount(); ++i)
      n += dynamic_cast<gvb::RetryToUpdateProcessPopup*>(manager->GetScreenAtIndex(i)) != nullptr;
    return n;
  }
};

TEST_F(SessionState, AFreshObjectHasTheStartingValues) {
  GameUtil* s = GameUtil::GetInstance();
  EXPECT_EQ(GameUtil::GetInstance(), s);
  const std::vector<std::pair<const char*, bool>> flags = {
      {"PlayAudioBg", s->getPlayAudioBg()},
      {"PlayAudioEffects", s->getPlayAudioEffects()},
      {"PlayAudioVoice", s->getPlayAudioVoice()},
      {"LoadingInProgress", s->getLoadingInProgress()},
      {"OpenLtemPopupOnLaunch", s->getOpenLtemPopupOnLaunch()},
      {"CommonAssetBundleStatus", s->getCommonAssetBundleStatus()},
      {"OneAdPerSession", s->getOneAdPerSession()},
      {"FbInviteButtonActive", s->getFbInviteButtonActive()},
      {"FirstLogin", s->getFirstLogin()},
  };
  for (const auto& [name, value] : flags) EXPECT_TRUE(value) << name;
  const std::vector<std::pair<const char*, bool>> cleared = {
      {"FacebookLoggingIn", s->getFacebookLoggingIn()},
      {"IsFreshUser", s->getIsFreshUser()},
      {"QueueLevelUpPopup", s->getQueueLevelUpPopup()},
      {"ShowRateUs", s->getShowRateUs()},
      {"ShowLikeUs", s->getShowLikeUs()},
      {"ShowChatNotification", s->getShowChatNotification()},
      {"GamePlayInterrupted", s->getGamePlayInterrupted()},
      {"InWaitingRoom", s->getInWaitingRoom()},
      {"ScheduleSetData", s->getScheduleSetData()},
  };
  for (const auto& [name, value] : cleared) EXPECT_FALSE(value) << name;
  EXPECT_EQ(s->getSkipedLevelCount(), 0);
  EXPECT_EQ(s->getCurrentRoomSelection(), 0);
  EXPECT_EQ(s->getRoomPrefix(), "");
  const engine::Color4F red = s->getCurrentDaubColor();
  EXPECT_EQ((std::vector<float>{red.r, red.g, red.b, red.a}), (std::vector<float>{1, 0, 0, 1}));

  for (engine::Dictionary* d : {s->getRewards(), s->getPowerUpVOs(), s->getQuestTagsVOs(),
                                s->getAchievementVOs(), s->getChatColors()}) {
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count(), 0u);
  }
  for (engine::Array* a : {s->getSdkPlacements(), s->getAchievementRewards(), s->getAchIconsDownloaded(),
                           s->getChatHistoryArray()}) {
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->empty());
  }
  EXPECT_EQ(s->getSelectedTournamentVO(), nullptr);
  // Both HUDs are made with the session state, not yet laid out.
  ASSERT_NE(s->getDefaultHUD(), nullptr);
  ASSERT_NE(s->getInGameHUD(), nullptr);
  EXPECT_FALSE(s->getDefaultHUD()->IsLoaded());
  EXPECT_FALSE(s->getInGameHUD()->IsLoaded());
  EXPECT_EQ(s->getCurrentLTEvent(), nullptr);
}

TEST_F(SessionState, ObjectPropertiesRetainTheNewValueAndIgnoreTheSameOne) {
  GameUtil* s = GameUtil::GetInstance();
  auto* tournament = new gvb::TournamentVO();  // autoreleased by its constructor
  tournament->retain();
  engine::AutoreleasePool::instance().drain();
  ASSERT_EQ(tournament->retainCount(), 1u);
  s->setSelectedTournamentVO(tournament);
  EXPECT_EQ(tournament->retainCount(), 2u);
  s->setSelectedTournamentVO(tournament);  // the same object: no change
  EXPECT_EQ(tournament->retainCount(), 2u);
  s->SetTournamentVO(nullptr);
  EXPECT_EQ(tournament->retainCount(), 1u);
  tournament->release();

  // The chat history array is kept too: an autoreleased array outlives the drain.
  engine::Array* lines = engine::Array::create();
  s->setChatHistoryArray(lines);
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(lines->retainCount(), 1u);
  s->AddTextToChatHistory("kept ", engine::Color4F(0, 1, 0, 1));
  EXPECT_EQ(lines->count(), 1u);
}

TEST_F(SessionState, AudioRequestsPlayAtTheNextDeliveryGatedByTheirSwitches) {
  struct Case {
    bool effects, voice, music;
    Strings played;
  };
  const Case cases[] = {
      {true,
       true,
       true,
       {"playEffect click.mp3 loop=0 id=", "playEffect 7_0.mp3 loop=0 id=", "playMusic lobby.mp3 loop=1"}},
      {false, true, true, {"playEffect 7_0.mp3 loop=0 id=", "playMusic lobby.mp3 loop=1"}},
      {true, false, true, {"playEffect click.mp3 loop=0 id=", "playMusic lobby.mp3 loop=1"}},
      {false, false, false, {"playMusic lobby.mp3 loop=1"}},  // music ignores its switch
  };
  GameUtil* s = GameUtil::GetInstance();
  for (const Case& c : cases) {
    engine::AudioEngine::instance().setBackend(nullptr);
    s->setPlayAudioEffects(c.effects);
    s->setPlayAudioVoice(c.voice);
    s->setPlayAudioBg(c.music);
    s->PlayAudioEffects("click.mp3", false);
    s->PlayAudioVoice("7_0.mp3", false);
    s->PlayAudioBg("lobby.mp3", true);
    EXPECT_TRUE(audioCalls().empty()) << "nothing plays before the delivery";
    testsupport::deliver();
    Strings calls = audioCalls();
    ASSERT_EQ(calls.size(), c.played.size()) << c.effects << c.voice << c.music;
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].rfind(c.played[i], 0), 0u) << calls[i];
  }
  engine::AudioEngine::instance().setBackend(nullptr);
  s->StopAudioBg();  // at once, not through a notification
  EXPECT_EQ(audioCalls(), (Strings{"stopMusic"}));
  // A request of another kind is ignored, not played.
  post(GameUtil::kPlayEffect, engine::String::create("x.mp3"));
  testsupport::deliver();
  EXPECT_EQ(audioCalls(), (Strings{"stopMusic"}));
}

TEST_F(SessionState, ChatHistoryKeepsTheLastTenLinesInOrder) {
  GameUtil* s = GameUtil::GetInstance();
  for (int i = 1; i <= 11; ++i) {
    auto* chat = new gvb::GVBChatData("", "p" + std::to_string(i), "hello " + std::to_string(i));
    post(GameUtil::kChatUpdate, chat);
    chat->release();
  }
  testsupport::deliver();
  EXPECT_TRUE(s->getShowChatNotification());
  engine::Array* lines = s->getChatHistoryArray();
  ASSERT_EQ(lines->count(), 10u);  // the 11th pushed out the first
  for (std::size_t i = 0; i < lines->count(); ++i) {
    auto* line = static_cast<gvb::ChatHistorySaver*>(lines->objectAtIndex(i));
    EXPECT_EQ(line->getChatText(), "p" + std::to_string(i + 2) + " : hello " + std::to_string(i + 2) + " ");
    EXPECT_EQ(line->getColor().r + line->getColor().g + line->getColor().b + line->getColor().a, 4.0f);
  }

  // While the chat popup has the listener off, lines are not recorded; the
  // popup's own lines go in with their colour, and listening starts again.
  s->DisableChatListner();
  auto* missed = new gvb::GVBChatData("", "q", "missed");
  post(GameUtil::kChatUpdate, missed);
  missed->release();
  testsupport::deliver();
  s->AddTextToChatHistory("me : typed ", engine::Color4F(1, 1, 0, 1));
  s->EnableChatListner();
  s->EnableChatListner();  // once only
  auto* back = new gvb::GVBChatData("", "r", "back");
  post(GameUtil::kChatUpdate, back);
  post(GameUtil::kChatUpdate, engine::String::create("not a chat message"));
  back->release();
  testsupport::deliver();
  ASSERT_EQ(lines->count(), 10u);
  auto text = [&](std::size_t i) {
    return static_cast<gvb::ChatHistorySaver*>(lines->objectAtIndex(i))->getChatText();
  };
  EXPECT_EQ(text(0), "p4 : hello 4 ");
  EXPECT_EQ(text(8), "me : typed ");
  EXPECT_EQ(static_cast<gvb::ChatHistorySaver*>(lines->objectAtIndex(8))->getColor().b, 0.0f);
  EXPECT_EQ(text(9), "r : back ");
}

TEST_F(SessionState, LevelUpsQueueThePopupWithTheLevelsGained) {
  setGameData(R"({"levels":[{"id":1,"xpRequired":0},{"id":2,"xpRequired":100},{"id":3,"xpRequired":200},
                            {"id":4,"xpRequired":300}]})");
  GameUtil* s = GameUtil::GetInstance();
  auto* levels = new gvb::LevelManager();
  levels->UpdateXp(0);  // the first update only sets the level
  EXPECT_FALSE(s->getQueueLevelUpPopup());
  levels->UpdateXp(250);  // two thresholds at once
  EXPECT_TRUE(s->getQueueLevelUpPopup());
  EXPECT_EQ(s->getSkipedLevelCount(), 2);
  s->setQueueLevelUpPopup(false);
  levels->UpdateXp(50);  // a fall announces nothing
  EXPECT_FALSE(s->getQueueLevelUpPopup());
  EXPECT_EQ(s->getSkipedLevelCount(), 2);
  levels->release();
}

TEST_F(SessionState, ApplicationEventsReachTheirHandlers) {
  GameUtil* s = GameUtil::GetInstance();
  // The reload: the loading stub shows its loading screen again, with a room
  // carousel to launch; the failed load: the retry popup on the stack.
  sessiontest::LoadingStubWatch reloads;
  const int popupsBefore = retryPopups();
  testsupport::NotificationRecorder interrupted(GameUtil::kGameInterrupted);

  post("ZPLoadingEvents::GameResuming");
  post("ZPLoadingEvents::GameReloading");
  post("ZPLoadingEvents::LoadingFailedPleaseRerty");
  testsupport::deliver();
  EXPECT_EQ(reloads.showings().size(), 1u);
  EXPECT_TRUE(!reloads.showings().empty() && reloads.showings()[0].carousel);
  EXPECT_EQ(retryPopups() - popupsBefore, 1);
  quandor::EngineUtils::GetInstance()->screenManager->RemoveAllScreens();
  EXPECT_EQ(audioCalls(), (Strings{"stopMusic"}));  // the music stops before the reload
  testsupport::deliver();
  EXPECT_EQ(interrupted.count(), 1u);

  // The user id: the player record gets a new level manager.
  gvb::GVBUserData* record = installRecord();
  record->GetLevelmanager()->UpdateXp(50);
  post("ZPLoadingEvents::UserIDFetchCompleted");
  testsupport::deliver();
  EXPECT_EQ(record->GetLevelmanager()->getXp(), 0);

  // A completed quest queues its achievement when the table has it.
  setGameData(R"({"achievements":[{"id":"a_1","title":"First"}],
                  "quests":[{"id":"q1","achievementId":"a_1"},{"id":"q2","achievementId":"a_9"},{"id":"q3"}]})");
  s->InitGameFunctions();
  // The quest records, read here through another value-object class.
  engine::Array* quests =
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<gvb::AchievementsVO>("quests");
  for (engine::Object* quest : *quests) post("questComplete", quest);
  post("questComplete", engine::String::create("not a quest"));
  testsupport::deliver();
  ASSERT_EQ(s->getAchievementRewards()->count(), 1u);
  EXPECT_EQ(static_cast<gvb::AchievementsVO*>(s->getAchievementRewards()->objectAtIndex(0))->getId(), "a_1");

  // Limited-time events: kept (and held) while enabled, cleared when disabled.
  auto* event = engine::String::create("event");
  s->setShowSpecialOffer(true);
  post("LTEventManagerEvents::EventEnabled", event);
  testsupport::deliver();
  EXPECT_EQ(s->getCurrentLTEvent(), event);
  post("LTEventManagerEvents::EventDisabled", event);
  testsupport::deliver();
  EXPECT_EQ(s->getCurrentLTEvent(), nullptr);
  EXPECT_FALSE(s->getShowSpecialOffer());
}

}  // namespace
