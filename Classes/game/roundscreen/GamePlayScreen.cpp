/*
 * Runs one bingo round on screen: it builds a view for each dealt card, assembles wheel, chart,
 * ranking list and HUD from the room's layouts, and then reacts to notifications. The constructor
 * makes the parts and resets per-round state; LoadContent lays them out through
 * CreateCustomObject, registers the handlers and finally replays what the round state already
 * holds, so its order matters. A called number reaches the wheel by one notification and the chart
 * by another. The flags interrupted_, roundCompleted_ and leaving_ make each way out of the round
 * take effect once, while topHalf_ and scrolling_ decide which cards are drawn.
 */
#include "game/roundscreen/GamePlayScreen.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDTimer.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "framework/ZPGenericUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/hud/QuitPopup.h"
#include "game/lobby/LobbyNotifications.h"
#include "game/results/RoundCompleteView.h"
#include "game/rooms/BingoMachines.h"
#include "game/rooms/DownloadManager.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/Card.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/roundscreen/Wheel.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/PowerUpsVO.h"
#include "game/session/UserSegmentation.h"
#include "game/widgets/BingoHUD.h"
#include "game/widgets/Button.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

// One shared instance, made on the first call and returned by reference, so a function set on it
// is seen by every later caller. The screen tests each function before use: without makeHud there
// is no in-round HUD, while showResults and changeToCardSelection fall back to building the
// screens directly.
RoundScreenSeams& RoundScreenSeams::Get() {
  static RoundScreenSeams seams;
  return seams;
}

