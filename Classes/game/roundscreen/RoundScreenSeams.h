// What the round screen leaves to the features built beside it: the in-round HUDs (power-up meter, classic
// HUD), the round results and the change back to card selection. Each is a factory that the feature (or the
// app) installs; an empty one is skipped, so the screen plays a round without them. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"

namespace gvb {

class GamePlayScreen;

// The in-round HUD: the power-up meter (power-up rooms) or the classic HUD.
class RoundHud : public engine::Object {
 public:
  virtual void LoadContent() = 0;
  virtual void Update() = 0;
  virtual void Draw() = 0;
};

struct RoundScreenSeams {
  // A new in-round HUD with owner; powerUpRoom picks the kind.
  std::function<RoundHud*(GamePlayScreen* owner, bool powerUpRoom)> makeHud;
  // Pushes the results over the owner; placed: the player holds a place.
  std::function<void(GamePlayScreen* owner, bool placed)> showResults;
  // Starts the change to a new card selection screen.
  std::function<void()> changeToCardSelection;

  static RoundScreenSeams& Get();
};

}  // namespace gvb
