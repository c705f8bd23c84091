// The interface through which a HUD takes part in a screen's drawing and
// touches (the HUD screens implement it as their second base). A screen with
// a HUD offers it every touch first; HUD points are design points with the
// letterbox's height offset taken out. Main thread only.
#pragma once

namespace gvb {

class BingoHUD {
 public:
  virtual ~BingoHUD() = default;
  virtual void HUDDraw() = 0;
  // True when the HUD took the touch (the screen's buttons then do not see it).
  virtual bool HUDTouchAtX(int x, int y) { return false; }
  virtual void HUDTouchMoveAtX(int x, int y) {}
  virtual void HUDTouchEndAtX(int x, int y) {}
};

}  // namespace gvb