namespace {

using quandor::QNDNotificationCenter;
namespace RN = RoundNotifications;
namespace RSN = RoundScreenNotifications;

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

// The number a notification carries as a number string; 0 when none.
int numberOf(engine::Object* o) {
  // A null object or one of another type fails the cast, and text without leading digits also
  // converts to 0. NewBingoNumber and OnHistoryChartUpdateWith drop 0 through their range checks.
  auto* s = dynamic_cast<quandor::QNDString*>(o);
  if (!s) return 0;
  return std::atoi(s->stringValue().c_str());
}

// Null when there is no user object or it is of another type, so callers test the result before
// use.
GVBUserData* record() {
  return dynamic_cast<GVBUserData*>(zephrin::ZPUserDataManager::GetInstance()->getZPUserObject());
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

struct Observed {
  const char* name;
  engine::ObjectHandler handler;
};

// Every notification the screen observes, the rank update last (registered
// after the special cells are placed).
const std::vector<Observed>& observed() {
  // LoadContent registers from this table and the destructor unregisters from it, so an entry
  // added here is covered at both ends. Three different names lead to GameInterruptedAction, which
  // therefore has to cope with being called more than once.
  static const std::vector<Observed> list = {
      {RN::kBingoNumber, ENGINE_OBJECT_HANDLER(GamePlayScreen::NewBingoNumber)},
      {RSN::kHistoryChartUpdate, ENGINE_OBJECT_HANDLER(GamePlayScreen::OnHistoryChartUpdateWith)},
      {RSN::kMissedNumbers, ENGINE_OBJECT_HANDLER(GamePlayScreen::DaubMissedNumber)},
      {RN::kRoundCompleted, ENGINE_OBJECT_HANDLER(GamePlayScreen::OnRoundCompleted)},
      {RN::kPlayerDataUpdate, ENGINE_OBJECT_HANDLER(GamePlayScreen::OnPlayerUpdateData)},
      {RN::kGameInterrupted, ENGINE_OBJECT_HANDLER(GamePlayScreen::GameInterruptedAction)},
      {lobby::kConnectionLost, ENGINE_OBJECT_HANDLER(GamePlayScreen::GameInterruptedAction)},
      {RN::kConnectionLost, ENGINE_OBJECT_HANDLER(GamePlayScreen::GameInterruptedAction)},
      {RSN::kGameInterruptedLocal, ENGINE_OBJECT_HANDLER(GamePlayScreen::OnGameInterrupt)},
      {RN::kExitGame, ENGINE_OBJECT_HANDLER(GamePlayScreen::OnPlayerExitGame)},
      {RN::kUserRankUpdate, ENGINE_OBJECT_HANDLER(GamePlayScreen::UserLeaderBoardUpdate)},
  };
  return list;
}

}  // namespace

GamePlayScreen::GamePlayScreen(engine::Array* cards, QNDGVBGameManager* session)
    : session_(session),
      wheel_(new Wheel()),
      chart_(new History()),
      leaderBoard_(new LeaderBoard(session)),
      cards_(new engine::Array()),
      cardCount_(cards ? static_cast<int>(cards->count()) : 0) {
  // Cards beyond the limit get no view; the layout arithmetic and the scrolling handle two rows of
  // two.
  if (cardCount_ > QNDGVBGameManager::kMaxCards) cardCount_ = QNDGVBGameManager::kMaxCards;
  GameUtil* state = GameUtil::GetInstance();
  state->setFbInviteButtonActive(false);
  prefix_ = state->getRoomPrefix();
  // The constructor's parameter hides the session() method, hence the explicit this->. The method
  // is needed because the parameter may be null.
  BingoGameData* round = this->session()->GetBingoGameData();
  round->SetCoinsDoubled(false);
  round->SetXpDoubled(false);
  round->SetTreasureBoxes(0);
  for (int i = 0; i < cardCount_; ++i) {
    auto* model = dynamic_cast<BingoCard*>(cards->objectAtIndex(i));
    if (!model) {
      // Cutting the count at the first entry that is not a BingoCard keeps cardCount_ equal to the
      // size of cards_. CreateCustomObject, Draw and placeSpecialCells rely on that, as they use
      // GetCard(i) without a null test for each i below cardCount_.
      cardCount_ = i;
      break;
    }
    auto* card = new Card(model);
    card->SetSession(session_);
    cards_->addObject(card);
    // The array holds its own reference, so the one from new is given up here and the view lives
    // as long as cards_.
    card->release();
  }
  EnableSwipeUpdate();
  AnalyticManager::LogGameSessionStart(AnalyticManager::RoomName());
  if (GVBUserData* r = record()) r->gamesStarted += 1;
  UserSegmentation::GetInstance()->UpdateUserSegmentation("play_session");
  DownloadManager::GetInstance()->PauseDownload();
}

GamePlayScreen::~GamePlayScreen() {
  GameUtil* state = GameUtil::GetInstance();
  // LoadContent lowered the volume for the round. It is raised again only when background music is
  // switched on; otherwise it stays at the 0 set there.
  if (state->getPlayAudioBg()) engine::AudioEngine::instance().setBackgroundMusicVolume(1.0f);
  state->setIsInGamePlayScreen(false);
  quandor::ZPGenericUtils::GetInstance()->SetAutomaticSleepModeDisable(false);
  // A running scroll tween calls Scroll and StopScroll on this object, and the notification centre
  // calls its handlers, so both ties are cut before the members are released.
  quandor::Tweener::RemoveTweensInAScreen(this);
  for (const Observed& o : observed()) centre()->removeObserver(this, o.name);
  engine::safeRelease(hud_);
  // These four are made in the constructor and are never null. The members released through
  // safeRelease depend on the layout, the HUD function or LoadContent, and may still be null.
  wheel_->release();
  chart_->release();
  cards_->release();
  leaderBoard_->release();
  engine::safeRelease(scrollButton_);
  engine::safeRelease(leaderToggle_);
  engine::safeRelease(chatIcon_);
  engine::safeRelease(powerUps_);
  state->setChatActive(false);
}

// Looks up the process-wide manager at each call when none was passed in, so session_ itself may
// be null and should not be used directly.
QNDGVBGameManager* GamePlayScreen::session() const {
  return session_ ? session_ : QNDGVBGameManager::GetInstance();
}

void GamePlayScreen::setPowerUpsVOArray(engine::Array* a) { engine::assignRetained(powerUps_, a); }

// Returns null for an index outside the dealt cards. The static cast holds because the constructor
// puts nothing but Card objects into cards_.
Card* GamePlayScreen::GetCard(int i) const {
  if (i < 0 || i >= static_cast<int>(cards_->count())) return nullptr;
  return static_cast<Card*>(cards_->objectAtIndex(i));
}

// An index without a card gives a default Point rather than an error, so callers cannot tell the
// two apart from the result alone.
engine::Point GamePlayScreen::GetCardCentre(int i) const {
  Card* c = GetCard(i);
  return c ? c->GetCardPosition() : engine::Point();
}

void GamePlayScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  quandor::QNDTimer::ResumeTimer();
  GameUtil* state = GameUtil::GetInstance();
  if (BingoMachines* room = state->getSelectedBingoMachine()) room->PlayBGM("GamePlayScreen");
  engine::AudioEngine::instance().setBackgroundMusicVolume(state->getPlayAudioBg() ? 0.1f : 0.0f);
  state->setIsInGamePlayScreen(true);
  quandor::ZPGenericUtils::GetInstance()->SetAutomaticSleepModeDisable(true);

