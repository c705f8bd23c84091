// The two in-round HUDs as the round screen takes them (RoundHud): the
// power-up HUD for power-up rooms, the classic HUD otherwise, and what they
// leave to others. Main thread only.
#pragma once

#include <functional>

#include "game/roundscreen/RoundScreenSeams.h"

namespace gvb {

class QNDGVBGameManager;

namespace InRoundHuds {

// Observed by the power-up HUD (one more treasure chest in the round state).
inline constexpr const char* kTreasurePowerUpActivated = "QNDGVBGamePlayEventsOnTreasurePowerUpActivated";

struct HudSeams {
  // Opens the chat over the round; the HUDs' chat buttons run it after
  // clearing the chat notification. Empty: the button only clears it.
  std::function<void()> openChat;
};
HudSeams& Seams();

// The round screen's view of a HUD screen: it drives the screen's
// LoadContent, Update and Draw and releases the screen with itself.
template <class Screen>
class ScreenHud : public RoundHud {
 public:
  explicit ScreenHud(Screen* screen) : screen_(screen) {}  // takes over the reference
  ~ScreenHud() override { screen_->release(); }
  void LoadContent() override { screen_->LoadContent(); }
  void Update() override { screen_->Update(0); }
  void Draw() override { screen_->Draw(); }
  Screen* screen() const { return screen_; }

 private:
  Screen* screen_;
};

// A new HUD for owner (borrowed; the owner releases the HUD before it dies):
// the power-up HUD when powerUpRoom, else the classic HUD. Never null.
RoundHud* MakeHud(GamePlayScreen* owner, bool powerUpRoom, QNDGVBGameManager* session = nullptr);

}  // namespace InRoundHuds

}  // namespace gvb
