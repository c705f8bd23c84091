/*
 * Runs the wait before a round: it lays out the room, shows the countdown, and leaves for the
 * round or back to card selection. Laying out the screen has CreateCustomObject build the labels;
 * the game manager's notifications then drive the countdown and the exits, while Update polls the
 * round data for the room's totals. Each screen change goes through changeTo, whose leaving_ flag
 * keeps a second notification from starting another. The session's interrupted flag likewise
 * blocks a round start once the game is being given up.
 */
#include "game/cards/WaitingRoomView.h"

#include "game/roundscreen/GamePlayScreen.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDDate.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDGameScreen.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"
#include "framework/ZPGenericUtils.h"
#include "game/cards/CardSelectionNotifications.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/hud/DefaultHUD.h"
#include "game/hud/QuitPopup.h"
#include "game/rooms/BingoMachines.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "game/session/TournamentVO.h"
#include "game/store/StoreEntrances.h"

namespace gvb {

namespace {

using quandor::QNDNotificationCenter;

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

std::string documents(const std::string& path) {
  return quandor::QNDFileSaverAdapter::GetFilePathInDocuments(path);
}

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The destructor unregisters the names in this list, so it has to match the five that LoadContent
// registers; one missing here would stay registered after the screen is gone.
const char* const kObserved[] = {RoundNotifications::kRoundStart, RoundNotifications::kNotifyRoundStart,
                                 RoundNotifications::kExitGame, RoundNotifications::kGameInterrupted,
                                 CardSelectionNotifications::kNetworkConnectionLost};

}  // namespace

WaitingRoomView::RoundScreenMaker& WaitingRoomView::RoundScreen() {
  static RoundScreenMaker maker;
  return maker;
}

// Room and reward are retained here and released in the destructor, so they stay valid if the
// session's selection changes meanwhile. The reward may be null, so it is tested before its
// amounts are read.
WaitingRoomView::WaitingRoomView() {
  GameUtil* session = GameUtil::GetInstance();
  engine::assignRetained(room_, session->getSelectedTournamentVO());
  engine::assignRetained(reward_, session->GetRewardWinner1());
  roomPrefix_ = session->getRoomPrefix();
  session->setInWaitingRoom(true);
  session->setFbInviteButtonActive(false);
}

WaitingRoomView::~WaitingRoomView() {
  GameUtil::GetInstance()->setInWaitingRoom(false);
  for (const char* name : kObserved) centre()->removeObserver(this, name);
  if (QNDGVBGameManager* game = QNDGVBGameManager::Existing()) game->RefreshServerData();
  engine::safeRelease(room_);
  engine::safeRelease(reward_);
}

quandor::QNDBMFontLabel* WaitingRoomView::makeLabel(const std::string& font, const std::string& text,
                                                    float width, int align, float scaling, float x, float y) {
  auto* label = new quandor::QNDBMFontLabel(font, text, width, align);
  label->SetScalingFactor(scaling);
  label->SetOrigin(engine::Point(x, y));
  label->SetColorRGB(255, 255, 255);
  addDisplayChild(label);
  return label;
}

// Turns the layout entries this screen knows into labels and images; for other names or types it
// returns null and adds nothing. The labels that change later are also kept in members, which stay
// null if the layout lacks them, so later code tests them before use.
quandor::QNDBasicObject* WaitingRoomView::CreateCustomObject(const std::string& frameName,
                                                             const std::string& type, int x, int y, int width,
                                                             int) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  using quandor::QNDBMFontLabel;
  if (type == "Text") {
    // The amount labels are moved a quarter of the frame's width to the left of x: a frame 80 wide
    // at x 200 puts the label at 180. Without a reward the amount reads 0.
    if (contains(frameName, "EnergyTextBox"))
      return makeLabel("tahomaBD_56",
                       quandor::QNDUtils::FormatNumberWithComma(reward_ ? reward_->getEnergy() : 0), 100,
                       QNDBMFontLabel::kAlignLeft, 0.7f, fx - static_cast<float>(width) / 4, fy);
    if (contains(frameName, "TimerTextBox"))
      return countdownLabel_ =
                 makeLabel("tahomaBD_56", "Waiting...", 100, QNDBMFontLabel::kAlignCenter, 0.7f, fx, fy);
    if (contains(frameName, "CoinTextBox"))
      return makeLabel("tahomaBD_56",
                       quandor::QNDUtils::FormatNumberWithComma(reward_ ? reward_->getCoins() : 0), 100,
                       QNDBMFontLabel::kAlignLeft, 0.7f, fx - static_cast<float>(width) / 4, fy);
    if (contains(frameName, "PlayersText"))
      return playersLabel_ = makeLabel("tahomaBD_56", "0", 256, QNDBMFontLabel::kAlignCenter, 0.6f, fx, fy);
    if (contains(frameName, "TotalCardsText"))
      return cardsLabel_ = makeLabel("tahomaBD_56", "0", 100, QNDBMFontLabel::kAlignCenter, 0.6f, fx, fy);
    return nullptr;
  }
  if (type == "Anim") {
    const std::size_t slash = frameName.rfind('/');
    const std::string last = slash == std::string::npos ? frameName : frameName.substr(slash + 1);
    quandor::QNDBasicObject* object = nullptr;
    // The last path part is compared whole because "BingoPatternRedDot" also contains
    // "BingoPattern"; a substring test would take the dot for the pattern.
    if (last == "BingoPattern") {
      object = new quandor::QNDBasicObject();
      object->LoadFrameWithName(frameName);
      object->SetCenter(fx, fy);
      pattern_ = object;
    } else if (contains(frameName, "BingoPatternRedDot")) {
      object = new quandor::QNDBasicObject();
      object->PlayAnimationWithName(frameName, 0.06f);
      // The dot is centred on the pattern only if the pattern's entry came earlier in the layout;
      // otherwise it takes its own entry's position.
      if (pattern_)
        object->SetCenter(pattern_->GetCenterX(), pattern_->GetCenterY());
      else
        object->SetCenter(fx, fy);
    }
    if (!object) return nullptr;
    object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
    object->SetObjectName(frameName);
    addDisplayChild(object);
    return object;
  }
  return nullptr;
}

