#include "DesktopHost.h"

#include <SDL.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "DesktopAnalytics.h"
#include "DesktopOfferWall.h"
#include "DesktopSocial.h"
#include "DesktopStore.h"
#include "WindowInput.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextInput.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlTextInput.h"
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
// The game and the store the script's purchase lines go to.
struct ScriptTargets {
  DesktopStore& store;
  const std::function<bool(const std::string&)>& buy;
};

DesktopStore::Outcome storeOutcome(ScriptEvent::Store s) {
  switch (s) {
    case ScriptEvent::Store::Cancel:
      return DesktopStore::Outcome::Cancel;
    case ScriptEvent::Store::Fail:
      return DesktopStore::Outcome::Fail;
    case ScriptEvent::Store::Pending:
      return DesktopStore::Outcome::PendingThenPay;
    case ScriptEvent::Store::Never:
      return DesktopStore::Outcome::NeverAnswer;
    case ScriptEvent::Store::Pay:
      break;
  }
  return DesktopStore::Outcome::Pay;
}

void deliverScripted(const ScriptEvent& e, engine::Application& app, bool* paused, const ScriptTargets& to) {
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
    case ScriptEvent::Kind::Text:
      if (!engine::SystemKeyboard::instance().isShown()) {
        engine::log("desktop: script line %d: the keyboard is closed; text dropped", e.line);
        break;
      }
      engine::SystemKeyboard::instance().hostTypedText(e.text);
      break;
    case ScriptEvent::Kind::Buy:
      if (!to.buy) {
        engine::log("desktop: script line %d: nothing to buy with; skipped", e.line);
      } else if (to.buy(e.text)) {
        engine::log("desktop: script buys %s", e.text.c_str());
      } else {
        engine::log("desktop: script line %d: no purchase of %s started", e.line, e.text.c_str());
      }
      break;
    case ScriptEvent::Kind::StoreOutcome:
      to.store.scriptNext(storeOutcome(e.store));
      break;
    case ScriptEvent::Kind::StoreRelease:
      if (!to.store.payPending()) engine::log("desktop: script line %d: no pending purchase to pay", e.line);
      break;
    case ScriptEvent::Kind::StoreConsumeNever:
    case ScriptEvent::Kind::StoreConsumeAnswer:
      to.store.holdConsumptions(e.kind == ScriptEvent::Kind::StoreConsumeNever);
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

// The script's events, read and parsed; false (logged) when it cannot be.
bool loadScript(const std::string& path, std::vector<ScriptEvent>* script) {
  if (path.empty()) return true;
  std::string text, error;
  if (!shell::readWholeFile(path, &text, &error)) {
    engine::log("desktop: cannot read the script %s: %s", path.c_str(), error.c_str());
    return false;
  }
  if (!parseScript(text, script, &error)) {
    engine::log("desktop: script %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The Java shell's stand-ins for one run: the file saver over the documents
// folder, the application package's path, and the activity's and the device
// utilities' "QuitGame", either of which sets quit. Removed when destroyed.
class ShellStandIns {
 public:
  ~ShellStandIns() {
    if (!installed_) return;
    shell::JavaRegistry::remove(kActivityClass, "QuitGame", "()V");
    shell::unregisterDesktopDeviceUtils();
    desktop::unregisterDesktopAnalytics();
  }
  // False (logged) when the documents folder cannot be used or there is no
  // package.
  bool install(const HostOptions& options, const std::string& defaultPackage) {
    std::string documents =
        options.documentsDir.empty() ? shell::desktopDocumentsDir() : options.documentsDir;
    if (!shell::registerDesktopFileSaver(documents)) {
      engine::log("desktop: cannot use the documents folder %s", documents.c_str());
      return false;
    }
    std::string package = options.packagePath.empty() ? defaultPackage : options.packagePath;
    if (!isFile(package)) {
      engine::log(
          "desktop: no application package at %s (build the qnd_app_package target or pass --package)",
          package.c_str());
      return false;
    }
    shell::setPackagePath(package);
    shell::JavaRegistry::add(kActivityClass, "QuitGame", "()V", [this](const shell::JavaArgs&) {
      engine::log("desktop: QuitGame");
      quit = true;
      return shell::JavaValue();
    });
    shell::DesktopDeviceOptions device;
    device.documentsDir = documents;
    device.onQuit = [this] { quit = true; };
    shell::registerDesktopDeviceUtils(device);
    desktop::registerDesktopAnalytics();
    installed_ = true;
    return true;
  }
  // Set by either "QuitGame"; the loop ends after the frame in which it is.
  bool quit = false;

 private:
  bool installed_ = false;
};

// The view the application draws into, its window input and audio; undone
// when destroyed.
class HostView {
 public:
  ~HostView() {
    if (windowed_) SDL_SetEventFilter(nullptr, nullptr);
  }
  // False (logged) when no GL view can be made.
  bool make(const HostOptions& options) {
    engine::GLView* real = makeView(options, &windowed_);
    if (!real) {
      engine::log("desktop: no GL view could be made");
      return false;
    }
    view_ = new CapturingView(real);
    view_->autorelease();
    if (windowed_) {
      SDL_SetEventFilter(&WindowInput::filter, &input_);
      engine::useSdlMixer();
      engine::useSdlTextInput();
    }
    engine::Size px = view_->frameSizeInPixels();
    engine::log("desktop: %s view of %d x %d pixels", windowed_ ? "window" : "headless",
                static_cast<int>(px.width), static_cast<int>(px.height));
    return true;
  }
  CapturingView* view() const { return view_; }

 private:
  CapturingView* view_ = nullptr;  // autoreleased; the application's view retains it
  bool windowed_ = false;
  WindowInput input_;
};

// The screenshots asked for: frames N kept and written in their tick, and the
// last frame drawn written when the run ends.
class Screenshots {
 public:
  Screenshots(const std::vector<Screenshot>& shots, CapturingView& view) : shots_(shots), view_(view) {
    for (const Screenshot& s : shots_) wantsLast_ = wantsLast_ || s.frame == 0;
  }
  // Before the frame of tick: asks the view to keep it when it is wanted.
  void beforeFrame(long long tick) {
    bool wanted = wantsLast_;
    for (const Screenshot& s : shots_) wanted = wanted || s.frame == tick;
    if (wanted) view_.captureNextFrame(tick);
  }
  // After it: writes the screenshots of tick; false when one failed.
  bool afterFrame(long long tick) {
    bool ok = true;
    const Frame* frame = view_.captured();
    for (const Screenshot& s : shots_) {
      if (s.frame != tick) continue;
      if (!frame) {
        engine::log("desktop: frame %lld was not drawn (paused), so %s is not written", tick, s.path.c_str());
        ok = false;
      } else if (!writeFrame(*frame, s.path)) {
        ok = false;
      }
    }
    if (frame && wantsLast_) {
      last_ = *frame;
      haveLast_ = true;
    }
    return ok;
  }
  // Once the loop ended at lastTick: the last frame's screenshots; false when
  // one failed or asked for a frame the run did not reach.
  bool finish(long long lastTick) {
    bool ok = true;
    for (const Screenshot& s : shots_) {
      if (s.frame > lastTick) {
        engine::log("desktop: the run ended at frame %lld, before frame %lld for %s", lastTick, s.frame,
                    s.path.c_str());
        ok = false;
      }
      if (s.frame > 0) continue;
      if (!haveLast_) {
        engine::log("desktop: no frame was drawn, so %s is not written", s.path.c_str());
        ok = false;
      } else if (!writeFrame(last_, s.path)) {
        ok = false;
      }
    }
    return ok;
  }

 private:
  const std::vector<Screenshot>& shots_;
  CapturingView& view_;
  bool wantsLast_ = false;
  Frame last_;
  bool haveLast_ = false;
};

// The application's launch on view, then the backend's address; false
// (logged) when the application did not launch.
bool launch(const HostOptions& options, engine::Application& app, CapturingView* view,
            const std::vector<ScriptEvent>& script) {
  for (const ScriptEvent& e : script)
    if (e.kind == ScriptEvent::Kind::ClockAhead) engine::setClock(&shiftedClock());
  app.setOpenGLView(view);
  bool launched = app.OnLaunchFinished();
  if (!launched) engine::log("desktop: the application did not launch");
  if (!options.backend.empty()) {
    quandor::JSONRPCClient::SetURL(options.backend + "/jsonrpc/v1/");
    engine::log("desktop: backend %s", options.backend.c_str());
  }
  return launched;
}

// The director's loop with the script's events and the screenshots in each
// tick, until the view closes, the game quits, the frame limit is reached or
// a screenshot fails; false when one failed. Without a launch no tick runs,
// and what the run asked for is reported as not reached.
bool runLoop(const HostOptions& options, engine::Application& app, CapturingView& view,
             const std::vector<ScriptEvent>& script, const ScriptTargets& targets, const bool& quit,
             bool launched) {
  Screenshots shots(options.screenshots, view);
  bool paused = false, ok = true;
  size_t nextEvent = 0;
  engine::Director::LoopHooks hooks;
  hooks.paced = !options.unpaced;
  hooks.beforeFrame = [&](long long tick) {
    while (nextEvent < script.size() && script[nextEvent].frame == tick)
      deliverScripted(script[nextEvent++], app, &paused, targets);
    shots.beforeFrame(tick);
  };
  hooks.afterFrame = [&](long long tick) {
    ok = shots.afterFrame(tick) && ok;
    return ok && !quit && !(options.frames > 0 && tick >= options.frames);
  };
  long long lastTick = launched ? engine::Director::instance().mainLoop(hooks) : 0;
  ok = shots.finish(lastTick) && ok;
  for (size_t i = nextEvent; i < script.size(); ++i)
    engine::log("desktop: script line %d (frame %lld) was not reached", script[i].line, script[i].frame);
  return ok;
}

// The platform store of the run: its owned purchases in a file of its own
// beside the documents folder, its payments signed by the backend's store service.
DesktopStore::Options desktopStoreOptions(const HostOptions& options) {
  std::string documents = options.documentsDir.empty() ? shell::desktopDocumentsDir() : options.documentsDir;
  while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
  DesktopStore::Options store;
  store.productsFile = QND_STORE_PRODUCTS;
  store.stateFile = documents + ".store.json";
  store.signUrl = options.backend.empty() ? std::string(QND_STORE_SIGN_URL) : options.backend + "/store/sign";
  return store;
}

}  // namespace

int runDesktopHost(const HostOptions& options, engine::Application& app, const std::string& defaultPackage,
                   const std::function<bool(const std::string& product)>& buy) {
  std::vector<ScriptEvent> script;
  if (!loadScript(options.scriptPath, &script)) return 2;
  ShellStandIns shell;
  if (!shell.install(options, defaultPackage)) return 1;
  DesktopStore store(desktopStoreOptions(options));
  const std::string world = options.backend.empty() ? std::string("http://127.0.0.1:18080") : options.backend;
  DesktopOfferWall offerWall(world);
  DesktopSocial social(world);
  HostView view;
  if (!view.make(options)) return 1;
  bool launched = launch(options, app, view.view(), script);
  bool ran = runLoop(options, app, *view.view(), script, ScriptTargets{store, buy}, shell.quit, launched);
  return launched && ran ? 0 : 1;
}

}  // namespace host
