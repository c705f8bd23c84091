// The GL view: one OpenGL ES 2.0 context with the surface it draws on.
//  - HeadlessGLView: an offscreen pbuffer over EGL on Mesa's surfaceless
//    platform (falls back to the default EGL display); needs no display server,
//    so tests and CI render with it (llvmpipe).
//  - WindowGLView (engine/sdl/WindowGLView.h, library platform_engine_sdl):
//    an SDL2 window for the desktop host.
// Main thread only. A view makes its context current when it is created.
// Destroying a view releases the shader cache's programs first (they belong to
// its context); release textures and render textures before the view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

class GLView : public Object {
 public:
  // The drawable's size in pixels.
  virtual Size frameSizeInPixels() const = 0;
  // Makes this view's context current on the calling thread; false on failure.
  virtual bool makeCurrent() = 0;
  // Presents the frame. On the headless view the frame stays readable after.
  virtual void swapBuffers() = 0;
  // Handles pending window-system events; false once the user asked to quit.
  virtual bool pollEvents() { return true; }

  // Reads w x h RGBA8 pixels at (x, y) of the bound framebuffer, rows from
  // the bottom up (GL's order). False (out emptied) when the size is not
  // positive or GL reports an error.
  static bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& out);

 protected:
  // Drops the shader cache's programs while this view's context is current.
  void releaseContextObjects();
};

class HeadlessGLView : public GLView {
 public:
  // A new, autoreleased view of width x height pixels with its context current,
  // or nullptr (and a log line saying why) when no EGL display, config,
  // surface or context can be had.
  static HeadlessGLView* create(int width, int height);
  ~HeadlessGLView() override;

  Size frameSizeInPixels() const override;
  bool makeCurrent() override;
  void swapBuffers() override;

 private:
  HeadlessGLView() = default;
  bool init(int width, int height);
  struct Egl;
  Egl* egl_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
