// The application delegate: where the engine hands control to the library.
//
// A host (the device's engine glue, the desktop program or a test) creates
// one GameApplication, gives it the GL view (setOpenGLView) and calls run(),
// or calls OnLaunchFinished() itself and then steps the director's frames.
//
// Launch: the director gets the view (when one was given) and a 1/60 s frame
// interval; the game's root layer and the framework scene are made (the
// engine-wide state and its screen manager with them); the random generator
// is seeded; LaunchGame is registered as the launch callback and the scene is
// run (entered on the next frame, when the root layer chooses the design size
// and runs the callback); the settings store's "IHA_User" is copied to
// "USER_ID_KEY"; the device's vendor identifier (the device utilities
// bridge) is stored under "deviceId" and written at once (an empty one leaves
// the stored value); the JSON-RPC client gets the backend's address.
//
// LaunchGame shows the start-up logos "SablewindGamingLogo" then
// "CorvessaGamingLogo" (40 updates each, the second through a full-screen
// change; the splash hook's screen when one is installed) and sets both audio volumes from the stored "Sound"
// flag (missing means on).
//
// Main (GL) thread only. The destructor shuts the audio engine down.
#pragma once

#include <functional>
#include <string>

#include "engine/Director.h"
#include "engine/Object.h"

namespace quandor {
class QNDGameScreen;
}

// Also an engine object, so a host may hold it by reference count.
class GameApplication : public engine::Application, public engine::Object {
 public:
  GameApplication();
  ~GameApplication() override;

  // The launch described above; always true.
  bool OnLaunchFinished() override;
  // Pauses the sound effects, then the music; stops the director's animation.
  void OnEnterBackground() override;
  // Starts the director's animation; resumes the sound effects, then the music.
  void OnEnterForeground() override;
  // The launch callback.
  void LaunchGame();

  // The game's start-up, installed by the layers above this one before the
  // launch (main thread). Each empty hook is skipped; without a splash hook
  // the launch shows the two logos on plain screens.
  struct StartupHooks {
    std::function<void()> launched;  // last step of OnLaunchFinished
    // The first screen: the logo layout first, then next (new reference).
    std::function<quandor::QNDGameScreen*(const std::string& first, const std::string& next)> splash;
    std::function<void()> enteredBackground;   // after the audio and animation paused
    std::function<void()> enteringForeground;  // before the animation starts again
  };
  static void SetStartupHooks(StartupHooks hooks);

 private:
  // The engine object that the engine-wide state calls back for the launch.
  class Launcher;
  Launcher* launcher_;
};
