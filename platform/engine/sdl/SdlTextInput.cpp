// SDL2 text input for the system keyboard.
#include "engine/sdl/SdlTextInput.h"

#include <SDL2/SDL.h>

#include "engine/TextInput.h"

namespace engine {

void useSdlTextInput() {
  // The hook captures nothing, so it has no lifetime to manage.
  SystemKeyboard::instance().setHostHook([](bool shown) {
    if (shown)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  });
}

bool feedSdlTextEvent(const SDL_Event& event) {
  SystemKeyboard& kb = SystemKeyboard::instance();
  if (!kb.isShown()) return false;
  if (event.type == SDL_TEXTINPUT) {
    kb.hostTypedText(event.text.text);
    return true;
  }
  // Backspace and Enter arrive as key events, not as text, so they are translated here. Key
  // repeats pass too: holding Backspace deletes again and again.
  if (event.type == SDL_KEYDOWN) {
    switch (event.key.keysym.sym) {
      case SDLK_BACKSPACE:
        kb.hostBackspace();
        return true;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        kb.hostTypedText("\n");
        return true;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace engine
