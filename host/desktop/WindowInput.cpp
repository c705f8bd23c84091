/*
 * Takes SDL events before the rest of the program sees them and turns mouse events into Director
 * touches and home keys into the native home call. An open text keyboard gets each event first;
 * what is left goes through MouseTouches, scaled from window coordinates to pixels.
 */
#include "WindowInput.h"

#include "engine/sdl/SdlTextInput.h"
#include "framework/QNDActivityNatives.h"

namespace host {

namespace {

// The window's size in pixels and the pixels per point of its coordinates.
bool windowScale(Uint32 windowId, float* w, float* h, float* sx, float* sy) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return false;
  int pw = 0, ph = 0, ww = 0, wh = 0;
  // A 960 point window with 1920 pixels gives a scale of 2, so a mouse x of 100 becomes 200.
  SDL_GL_GetDrawableSize(window, &pw, &ph);
  SDL_GetWindowSize(window, &ww, &wh);
  *w = static_cast<float>(pw);
  *h = static_cast<float>(ph);
  *sx = ww > 0 ? *w / ww : 1.0f;
  *sy = wh > 0 ? *h / wh : 1.0f;
  return true;
}

void deliver(const std::vector<engine::TouchInput>& touches,
             void (engine::Director::*phase)(const std::vector<engine::TouchInput>&)) {
  // MouseTouches returns an empty list for a press or release that changes nothing, and the
  // Director is then not called.
  if (!touches.empty()) (engine::Director::instance().*phase)(touches);
}

}  // namespace

int WindowInput::filter(void* self, SDL_Event* e) {
  // SDL drops an event when its filter returns 0, so a taken event maps to 0.
  return static_cast<WindowInput*>(self)->take(*e) ? 0 : 1;
}

bool WindowInput::take(const SDL_Event& e) {
  if (engine::feedSdlTextEvent(e)) return true;  // typing into an open keyboard
  float w = 0, h = 0, sx = 1, sy = 1;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL makes these mouse events from real touches; they must not become a second finger here.
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      if (e.button.button != SDL_BUTTON_LEFT) return true;
      if (!windowScale(e.button.windowID, &w, &h, &sx, &sy)) return true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // Ctrl counts only at the press; letting it go while dragging keeps the mirror.
        bool mirrored = (SDL_GetModState() & KMOD_CTRL) != 0;
        deliver(mouse_.press(e.button.x * sx, e.button.y * sy, mirrored, w, h),
                &engine::Director::handleTouchesBegan);
      } else {
        deliver(mouse_.release(e.button.x * sx, e.button.y * sy, w, h),
                &engine::Director::handleTouchesEnded);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      if (mouse_.isDown() && windowScale(e.motion.windowID, &w, &h, &sx, &sy))
        deliver(mouse_.motion(e.motion.x * sx, e.motion.y * sy, w, h), &engine::Director::handleTouchesMoved);
      return true;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_HOME || e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_AC_HOME) {
        // Key repeats are swallowed too, so holding the key makes one home call.
        if (!e.key.repeat) quandor::HandleNativeHomeButton();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace host
