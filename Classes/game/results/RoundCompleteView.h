// The round's results popup, over the round screen: its constructor computes
// the round's gains (daub coins and XP, place rewards, the treasure chests
// opened), broadcasts the round's quest tags (each with 1, before the save, so
// the counts travel with it), credits the gains to the player record, sends
// them to the game server ("UPDATE_PLAYERDATA"), saves the record and posts
// "QNDGVBGamePlayEventsOnPlayerDataUpdate" - once per round: a second results
// view for the same round (a second round end in the same room) credits and
// sends nothing and shows zeros. It then counts the figures up and enables
// Close and Play again, which return to card selection.
//
// Reads the process-wide session state, game-server session (round state),
// player record and game data. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/results/RoundRewards.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
class QNDTimer;
}  // namespace quandor

namespace gvb {

class Button;

class RoundCompleteView : public InteractiveScreen {
 public:
  static constexpr int kPlaced = 101;
  static constexpr int kNotPlaced = 100;
  enum Figure { kXpFigure, kCoinsFigure, kPowerUpsFigure, kEnergyFigure, kCollectiblesFigure, kFigures };

  // The change to card selection that Close and Play again make (installed by
  // the composition root; empty: the popup only closes).
  static void SetCardSelectionOpener(std::function<void()> open);
  // The random source of the chest rolls (default lrand48).
  static void SetRandomSource(RandomSource random);

  RoundCompleteView();
  ~RoundCompleteView() override;

  virtual engine::Array* getPowerUpsArray() const { return powerUps_; }
  virtual void setPowerUpsArray(engine::Array* a);
  virtual bool getIncrementDelay() const { return incrementDelay_; }
  virtual void setIncrementDelay(bool v) { incrementDelay_ = v; }
  virtual bool getIncrementTreasureDelay() const { return treasureDone_; }
  virtual void setIncrementTreasureDelay(bool v) { treasureDone_ = v; }
  virtual int getIncrementCounter() const { return counter_; }
  virtual void setIncrementCounter(int v) { counter_ = v; }
  virtual bool getShareActive() const { return shareActive_; }
  virtual void setShareActive(bool v) { shareActive_ = v; }

  // Fader, "RoundCompleteView", the count-up started, "round over bg.mp3".
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // The count-up: one figure step every 4th frame, then the chests, then the buttons.
  void Update(long long milliseconds) override;
  void Draw() override;
  void HandleBackButton() override { OnCloseClicked(); }

  void OnCloseClicked();
  void OnPlayAgainClicked();
  void OnShareClicked();

  // What this view credited (zeros when the round was paid already).
  bool HasPaid() const { return paid_; }
  int GetGain(Figure f) const { return gains_[f]; }
  int GetShown(Figure f) const { return shown_[f]; }
  int GetPlacedMode() const { return placedMode_; }
  bool GetChestOpened() const { return chestOpened_; }
  int GetTreasureCoins() const { return treasureCoins_; }
  int GetTreasureEnergy() const { return treasureEnergy_; }
  // The quest tags of the round, each to be broadcast with 1.
  const std::vector<std::string>& GetQuestTags() const { return questTags_; }
  Button* GetCloseButton() const { return closeButton_; }
  Button* GetPlayAgainButton() const { return playAgainButton_; }
  quandor::QNDBMFontLabel* GetLabel(Figure f) const { return labels_[f]; }

 private:
  void SaveDataToServer(int boxes, engine::Array* roomCollectibles);
  void IncrementTreasureBoxReward();
  void PlayBoxAnimation();
  void OnBoxAnimationEnd();
  void finishCountUp();
  void leave();

  int gains_[kFigures] = {};
  int shown_[kFigures] = {};
  int steps_[kFigures] = {};
  int treasureCoins_ = 0;
  int treasureEnergy_ = 0;
  int powerUpsWon_ = 0;
  int collectiblesWon_ = 0;
  int placedMode_ = kNotPlaced;
  int bingosCalled_ = 0;
  bool paid_ = false;
  bool chestOpened_ = false;
  bool shareToggle_ = false;
  bool shareActive_ = false;
  bool incrementDelay_ = false;
  bool treasureDone_ = false;
  bool boxAnimating_ = false;
  int counter_ = 0;
  std::string placesText_;
  std::vector<std::string> questTags_;
  engine::Array* powerUps_ = nullptr;
  quandor::QNDBMFontLabel* labels_[kFigures] = {};
  Button* closeButton_ = nullptr;
  Button* playAgainButton_ = nullptr;
  quandor::QNDBasicObject* pigBox_ = nullptr;
  quandor::QNDBasicObject* chestBox_ = nullptr;
};

// The five-second banner of the player's places, before the results.
class RoundCompleteRankView : public InteractiveScreen {
 public:
  RoundCompleteRankView();
  ~RoundCompleteRankView() override;

  virtual bool getIsFirstRank() const { return firstRank_; }
  virtual void setIsFirstRank(bool v) { firstRank_ = v; }

  // "RoundCompleteViewFirst" (first place) or "RoundCompleteViewRanks" and the place's voice.
  void LoadContent() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void Draw() override;
  // Pushes the results and closes the banner (the 5 s timer runs it).
  void OnClose();
  const std::string& GetResultText() const { return resultText_; }

 private:
  std::string resultText_;
  float textScaling_ = 1.3f;
  bool firstRank_ = false;
  bool closed_ = false;
  quandor::QNDBMFontLabel* resultLabel_ = nullptr;
  quandor::QNDTimer* timer_ = nullptr;
};

}  // namespace gvb
