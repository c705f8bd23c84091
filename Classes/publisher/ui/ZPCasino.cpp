/*
 * Sits between the casino screens, a game interface that holds the balances, and a HUD that shows
 * them. Calls are forwarded to whichever of the two they concern and are dropped when it is
 * absent. The lobby feeds its touches, updates and drawing to its own screen first and then,
 * through the shared manager, to the HUD.
 */
#include "publisher/ui/ZPCasino.h"

namespace zephrin {

ZPCasinoManager* ZPCasinoManager::GetInstance() {
  static ZPCasinoManager* instance = new ZPCasinoManager();
  return instance;
}

void ZPCasinoManager::AddPrimaryCurrency(int64_t amount) {
  if (interface_) interface_->AddPrimaryCurrency(amount);
  // The HUD gets the total read back from the interface after the addition, not the amount added,
  // so it shows what the interface really holds. Without an interface it is set to 0. Secondary
  // currency and XP work the same way.
  if (hud_) hud_->SetPrimaryCurrencyInHUD(GetPrimaryCurrency());
}

void ZPCasinoManager::AddSecondaryCurrency(int64_t amount) {
  if (interface_) interface_->AddSecondaryCurrency(amount);
  if (hud_) hud_->SetSecondaryCurrencyInHUD(GetSecondaryCurrency());
}

void ZPCasinoManager::AddXP(int64_t amount) {
  if (interface_) interface_->AddXP(amount);
  if (hud_) hud_->SetXPInHUD(GetXP());
}

// 0 stands both for an empty balance and for no interface, so callers cannot tell the two apart.
int64_t ZPCasinoManager::GetPrimaryCurrency() { return interface_ ? interface_->GetPrimaryCurrency() : 0; }
int64_t ZPCasinoManager::GetSecondaryCurrency() {
  return interface_ ? interface_->GetSecondaryCurrency() : 0;
}
int64_t ZPCasinoManager::GetXP() { return interface_ ? interface_->GetXP() : 0; }
long ZPCasinoManager::GetCurrentLevel() { return interface_ ? interface_->GetCurrentLevel() : 0; }

void ZPCasinoManager::SetCurrentLevel(long level) {
  // Unlike the Add methods, this leaves the HUD untouched.
  if (interface_) interface_->SetCurrentLevel(level);
}
void ZPCasinoManager::LoadingComplete() {
  if (interface_) interface_->LoadingComplete();
}
void ZPCasinoManager::SpinStart(bool autoSpin) {
  if (interface_) interface_->SpinStart(autoSpin);
}
void ZPCasinoManager::BetAmountChange(long bet) {
  if (interface_) interface_->BetAmountChange(bet);
}
void ZPCasinoManager::Result(ZPCasinoResult result) {
  if (interface_) interface_->Result(result);
}
void ZPCasinoManager::OutOfCoins(int a, int b) {
  if (interface_) interface_->OutOfCoins(a, b);
}
void ZPCasinoManager::MachineEvent(const std::string& name, int64_t a, int64_t b) {
  if (interface_) interface_->MachineEvent(name, a, b);
}
void ZPCasinoManager::MachineCoinSink(const std::string& item, int64_t amount, const std::string& where) {
  if (interface_) interface_->MachineCoinSink(item, amount, where);
}
void ZPCasinoManager::MachineCoinSource(SourceType type, const std::string& item, int64_t amount,
                                        const std::string& where) {
  if (interface_) interface_->MachineCoinSource(type, item, amount, where);
}

void ZPCasinoManager::DrawHUD() {
  if (hud_) hud_->Draw();
}
void ZPCasinoManager::UpdateHUD(long long milliseconds) {
  if (hud_) hud_->Update(milliseconds);
}
void ZPCasinoManager::HandleHUDTouchStart(int x, int y) {
  if (hud_) hud_->HandleTouchAtX(x, y);
}
void ZPCasinoManager::HandleHUDTouchMove(int x, int y) {
  if (hud_) hud_->HandleTouchMoveAtX(x, y);
}
void ZPCasinoManager::HandleHUDTouchEnd(int x, int y) {
  if (hud_) hud_->HandleTouchEndAtX(x, y);
}
void ZPCasinoManager::EnableAllHUDButtons() {
  if (hud_) hud_->EnableAllButtons();
}
void ZPCasinoManager::DisableAllHUDButtons() {
  if (hud_) hud_->DisableAllButtons();
}

void ZPCasinoLobby::HandleTouchAtX(int x, int y) {
  ZPInteractiveScreen::HandleTouchAtX(x, y);
  // The HUD gets the touch whatever the screen did with it, so one touch can act on both where
  // they overlap. Moves and releases are passed on alike, which lets a HUD button held here see
  // its release.
  ZPCasinoManager::GetInstance()->HandleHUDTouchStart(x, y);
}
void ZPCasinoLobby::HandleTouchMoveAtX(int x, int y) {
  ZPInteractiveScreen::HandleTouchMoveAtX(x, y);
  ZPCasinoManager::GetInstance()->HandleHUDTouchMove(x, y);
}
void ZPCasinoLobby::HandleTouchEndAtX(int x, int y) {
  ZPInteractiveScreen::HandleTouchEndAtX(x, y);
  ZPCasinoManager::GetInstance()->HandleHUDTouchEnd(x, y);
}
void ZPCasinoLobby::Update(long long milliseconds) {
  ZPInteractiveScreen::Update(milliseconds);
  ZPCasinoManager::GetInstance()->UpdateHUD(milliseconds);
}
void ZPCasinoLobby::Draw() {
  ZPInteractiveScreen::Draw();
  // Order sets the layering: the overlay covers the screen, and the HUD is drawn last, over both.
  DrawLobbyOverlay();
  ZPCasinoManager::GetInstance()->DrawHUD();
}

}  // namespace zephrin
