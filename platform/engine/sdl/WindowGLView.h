// The desktop host's GL view: an SDL2 window with an OpenGL ES 2.0 context.
// Its pollEvents() turns mouse, finger and key events into the director's
// touches and back key. Part of platform_engine_sdl, which only the desktop
// host, the tests and the benchmarks link; the shipping library does not.
// Main thread only. The view makes its context current when it is created.
#pragma once

#include <string>

#include "engine/GLView.h"

namespace engine {

class WindowGLView : public GLView {
 public:
  // A new, autoreleased window of width x height points with an ES 2.0
  // context current, or nullptr (and a log line) when SDL cannot make one.
  static WindowGLView* create(const std::string& title, int width, int height);
  ~WindowGLView() override;

  Size frameSizeInPixels() const override;
  bool makeCurrent() override;
  void swapBuffers() override;
  // Mouse button 1 is touch 0; fingers keep their own ids (offset by 1).
  // Escape and the Android back key are the back key. Minimising the window
  // (or the system sending the app to the background) calls the application's
  // OnEnterBackground, restoring it OnEnterForeground, once each in turn.
  // Window close -> false.
  bool pollEvents() override;

 private:
  WindowGLView() = default;
  bool init(const std::string& title, int width, int height);
  void* window_ = nullptr;
  void* context_ = nullptr;
  void setBackground(bool background);
  bool mouseDown_ = false;
  bool background_ = false;
};

}  // namespace engine
