// The game's root layer: the game's per-frame work before the framework's
// frame (notification delivery, tweens, the screen stack).
//
// Each frame it runs the extra frame work set by SetFramePump (tests), then
// lets the game-server session deliver its client's queued events once the
// session has been made. Main (GL) thread only.
#pragma once

#include <functional>

#include "framework/QNDGameLayer.h"

namespace gvb {

// Its three counters (voice-over index, frame counter, sound-group index)
// start at 0.
class GVBGameLayer : public quandor::QNDGameLayer {
 public:
  GVBGameLayer() = default;
  void DrawFrame() override;

  // Extra work run at the start of every frame, before the session's pump
  // (empty: nothing). Main thread.
  static void SetFramePump(std::function<void()> pump);

  int GetVoiceOverIndex() const { return voiceOverIndex_; }
  int GetFrameCounter() const { return frameCounter_; }
  int GetSoundGroupIndex() const { return soundGroupIndex_; }

 private:
  int voiceOverIndex_ = 0;
  int frameCounter_ = 0;
  int soundGroupIndex_ = 0;
};

}  // namespace gvb