void WaitingRoomView::LoadContent() {
  InteractiveScreen::LoadContent();
  GameUtil* session = GameUtil::GetInstance();
  const std::string base = "Assets/BingoMachines/" + roomPrefix_;
  const std::string background = documents(base + "Background");
  const std::string view = documents(base + "WaitingRoomView");
  const std::string character = documents(base + "GVWaitingRoomCharacter");
  if (BingoMachines* machine = session->getSelectedBingoMachine()) machine->PlayBGM("WaitingRoom");
  LayoutScreen(background, 1);
  LayoutScreen(view, 1);
  QNDGVBGameManager* game = QNDGVBGameManager::GetInstance();
  if (quandor::QNDBasicObject* card = GetLayoutObjectByName("Card")) {
    // Frames count from 0, so three cards show frame 2; a count of 0 is held at frame 0 instead of
    // going to -1.
    const int count = game->GetCardCount();
    card->SetAnimated(false);
    card->SetFrame(static_cast<float>(count > 0 ? count - 1 : 0));
  }
  quandor::ZPGenericUtils::GetInstance()->SetAutomaticSleepModeDisable(true);
  char characterLayout[1024];
  std::snprintf(characterLayout, sizeof characterLayout, "%s_layout_%s.json", character.c_str(),
                quandor::QNDGameScreen::GetDeviceName().c_str());
  if (quandor::QNDFileSaverAdapter::FileExistAtPath(characterLayout)) LayoutScreen(character, 1);

  if (DefaultHUD* hud = session->getDefaultHUD()) {
    hud->SetCurrentScreen(kWaitingRoom);
    SetHUD(hud);
  }
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(WaitingRoomView::GamePlayStart),
                        RoundNotifications::kRoundStart);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(WaitingRoomView::NotifyWaitingRoomView),
                        RoundNotifications::kNotifyRoundStart);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(WaitingRoomView::OnPlayerExitGame),
                        RoundNotifications::kExitGame);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(WaitingRoomView::GameInterruptedAction),
                        RoundNotifications::kGameInterrupted);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(WaitingRoomView::GameInterruptedAction),
                        CardSelectionNotifications::kNetworkConnectionLost);
  RevealScreen();

  // The observers listen only from here: a round start pushed while card
  // selection was being changed to this screen is taken up from the round
  // state instead of being lost.
  if (game->GetGameState() == BingoGameData::kStateRoundStarted) {
    engine::log("WaitingRoomView: the round started during the screen change");
    GamePlayStart(nullptr);
  }
}

// The totals are refreshed on each call, but the shown counts do not move until the first
// countdown push sets countdownStarted_. The pace is counted in calls, so the elapsed time is
// ignored.
void WaitingRoomView::Update(long long) {
  BingoGameData* round = QNDGVBGameManager::GetInstance()->GetBingoGameData();
  roomCards_ = round->GetTotalCards();
  roomPlayers_ = round->GetPlayerCount();
  if (countdownStarted_) IncrementCardsCount();
}

