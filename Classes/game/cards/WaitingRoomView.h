// The waiting room between the card deal and the round: the room's art, the
// bought cards' picture, the first-place reward, a countdown driven by the
// game server's countdown pushes, and the room's player and card counts that
// roll up toward the server's values once the countdown runs. Three seconds
// before the round it plays the start voice; the round start changes to the
// round screen. An interruption or a lost connection gives the game up (the
// exit goes through the game server when connected); the exit completion
// changes to card selection. A round that started while this screen was
// being changed to is still taken up when it loads.
//
// Layouts (documents folder, prefix = the session state's room prefix):
// "Assets/BingoMachines/<prefix>Background", "...<prefix>WaitingRoomView" and
// the optional "...<prefix>GVWaitingRoomCharacter".
//
// Ownership: the display list holds the labels and images; the HUD is
// borrowed. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Array.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class RewardVO;
class TournamentVO;

class WaitingRoomView : public InteractiveScreen {
 public:
  static constexpr int kRollFrames = 24;
  static constexpr int kVoiceSecond = 3;

  // The round screen for the round state's cards (borrowed; the screen
  // retains what it keeps). The round screen installs it; while none is,
  // the round start is logged and the waiting room stays.
  using RoundScreenMaker = std::function<quandor::QNDGameScreen*(engine::Array* cards)>;
  static RoundScreenMaker& RoundScreen();

  // Counts 0, not counting down; marks the session state as in the waiting room.
  WaitingRoomView();
  // Clears the waiting-room mark, stops observing, asks the game server to
  // resend the balances.
  ~WaitingRoomView() override;

  virtual int getCardsCount() const { return cardsCount_; }
  virtual void setCardsCount(int n) { cardsCount_ = n; }
  virtual int getPlayersCount() const { return playersCount_; }
  virtual void setPlayersCount(int n) { playersCount_ = n; }
  virtual int getDelayCounter() const { return delayCounter_; }
  virtual void setDelayCounter(int n) { delayCounter_ = n; }

  void LoadContent() override;
  void Update(long long milliseconds) override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // Opens the quit popup.
  void HandleBackButton() override;
  // Opens the power-up store.
  void onPowerUpClicked();

  // Every 26th frame the shown counts climb toward the room's totals.
  void IncrementCardsCount();
  // "QNDGVBGamePlayEventsOnNotifyRoundStart" (the seconds as a number text).
  void NotifyWaitingRoomView(engine::Object* seconds);
  // "QNDGVBGamePlayEventsOnRoundStart": to the round screen, unless loading
  // or interrupted (or already changing screens).
  void GamePlayStart(engine::Object* object);
  // "QNDGVBGamePlayEventsOnGameInterrupted", "ZPNetworkEventsNetworkConnectionLost".
  void GameInterruptedAction(engine::Object* object);
  // "QNDGVBGamePlayEventsOnPlayerExitGame": to card selection.
  void OnPlayerExitGame(engine::Object* object);

  // Test access.
  quandor::QNDBMFontLabel* GetCountdownLabel() const { return countdownLabel_; }
  quandor::QNDBMFontLabel* GetPlayersLabel() const { return playersLabel_; }
  quandor::QNDBMFontLabel* GetCardsLabel() const { return cardsLabel_; }
  bool GetCountdownStarted() const { return countdownStarted_; }
  int GetLastCountdown() const { return lastCountdown_; }
  bool IsLeaving() const { return leaving_; }

 private:
  void changeTo(quandor::QNDGameScreen* screen);
  quandor::QNDBMFontLabel* makeLabel(const std::string& font, const std::string& text, float width, int align,
                                     float scaling, float x, float y);

  TournamentVO* room_ = nullptr;  // retained
  RewardVO* reward_ = nullptr;    // retained
  std::string roomPrefix_;
  quandor::QNDBMFontLabel* countdownLabel_ = nullptr;
  quandor::QNDBMFontLabel* playersLabel_ = nullptr;
  quandor::QNDBMFontLabel* cardsLabel_ = nullptr;
  quandor::QNDBasicObject* pattern_ = nullptr;
  int cardsCount_ = 0;
  int playersCount_ = 0;
  int delayCounter_ = 0;
  int roomCards_ = 0;
  int roomPlayers_ = 0;
  bool countdownStarted_ = false;
  int lastCountdown_ = 0;
  bool leaving_ = false;
};

}  // namespace gvb
