#include "DesktopHost.h"

#include <SDL.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "WindowInput.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/WindowGLView.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDActivityNatives.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopDeviceUtils.h"
#include "shell/DesktopFileSaver.h"
#include "shell/FileIO.h"
#include "shell/JavaRegistry.h"

namespace host {

const char* const kActivityClass = "com/corvessa/harlowtidebingo/HarlowTideBingo";

namespace {

// The system clock moved ahead by the script's "clock +S" lines.
class ShiftedClock : public engine::Clock {
 public:
  // base: the clock in force when made (the system clock, never destroyed).
  ShiftedClock() : base_(&engine::clock()) {}
  void ahead(long long seconds) { offsetMs_ += seconds * 1000; }
  int64_t wholeSeconds() const override { return base().wholeSeconds() + offsetMs_ / 1000; }
  int64_t milliseconds() const override { return base().milliseconds() + offsetMs_; }
  int64_t unixTime() const override { return base().unixTime() + offsetMs_ / 1000; }
  engine::TimeOfDay timeOfDay() const override {
    engine::TimeOfDay t = base().timeOfDay();
    t.seconds += offsetMs_ / 1000;
    return t;
  }

 private:
  const engine::Clock& base() const { return *base_; }
  const engine::Clock* base_;
  std::atomic<int64_t> offsetMs_{0};
};

ShiftedClock& shiftedClock() {
  static ShiftedClock* clock = new ShiftedClock();  // read by the timer thread until exit
  return *clock;
}

// The frame as the view holds it just before the swap: RGBA8 rows from the
// bottom up, as GL reads them.
struct Frame {
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  long long tick = 0;
};

bool writeFrame(const Frame& f, const std::string& path) {
  std::vector<uint8_t> rgba = f.pixels;
  engine::flipRows(rgba, f.width, f.height);
  engine::unpremultiplyAlpha(rgba);
  if (!engine::savePNG(path, rgba.data(), f.width, f.height)) {
    engine::log("desktop: cannot write the screenshot \"%s\"", path.c_str());
    return false;
  }
  engine::log("desktop: frame %lld written to %s", f.tick, path.c_str());
  return true;
}

// Stands between the director and the real view so that a frame can be read
// after it is drawn and before it is presented (a window's back buffer is
// undefined after the swap).
class CapturingView : public engine::GLView {
 public:
  explicit CapturingView(engine::GLView* inner) : inner_(inner) { inner_->retain(); }
  ~CapturingView() override { inner_->release(); }

  engine::Size frameSizeInPixels() const override { return inner_->frameSizeInPixels(); }
  bool makeCurrent() override { return inner_->makeCurrent(); }
  bool pollEvents() override { return inner_->pollEvents(); }
  void swapBuffers() override {
    if (captureNext_) {
      captureNext_ = false;
      engine::Size s = frameSizeInPixels();
      Frame f;
      f.width = static_cast<int>(s.width);
      f.height = static_cast<int>(s.height);
      f.tick = tick_;
      if (engine::GLView::readPixels(0, 0, f.width, f.height, f.pixels)) {
        captured_ = std::move(f);
        hasCapture_ = true;
      } else {
        engine::log("desktop: cannot read frame %lld", tick_);
      }
    }
    inner_->swapBuffers();
  }

  // Asks for the next swapped frame (of tick) to be kept.
  void captureNextFrame(long long tick) {
    captureNext_ = true;
    tick_ = tick;
    hasCapture_ = false;
  }
  // The frame kept since the last request, or nullptr when none was drawn.
  const Frame* captured() const { return hasCapture_ ? &captured_ : nullptr; }

