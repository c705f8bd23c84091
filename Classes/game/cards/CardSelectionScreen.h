// The card selection screen of a room: the room's art, four buttons for one
// to four cards that pop in one after another, and each count's energy price.
// Choosing N cards asks the game-server session for a room of the selected
// room's category and N cards; no energy is tested or taken here (the game
// server deducts the price; its refusal reaches the top HUD). The card deal
// changes to the waiting room, the exit completion and the home button to
// the room carousel (or the room's vacation lobby). Its update shows the
// session state's queued notices and achievement rewards one per frame.
//
// Layouts (documents folder, prefix = the session state's room prefix):
// "Assets/BingoMachines/<prefix>Background", "...<prefix>CardSelectionScreen"
// and the optional "...<prefix>GVCardSelectionCharacter".
//
// Ownership: the display list and the interactive list hold the buttons and
// labels; the HUD is borrowed. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "game/lobby/MaskTweenerInterFace.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class AchievementsVO;
class TournamentVO;

class CardSelectionScreen : public InteractiveScreen, public MaskTweenerInterFace {
 public:
  static constexpr int kCardCounts = 4;
  static constexpr int kCardTweenFrames = 7;

  // Reads the room prefix, hides the chat; the clip covers the design area.
  CardSelectionScreen();
  ~CardSelectionScreen() override;

  void LoadContent() override;
  void Update(long long milliseconds) override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { onHomeClicked(); }

  // Leaves the room; back to the carousel ("normal" room) or the vacation lobby.
  void onHomeClicked();
  void onOneCardClicked() { chooseCards(1); }
  void onTwoCardClicked() { chooseCards(2); }
  void onThreeCardClicked() { chooseCards(3); }
  void onFourCardClicked() { chooseCards(4); }

  void InitCardTween();
  void UpdateCardTween(engine::Object* value);
  void EndCardTween();

  // The flight transition: the clip width follows x; at its end the lobby's
  // music stops and the room's card selection track plays.
  void TweenUpdate(float x, float y, float width, float height) override;
  void TweenComplete() override;

  // "QNDGVBGamePlayEventsOnCardSelectionSucess": to the waiting room.
  void CardSelectionCompleted(engine::Object* cards);
  // "QNDGVBGamePlayEventsOnPlayerExitGame": to the room carousel.
  void OnPlayerExitGame(engine::Object* object);

  // Shows one queued achievement reward (the rewards popup fills it in);
  // while empty, rewards stay queued.
  static std::function<void(AchievementsVO*)>& AchievementRewardPresenter();

  // Test access.
  quandor::QNDBasicObject* GetCardButton(int count) const;  // 1..4, or null
  quandor::QNDBMFontLabel* GetPriceLabel(int count) const;  // 1..4, or null
  int GetCardTweenIndex() const { return cardTweenIndex_; }
  float GetClipWidth() const { return clipWidth_; }
  bool GetDailyBonusHere() const { return dailyBonusHere_; }
  bool HasCharacter() const { return hasCharacter_; }

 private:
  void chooseCards(int count);
  int priceOf(int count) const;

  engine::Point clipOrigin_;
  float clipWidth_ = 0;
  TournamentVO* room_ = nullptr;  // retained
  quandor::QNDBasicObject* roomObject_ = nullptr;
  quandor::QNDBasicObject* logo_ = nullptr;  // owned
  quandor::QNDBasicObject* cardButtons_[kCardCounts] = {};
  quandor::QNDBMFontLabel* priceLabels_[kCardCounts] = {};
  std::string roomPrefix_;
  int cardTweenIndex_ = 0;
  bool dailyBonusHere_ = false;
  bool savedAfterRewards_ = true;
  // A level-up popup was pushed for the queued level-up and has not loaded.
  bool levelUpPushed_ = false;
  bool hasCharacter_ = false;
  bool leaving_ = false;
};

}  // namespace gvb