  const std::string machines = "Assets/BingoMachines/" + prefix_;
  LayoutScreen(quandor::QNDFileSaverAdapter::GetFilePathInDocuments(machines + "Background"), true);
  // The shared layout is used when the common asset bundle is present; otherwise the room's own
  // copy is read from the documents folder, under the same machine prefix as the background.
  if (state->getCommonAssetBundleStatus())
    LayoutScreen("GamePlayCommonAssets", true);
  else
    LayoutScreen(quandor::QNDFileSaverAdapter::GetFilePathInDocuments(machines + "GamePlayCommonAssets"),
                 true);
  LayoutScreen(quandor::QNDFileSaverAdapter::GetFilePathInDocuments(machines + "GamePlayScreen"), true);

  // Done after the layouts, since CreateCustomObject feeds the cards their parts while the layouts
  // load. GetButtons hands over an array that this loop must release.
  for (engine::Object* o : *cards_) {
    engine::Array* buttons = static_cast<Card*>(o)->GetButtons();
    for (engine::Object* b : *buttons) AddToInteractiveList(static_cast<Button*>(b));
    buttons->release();
  }

  TournamentVO* vo = state->getSelectedTournamentVO();
  // The second argument tells the HUD whether the selected tournament allows power-ups; no
  // selected tournament counts as no. Every later use of hud_ tests for null because the function
  // may be unset or return nothing.
  if (const auto& make = RoundScreenSeams::Get().makeHud) {
    hud_ = make(this, vo && vo->getPowerup() != 0);
    if (hud_) hud_->LoadContent();
  }
  if (DefaultHUD* top = state->getDefaultHUD()) top->SetCurrentScreen(3);
  if (InGameHUD* inRoom = state->getInGameHUD()) SetHUD(inRoom);

  if (chatIcon_) {
    quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    // Shifts the icon left by the screen's extra width converted to layout units. An offset of 88
    // on an HD display with a resolution factor of 1 gives -88 / (2 * 1) = -44.
    chatIcon_->MoveX(-e->getscreenWidthOffset() /
                     ((e->getIsHDDisplay() ? 2.0f : 1.0f) * e->getResolutionHandler()));
  }

  RevealScreen();
  // Registered only now because the handlers use the chart, wheel and cards that the layouts have
  // just filled. The rank update is held back until the set-up below is done, as its handler would
  // flip the chart and ranking list.
  for (const Observed& o : observed())
    if (std::string(o.name) != RN::kUserRankUpdate) centre()->addObserver(this, o.handler, o.name);

