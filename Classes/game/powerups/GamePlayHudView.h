// The in-round HUD of classic rooms: the players, total-cards, bingos-left
// and your-cards counters, the chat button, the bingo pattern with its ball,
// the "bump.mp3" warning at five or fewer bingos left and "coinCount1.mp3" on
// every classic daub. The layout is the documents file
// "Assets/BingoMachines/GamePlayHudView" (one for every room, no prefix).
//
// The round screen (the owner) builds, loads, updates and draws it; it is
// never on the screen stack; its chat button goes into the owner's
// interactive list. Ownership: the owner is borrowed and outlives it.
// Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
class QNDBasicObject;
}  // namespace quandor

namespace gvb {

class Button;
class GamePlayScreen;
class QNDGVBGameManager;

class GamePlayHudView : public InteractiveScreen {
 public:
  // session null: the process-wide one (its round state feeds the counters).
  explicit GamePlayHudView(GamePlayScreen* owner, QNDGVBGameManager* session = nullptr);
  // Removes its observers and releases what it holds.
  ~GamePlayHudView() override;

  virtual bool getShowTempText() const { return showTempText_; }
  virtual void setShowTempText(bool v) { showTempText_ = v; }

  // Lays out the shared HUD and starts observing room data, classic daubs and
  // the round end. A layout that cannot be read leaves it without art.
  void LoadContent() override;
  void Update(long long) override {}
  // Nothing until loaded.
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& name, const std::string& type, int x, int y,
                                              int width, int height) override;

  // Notification handlers.
  void GamePlayHudUpdate(engine::Object*);
  void GamePlayDaubSound(engine::Object*);
  void SetRoundCompleted(engine::Object*);
  // Clears the chat notification and opens the chat (see InRoundHuds.h).
  void OnChatButtonClicked();
  // Pushes the quit popup; bound to no button.
  void onHomeButtonClicked();

  bool IsLoaded() const { return loaded_; }
  Button* GetChatButton() const { return chatButton_; }
  quandor::QNDBMFontLabel* GetBingosLeftLabel() const { return bingosLeft_; }
  quandor::QNDBMFontLabel* GetPlayersLabel() const { return players_; }
  quandor::QNDBMFontLabel* GetTotalCardsLabel() const { return totalCards_; }
  quandor::QNDBMFontLabel* GetYourCardsLabel() const { return yourCards_; }

 private:
  QNDGVBGameManager* session() const;

  GamePlayScreen* owner_;
  QNDGVBGameManager* session_;
  bool loaded_ = false, roundCompleted_ = false, showTempText_ = false, observing_ = false;
  quandor::QNDBMFontLabel* players_ = nullptr;
  quandor::QNDBMFontLabel* totalCards_ = nullptr;
  quandor::QNDBMFontLabel* bingosLeft_ = nullptr;
  quandor::QNDBMFontLabel* yourCards_ = nullptr;
  Button* chatButton_ = nullptr;
  quandor::QNDBasicObject* pattern_ = nullptr;
  quandor::QNDBasicObject* patternBall_ = nullptr;
};

}  // namespace gvb
