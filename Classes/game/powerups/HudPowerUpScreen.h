// The in-round HUD of power-up rooms: a meter that every successful daub
// fills (PowerUpMeter holds the rules), the button of the power-up a full
// meter offers, which applies it through the owner's HandlePowerUp and drains
// the meter over a cool-down, the XP icons and coin animations of the XP and
// double-coin power-ups, the charge glow of super and extreme charge, the
// bingos-left, total-cards, players and your-cards counters and the chat
// button.
//
// The round screen (the owner) builds it, loads, updates and draws it; it is
// never on the screen stack. Its buttons go into the owner's interactive
// list, so the owner's touches reach them. The layout is the documents file
// "Assets/BingoMachines/" + room prefix + "HudPowerUpScreen".
//
// Ownership: the owner is borrowed (it owns this HUD and outlives it); the
// HUD owns its buttons, labels and animations. Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/Array.h"
#include "game/powerups/PowerUpMeter.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
class QNDBasicObject;
}  // namespace quandor

namespace gvb {

class Button;
class GamePlayAnimations;
class GamePlayScreen;
class MeterObject;
class QNDGVBGameManager;

class HudPowerUpScreen : public InteractiveScreen {
 public:
  static constexpr int kMaxCards = 4;
  static constexpr int kIconsPerCard = 5;
  // Effect display modes.
  enum { kShowNothing = -1, kShowXpIcons = 2, kShowCoinAnimations = 3 };

  // owner: the round screen (borrowed); session null: the process-wide one
  // (its round state feeds the counters and counts treasure power-ups).
  explicit HudPowerUpScreen(GamePlayScreen* owner, QNDGVBGameManager* session = nullptr);
  // Runs UnloadContent and releases everything it holds.
  ~HudPowerUpScreen() override;

  // The "powerUps" sheet's records (PowerUpsVO), index i = power-up i; retained.
  virtual engine::Array* getPowerUpsArray() const { return powerUps_; }
  virtual void setPowerUpsArray(engine::Array* records);
  virtual bool getShowTempText() const { return showTempText_; }
  virtual void setShowTempText(bool v) { showTempText_ = v; }

  // Lays out the room's HUD, reads the power-up records and starts observing
  // daubs, room data, the round end and treasure power-ups. A layout that
  // cannot be read leaves the HUD without art; the rules still run.
  void LoadContent() override;
  // Removes its tweens and observers.
  void UnloadContent() override;
  void Update(long long) override {}
  // Nothing until loaded.
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& name, const std::string& type, int x, int y,
                                              int width, int height) override;

  // Notification handlers.
  void UpdatePowerUpMeter(engine::Object*);
  void PowerPlayHudUpdate(engine::Object*);
  void SetRoundCompleted(engine::Object*);
  void UpdateTreasurePowerUpsCount(engine::Object*);

  // Button handlers: each uses the selected power-up (nothing when none is).
  void PowerUpSingleDaubClicked();
  void PowerUpDoubleDaubClicked();
  void PowerUpXpClicked();
  void PowerUp2xClicked();
  void PowerUpInstantBingoClicked();
  void PowerUpSuperChargeClicked();
  void PowerUpExtremeChargeClicked();
  void PowerUpTreasureBingoClicked();
  // Clears the chat notification and opens the chat (see InRoundHuds.h).
  void OnChatButtonClicked();
  // Pushes the quit popup; bound to no button.
  void onHomeButtonClicked();

  // The cool-down tween's step (the meter shows its value) and its end.
  void UpdateMeterBar(engine::Object* value);
  void ResetMeterBar();

  const std::string& getRoomPrefix() const { return prefix_; }
  bool IsLoaded() const { return loaded_; }
  bool IsRoundCompleted() const { return roundCompleted_; }
  const PowerUpMeter& GetRules() const { return rules_; }
  MeterObject* GetMeter() const { return meter_; }
  Button* GetPowerUpButton(int index) const;
  Button* GetChatButton() const { return chatButton_; }
  int GetEffectDisplayMode() const { return displayMode_; }
  bool IsChargeGlowShown() const;
  bool IsMaskShown() const;
  quandor::QNDBMFontLabel* GetBingosLeftLabel() const { return bingosLeft_; }
  quandor::QNDBMFontLabel* GetTotalCardsLabel() const { return totalCards_; }
  quandor::QNDBMFontLabel* GetPlayersLabel() const { return players_; }
  quandor::QNDBMFontLabel* GetYourCardsLabel() const { return yourCards_; }
  GamePlayAnimations* GetXpIcon(int card, int i) const;
  quandor::QNDBasicObject* GetCoinAnimation(int card) const;

 private:
  void use();
  PowerUpMeter::Counts ownedCounts() const;
  PowerUpMeter::Counts weights() const;
  void showMeter();
  void startXpIcons();
  void startCoinAnimations();
  quandor::QNDBMFontLabel* makeLabel(int x, int y, float scaling, const std::string& text);
  quandor::QNDBasicObject* animAt(const std::string& name, float x, float y);

  QNDGVBGameManager* session() const;

  GamePlayScreen* owner_;
  QNDGVBGameManager* session_;
  std::string prefix_;
  bool loaded_ = false, roundCompleted_ = false, showTempText_ = false, observing_ = false;
  PowerUpMeter rules_;
  int displayMode_ = kShowNothing;
  MeterObject* meter_ = nullptr;
  engine::Array* powerUps_ = nullptr;
  std::array<Button*, PowerUpMeter::kCount> buttons_{};
  Button* chatButton_ = nullptr;
  quandor::QNDBasicObject* chargeGlow_;
  quandor::QNDBasicObject* ring_ = nullptr;
  quandor::QNDBasicObject* press_ = nullptr;
  quandor::QNDBasicObject* bingosLeftBox_ = nullptr;
  quandor::QNDBasicObject* bingosLeftAnim_ = nullptr;
  quandor::QNDBasicObject* dummy_ = nullptr;
  quandor::QNDBasicObject* mask_ = nullptr;
  quandor::QNDBMFontLabel* bingosLeft_ = nullptr;
  quandor::QNDBMFontLabel* totalCards_ = nullptr;
  quandor::QNDBMFontLabel* players_ = nullptr;
  quandor::QNDBMFontLabel* yourCards_ = nullptr;
  std::array<quandor::QNDBasicObject*, kMaxCards> coinAnims_{};
  engine::Array* xpIcons_;  // GamePlayAnimations, kIconsPerCard per card
};

}  // namespace gvb