  // Sets the starting state that HistoryAndLeaderBoardToggle flips from: chart shown, ranking
  // hidden, and only the chart's button enabled. If both panels started in the same state they
  // would stay in step and never replace each other.
  chart_->SetShown(true);
  if (chart_->GetToggleButton()) chart_->GetToggleButton()->EnableButton();
  leaderShown_ = false;
  if (leaderToggle_) leaderToggle_->DisableButton();

  placeSpecialCells();
  setPowerUpsVOArray(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<PowerUpsVO>("powerUps"));
  quandor::EngineUtils::GetInstance()->setCameraY(0);
  AnalyticManager::LogEnergySink("card_select", state->getEnergySinkInGamePlay(), "");
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GamePlayScreen::UserLeaderBoardUpdate),
                        RN::kUserRankUpdate);
  // Comes last because it may find the round already over and open the results, which needs the
  // screen to be complete.
  replayMissedPushes();
}

// Gives each card two different golden cells and one or two treasures. The centre cell is left out
// of the draw.
void GamePlayScreen::placeSpecialCells() {
  for (int i = 0; i < cardCount_; ++i) {
    Card* card = GetCard(i);
    const int treasures = static_cast<int>(lrand48() % 2) + 1;
    std::vector<int> cells;
    for (int c = 0; c < BingoCard::kCells; ++c)
      if (c != BingoCard::kCentre) cells.push_back(c);
    // Picks two distinct cells without a retry loop. With j = 5, the entry at index 5 moves to
    // index 23 and becomes the first golden cell; the second draw covers indexes 0 to 22 only, so
    // it cannot hit the same entry. The fixed 24 and 23 depend on the list holding exactly 24
    // cells and must change with the card size.
    const long j = lrand48() % 24;
    std::swap(cells[static_cast<size_t>(j)], cells[23]);
    card->SetAsGoldenBox(cells[23]);
    card->SetAsGoldenBox(cells[static_cast<size_t>(lrand48() % 23)]);
    for (int t = 0; t < treasures; ++t) card->ActivateTreasureBingo();
  }
}

void GamePlayScreen::replayMissedPushes() {
  // Pushes delivered before the observers existed: the round state kept them.
  BingoGameData* round = session()->GetBingoGameData();
  for (int n = 1; n <= BingoGameData::kMaxNumber; ++n)
    if (round->IsNumberCalled(n)) chart_->SetBingoNumber(n);
  if (round->GetRanks()->count() > 0 && leaderShown_) leaderBoard_->ShowLeaderBoard();
  // OnRoundCompleted ignores its argument, so null will do. It sets roundCompleted_, which makes
  // the NewBingoNumber call below return at once: a finished round does not spin the wheel.
  if (round->GetGameState() == BingoGameData::kStateRoundCompleted) OnRoundCompleted(nullptr);
  NewBingoNumber(quandor::QNDString::createWithInt(round->GetLastCalledNumber()));  // the latest on the wheel
}

