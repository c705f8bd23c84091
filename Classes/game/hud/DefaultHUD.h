// The top HUD of the lobby, card selection and waiting room: level, coins,
// energy and power-up counters that roll toward new values, their buy
// buttons, a back button whose target depends on the current screen, invite,
// support, the stats button and the settings button.
//
// Held by the session state for the whole process (GameUtil::getDefaultHUD)
// and shown by screens through SetHUD; it is never on the screen stack. The
// loading sequence calls LoadContent once per loading: the layout
// ("NormalTopHUD") is made the first time, every call takes the counters from
// the player's record.
//
// Counters: HudUpdate (room data, player data, the first lobby visit) sets
// new targets; each draw advances the roll, one step of 1/30 of the change
// every 6 frames, playing the counter's credit animation once at its first
// step (backward for a spend). Main thread only.
#pragma once

#include <string>

#include "game/widgets/BingoHUD.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class Button;
class SettingsButton;
class ProfilePicLoader;

// The screen that shows the top HUD.
enum CurrentScreen {
  kRoomSelection = 0,
  kCardSelection = 1,
  kWaitingRoom = 2,
  kGamePlay = 3,
  kVacationLobby = 4,
};

class DefaultHUD : public InteractiveScreen, public BingoHUD {
 public:
  // One rolling counter (coins, energy or power-ups).
  struct Counter {
    double target = 0, start = 0, shown = 0, delta = 0;
    bool rolling = false, animationStarted = false;
  };

  // All counters 0; creates the settings button.
  DefaultHUD();
  ~DefaultHUD() override;

  // ---- Own operations, in this order.
  virtual int getTextUpdateDelayCounter() const { return textUpdateDelayCounter_; }
  virtual void setTextUpdateDelayCounter(int counter) { textUpdateDelayCounter_ = counter; }

  // The first call lays out "NormalTopHUD", reveals, sets up the settings
  // panel and observes room data, player data, card refusals and offer-wall
  // points. Every call sets the counters (target, start, shown) to the
  // record's coins, energy and power-ups and shows them.
  void LoadContent() override;
  // See the layout table in DefaultHUD.cpp; buttons, labels and animations
  // are drawn by HUDDraw, so the result is always null.
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  // Stores the screen. The back button is enabled on every screen but the
  // room selection, whose first visit also runs HudUpdate; the round screen
  // (kGamePlay) loads the in-room HUD (once).
  void SetCurrentScreen(int screen);
  int GetCurrentScreen() const { return currentScreen_; }

  // Level label; a roll in progress is finished at once; new targets from
  // the record; a new highest coin balance is stored and saved.
  void HudUpdate(engine::Object* object = nullptr);
  void PlayerDataUpdate(engine::Object* object) { HudUpdate(object); }
  // The game server refused a card purchase: the first-time out-of-energy
  // flags while the player has not asked friends for energy, then the
  // out-of-energy cart.
  void CardSelectionFailed(engine::Object* object);
  void getTapPointsResponse(engine::Object* points);
  // One draw's share of the roll (see the header note).
  void HUDTextUpdate();

  // Display list, roll, picture frame, the seven buttons, the settings
  // button, the four labels, the three credit animations.
  void HUDDraw() override;
  // A touch on one of the seven buttons goes to the HUD's buttons, then to
  // the settings button, and is taken; one on the settings button or a shown
  // switch goes to the HUD's buttons and is taken; any other goes to the
  // settings button alone and is not taken.
  bool HUDTouchAtX(int x, int y) override;
  void HUDTouchEndAtX(int x, int y) override;

  // ---- Buttons.
  void onAchievementClicked();
  // Each pushes the "GVBPurchaseBlock" notice.
  void OnCoinClicked();
  void OnChipClicked();
  void OnPowerupClicked();
  // By current screen: the waiting room asks first (quit popup); card
  // selection leaves the room on the game server; the others do nothing
  // here.
  void OnBackNavigationClicked();
  // Logged in through the social network: the virality count; otherwise the
  // social login.
  void OnInviteClicked();
  // The support page with the player's prefixed id.
  void OnEnvelopeClicked();

  // ---- For tests and the screens that show the HUD.
  bool IsLoaded() const { return loaded_; }
  const Counter& GetCoins() const { return coins_; }
  const Counter& GetEnergy() const { return energy_; }
  const Counter& GetPowerUps() const { return powerUps_; }
  Button* GetBackButton() const { return back_; }
  Button* GetHudButton(const std::string& name) const;
  SettingsButton* GetSettingsButton() const { return settings_; }
  quandor::QNDBMFontLabel* GetCoinLabel() const { return coinLabel_; }
  quandor::QNDBMFontLabel* GetEnergyLabel() const { return energyLabel_; }
  quandor::QNDBMFontLabel* GetPowerUpLabel() const { return powerUpLabel_; }
  quandor::QNDBMFontLabel* GetLevelLabel() const { return levelLabel_; }
  quandor::QNDBasicObject* GetCoinCreditAnim() const { return coinAnim_; }
  quandor::QNDBasicObject* GetEnergyCreditAnim() const { return energyAnim_; }
  quandor::QNDBasicObject* GetPowerUpCreditAnim() const { return powerUpAnim_; }

 private:
  void readRecord();
  void showCounter(const Counter& counter, quandor::QNDBMFontLabel* label, bool coins);
  void stepCounter(Counter& counter, quandor::QNDBMFontLabel* label, quandor::QNDBasicObject* anim,
                   bool coins);
  Button* makeButton(const std::string& frameName, engine::VoidHandler handler, int x, int y, float extra);
  quandor::QNDBMFontLabel* makeLabel(const std::string& font, int x, int y, float scale);

  int currentScreen_ = kRoomSelection;
  bool firstUpdateDone_ = false;
  bool loaded_ = false;
  int textUpdateDelayCounter_ = 0;
  Counter coins_, energy_, powerUps_;

  SettingsButton* settings_;
  Button* stats_ = nullptr;
  Button* coinBuy_ = nullptr;
  Button* chipBuy_ = nullptr;
  Button* powerUpBuy_ = nullptr;
  Button* back_ = nullptr;
  Button* invite_ = nullptr;
  Button* support_ = nullptr;
  quandor::QNDBMFontLabel* coinLabel_ = nullptr;
  quandor::QNDBMFontLabel* energyLabel_ = nullptr;
  quandor::QNDBMFontLabel* powerUpLabel_ = nullptr;
  quandor::QNDBMFontLabel* levelLabel_ = nullptr;
  quandor::QNDBasicObject* pictureFrame_ = nullptr;
  ProfilePicLoader* picture_ = nullptr;  // the social player's picture, under the frame
  bool pictureLoaded_ = false;
  quandor::QNDBasicObject* coinAnim_ = nullptr;
  quandor::QNDBasicObject* energyAnim_ = nullptr;
  quandor::QNDBasicObject* powerUpAnim_ = nullptr;
};

}  // namespace gvb
