// The director: the frame loop over one GL view and one running scene.
//
// One frame (drawScene):
//  1. a scene given to runWithScene() since the last frame becomes the running
//     scene and its onEnter() runs (so a scene is entered on the frame after
//     it was run, never inside runWithScene());
//  2. viewport = the whole view, clear to opaque black, projection in window
//     pixels (origin bottom-left, y up), model-view = identity;
//  3. the running scene's visit() (layers' DrawFrame hooks);
//  4. the view's swapBuffers();
//  5. the autorelease pool is drained.
// Without a GL view, steps 2 and 4 are skipped (frame logic still runs).
//
// GL state at start-up and after setOpenGLView(): depth test off, blending on
// with (ONE, ONE_MINUS_SRC_ALPHA), unpack alignment 1.
// Main thread only (a checked build aborts on a call from another thread, see
// engine/ThreadCheck.h). The director is created on first use and never freed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/GLView.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"

namespace engine {

// A raw touch from the window system or a test: the platform's finger id and
// its position in window pixels, y down.
struct TouchInput {
  int id;
  float x, y;
};

class Director {
 public:
  static Director& instance();

  // Retains view, releases the previous one, makes its context current, marks
  // the calling thread as the main thread and sets the GL state above.
  void setOpenGLView(GLView* view);
  GLView* openGLView() const { return view_; }
  // The view's size in pixels; 0 x 0 without a view.
  Size winSizeInPixels() const;

  // Seconds between frames of mainLoop() (default 1/60).
  void setAnimationInterval(double seconds);
  double animationInterval() const { return interval_; }

  // Makes scene (retained) the scene to run from the next frame on, replacing
  // the running one then (which exits and is released). Starts the animation.
  void runWithScene(Scene* scene);
  // The running scene (entered), or nullptr.
  Scene* runningScene() const { return running_; }

  // While animation is stopped the loop draws no frames.
  void startAnimation() { animating_ = true; }
  void stopAnimation() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  // On: blending with (ONE, ONE_MINUS_SRC_ALPHA). Off: blending disabled.
  void setAlphaBlending(bool on);
  void setDepthTest(bool on);

  // One frame as described above, whether or not animation runs.
  void drawScene();
  // n ticks of the loop without waiting: each draws a frame while animation
  // runs. Returns how many frames were drawn. For tests.
  int runFrames(int n);
  // Frames drawn since start or reset().
  long long frameCount() const { return frames_; }
  // What a host adds to the loop's ticks, counted from 1. Each tick: the
  // view's events (the loop ends when the view reports quit), beforeFrame, a
  // frame while animating, afterFrame, then the wait to the next interval
  // (none when unpaced; a late tick does not make the next ones rush).
  // afterFrame returning false, or end(), ends the loop after that tick,
  // without the wait. Empty hooks do nothing.
  struct LoopHooks {
    std::function<void(long long tick)> beforeFrame;
    std::function<bool(long long tick)> afterFrame;
    bool paced = true;
  };
  // The desktop loop as above; returns the number of the last tick run.
  long long mainLoop(const LoopHooks& hooks);
  // mainLoop() without hooks, paced.
  void mainLoop();
  // Makes mainLoop() return after the current tick.
  void end() { quit_ = true; }

  // Touch and key input, delivered at once to the running scene's layers that
  // have touches (or the keypad) enabled, in child order. A began id that is
  // already down is ignored; moved, ended and cancelled ids that are not down
  // are ignored; a set left empty is not delivered.
  void handleTouchesBegan(const std::vector<TouchInput>& touches);
  void handleTouchesMoved(const std::vector<TouchInput>& touches);
  void handleTouchesEnded(const std::vector<TouchInput>& touches);
  void handleTouchesCancelled(const std::vector<TouchInput>& touches);
  void handleBackKey();

  // Writes the current contents of the view's framebuffer as a PNG file (top
  // row first). Call it after drawing and before the swap on a window; the
  // headless view keeps its frame after the swap. False, logged, on failure.
  bool saveScreenshot(const std::string& path);

  // Forgets the scene, the pending scene, the touches down and the view, and
  // zeroes the frame count; animation stopped. For tests and shutdown.
  void reset();

 private:
  Director() = default;
  void applyDefaultGLState();
  enum class Phase { Began, Moved, Ended, Cancelled };
  void dispatchTouches(Phase phase, const std::vector<TouchInput>& touches);

  GLView* view_ = nullptr;
  Scene* running_ = nullptr;
  Scene* next_ = nullptr;
  double interval_ = 1.0 / 60.0;
  bool animating_ = false;
  bool quit_ = false;
  long long frames_ = 0;
  Array* touchesDown_ = nullptr;
};

// The application delegate. The host creates one subclass instance, gives it
// the GL view and calls run(); tests call the hooks directly.
class Application {
 public:
  Application();
  virtual ~Application();
  // The live instance, or nullptr.
  static Application* sharedApplication();

  // Called once after the GL view exists; true to start the loop.
  virtual bool OnLaunchFinished() = 0;
  // The application goes to the background / comes back.
  virtual void OnEnterBackground() = 0;
  virtual void OnEnterForeground() = 0;

  // The view the host made for the application (not retained).
  void setOpenGLView(GLView* view) { view_ = view; }
  GLView* openGLView() const { return view_; }
  // OnLaunchFinished(), then the director's mainLoop() when it returned true.
  // Returns 0, or 1 when launching failed.
  int run();

 private:
  GLView* view_ = nullptr;
};

}  // namespace engine