void WaitingRoomView::IncrementCardsCount() {
  if (delayCounter_ <= kRollFrames) {
    ++delayCounter_;
    return;
  }
  delayCounter_ = 0;
  // The count is shown before a random 0 to 5 is added, so the climb does not show more than the
  // total. With a total of 10 and a count of 8 it shows 8; if 4 is added the count is 12, and the
  // next step writes 10. A total that later reaches 12 or more resumes the climb.
  if (cardsCount_ <= roomCards_) {
    if (cardsLabel_) cardsLabel_->SetText(std::to_string(cardsCount_));
    cardsCount_ += static_cast<int>(lrand48() % 6);
  } else if (cardsLabel_ && cardsLabel_->GetText() != std::to_string(roomCards_)) {
    cardsLabel_->SetText(std::to_string(roomCards_));
  }
  if (playersCount_ <= roomPlayers_) {
    if (playersLabel_) playersLabel_->SetText(std::to_string(playersCount_));
    playersCount_ += static_cast<int>(lrand48() % 3);
  } else if (playersLabel_ && playersLabel_->GetText() != std::to_string(roomPlayers_)) {
    playersLabel_->SetText(std::to_string(roomPlayers_));
  }
}

// The seconds arrive as a string object; null or another type is ignored and leaves the countdown
// as it was.
void WaitingRoomView::NotifyWaitingRoomView(engine::Object* object) {
  auto* text = dynamic_cast<engine::String*>(object);
  if (!text) return;
  const int seconds = text->intValue();
  countdownStarted_ = true;
  lastCountdown_ = seconds;
  if (countdownLabel_) {
    countdownLabel_->SetScalingFactor(1.4f);
    countdownLabel_->SetText(quandor::QNDDate::StringWithFormat(seconds, "00:%S"));
  }
  GameUtil* session = GameUtil::GetInstance();
  // The voice needs a push of exactly kVoiceSecond and is skipped if that value never comes. Rooms
  // other than "Classic_" get gameStarter_0 to gameStarter_2, since the random number is taken
  // modulo 3.
  if (seconds == kVoiceSecond && session->getPlayAudioBg()) {
    engine::AudioEngine::instance().setBackgroundMusicVolume(0.3f);
    session->PlayAudioVoice(
        roomPrefix_ == "Classic_" ? "welcome.mp3" : "gameStarter_" + std::to_string(lrand48() % 3) + ".mp3",
        false);
  }
}

// The flag is set before the load begins and is never cleared. The test is left to the callers, so
// a new caller must check leaving_ first as the present ones do.
void WaitingRoomView::changeTo(quandor::QNDGameScreen* screen) {
  leaving_ = true;
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(screen);
}

// LoadContent also calls this directly, with null, so the argument is unused. Without an installed
// maker a GamePlayScreen is built from the round data's cards.
void WaitingRoomView::GamePlayStart(engine::Object*) {
  GameUtil* session = GameUtil::GetInstance();
  if (leaving_ || session->getLoadingInProgress() || session->getGamePlayInterrupted()) return;
  engine::Array* cards = QNDGVBGameManager::GetInstance()->GetBingoGameData()->GetCards();
  changeTo(RoundScreen() ? RoundScreen()(cards) : new GamePlayScreen(cards));
}

// The interrupted flag is set first so that GamePlayStart ignores a round start that arrives while
// the exit is under way. When connected, the screen stays until the exit notification reaches
// OnPlayerExitGame; without a connection there is no server answer to wait for, so it changes to
// card selection at once.
void WaitingRoomView::GameInterruptedAction(engine::Object*) {
  GameUtil* session = GameUtil::GetInstance();
  session->setGamePlayInterrupted(true);
  QNDGVBGameManager* game = QNDGVBGameManager::GetInstance();
  if (game->GetConnectionStatus()) {
    game->DoLeaveCurrentGame();
    return;
  }
  if (leaving_ || session->getLoadingInProgress()) return;
  changeTo(new CardSelectionScreen());
}

void WaitingRoomView::OnPlayerExitGame(engine::Object*) {
  if (leaving_ || GameUtil::GetInstance()->getLoadingInProgress()) return;
  changeTo(new CardSelectionScreen());
}

void WaitingRoomView::onPowerUpClicked() { OpenPowerUpStore(); }

// Back only puts the popup on top; leaving_ stays unset, so the popup itself does not stop
// GamePlayStart from changing the screen.
void WaitingRoomView::HandleBackButton() {
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new QuitPopup());
}

void WaitingRoomView::Draw() {
  InteractiveScreen::Draw();
  HUDDraw();
}

}  // namespace gvb