// Routes each layout element by its type to the part that owns it and returns null for those. An
// object is returned only for plain history pieces and for the empty card slot. Layout order
// matters, because the first card's position is combined with the value left by the "dummy"
// element.
quandor::QNDBasicObject* GamePlayScreen::CreateCustomObject(const std::string& name, const std::string& type,
                                                            int x, int y, int width, int height) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (type == "wheel") {
    // The chart draws its numbers with the same frame as the wheel's ball text, so the name is
    // passed on to it as well.
    if (contains(name, "BallTextField")) chart_->SetNumberFrameName(name);
    wheel_->SetObject(name, x, y, width, height);
  } else if (type == "card" || type == "box") {
    if (name == prefix_ + "GamePlayScreen_00/BingoCard") {
      firstCardX_ = x;
      engine::log("cardX %d", x);
      // Turns the half position stored by the "dummy" element into the distance between the two
      // columns. With the dummy at x = 600, spacing_ is 300; a first card at x = 150 then gives 2
      // * 300 - 150 = 450. The dummy must therefore come before this card frame in the layout.
      spacing_ = 2 * spacing_ - x;
      engine::log("dummyx now %d", spacing_);
    }
    // The template describes one card and is repeated for all: k % 2 picks the column and k / 2
    // the row. With a spacing of 450, card 3 lands at x + 450, y - 320.
    for (int k = 0; k < cardCount_; ++k)
      GetCard(k)->SetObject(type, name, x + spacing_ * (k % 2), y - 320 * (k / 2));
  } else if (type == "history") {
    if (contains(name, "HistoryChartSlot") || contains(name, "HistoryRedDot")) {
      chart_->SetObject(name, x, y);
    } else if (contains(name, "HistoryChartBg")) {
      chart_->LoadFrameWithName(name);
      chart_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(chart_->GetTextureName()));
      chart_->SetCenter(fx, fy);
    } else if (contains(name, "LeaderBoardBtn")) {
      auto* b = new Button(this, ENGINE_VOID_HANDLER(GamePlayScreen::HistoryAndLeaderBoardToggle), false);
      b->LoadFrameWithName(name);
      b->SetTexture(quandor::QNDTextureCache::GetTextureWithName(b->GetTextureName()));
      b->SetCenter(fx, fy);
      chart_->SetToggleButton(b);
      AddToInteractiveList(b);
      // The screen keeps no pointer to this button; later code reaches it through
      // chart_->GetToggleButton().
      b->release();
    } else {
      return CreateBasicObject(name, fx, fy, false);
    }
  } else if (type == "leader") {
    if (contains(name, "LeaderBoardBorder")) {
      leaderBoard_->SetFrame(name, x, y, width, height);
    } else if (contains(name, "HistoryBtn")) {
      // Frees an earlier button if the layout names the element again, so that only the latest one
      // stays in leaderToggle_.
      engine::safeRelease(leaderToggle_);
      leaderToggle_ =
          new Button(this, ENGINE_VOID_HANDLER(GamePlayScreen::HistoryAndLeaderBoardToggle), false);
      leaderToggle_->LoadFrameWithName(name);
      leaderToggle_->SetTexture(
          quandor::QNDTextureCache::GetTextureWithName(leaderToggle_->GetTextureName()));
      leaderToggle_->SetCenter(fx, fy);
      AddToInteractiveList(leaderToggle_);
      leaderBoard_->SetToggleButton(leaderToggle_);
    }
  } else if (type == "rank") {
    leaderBoard_->SetObject(name, x, y, width, height);
  } else if (type == "button") {
    engine::safeRelease(scrollButton_);
    scrollButton_ = new Button(this, ENGINE_VOID_HANDLER(GamePlayScreen::MoveCards), false);
    scrollButton_->LoadFrameWithName(name);
    scrollButton_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(scrollButton_->GetTextureName()));
    scrollButton_->SetCenter(fx, fy);
    AddToInteractiveList(scrollButton_);
    // One or two cards fit in the first row, so there is nothing to scroll to. The button is still
    // created, which keeps scrollButton_ valid, but it is neither drawn nor enabled.
    if (cardCount_ < 3) {
      scrollButton_->DisableButton();
      scrollButton_->SetVisible(false);
    }
  } else if (type == "dummy") {
    spacing_ = x / 2;
    engine::log("dummy posx %d", spacing_);
    // The empty slot is drawn in the cards' layer: with three cards it fills the second row, which
    // the camera scrolls into view.
    quandor::QNDBasicObject* slot = nullptr;
    // Two or four cards fill their rows and need no slot, so the result is null for them.
    if (cardCount_ == 1) slot = CreateBasicObject(name, fx, fy, false);
    if (cardCount_ == 3) slot = CreateBasicObject(name, fx, fy - 320, false);
    if (slot) slot->SetObjectLayer(1);
    return slot;
  } else if (type == "mask") {
    // Positions are in units of half the frame's pixels, so a quarter of the frame size is half
    // its extent. For fy = 160 and height = 640 the clip starts at y = 0 and is 320 high. The
    // width is fixed at 1136; only the left edge follows the frame.
    cardClip_ = engine::Rect(fx - width / 4.0f, fy - height / 4.0f, 1136, height / 2.0f);
    cardClipSet_ = true;
  } else if (type == "Icon") {
    engine::safeRelease(chatIcon_);
    chatIcon_ = new quandor::QNDBasicObject();
    chatIcon_->PlayAnimationWithName(name, 0.5f);
    chatIcon_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(chatIcon_->GetTextureName()));
    chatIcon_->SetCenter(fx, fy);
  }
  return nullptr;
}

