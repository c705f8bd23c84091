// The casino bridge of the publisher kit: a game's machines talk to the
// currencies, XP and level of the game hosting them through
// ZPCasinoInterface, which the host implements and hands to the manager; the
// manager also forwards drawing, updates and touches to a HUD screen.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/ui/ZPInteractiveScreen.h"

namespace zephrin {

// A machine's result code, passed through to the interface unread.
enum ZPCasinoResult : int {};

class ZPCasinoInterface {
 public:
  virtual ~ZPCasinoInterface() = default;
  virtual void AddPrimaryCurrency(int64_t amount) = 0;
  virtual void AddSecondaryCurrency(int64_t amount) = 0;
  virtual void AddXP(int64_t amount) = 0;
  virtual int64_t GetPrimaryCurrency() = 0;
  virtual int64_t GetSecondaryCurrency() = 0;
  virtual int64_t GetXP() = 0;
  virtual void SetCurrentLevel(long level) = 0;
  virtual long GetCurrentLevel() = 0;
  virtual void LoadingComplete() = 0;
  virtual void SpinStart(bool autoSpin) = 0;
  virtual void BetAmountChange(long bet) = 0;
  virtual void Result(ZPCasinoResult result) = 0;
  virtual void OutOfCoins(int a, int b) = 0;
  virtual void MachineEvent(const std::string& name, int64_t a, int64_t b) = 0;
  virtual void MachineCoinSink(const std::string& item, int64_t amount, const std::string& where) = 0;
  virtual void MachineCoinSource(SourceType type, const std::string& item, int64_t amount,
                                 const std::string& where) = 0;
};

// The casino HUD: the three values it shows.
class ZPCasinoHUD : public ZPInteractiveScreen {
 public:
  ZPCasinoHUD(int64_t primary, int64_t xp, int64_t secondary)
      : primary_(primary), xp_(xp), secondary_(secondary) {}

  virtual void SetPrimaryCurrencyInHUD(int64_t value) { primary_ = value; }
  virtual void SetXPInHUD(int64_t value) { xp_ = value; }
  virtual void SetSecondaryCurrencyInHUD(int64_t value) { secondary_ = value; }
  // Does nothing.
  virtual void BackButtonFuntion() {}

  int64_t GetPrimaryCurrencyInHUD() const { return primary_; }
  int64_t GetXPInHUD() const { return xp_; }
  int64_t GetSecondaryCurrencyInHUD() const { return secondary_; }

 private:
  int64_t primary_, xp_, secondary_;
};

class ZPCasinoManager : public engine::Object {
 public:
  // The one manager, made at first use and never destroyed.
  static ZPCasinoManager* GetInstance();

  // The HUD, retained (null clears it).
  ZPCasinoHUD* getHUD() const { return hud_; }
  void setHUD(ZPCasinoHUD* hud) { engine::assignRetained(hud_, hud); }
  // Not retained: the host keeps it alive while set (null clears it).
  void SetCasinoInterface(ZPCasinoInterface* casino) { interface_ = casino; }

  // Forward to the interface, then give a set HUD the interface's new total
  // (0 without an interface).
  void AddPrimaryCurrency(int64_t amount);
  void AddSecondaryCurrency(int64_t amount);
  void AddXP(int64_t amount);
  // The interface's answer, or 0 without one.
  int64_t GetPrimaryCurrency();
  int64_t GetSecondaryCurrency();
  int64_t GetXP();
  long GetCurrentLevel();
  // Forwarded to the interface when one is set.
  void SetCurrentLevel(long level);
  void LoadingComplete();
  void SpinStart(bool autoSpin);
  void BetAmountChange(long bet);
  void Result(ZPCasinoResult result);
  void OutOfCoins(int a, int b);
  void MachineEvent(const std::string& name, int64_t a, int64_t b);
  void MachineCoinSink(const std::string& item, int64_t amount, const std::string& where);
  void MachineCoinSource(SourceType type, const std::string& item, int64_t amount, const std::string& where);

  // Forwarded to the HUD when one is set.
  void DrawHUD();
  void UpdateHUD(long long milliseconds);
  void HandleHUDTouchStart(int x, int y);
  void HandleHUDTouchMove(int x, int y);
  void HandleHUDTouchEnd(int x, int y);
  void EnableAllHUDButtons();
  void DisableAllHUDButtons();

 private:
  ZPCasinoManager() = default;
  ZPCasinoHUD* hud_ = nullptr;
  ZPCasinoInterface* interface_ = nullptr;
};

// A lobby under the casino HUD: its own touches, update and drawing run
// first, then the manager's HUD.
class ZPCasinoLobby : public ZPInteractiveScreen {
 public:
  void HandleTouchAtX(int x, int y) override;
  void HandleTouchMoveAtX(int x, int y) override;
  void HandleTouchEndAtX(int x, int y) override;
  void Update(long long milliseconds) override;
  // The display children, then DrawLobbyOverlay, then the HUD.
  void Draw() override;
  // What the lobby draws between its children and the HUD.
  virtual void DrawLobbyOverlay() = 0;
};

}  // namespace zephrin
