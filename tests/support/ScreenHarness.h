// A headless stage for screen tests: one GL view for the test program, the
// engine-wide state set to a 960 x 640 HD window (480 x 320 design points,
// scale 1, no letterbox), the screens' sample package, pushing a screen,
// frame stepping, taps at design points or on a layout object by name, the
// top screen, pixel probes (GLTestSupport.h's), a screen class that records
// its hooks, and a reset between tests (the stack and the loading screen are
// process-wide). Main thread only; header-only because it needs the framework.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FramePump.h"
#include "GLTestSupport.h"
#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/Thread.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/Tweener.h"
#include "shell/ApplicationPackage.h"

namespace screentest {

// The order in which recording screens saw their hooks: "A.LoadContent",
// "B.Update", ...
inline std::vector<std::string>& journal() {
  static std::vector<std::string> entries;
  return entries;
}

// Entries of the journal that start with prefix (e.g. "A.").
inline std::vector<std::string> entriesOf(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& e : journal())
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return out;
}

inline int countOf(const std::string& entry) {
  int n = 0;
  for (const std::string& e : journal()) n += e == entry;
  return n;
}

inline int& liveScreens() {
  static int n = 0;
  return n;
}

// A screen that journals its lifecycle and input hooks.
template <class Base>
class Recording : public Base {
 public:
  explicit Recording(std::string name) : name_(std::move(name)) { ++liveScreens(); }
  ~Recording() override {
    --liveScreens();
    note("Destroyed");
  }
  void LoadContent() override {
    Base::LoadContent();
    note("LoadContent");
    if (revealOnLoad) this->RevealScreen();
  }
  void UnloadContent() override { note("UnloadContent"); }
  void ScreenRevealed() override { note("ScreenRevealed"); }
  void Update(long long) override {
    note("Update");
    if (onUpdate) onUpdate();
  }
  void Draw() override {
    note("Draw");
    Base::Draw();
  }
  void HandleTouchAtX(int x, int y) override { noteAt("Touch", x, y); }
  void HandleTouchMoveAtX(int x, int y) override { noteAt("Move", x, y); }
  void HandleTouchEndAtX(int x, int y) override { noteAt("End", x, y); }
  void HandleBackButton() override { note("Back"); }
  void HandleHomeButton() override { note(engine::isMainThread() ? "Home" : "HomeOffMainThread"); }
  void HandlePinchZoom(float zoom, engine::Point centre, int) override {
    note("Pinch " + std::to_string(zoom) + " " + std::to_string(static_cast<int>(centre.x)) + "," +
         std::to_string(static_cast<int>(centre.y)));
  }

  bool revealOnLoad = false;
  std::function<void()> onUpdate;
  const std::string& name() const { return name_; }

 protected:
  void note(const std::string& hook) { journal().push_back(name_ + "." + hook); }
  void noteAt(const std::string& hook, int x, int y) {
    note(hook + " " + std::to_string(x) + "," + std::to_string(y));
  }

 private:
  std::string name_;
};

using RecordingScreen = Recording<quandor::QNDGameScreen>;

inline quandor::QNDScreenManager* manager() { return quandor::EngineUtils::GetInstance()->screenManager; }
inline quandor::QNDLoadingScreen* loading() { return quandor::QNDLoadingScreen::GetInstance(); }

// Sets the engine-wide window facts as the root layer would for a W x H
// window with the given scale and offsets (HD display on).
inline void setWindow(int w, int h, float scale, int widthOffset, int heightOffset, bool tablet = false,
                      bool tall = false) {
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->windowWidth = w;
  e->windowHeight = h;
  e->designWidth = tall ? 568 : 480;
  e->designHeight = 320;
  e->setIsHDDisplay(true);
  e->setIsIPad(tablet);
  e->setIsIPhone5(tall);
  e->setResolutionHandler(scale);
  e->setscreenWidthOffset(widthOffset);
  e->setscreenHeightOffset(heightOffset);
}

// The test program's GL view (960 x 640), made current once.
inline engine::GLView* glView() {
  static engine::GLView* view = [] {
    engine::markMainThread();
    engine::GLView* v = engine::HeadlessGLView::create(960, 640);
    if (v) {
      v->retain();
      engine::Director::instance().setOpenGLView(v);
    }
    return v;
  }();
  return view;
}

// Clears the frame buffer to opaque black.
inline void clearFrame() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// One frame of the screen stack: notifications, tweens, update, draw.
inline void frame(long long ms = 0) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  quandor::Tweener::UpdateTweens();
  manager()->Update(ms);
  manager()->Draw();
  engine::AutoreleasePool::instance().drain();
}

// n frames of the screen stack, ms apart.
inline void frames(int n, long long ms = 0) {
  for (int i = 0; i < n; ++i) frame(ms);
}

// Pushes a screen on the stack (the stack takes it over) and returns it.
inline quandor::QNDGameScreen* push(quandor::QNDGameScreen* screen) {
  manager()->AddScreen(screen);
  return screen;
}
// Pushes a new recording screen of that name and returns it.
inline RecordingScreen* push(const std::string& name) {
  auto* s = new RecordingScreen(name);
  manager()->AddScreen(s);
  return s;
}

// The screen on top of the stack, or null.
inline quandor::QNDGameScreen* top() { return manager()->GetTopScreen(); }

#ifdef QND_SCREENS_PACKAGE
// Reads packaged files from the screens' sample package (layouts, sheets, the
// popup's font), built for the tests that define QND_SCREENS_PACKAGE.
inline void useSamplePackage() { shell::setPackagePath(QND_SCREENS_PACKAGE); }
#endif

// A touch down and up at design point (x, y), through the screen manager, on
// the harness's window (window pixels = design points x window/design width).
inline void tapDesign(float x, float y) {
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float k = static_cast<float>(e->windowWidth) / static_cast<float>(e->designWidth);
  manager()->HandleTouchAtX(static_cast<int>(x * k), static_cast<int>(y * k));
  manager()->HandleTouchEndAtX(static_cast<int>(x * k), static_cast<int>(y * k));
}

// Taps the centre of the screen's layout object of that name; false (and no
// touch) when the screen's layout has no such object.
inline bool tap(const quandor::QNDGameScreen* screen, const std::string& layoutName) {
  quandor::QNDBasicObject* o = screen->GetLayoutObjectByName(layoutName);
  if (!o) return false;
  tapDesign(o->GetCenterX(), o->GetCenterY());
  return true;
}

// The RGBA of the window pixel (x, y), y from the bottom.
inline std::vector<uint8_t> pixel(int x, int y) {
  std::vector<uint8_t> out;
  engine::GLView::readPixels(x, y, 1, 1, out);
  return out;
}

// Finishes any full-screen change (revealing its screen when it waits) and
// empties the stack, the journal and the pending notifications.
inline void settle() {
  for (int i = 0; i < 200 && loading()->IsLoadingSomething(); ++i) {
    if (quandor::QNDGameScreen* next = loading()->GetNextScreen())
      if (!loading()->IsInPreloadStep() && manager()->GetTopScreen() == next) next->RevealScreen();
    frame();
  }
  quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  manager()->RemoveAllScreens();
  quandor::Tweener::RemoveAllTweens();
  engine::AutoreleasePool::instance().drain();
  journal().clear();
}

// A fixture with the GL view current and the 960 x 640 window set.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(glView(), nullptr) << "no headless GL context";
    setWindow(960, 640, 1.0f, 0, 0);
    loading()->ResetFadeQuad();
    settle();
  }
  void TearDown() override { settle(); }
};

}  // namespace screentest