// ---- Notifications.

void GamePlayScreen::NewBingoNumber(engine::Object* number) {
  if (interrupted_ || roundCompleted_) return;
  const int n = numberOf(number);
  if (n < 1 || n > BingoGameData::kMaxNumber) return;
  wheel_->StartSpin(n);
}

// Marks the number and plays its voice-over. Once the round is complete both are skipped, so no
// call is spoken over the results.
void GamePlayScreen::OnHistoryChartUpdateWith(engine::Object* number) {
  if (roundCompleted_) return;
  const int n = numberOf(number);
  if (n < 1 || n > BingoGameData::kMaxNumber) return;
  chart_->SetBingoNumber(n);
  GameUtil* state = GameUtil::GetInstance();
  state->PlayAudioVoice(state->GetVoiceOverFileName(n), false);
}

// Daubs the number on each card that has not reached bingo yet; cards that have are left as they
// are.
void GamePlayScreen::DaubMissedNumber(engine::Object* number) {
  const int n = numberOf(number);
  for (engine::Object* o : *cards_) {
    auto* card = static_cast<Card*>(o);
    if (!card->GetBingoHitStatus()) card->DaubNumber(n);
  }
}

// Ends the round: logs it, then opens one of two result views depending on whether the player
// placed. Reached by notification and directly from replayMissedPushes.
void GamePlayScreen::OnRoundCompleted(engine::Object*) {
  if (roundCompleted_) return;  // a second round end never opens the results again
  engine::log("GamePlayScreen::OnRoundCompleted");
  roundCompleted_ = true;
  AnalyticManager::LogGameSessionEnd(AnalyticManager::RoomName());
  const bool placed = session()->GetBingoGameData()->GetPlaceResult() == 1;
  if (placed) AnalyticManager::LogBingoWonEvent();
  // A function set in the seams takes over completely. Otherwise the result view goes through the
  // screen manager, and without a manager nothing is opened.
  if (const auto& show = RoundScreenSeams::Get().showResults) {
    show(this, placed);
  } else if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager) {
    if (placed) {
      manager->AddScreen(new RoundCompleteRankView());
    } else {
      manager->AddScreen(new RoundCompleteView());
    }
  }
}

// When the ranking is already visible its rows are rebuilt in place; otherwise the toggle brings
// it up and hides the chart, so a rank change always ends with the list in view.
void GamePlayScreen::UserLeaderBoardUpdate(engine::Object*) {
  GameUtil::GetInstance()->PlayAudioEffects("winUser.mp3", false);
  if (leaderShown_) {
    leaderBoard_->ShowLeaderBoard();
  } else {
    HistoryAndLeaderBoardToggle();
  }
}

// Copies the pushed figures into the user record. A missing key, or a value that is not a string,
// keeps the current figure. HandlePowerUp posts the same notification without a dictionary, and
// this handler then returns without changing anything.
void GamePlayScreen::OnPlayerUpdateData(engine::Object* data) {
  auto* d = dynamic_cast<engine::Dictionary*>(data);
  GVBUserData* r = record();
  if (!d || !r) return;
  auto intOf = [&](const char* key, int fallback) {
    auto* s = dynamic_cast<quandor::QNDString*>(d->objectForKey(key));
    return s ? std::atoi(s->stringValue().c_str()) : fallback;
  };
  r->coins = intOf("coins", static_cast<int>(r->coins));
  r->SetXp(intOf("xp", static_cast<int>(r->xp)));
  r->energy = intOf("energy", r->energy);
}

