// The desktop host: starts the application the way the engine and the Java
// shell start it on the device, and runs its frame loop.
//
// Set-up, in order: the Java shell's stand-ins (the file saver over the
// documents folder; the activity's "QuitGame", which ends the loop after the
// frame in which it is called; the device utilities, whose "QuitGame" does
// the same), the application package's path, the GL view
// (an SDL2 window when a display is there and one can be made, else a
// headless view) and the audio (SDL2_mixer in a window; calls are only
// recorded when headless). Then the application's OnLaunchFinished and the
// director's loop (engine::Director::mainLoop): per tick, the window's
// events, the script's events of that tick, one frame when the application
// is not paused, screenshots, and a wait so that ticks come at the
// director's interval (unless unpaced).
//
// Input in a window: see MouseTouches.h for the mouse; Escape (and the
// Android back key) is the engine's back key; Home or F1 is the activity's
// home key (its native callback, as the Java side calls it); minimising and
// restoring the window pause and resume the application.
//
// Main thread only; one run per process.
#pragma once

#include <functional>
#include <string>

#include "HostConfig.h"
#include "engine/Director.h"

namespace host {

// The activity class whose static methods the host stands in for.
extern const char* const kActivityClass;  // "com/corvessa/harlowtidebingo/HarlowTideBingo"

// Runs app (not retained; it must outlive the call) as described above.
// defaultPackage is used when options name none. Returns the exit status: 0;
// 1 when the set-up fails (documents folder, package, view, launch) or a
// screenshot could not be taken or written (logged "desktop: ..."); 2 for a
// script that cannot be read or parsed. buy is what the script's "buy
// PRODUCT" lines call: the game's purchase of that product, false when none
// starts; without it those lines are logged and skipped.
int runDesktopHost(const HostOptions& options, engine::Application& app, const std::string& defaultPackage,
                   const std::function<bool(const std::string& product)>& buy = nullptr);

}  // namespace host
