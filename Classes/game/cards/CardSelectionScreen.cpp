/*
 * Shows the selected room's card choices with their prices and sends the player's pick to the game
 * manager. LoadContent takes the room, lays out the files named by the room prefix, registers for
 * notifications and starts the button animation. A pick does not change the screen by itself: the
 * success notification opens the waiting room. Meanwhile Update polls flags in the shared GameUtil
 * session and raises popups, purchases and saves from them. The room must be selected in the
 * session before this screen is built.
 */
#include "game/cards/CardSelectionScreen.h"

#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "game/analytics/AnalyticManager.h"
#include "game/rewards/AchievementRewarded.h"

#include <cstdio>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDGameScreen.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "framework/ZPGenericUtils.h"
#include "game/cards/CardSelectionNotifications.h"
#include "game/cards/WaitingRoomView.h"
#include "game/hud/DefaultHUD.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/lobby/VacationLobby.h"
#include "game/popups/LevelUp.h"
#include "game/popups/SystemPopups.h"
#include "game/rooms/BingoMachines.h"
#include "game/rooms/DownloadManager.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/AchievementsVO.h"
#include "game/session/DailyBonusManager.h"
#include "game/session/GameStatesVO.h"
#include "game/session/GameUtil.h"
#include "game/session/TournamentVO.h"
#include "game/store/GVBInAppManager.h"
#include "game/widgets/BingoHUD.h"
#include "game/widgets/Button.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

using quandor::QNDNotificationCenter;

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

std::string documents(const std::string& path) {
  return quandor::QNDFileSaverAdapter::GetFilePathInDocuments(path);
}

