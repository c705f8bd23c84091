// test-labels: gl
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/sdl/WindowGLView.h"

namespace {

using gltest::HeadlessGL;
using gltest::Rgba;

TEST_F(HeadlessGL, ViewReportsItsPixelSizeAndReadsBackWhatWasCleared) {
  EXPECT_EQ(view_->frameSizeInPixels(), engine::Size(kWidth, kHeight));
  EXPECT_EQ(engine::Director::instance().winSizeInPixels(), engine::Size(kWidth, kHeight));
  // Half intensity is 127.5 of 255, which a driver may round either way; hence the tolerance of 1
  // around 128 in the pixel check.
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  view_->swapBuffers();
  // The headless frame stays readable after the swap, at every corner.
  for (auto xy : {std::pair<int, int>{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_PIXEL(xy.first, xy.second, (Rgba{255, 128, 0, 255}), 1);
  saveFrame("gl_context_clear");
}

TEST_F(HeadlessGL, DirectorSetsDepthOffAndPremultipliedBlending) {
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &src);
  glGetIntegerv(GL_BLEND_DST_RGB, &dst);
  // With these factors the source colour must already be multiplied by its alpha. Half-opaque red
  // is (0.5, 0, 0, 0.5); over white it gives 0.5 + 1 * 0.5 = 1 in red and 0.5 in green and blue.
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  engine::Director::instance().setAlphaBlending(false);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // Turning blending on again also leaves the state as the director had set it up.
  engine::Director::instance().setAlphaBlending(true);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(HeadlessGL, ReadPixelsRefusesEmptyRegions) {
  // The buffer starts filled so that the test can tell a cleared result from an untouched one: a
  // refused read empties it.
  std::vector<uint8_t> px{1, 2, 3};
  EXPECT_FALSE(engine::GLView::readPixels(0, 0, 0, 5, px));
  EXPECT_TRUE(px.empty());
  EXPECT_FALSE(engine::GLView::readPixels(0, 0, 5, -1, px));
}

TEST(HeadlessGLView, InvalidSizeGivesNullAndSaysWhy) {
  testsupport::LogCapture logs;
  // One bad side is enough to be refused, whether it is zero or negative.
  EXPECT_EQ(engine::HeadlessGLView::create(0, 10), nullptr);
  EXPECT_EQ(engine::HeadlessGLView::create(10, -1), nullptr);
  EXPECT_TRUE(logs.contains("invalid headless size"));
}

TEST(HeadlessGLView, TwoViewsLiveSideBySide) {
  auto* a = engine::HeadlessGLView::create(8, 8);
  // Only the first view may skip the test. Once it exists the machine can create views, so a null
  // second one is a failure.
  if (!a) GTEST_SKIP() << "no EGL device could be created on this machine";
  a->retain();
  auto* b = engine::HeadlessGLView::create(16, 4);
  ASSERT_NE(b, nullptr);
  b->retain();
  // The views come from the pool, so they are retained before this drain. Afterwards the test
  // holds the only references, and the release of b below destroys it at once.
  engine::AutoreleasePool::instance().drain();
  ASSERT_TRUE(a->makeCurrent());
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(b->makeCurrent());
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The last pixel of the 16 x 4 view; it proves that the clear reached b at its own size.
  EXPECT_PIXEL(15, 3, (Rgba{0, 0, 255, 255}), 0);
  // Destroying one view leaves the other's display and context working.
  b->release();
  // The destroyed view was the current one, so a has to be made current again before any GL call.
  // Its red must have survived, since b drew into a separate frame.
  ASSERT_TRUE(a->makeCurrent());
  EXPECT_PIXEL(7, 7, (Rgba{255, 0, 0, 255}), 0);
  a->release();
}

// Records what the window's events turn into.
struct RecordingApp : engine::Application {
  std::vector<std::string> calls;
  bool OnLaunchFinished() override { return true; }
  void OnEnterBackground() override { calls.push_back("background"); }
  void OnEnterForeground() override { calls.push_back("foreground"); }
};

struct InputLayer : engine::Layer {
  // Borrowed and used without a null check, so it must be set before the first event arrives.
  std::vector<std::string>* calls = nullptr;
  void note(const char* what, engine::Array* touches) {
    // Only the first touch is noted, which is enough for a mouse; the array must not be empty.
    auto* t = static_cast<engine::Touch*>(touches->objectAtIndex(0));
    engine::Point p = t->locationInView();
    // Coordinates are cut to whole numbers, which gives entries such as "began 0 5,7".
    calls->push_back(std::string(what) + " " + std::to_string(t->id()) + " " + std::to_string(int(p.x)) +
                     "," + std::to_string(int(p.y)));
  }
  void OnTouchesBegan(engine::Array* t) override { note("began", t); }
  void OnTouchesMoved(engine::Array* t) override { note("moved", t); }
  void OnTouchesEnded(engine::Array* t) override { note("ended", t); }
  void OnBackKey() override { calls->push_back("back"); }
};

// The desktop host's window view, run on SDL's offscreen video driver so that
// it needs no display server.
TEST(WindowGLView, OffscreenWindowRendersAndReportsDrawableSize) {
  // SDL reads this variable when its video part starts, so it has to be set before the window is
  // created. The 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto* w = engine::WindowGLView::create("test", 64, 48);
  if (!w) GTEST_SKIP() << "SDL could not create a GL window on this machine";
  w->retain();
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(w->frameSizeInPixels(), engine::Size(64, 48));
  EXPECT_TRUE(w->pollEvents());
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Read before the swap, because the back buffer of a window has no defined content after it.
  EXPECT_PIXEL(10, 10, (Rgba{0, 255, 0, 255}), 0);
  w->swapBuffers();
  w->release();
}

// Window events become touches (y down, mouse = touch 0), the back key and the
// application's background and foreground hooks.
TEST(WindowGLView, EventsReachTheDirectorAndTheApplication) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto* w = engine::WindowGLView::create("events", 64, 48);
  if (!w) GTEST_SKIP() << "SDL could not create a GL window on this machine";
  engine::Director& d = engine::Director::instance();
  d.reset();
  // The view is not retained by this test. The frame below drains the pool, so the later
  // pollEvents calls rely on the director's own hold on the view.
  d.setOpenGLView(w);
  RecordingApp app;
  auto* scene = engine::Scene::create();
  auto* layer = new InputLayer();
  // The app and the layer write to one list, so the final check also covers the order between
  // touches, the back key and the application hooks.
  layer->calls = &app.calls;
  layer->setTouchEnabled(true);
  layer->setKeypadEnabled(true);
  scene->addChild(layer);
  layer->release();
  d.runWithScene(scene);
  // One frame makes the queued scene the running one; without it the input would be dropped.
  d.drawScene();

  // SDL copies the event into its queue, so the local one can be reused after each push.
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 5;
  e.button.y = 7;
  push(e);
  // SDL_Event is a union, so it is zeroed between kinds to keep fields of the previous event from
  // being read as something else.
  e = SDL_Event{};
  // The event's own button state stays 0. The motion counts as a drag only because the press
  // before it has been seen.
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 6;
  e.motion.y = 9;
  push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 8;
  e.button.y = 10;
  push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;  // no button down: not a touch
  e.motion.x = 1;
  e.motion.y = 1;
  push(e);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  push(e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  push(e);
  push(e);  // a second minimise is not a second background
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  push(e);
  // One poll handles the whole queue: eight events go in and six calls come out, as the loose
  // motion and the second minimise yield nothing. It returns true because none of them asks to
  // quit.
  EXPECT_TRUE(w->pollEvents());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"began 0 5,7", "moved 0 6,9", "ended 0 8,10", "back",
                                                 "background", "foreground"}));
  e = SDL_Event{};
  e.type = SDL_QUIT;
  push(e);
  // False is the signal to stop the loop.
  EXPECT_FALSE(w->pollEvents());
  // The scene and its layer must go while app is alive, since the layer holds a pointer to the
  // app's list.
  d.reset();
  engine::AutoreleasePool::instance().drain();
}

}  // namespace