 private:
  engine::GLView* inner_;
  bool captureNext_ = false;
  bool hasCapture_ = false;
  long long tick_ = 0;
  Frame captured_;
};

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

bool isFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Delivers one scripted event. paused tracks the script's own pause state so
// that a repeated pause or resume is not passed on twice.
void deliverScripted(const ScriptEvent& e, engine::Application& app, bool* paused) {
  engine::Director& director = engine::Director::instance();
  std::vector<engine::TouchInput> touch{{e.finger, e.x, e.y}};
  switch (e.kind) {
    case ScriptEvent::Kind::Tap:
      director.handleTouchesBegan(touch);
      director.handleTouchesEnded(touch);
      break;
    case ScriptEvent::Kind::Down:
      director.handleTouchesBegan(touch);
      break;
    case ScriptEvent::Kind::Move:
      director.handleTouchesMoved(touch);
      break;
    case ScriptEvent::Kind::Up:
      director.handleTouchesEnded(touch);
      break;
    case ScriptEvent::Kind::BackKey:
      director.handleBackKey();
      break;
    case ScriptEvent::Kind::HomeKey:
      quandor::HandleNativeHomeButton();
      break;
    case ScriptEvent::Kind::Pause:
    case ScriptEvent::Kind::Resume: {
      bool pause = e.kind == ScriptEvent::Kind::Pause;
      if (pause == *paused) {
        engine::log("desktop: script line %d: already %s", e.line, pause ? "paused" : "running");
        break;
      }
      *paused = pause;
      if (pause)
        app.OnEnterBackground();
      else
        app.OnEnterForeground();
      break;
    }
    case ScriptEvent::Kind::NetworkOff:
    case ScriptEvent::Kind::NetworkOn:
      shell::setDesktopNetworkAvailable(e.kind == ScriptEvent::Kind::NetworkOn);
      engine::log("desktop: network %s", e.kind == ScriptEvent::Kind::NetworkOn ? "on" : "off");
      break;
    case ScriptEvent::Kind::ClockAhead:
      shiftedClock().ahead(e.seconds);
      engine::log("desktop: clock moved %lld s ahead", e.seconds);
      break;
  }
}

// Makes the view: a window when asked for and possible, else headless.
engine::GLView* makeView(const HostOptions& options, bool* windowed) {
  *windowed = false;
  if (!options.headless && displayAvailable()) {
    if (engine::GLView* view =
            engine::WindowGLView::create("Harlow Tide Bingo", options.width, options.height)) {
      *windowed = true;
      return view;
    }
    engine::log("desktop: no window could be made; running headless");
  }
  return engine::HeadlessGLView::create(options.width, options.height);
}

}  // namespace

int runDesktopHost(const HostOptions& options, engine::Application& app, const std::string& defaultPackage) {
  std::vector<ScriptEvent> script;
  if (!options.scriptPath.empty()) {
    std::string text, error;
    if (!shell::readWholeFile(options.scriptPath, &text, &error)) {
      engine::log("desktop: cannot read the script %s: %s", options.scriptPath.c_str(), error.c_str());
      return 2;
    }
    if (!parseScript(text, &script, &error)) {
      engine::log("desktop: script %s: %s", options.scriptPath.c_str(), error.c_str());
      return 2;
    }
  }

  std::string documents = options.documentsDir.empty() ? shell::desktopDocumentsDir() : options.documentsDir;
  if (!shell::registerDesktopFileSaver(documents)) {
    engine::log("desktop: cannot use the documents folder %s", documents.c_str());
    return 1;
  }
  std::string package = options.packagePath.empty() ? defaultPackage : options.packagePath;
  if (!isFile(package)) {
    engine::log("desktop: no application package at %s (build the qnd_app_package target or pass --package)",
                package.c_str());
    return 1;
  }
  shell::setPackagePath(package);

  // Both the activity and the device utilities can be asked to quit; either
  // ends the loop after the current frame.
  bool quit = false;
  shell::JavaRegistry::add(kActivityClass, "QuitGame", "()V", [&quit](const shell::JavaArgs&) {
    engine::log("desktop: QuitGame");
    quit = true;
    return shell::JavaValue();
  });
  shell::DesktopDeviceOptions device;
  device.documentsDir = documents;
  device.onQuit = [&quit] { quit = true; };
  shell::registerDesktopDeviceUtils(device);

  bool windowed = false;
  engine::GLView* real = makeView(options, &windowed);
  if (!real) {
    engine::log("desktop: no GL view could be made");
    return 1;
  }
  auto* view = new CapturingView(real);
  view->autorelease();
  WindowInput input;
  if (windowed) {
    SDL_SetEventFilter(&WindowInput::filter, &input);
    engine::useSdlMixer();
  }
  engine::Size px = view->frameSizeInPixels();
  engine::log("desktop: %s view of %d x %d pixels", windowed ? "window" : "headless",
              static_cast<int>(px.width), static_cast<int>(px.height));

  for (const ScriptEvent& e : script)
    if (e.kind == ScriptEvent::Kind::ClockAhead) engine::setClock(&shiftedClock());

  app.setOpenGLView(view);
  int status = 0;
  if (!app.OnLaunchFinished()) {
    engine::log("desktop: the application did not launch");
    status = 1;
  }
  if (!options.backend.empty()) {
    quandor::JSONRPCClient::SetURL(options.backend + "/jsonrpc/v1/");
    engine::log("desktop: backend %s", options.backend.c_str());
  }

  bool wantsLast = false;
  for (const Screenshot& s : options.screenshots) wantsLast = wantsLast || s.frame == 0;
  engine::Director& director = engine::Director::instance();
  bool paused = false;
  size_t nextEvent = 0;
  Frame last;
  bool haveLast = false;
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  long long lastTick = 0;
  for (long long tick = 1; status == 0; ++tick) {
    lastTick = tick;
    if (!view->pollEvents()) break;
    while (nextEvent < script.size() && script[nextEvent].frame == tick)
      deliverScripted(script[nextEvent++], app, &paused);

    bool wanted = wantsLast;
    for (const Screenshot& s : options.screenshots) wanted = wanted || s.frame == tick;
    if (wanted) view->captureNextFrame(tick);
    if (director.isAnimating()) director.drawScene();
    const Frame* frame = view->captured();
    for (const Screenshot& s : options.screenshots) {
      if (s.frame != tick) continue;
      if (!frame) {
        engine::log("desktop: frame %lld was not drawn (paused), so %s is not written", tick, s.path.c_str());
        status = 1;
      } else if (!writeFrame(*frame, s.path)) {
        status = 1;
      }
    }
    if (frame && wantsLast) {
      last = *frame;
      haveLast = true;
    }

    if (quit || (options.frames > 0 && tick >= options.frames)) break;
    if (!options.unpaced) {
      next += std::chrono::duration_cast<clock::duration>(
          std::chrono::duration<double>(director.animationInterval()));
      auto now = clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // a slow frame does not make the following ones rush
    }
  }
  for (const Screenshot& s : options.screenshots) {
    if (s.frame > lastTick) {
      engine::log("desktop: the run ended at frame %lld, before frame %lld for %s", lastTick, s.frame,
                  s.path.c_str());
      status = 1;
    }
    if (s.frame > 0) continue;
    if (!haveLast) {
      engine::log("desktop: no frame was drawn, so %s is not written", s.path.c_str());
      status = 1;
    } else if (!writeFrame(last, s.path)) {
      status = 1;
    }
  }
  for (long long i = static_cast<long long>(nextEvent); i < static_cast<long long>(script.size()); ++i)
    engine::log("desktop: script line %d (frame %lld) was not reached", script[i].line, script[i].frame);

  if (windowed) SDL_SetEventFilter(nullptr, nullptr);
  shell::JavaRegistry::remove(kActivityClass, "QuitGame", "()V");
  shell::unregisterDesktopDeviceUtils();
  return status;
}

}  // namespace host