// "Assets/Room/OneCard" gives "OneCard"; a name without a slash comes back whole.
std::string lastComponent(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Holds a replaceable callback. When it is set, Update hands it the earned achievement instead of
// opening AchievementRewarded.
std::function<void(AchievementsVO*)>& CardSelectionScreen::AchievementRewardPresenter() {
  static std::function<void(AchievementsVO*)> presenter;
  return presenter;
}

// Converts the clip area from window pixels to layout units. On an HD display with a resolution
// handler of 1, s is 2, so a 2048 pixel window gives a clip width of 1024 and an offset of 64 an
// origin of -32.
CardSelectionScreen::CardSelectionScreen() {
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float s = (e->getIsHDDisplay() ? 2.0f : 1.0f) * e->getResolutionHandler();
  clipWidth_ = static_cast<float>(e->windowWidth) / s;
  clipOrigin_ = engine::Point(-static_cast<float>(e->getscreenWidthOffset()) / s,
                              -static_cast<float>(e->getscreenHeightOffset()) / s);
  GameUtil* session = GameUtil::GetInstance();
  roomPrefix_ = session->getRoomPrefix();
  engine::log("room prefix %s", roomPrefix_.c_str());
  session->setChatActive(false);
}

// Observers and tweens hold a pointer to this screen and must go before it does, or a later
// notification or frame would call into a destroyed object.
CardSelectionScreen::~CardSelectionScreen() {
  centre()->removeObserver(this, RoundNotifications::kCardSelectionSuccess);
  centre()->removeObserver(this, RoundNotifications::kExitGame);
  quandor::Tweener::RemoveTweensInAScreen(this);
  engine::safeRelease(logo_);
  engine::safeRelease(room_);
}

// Counts start at 1 and slots at 0. The result is null outside the range, and also when the layout
// had no button for that count.
quandor::QNDBasicObject* CardSelectionScreen::GetCardButton(int count) const {
  return count >= 1 && count <= kCardCounts ? cardButtons_[count - 1] : nullptr;
}

quandor::QNDBMFontLabel* CardSelectionScreen::GetPriceLabel(int count) const {
  return count >= 1 && count <= kCardCounts ? priceLabels_[count - 1] : nullptr;
}

// Gives 0 for an unknown count or when no room is selected, so the price labels can still be
// built.
int CardSelectionScreen::priceOf(int count) const {
  if (!room_) return 0;
  switch (count) {
    case 1:
      return room_->getCard1();
    case 2:
      return room_->getCard2();
    case 3:
      return room_->getCard3();
    case 4:
      return room_->getCard4();
    default:
      return 0;
  }
}

// Builds the objects this screen handles itself, by type: card buttons, price labels and the logo.
// Buttons and labels are returned and kept in slots for later use; anything unrecognised gives
// null.
quandor::QNDBasicObject* CardSelectionScreen::CreateCustomObject(const std::string& frameName,
                                                                 const std::string& type, int x, int y, int,
                                                                 int) {
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (type == "Button") {
    static const char* const kNames[kCardCounts] = {"OneCard", "TwoCard", "ThreeCard", "FourCard"};
    // Must stay in the order of kNames, because one index picks the name, the handler and the
    // slot.
    static const engine::VoidHandler kHandlers[kCardCounts] = {
        ENGINE_VOID_HANDLER(CardSelectionScreen::onOneCardClicked),
        ENGINE_VOID_HANDLER(CardSelectionScreen::onTwoCardClicked),
        ENGINE_VOID_HANDLER(CardSelectionScreen::onThreeCardClicked),
        ENGINE_VOID_HANDLER(CardSelectionScreen::onFourCardClicked)};
    const std::string name = lastComponent(frameName);
    for (int i = 0; i < kCardCounts; ++i) {
      // A filled slot is skipped, so a second frame with the same name makes no second button.
      if (name != kNames[i] || cardButtons_[i]) continue;
      auto* button = new Button(this, kHandlers[i], false);
      button->LoadFrameWithName(frameName);
      button->SetTexture(quandor::QNDTextureCache::GetTextureWithName(button->GetTextureName()));
      button->SetCenter(at.x, at.y);
      button->SetObjectName(frameName);
      // Starts at zero size; the card tween later grows the button to full size.
      button->SetScaleFromCenter(0);
      AddToInteractiveList(button);
      addDisplayChild(button);
      cardButtons_[i] = button;
      return button;
    }
    return nullptr;
  }
  if (type == "Text") {
    for (int i = 0; i < kCardCounts; ++i) {
      // "Text_4" with its terminator takes 7 bytes, so 8 are enough for one-digit counts.
      char key[8];
      std::snprintf(key, sizeof key, "Text_%d", i + 1);
      if (frameName.find(key) == std::string::npos || priceLabels_[i]) continue;
      // The price is read once, here, so room_ must be set before the layout is loaded.
      auto* label = new quandor::QNDBMFontLabel("tahomaBDoutlined_56", std::to_string(priceOf(i + 1)), 100,
                                                quandor::QNDBMFontLabel::kAlignCenter);
      label->SetScalingFactor(1.0f);
      label->SetOrigin(at);
      label->SetColorRGB(255, 255, 255);
      addDisplayChild(label);
      priceLabels_[i] = label;
      return label;
    }
    return nullptr;
  }
  if (type == "Logo" && frameName.find("Logo") != std::string::npos) {
    // A second logo frame replaces the first. The logo is not added as a display child and null is
    // returned, because Draw paints it separately.
    engine::safeRelease(logo_);
    logo_ = new quandor::QNDBasicObject();
    logo_->LoadFrameWithName(frameName);
    logo_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(logo_->GetTextureName()));
    logo_->SetCenter(at.x, at.y);
    logo_->SetObjectName(frameName);
    return nullptr;
  }
  return nullptr;
}

void CardSelectionScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  GameUtil* session = GameUtil::GetInstance();
  session->setHasEnteredLobby(true);
  session->setFbInviteButtonActive(true);
  // Comes before the layouts because the price labels read room_. The reference is retained until
  // the destructor.
  engine::assignRetained(room_, session->getSelectedTournamentVO());
  if (DefaultHUD* hud = session->getDefaultHUD()) {
    hud->SetCurrentScreen(kCardSelection);
    SetHUD(hud);
  }

  const std::string background = documents("Assets/BingoMachines/" + roomPrefix_ + "Background");
  engine::log("cardselection bg path %s", background.c_str());
  const std::string screen = documents("Assets/BingoMachines/" + roomPrefix_ + "CardSelectionScreen");
  const std::string character = documents("Assets/BingoMachines/" + roomPrefix_ + "GVCardSelectionCharacter");
  LayoutScreen(background, 1);
  LayoutScreen(screen, 1);
  roomObject_ = GetLayoutObjectByName("Room");
  char characterLayout[1024];
  // The character is optional: it is laid out only if the file for this device exists, named as
  // the character path plus "_layout_", the device name and ".json".
  std::snprintf(characterLayout, sizeof characterLayout, "%s_layout_%s.json", character.c_str(),
                quandor::QNDGameScreen::GetDeviceName().c_str());
  hasCharacter_ = quandor::QNDFileSaverAdapter::FileExistAtPath(characterLayout);
  if (hasCharacter_) LayoutScreen(character, 1);

  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(CardSelectionScreen::CardSelectionCompleted),
                        RoundNotifications::kCardSelectionSuccess);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(CardSelectionScreen::OnPlayerExitGame),
                        RoundNotifications::kExitGame);
  RevealScreen();

  QNDGVBGameManager* game = QNDGVBGameManager::GetInstance();
  // Any room still held is left first. A connection is opened only when the network is up and none
  // exists; offline, the loss is announced instead.
  game->DoLeaveCurrentRoom();
  if (quandor::ZPGenericUtils::GetInstance()->IsConnectedToNetwork()) {
    if (!game->GetConnectionStatus()) game->DoConnect();
  } else {
    centre()->postNotification(CardSelectionNotifications::kNetworkConnectionLost);
  }

  InitCardTween();
  DownloadManager::GetInstance()->ResumeDownload();
  if (BingoMachines* machine = session->getSelectedBingoMachine()) machine->PlayBGM("CardSelection");

  // Update checks for the daily bonus on this screen only if an enabled "dailyBonusPopup" entry is
  // placed at "cardSelection".
  engine::Array* states = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<GameStatesVO>("gameStates");
  for (engine::Object* o : *states) {
    auto* state = static_cast<GameStatesVO*>(o);
    if (state->getName() == "dailyBonusPopup" && state->getEnable() &&
        state->getPlacement() == "cardSelection")
      dailyBonusHere_ = true;
  }
}

// Grows one button from 0 to 1 with an ease that overshoots slightly before settling. EndCardTween
// starts the next, so the buttons appear one after another.
void CardSelectionScreen::InitCardTween() {
  quandor::Tweener::AddTween(quandor::kTweenEaseOutBack, 0, 1, kCardTweenFrames, this,
                             ENGINE_VOID_HANDLER(CardSelectionScreen::EndCardTween),
                             ENGINE_OBJECT_HANDLER(CardSelectionScreen::UpdateCardTween));
}

void CardSelectionScreen::UpdateCardTween(engine::Object* value) {
  // Keeps a late tween value from reading past the last slot. An empty slot still takes its turn,
  // and the buttons after it wait that long.
  if (cardTweenIndex_ >= kCardCounts) return;
  if (quandor::QNDBasicObject* button = cardButtons_[cardTweenIndex_])
    button->SetScaleFromCenter(static_cast<float>(static_cast<quandor::TweenValue*>(value)->getValue()));
}

void CardSelectionScreen::EndCardTween() {
  ++cardTweenIndex_;
  // With four buttons, the index goes from 3 to 4 after the last one and the chain stops.
  if (cardTweenIndex_ <= kCardCounts - 1) InitCardTween();
}

// Shared by the card buttons. It only asks for the room and records the price as the round's
// energy cost; leaving the screen waits for CardSelectionCompleted.
void CardSelectionScreen::chooseCards(int count) {
  const int price = priceOf(count);
  if (!room_) {
    engine::log("CardSelectionScreen: no room selected, %d cards not asked for", count);
    return;
  }
  QNDGVBGameManager::GetInstance()->DoRoomSelect(room_->getId(), count);
  AnalyticManager::LogCardSelection(AnalyticManager::RoomName(), AnalyticManager::CardCount(), price);
  engine::log("CardSelectionScreen: %d cards for %d energy", count, price);
  GameUtil::GetInstance()->setEnergySinkInGamePlay(price);
}