// Takes the first interruption only, and none after the round's end, so the results are not torn
// away. While connected, the session is asked to leave, and the screen closes once kExitGame
// reaches OnPlayerExitGame. Without a connection, the screen posts the local notification that its
// own OnGameInterrupt answers with leave().
void GamePlayScreen::GameInterruptedAction(engine::Object*) {
  if (interrupted_ || roundCompleted_) return;
  interrupted_ = true;
  GameUtil::GetInstance()->setGamePlayInterrupted(true);
  AnalyticManager::LogGameSessionQuit(AnalyticManager::RoomName());
  if (session()->GetConnectionStatus())
    session()->DoLeaveCurrentGame();
  else
    centre()->postNotification(RSN::kGameInterruptedLocal);
}

void GamePlayScreen::OnGameInterrupt(engine::Object*) { leave(); }
void GamePlayScreen::OnPlayerExitGame(engine::Object*) { leave(); }

// Changes to card selection at most once. When another load is in progress it returns before
// setting leaving_, so a later call can still succeed.
void GamePlayScreen::leave() {
  if (leaving_ || GameUtil::GetInstance()->getLoadingInProgress()) return;
  leaving_ = true;
  if (const auto& change = RoundScreenSeams::Get().changeToCardSelection) {
    change();
  } else {
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new CardSelectionScreen());
  }
}

// ---- Power-ups.

void GamePlayScreen::HandlePowerUp(int index) {
  if (index < 0 || index > 7) return;
  if (auto* vo = powerUps_
                     ? dynamic_cast<PowerUpsVO*>(powerUps_->objectAtIndex(static_cast<std::size_t>(index)))
                     : nullptr)
    AnalyticManager::LogPowerupActivated(vo->getName());
  BingoGameData* round = session()->GetBingoGameData();
  for (engine::Object* o : *cards_) {
    auto* card = static_cast<Card*>(o);
    // A card that already has its bingo gains nothing from a power-up.
    if (card->GetBingoHitStatus()) continue;
    // Indexes 2 and 3 act on the whole round and are handled after the loop, so that they are set
    // once and not per card. Indexes 5 and 6 have no effect on cards or round here, but are still
    // logged and counted down.
    switch (index) {
      case 0:
        card->GenerateAutoDaub();
        break;
      case 1:
        card->GenerateAutoDaub();
        card->GenerateAutoDaub();
        break;
      case 4:
        card->ActivateInstantBingo();
        break;
      case 7:
        card->ActivateTreasureBingo();
        break;
      default:
        break;
    }
  }
  if (index == 2) round->SetXpDoubled(true);
  if (index == 3) round->SetCoinsDoubled(true);
  GVBUserData* r = record();
  if (!r) return;
  // Stock is keyed from 1 while indexes start at 0. Index 4 with three left reads
  // GetPowerUpCount(5) = 3 and stores "2" under "powerItem5". A count of 0 is left alone, so it
  // never turns negative.
  const int count = r->GetPowerUpCount(index + 1);
  if (count >= 1) {
    if (!r->powerUps) r->powerUps = new engine::Dictionary();
    quandor::QNDString* s = quandor::QNDString::createWithInt(count - 1);
    r->powerUps->setObject(s, "powerItem" + std::to_string(index + 1));
  }
  r->SaveUserDataToServer();
  centre()->postNotification(RN::kPlayerDataUpdate);
}

// ---- Scrolling and toggles.

void GamePlayScreen::MoveCards() {
  if (!scrollButton_ || scrolling_) return;
  scrollButton_->SetRotation(topHalf_ ? 180.0f : 0.0f);
  const float from = topHalf_ ? 0.0f : -320.0f, to = topHalf_ ? -320.0f : 0.0f;
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, from, to, 10, this,
                             ENGINE_VOID_HANDLER(GamePlayScreen::StopScroll),
                             ENGINE_OBJECT_HANDLER(GamePlayScreen::Scroll));
  scrolling_ = true;
  scrollButton_->DisableButton();
}

