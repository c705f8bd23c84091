// The mouse as fingers: the left button is touch 0; when Ctrl is held as the
// button goes down, a second touch mirrors the first about the window's
// centre until the button comes up, so dragging pinches. Positions are window
// pixels, y from the top. Pure logic for the window's event handling; main
// thread only.
#pragma once

#include <vector>

#include "engine/Director.h"

namespace host {

class MouseTouches {
 public:
  static constexpr int kMouseFinger = 0;
  // Far from the ids the window gives real fingers, so both can be used.
  static constexpr int kMirrorFinger = 1000;

  // The touches that go down (empty when the button is already down).
  std::vector<engine::TouchInput> press(float x, float y, bool mirrored, float width, float height);
  // The touches that move (empty while the button is up).
  std::vector<engine::TouchInput> motion(float x, float y, float width, float height);
  // The touches that lift (empty while the button is up).
  std::vector<engine::TouchInput> release(float x, float y, float width, float height);
  bool isDown() const { return down_; }

 private:
  std::vector<engine::TouchInput> touchesAt(float x, float y, float width, float height) const;
  bool down_ = false;
  bool mirrored_ = false;
};

}  // namespace host