// Runs its checks in order of priority. The first three let the frame go on, while a queued
// level-up, pending rewards and the save each end it, so review popups come only when nothing else
// is waiting.
void CardSelectionScreen::Update(long long) {
  GameUtil* session = GameUtil::GetInstance();
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  if (session->getGamePlayInterrupted()) {
    if (manager) manager->AddScreen(new GameInterruptedScreen());
    session->setGamePlayInterrupted(false);
  }
  // The request is cleared only where the bonus may show; otherwise it stays set in the session.
  if (session->getDoDailyBonusCheck() && dailyBonusHere_) {
    DailyBonusManager::GetInstance()->CheckForDailyBonusActivation();
    session->setDoDailyBonusCheck(false);
  }
  if (session->getPurchaseInCardSelection()) {
    // Cleared before buying so that one request starts one purchase. A selected item that is not a
    // coin package is dropped.
    session->setPurchaseInCardSelection(false);
    if (auto* pack = dynamic_cast<zephrin::ZPCoinPackageVO*>(session->getInAppItemSelected()))
      GVBInAppManager::GetInstance()->BuyProduct(pack);
  }
  if (session->getQueueLevelUpPopup()) {
    // The popup clears the queue flag when it loads; until then it is due.
    if (!session->getLevelUpPopupActive() && !levelUpPushed_ && manager) {
      levelUpPushed_ = true;
      manager->AddScreen(new LevelUp());
    }
    return;
  }
  // Reached only once the queue flag is down, which lets the next level-up open its own popup.
  levelUpPushed_ = false;
  engine::Array* rewards = session->getAchievementRewards();
  if (rewards && rewards->count() > 0) {
    if (session->getDisplayingAchievementReward() || session->getLevelUpPopupActive()) return;
    auto* last = dynamic_cast<AchievementsVO*>(rewards->lastObject());
    // The array may hold the last reference, so the reward is retained across its removal and
    // released after it has been handed on.
    if (last) last->retain();
    rewards->removeObjectAtIndex(rewards->count() - 1);
    if (last) {
      if (AchievementRewardPresenter()) {
        AchievementRewardPresenter()(last);
      } else if (manager) {
        manager->AddScreen(new AchievementRewarded(last));
      }
      last->release();
    }
    // Taking the last reward arms the save below, which then runs once on a later update when the
    // list is empty.
    if (rewards->count() == 0) savedAfterRewards_ = false;
    return;
  }
  if (!savedAfterRewards_) {
    savedAfterRewards_ = true;
    zephrin::ZPUserDataManager::GetInstance()->SaveModifiedUserData();
    return;
  }
  // Review popups wait until no reward or level-up is on show. If both are due, the rating popup
  // goes first.
  if (session->getDisplayingAchievementReward() || session->getLevelUpPopupActive()) return;
  if ((!session->getShowRateUs() && !session->getShowLikeUs()) || session->getQueueReviewPopups()) return;
  if (!manager) return;
  if (session->getShowRateUs())
    manager->AddScreen(new RateUsPopup());
  else
    manager->AddScreen(new LikeUsPopup());
}

// Paints back to front: display children, room object, logo, then the HUD on top. Clipping must be
// switched off at the end, or it would also cut what is drawn afterwards.
void CardSelectionScreen::Draw() {
  GameUtil::EnableClippingInRect(clipOrigin_.x, clipOrigin_.y, clipWidth_,
                                 static_cast<float>(quandor::EngineUtils::GetInstance()->designHeight));
  InteractiveScreen::Draw();
  if (roomObject_) roomObject_->Draw();
  if (logo_) logo_->Draw();
  HUDDraw();
  GameUtil::DisableClipping();
}

// The first exit sets leaving_, and the other exits then do nothing, so only one next screen is
// loaded. A missing or "normal" room leads to room selection, any other type to the vacation
// lobby.
void CardSelectionScreen::onHomeClicked() {
  if (leaving_) return;
  QNDGVBGameManager::GetInstance()->DoLeaveCurrentRoom();
  leaving_ = true;
  if (!room_ || room_->getType() == "normal")
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new RoomSelectionScreen());
  else
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new VacationLobby());
}

// Answers the success notification for the chosen cards. It is ignored if the player has already
// gone home.
void CardSelectionScreen::CardSelectionCompleted(engine::Object*) {
  if (leaving_) return;
  leaving_ = true;
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new WaitingRoomView());
}

// Goes to room selection whatever the room's type, unlike the home button.
void CardSelectionScreen::OnPlayerExitGame(engine::Object*) {
  if (leaving_) return;
  leaving_ = true;
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new RoomSelectionScreen());
}

// Only the first tween value is used: it becomes the clip width for the next Draw.
void CardSelectionScreen::TweenUpdate(float x, float, float, float) { clipWidth_ = x; }

// Stops the lobby's music before starting the room's; either machine may be missing.
void CardSelectionScreen::TweenComplete() {
  GameUtil* session = GameUtil::GetInstance();
  if (BingoMachines* lobby = session->getCurrentLobbyBingoMachine()) lobby->StopBGM();
  if (BingoMachines* machine = session->getSelectedBingoMachine()) machine->PlayBGM("CardSelection");
}

}  // namespace gvb