void GamePlayScreen::Scroll(engine::Object* value) {
  if (auto* v = dynamic_cast<quandor::TweenValue*>(value))
    quandor::EngineUtils::GetInstance()->setCameraY(static_cast<float>(v->getValue()));
}

// Runs when the tween ends. topHalf_ changes only here, so during the slide it still names the row
// being left.
void GamePlayScreen::StopScroll() {
  topHalf_ = !topHalf_;
  scrollButton_->EnableButton();
  scrolling_ = false;
  // Cards 0 and 1 form the upper row. Their bingo buttons work only while that row is in view and
  // the card has no bingo yet, so scrolling down turns both off.
  for (int i = 0; i < 2; ++i)
    if (Card* c = GetCard(i)) c->SetBingoButtonState(topHalf_ && !c->GetBingoHitStatus());
}

// Swaps chart and ranking list by flipping both flags together, which keeps them opposite. Both
// toggle buttons call this method, and only the button of the visible panel is left enabled.
void GamePlayScreen::HistoryAndLeaderBoardToggle() {
  chart_->SetShown(!chart_->GetShown());
  leaderShown_ = !leaderShown_;
  if (leaderShown_) {
    if (leaderToggle_) leaderToggle_->EnableButton();
    leaderBoard_->ShowLeaderBoard();
  } else {
    if (leaderToggle_) leaderToggle_->DisableButton();
    leaderBoard_->HideLeaderBoard();
  }
  if (Button* b = chart_->GetToggleButton()) {
    if (chart_->GetShown())
      b->EnableButton();
    else
      b->DisableButton();
  }
}

// ---- Touch and frame.

// The back key asks before leaving the round, as the in-room HUD's back button does.
void GamePlayScreen::HandleBackButton() {
  // Without a screen manager the key does nothing.
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new QuitPopup());
}

void GamePlayScreen::HandleTouchMoveAtX(int x, int y) {
  // UpdateSwipeSpeed reads this flag, so it is set before the base class handles the move. Only a
  // drag inside the ranking list's clip area scrolls the list.
  scrollActive_ = leaderBoard_->ContainsPoint(static_cast<float>(x), static_cast<float>(y));
  InteractiveScreen::HandleTouchMoveAtX(x, y);
}

void GamePlayScreen::UpdateSwipeSpeed(int dx, int dy) {
  if (scrollActive_) leaderBoard_->SetSwipeSpeed(dy);
  (void)dx;
}

// Ignores the elapsed time and advances once per call. The ranking list is not updated here; it
// scrolls inside its own Draw.
void GamePlayScreen::Update(long long) {
  wheel_->Update();
  if (hud_) hud_->Update();
}

void GamePlayScreen::Draw() {
  InteractiveScreen::Draw();
  wheel_->Draw();
  if (cardClipSet_)
    quandor::GLUtils::EnableClippingInRect(cardClip_.origin.x, cardClip_.origin.y, cardClip_.size.width,
                                           cardClip_.size.height);
  // At rest only the visible row is drawn: cards 0 and 1, or 2 and 3. During a slide all are
  // drawn, since parts of both rows show, and the clip keeps them inside the card area.
  for (int i = 0; i < cardCount_; ++i)
    if (scrolling_ || (topHalf_ ? i < 2 : i >= 2)) GetCard(i)->Draw();
  // Clipping has to end before the rest is drawn, or buttons, chart and HUD would be cut to the
  // card area.
  if (cardClipSet_) quandor::GLUtils::DisableClipping();
  if (scrollButton_ && scrollButton_->IsVisible()) scrollButton_->Draw();
  chart_->Draw();
  leaderBoard_->Draw();
  if (hud_) hud_->Draw();
  if (chatIcon_ && GameUtil::GetInstance()->getShowChatNotification()) chatIcon_->Draw();
  HUDDraw();
}

}  // namespace gvb
