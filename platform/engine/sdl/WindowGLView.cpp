// The desktop host's window view over SDL2.
#include "engine/sdl/WindowGLView.h"

#include <SDL2/SDL.h>

#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/Log.h"
#include "engine/ShaderProgram.h"

namespace engine {

// On failure the half-built view is released; its destructor copes with a missing window or
// context.
WindowGLView* WindowGLView::create(const std::string& title, int width, int height) {
  auto* view = new WindowGLView();
  if (!view->init(title, width, height)) {
    view->release();
    return nullptr;
  }
  view->autorelease();
  return view;
}

bool WindowGLView::init(const std::string& title, int width, int height) {
  if (width <= 0 || height <= 0) {
    log("GLView: invalid window size %d x %d", width, height);
    return false;
  }
  // SDL's video and its GL library stay loaded for the life of the process
  // once a window was asked for, as the EGL display does: unloading the driver
  // while its allocations live would only hide where they came from.
  static bool sdlReady = false;
  // Set only after both steps succeed, so a failed attempt is retried by the next window.
  if (!sdlReady) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      log("GLView: SDL video unavailable: %s", SDL_GetError());
      return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      log("GLView: SDL cannot load the GL library: %s", SDL_GetError());
      // Undoes the video start above, so that a retry does not leave an extra subsystem reference
      // behind.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    sdlReady = true;
  }
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    log("GLView: cannot create the window: %s", SDL_GetError());
    return false;
  }
  // Stored before the context is tried, so the destructor destroys the window if the context
  // fails.
  window_ = window;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    log("GLView: cannot create an OpenGL ES 2 context: %s", SDL_GetError());
    return false;
  }
  context_ = context;
  return makeCurrent();
}

WindowGLView::~WindowGLView() {
  if (context_) {
    // GL objects can be deleted only with their context current; if it cannot be made current,
    // that step is skipped and the context is still deleted.
    if (makeCurrent()) releaseContextObjects();
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  // The window goes last because the context was made for it.
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

// Drawable pixels, which can exceed the window's size in points on a high-density display.
Size WindowGLView::frameSizeInPixels() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return Size(static_cast<float>(w), static_cast<float>(h));
}

bool WindowGLView::makeCurrent() {
  if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) != 0) {
    log("GLView: cannot make the context current: %s", SDL_GetError());
    return false;
  }
  // Cached GL state may describe another context, so it is dropped after each successful switch.
  invalidateStateCache();
  return true;
}

void WindowGLView::swapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void WindowGLView::setBackground(bool background) {
  // Minimising can be reported both as a window event and as an application event; comparing with
  // the last state lets only the first one through.
  if (background == background_) return;
  background_ = background;
  Application* app = Application::sharedApplication();
  if (!app) return;
  if (background)
    app->OnEnterBackground();
  else
    app->OnEnterForeground();
}

// Drains the whole SDL queue, so events behind a quit request are still handled before false is
// returned.
bool WindowGLView::pollEvents() {
  auto* window = static_cast<SDL_Window*>(window_);
  int ww = 1, wh = 1;
  // A window 800 points wide with 1600 drawable pixels gives sx = 2, so a click at x = 100 becomes
  // a touch at 200.
  SDL_GetWindowSize(window, &ww, &wh);
  Size px = frameSizeInPixels();
  // Mouse positions are in window points; touches go on in drawable pixels.
  float sx = ww > 0 ? px.width / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? px.height / static_cast<float>(wh) : 1.0f;
  Director& director = Director::instance();
  bool keepRunning = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also synthesises mouse events from touches. Those carry SDL_TOUCH_MOUSEID and are
        // skipped, since the finger events below already report them.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          mouseDown_ = true;
          director.handleTouchesBegan({{0, e.button.x * sx, e.button.y * sy}});
        }
        break;
      case SDL_MOUSEMOTION:
        // Movement counts only between a press and its release; hovering is not a touch.
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
          director.handleTouchesMoved({{0, e.motion.x * sx, e.motion.y * sy}});
        break;
      case SDL_MOUSEBUTTONUP:
        // A release without a press seen here is dropped, so the director gets no end for a touch
        // that never began.
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
          mouseDown_ = false;
          director.handleTouchesEnded({{0, e.button.x * sx, e.button.y * sy}});
        }
        break;
      // Finger 0 becomes touch 1, which keeps it apart from the mouse's touch 0. A position of
      // 0.25 in a drawable 1600 pixels wide becomes x = 400.
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are normalised to the window.
        TouchInput t{static_cast<int>(e.tfinger.fingerId) + 1, e.tfinger.x * px.width,
                     e.tfinger.y * px.height};
        if (e.type == SDL_FINGERDOWN)
          director.handleTouchesBegan({t});
        else if (e.type == SDL_FINGERMOTION)
          director.handleTouchesMoved({t});
        else
          director.handleTouchesEnded({t});
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          setBackground(true);
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
          setBackground(false);
        break;
      case SDL_APP_DIDENTERBACKGROUND:
        setBackground(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setBackground(false);
        break;
      case SDL_KEYDOWN:
        // Repeats are ignored, so holding the key counts as one press of the back key.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
          director.handleBackKey();
        break;
      default:
        break;
    }
  }
  return keepRunning;
}

}  // namespace engine
