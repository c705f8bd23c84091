// The screen on which one round is played: one to four card views in two
// columns (rows 320 points apart, scrolled by the scroll button), the ball
// wheel and the called-number chart (toggled with the ranking list), the
// in-round HUD and the in-room HUD. It turns the session's pushes into spins,
// chart marks and silent daubs, places golden and treasure cells at load,
// applies power-ups, leaves on interruption and opens the results at round
// end (see RoundScreenSeams.h for the parts built elsewhere).
//
// Entry point: the waiting room makes a GamePlayScreen with the dealt card
// models (the round state's cards array) at the round start and hands it to
// QNDLoadingScreen::LoadScreen.
//
// Pushes that arrive between construction and LoadContent are not lost:
// LoadContent marks the chart with every number the round state holds as
// called and, when the round already ended, runs the round end.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "game/roundscreen/LeaderBoard.h"
#include "game/roundscreen/RoundScreenSeams.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;
class Card;
class History;
class QNDGVBGameManager;
class Wheel;

class GamePlayScreen : public InteractiveScreen {
 public:
  // cards: BingoCard models in deal order (retained by the card views); session
  // null: the process-wide one.
  explicit GamePlayScreen(engine::Array* cards, QNDGVBGameManager* session = nullptr);
  ~GamePlayScreen() override;

  virtual engine::Array* getPowerUpsVOArray() const { return powerUps_; }
  virtual void setPowerUpsVOArray(engine::Array* a);
  virtual bool getIsScrollActive() const { return scrollActive_; }
  virtual void setIsScrollActive(bool v) { scrollActive_ = v; }
  virtual int getCounter() const { return counter_; }
  virtual void setCounter(int v) { counter_ = v; }

  void LoadContent() override;
  void Update(long long milliseconds) override;
  void Draw() override;
  void HandleTouchMoveAtX(int x, int y) override;
  void HandleBackButton() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& name, const std::string& type, int x, int y,
                                              int width, int height) override;
  void UpdateSwipeSpeed(int dx, int dy) override;

  // Applies power-up index 0..7 (others ignored).
  void HandlePowerUp(int index);
  int GetNumberOfCards() const { return cardCount_; }
  engine::Point GetCardCentre(int i) const;

  Wheel* GetWheel() const { return wheel_; }
  History* GetHistory() const { return chart_; }
  Card* GetCard(int i) const;
  Button* GetScrollButton() const { return scrollButton_; }
  bool IsRoundCompleted() const { return roundCompleted_; }
  bool IsInterrupted() const { return interrupted_; }
  bool IsLeaving() const { return leaving_; }
  bool IsTopHalfShown() const { return topHalf_; }

  // Notification handlers.
  void NewBingoNumber(engine::Object* number);
  void OnHistoryChartUpdateWith(engine::Object* number);
  void DaubMissedNumber(engine::Object* number);
  void OnRoundCompleted(engine::Object*);
  void UserLeaderBoardUpdate(engine::Object*);
  void OnPlayerUpdateData(engine::Object* data);
  void GameInterruptedAction(engine::Object*);
  void OnGameInterrupt(engine::Object*);
  void OnPlayerExitGame(engine::Object*);

  void MoveCards();
  void HistoryAndLeaderBoardToggle();

 private:
  void Scroll(engine::Object* value);
  void StopScroll();
  void leave();
  void placeSpecialCells();
  void replayMissedPushes();
  QNDGVBGameManager* session() const;

  QNDGVBGameManager* session_;
  Wheel* wheel_;
  History* chart_;
  LeaderBoard* leaderBoard_;
  RoundHud* hud_ = nullptr;
  engine::Array* cards_;
  engine::Array* powerUps_ = nullptr;
  int cardCount_;
  int spacing_ = 0, firstCardX_ = 0;
  engine::Rect cardClip_;
  bool cardClipSet_ = false;
  quandor::QNDBasicObject* chatIcon_ = nullptr;
  Button* scrollButton_ = nullptr;
  Button* leaderToggle_ = nullptr;
  bool interrupted_ = false, roundCompleted_ = false, scrolling_ = false, topHalf_ = true;
  bool scrollActive_ = false, leaving_ = false, leaderShown_ = false;
  int counter_ = 0;
  std::string prefix_;
};

}  // namespace gvb
