// The desktop host's own reading of SDL window events, ahead of the view's:
// the left mouse button becomes fingers (MouseTouches.h; Ctrl held as it goes
// down adds the mirrored finger), delivered to the director at once in window
// pixels; Home, F1 and the Android home key call the activity's home-key
// native; while the system keyboard is open, typed text, Backspace and Return
// go to it (engine/sdl/SdlTextInput.h). Everything else (Escape as the back key, real fingers, minimising,
// closing) is left to the view.
//
// Install with SDL_SetEventFilter(&WindowInput::filter, &input). Main thread
// only (SDL adds these events while the main thread pumps them).
#pragma once

#include <SDL.h>

#include "MouseTouches.h"

namespace host {

class WindowInput {
 public:
  // An SDL event filter over the object given as self: 0 (dropped) for the
  // events it took, 1 for the others.
  static int filter(void* self, SDL_Event* e);
  // True when the event was taken (and handled) here.
  bool take(const SDL_Event& e);

 private:
  MouseTouches mouse_;
};

}  // namespace host
