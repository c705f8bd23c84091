/*
 * Turns one mouse button into one or two touches, with press choosing the mirror and motion and
 * release reusing that choice until the button is up.
 */
#include "MouseTouches.h"

namespace host {

std::vector<engine::TouchInput> MouseTouches::touchesAt(float x, float y, float width, float height) const {
  std::vector<engine::TouchInput> out{{kMouseFinger, x, y}};
  // In a 960x640 window, a press at 100,40 puts the mirror at 860,600.
  if (mirrored_) out.push_back({kMirrorFinger, width - x, height - y});
  return out;
}

std::vector<engine::TouchInput> MouseTouches::press(float x, float y, bool mirrored, float width,
                                                    float height) {
  if (down_) return {};
  down_ = true;
  mirrored_ = mirrored;
  return touchesAt(x, y, width, height);
}

std::vector<engine::TouchInput> MouseTouches::motion(float x, float y, float width, float height) {
  if (!down_) return {};
  return touchesAt(x, y, width, height);
}

std::vector<engine::TouchInput> MouseTouches::release(float x, float y, float width, float height) {
  if (!down_) return {};
  // Built before the flags are cleared, or the mirror finger would never lift.
  std::vector<engine::TouchInput> out = touchesAt(x, y, width, height);
  down_ = false;
  mirrored_ = false;
  return out;
}

}  // namespace host
