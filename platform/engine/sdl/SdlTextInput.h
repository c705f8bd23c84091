// The desktop host's side of the system keyboard over SDL2: the window's text
// input stands in for the device keyboard. Part of platform_engine_sdl, which
// only the desktop host, the tests and the benchmarks link.
// Main thread only, with SDL's video subsystem running.
#pragma once

union SDL_Event;

namespace engine {

// Installs the system keyboard's host hook: show() starts SDL text input,
// hide() stops it.
void useSdlTextInput();

// Feeds one SDL event to the system keyboard while it is shown: typed text
// (SDL_TEXTINPUT, UTF-8), Backspace (the back key), Return and keypad Enter
// (a line feed). True when the event was consumed; false for every other
// event and while the keyboard is hidden.
bool feedSdlTextEvent(const SDL_Event& event);

}  // namespace engine
