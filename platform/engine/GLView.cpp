// The GL view base and the headless (EGL pbuffer) view.
#include "engine/GLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

#include "engine/GL.h"
#include "engine/Log.h"
#include "engine/ShaderProgram.h"

namespace engine {

// Reads pixels back from GL and provides an offscreen view backed by an EGL pbuffer.
// HeadlessGLView::create runs init, which obtains the display, API, config, surface and context in
// that order, since the later steps need the earlier results, and then makes the context current.
// A failed step just returns false: create releases the view, and the destructor undoes whatever
// was made. Views share one display that is never terminated, while the surface and context belong
// to a single view.
bool GLView::readPixels(int x, int y, int w, int h, std::vector<uint8_t>& out) {
  out.clear();
  if (w <= 0 || h <= 0) return false;
  // Errors left by earlier calls are drained first, or the check after the read would blame them
  // on it. GL can hold more than one error flag, hence the loop.
  while (glGetError() != GL_NO_ERROR) {
  }
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Rows must be tightly packed to fit the buffer. With an alignment of 8, a row of 3 pixels would
  // take 16 bytes instead of 12 and the read would run past the end. The setting stays at 1
  // afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  if (glGetError() != GL_NO_ERROR) {
    out.clear();
    return false;
  }
  return true;
}

void GLView::releaseContextObjects() {
  // Purging concerns programs of the current context, so the caller must have made the right one
  // current.
  ShaderCache::instance().purge();
  invalidateStateCache();
}

// ---- Headless view over EGL

namespace {

// The EGL display is opened once and kept for the life of the process: every
// view shares it, and terminating it would unload the driver while its
// allocations are still live.
EGLDisplay gEglDisplay = EGL_NO_DISPLAY;

const char* eglErrorText(EGLint e) {
  switch (e) {
    case EGL_SUCCESS:
      return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
      return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ALLOC:
      return "EGL_BAD_ALLOC";
    case EGL_BAD_CONFIG:
      return "EGL_BAD_CONFIG";
    case EGL_BAD_DISPLAY:
      return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
      return "EGL_BAD_MATCH";
    case EGL_BAD_ATTRIBUTE:
      return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_PARAMETER:
      return "EGL_BAD_PARAMETER";
    default:
      return "EGL error";
  }
}

// Looks for a whole name in a space-separated list. Searching for EGL_foo in "EGL_foo_bar EGL_foo"
// rejects the first hit, because '_' follows it, and accepts the second. A null list counts as
// empty.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

EGLDisplay openDisplayOnce() {
  // Asking without a display returns the client extensions, which can be read before any display
  // is open. An EGL that lacks this query returns null, and the default display is used.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (hasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
    // An extension function has to be looked up at run time. If the lookup gives null, control
    // falls through to the default display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
      log("GLView: surfaceless EGL display unavailable (%s), trying the default display",
          eglErrorText(eglGetError()));
    }
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  return EGL_NO_DISPLAY;
}

EGLDisplay sharedDisplay() {
  // A failed open leaves EGL_NO_DISPLAY in place, so the next view tries again.
  if (gEglDisplay == EGL_NO_DISPLAY) gEglDisplay = openDisplayOnce();
  return gEglDisplay;
}

}  // namespace

struct HeadlessGLView::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
};

HeadlessGLView* HeadlessGLView::create(int width, int height) {
  auto* view = new HeadlessGLView();
  if (!view->init(width, height)) {
    view->release();
    return nullptr;
  }
  view->autorelease();
  return view;
}

bool HeadlessGLView::init(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("GLView: invalid headless size %d x %d", width, height);
    return false;
  }
  // Allocated only after the size check. The destructor takes a null egl_ to mean there is nothing
  // to undo.
  egl_ = new Egl();
  egl_->display = sharedDisplay();
  if (egl_->display == EGL_NO_DISPLAY) {
    log("GLView: no EGL display (%s)", eglErrorText(eglGetError()));
    return false;
  }
  // The bound API decides what kind of context eglCreateContext makes, so it is set before that
  // call.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log("GLView: OpenGL ES API unavailable (%s)", eglErrorText(eglGetError()));
    return false;
  }
  // The channel sizes are minimums, so the chosen config may have more bits than asked for.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // eglChooseConfig can succeed with no match at all, so the count is tested as well as the
  // result.
  if (!eglChooseConfig(egl_->display, configAttribs, &config, 1, &configs) || configs < 1) {
    log("GLView: no RGBA8 pbuffer config for OpenGL ES 2 (%s)", eglErrorText(eglGetError()));
    return false;
  }
  const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  egl_->surface = eglCreatePbufferSurface(egl_->display, config, surfaceAttribs);
  if (egl_->surface == EGL_NO_SURFACE) {
    log("GLView: cannot create a %d x %d pbuffer (%s)", width, height, eglErrorText(eglGetError()));
    return false;
  }
  // Without this attribute EGL defaults to an OpenGL ES 1 context.
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  egl_->context = eglCreateContext(egl_->display, config, EGL_NO_CONTEXT, contextAttribs);
  if (egl_->context == EGL_NO_CONTEXT) {
    log("GLView: cannot create an OpenGL ES 2 context (%s)", eglErrorText(eglGetError()));
    return false;
  }
  width_ = width;
  height_ = height;
  return makeCurrent();
}

HeadlessGLView::~HeadlessGLView() {
  if (!egl_) return;
  // Programs can only be released with their own context current. If it cannot be made current,
  // the release is skipped rather than run against some other context.
  if (egl_->context != EGL_NO_CONTEXT && makeCurrent()) releaseContextObjects();
  if (egl_->display != EGL_NO_DISPLAY) {
    // EGL puts off destroying a context or surface while it is current, so both are unbound before
    // the destroy calls.
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
    if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
  }
  delete egl_;
}

Size HeadlessGLView::frameSizeInPixels() const {
  return Size(static_cast<float>(width_), static_cast<float>(height_));
}

bool HeadlessGLView::makeCurrent() {
  if (!eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) {
    log("GLView: cannot make the context current (%s)", eglErrorText(eglGetError()));
    return false;
  }
  // State cached under the previously current context need not hold in this one.
  invalidateStateCache();
  return true;
}

void HeadlessGLView::swapBuffers() {
  // A pbuffer has no front buffer: finishing keeps the frame readable.
  glFinish();
}

}  // namespace engine
