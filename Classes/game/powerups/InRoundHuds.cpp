/*
 * Wraps the HUD for the room type in a ScreenHud, which takes over the new screen's reference, and
 * keeps one HudSeams for the whole process.
 */
#include "game/powerups/InRoundHuds.h"

#include "game/powerups/GamePlayHudView.h"
#include "game/powerups/HudPowerUpScreen.h"

namespace gvb::InRoundHuds {

HudSeams& Seams() {
  static HudSeams seams;
  return seams;
}

RoundHud* MakeHud(GamePlayScreen* owner, bool powerUpRoom, QNDGVBGameManager* session) {
  if (powerUpRoom) return new ScreenHud<HudPowerUpScreen>(new HudPowerUpScreen(owner, session));
  return new ScreenHud<GamePlayHudView>(new GamePlayHudView(owner, session));
}

}  // namespace gvb::InRoundHuds
