// The game's root layer: the game's per-frame work before the framework's
// frame (notification delivery, tweens, the screen stack).
//
// Each frame, in this order:
//  1. staged sound preloading: every 120th frame (the first on frame 121) the
//     session state preloads the next of its sound effects; once they are
//     all loaded, the next ball's voice-over instead (balls 1 to 75, then one
//     turn without a preload, then from 1 again);
//  2. the connectivity watch's poll;
//  3. the game-server session's event pump, once the session has been made
//     (the layer never makes it);
//  4. any extra frame work added with AddFrameWork, in the order added;
//  5. the framework's frame.
// Main (GL) thread only.
#pragma once

#include <functional>

#include "framework/QNDGameLayer.h"

namespace gvb {

// Its three counters (voice-over index, frame counter, sound-group index)
// start at 0.
class GVBGameLayer : public quandor::QNDGameLayer {
 public:
  static constexpr int kPreloadInterval = 120;
  static constexpr int kLastBall = 75;

  GVBGameLayer() = default;
  void DrawFrame() override;

  // Adds work run every frame after the game's own, before the framework's
  // frame; the work added earlier keeps running. Returns the id that
  // RemoveFrameWork takes. Main thread.
  static int AddFrameWork(std::function<void()> work);
  // Removes the work of that id (an unknown id changes nothing). Main thread.
  static void RemoveFrameWork(int id);

  int GetVoiceOverIndex() const { return voiceOverIndex_; }
  int GetFrameCounter() const { return frameCounter_; }
  int GetSoundGroupIndex() const { return soundGroupIndex_; }

 private:
  void PreloadSounds();

  int voiceOverIndex_ = 0;
  int frameCounter_ = 0;
  int soundGroupIndex_ = 0;
};

}  // namespace gvb
