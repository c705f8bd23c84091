// The director's frame loop, input dispatch and the application delegate.
#include "engine/Director.h"

#include <chrono>
#include <thread>

#include "engine/AutoreleasePool.h"
#include "engine/GL.h"
#include "engine/GLState.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "engine/Thread.h"
#include "engine/ThreadCheck.h"

namespace engine {

// Runs the frame loop, switches scenes, passes input to layers and starts the application.
// runWithScene() only queues a scene; the next drawScene() swaps it in, draws it and drains the
// autorelease pool. mainLoop() repeats that at the set interval, while runFrames() does so without
// waiting. Touches go through dispatchTouches(), which matches finger ids with the Touch objects
// in touchesDown_ before calling the layers' hooks. setOpenGLView() has to come first, as it marks
// the main thread that the other calls check for.
Director& Director::instance() {
  static Director* director = new Director();
  return *director;
}

void Director::setOpenGLView(GLView* view) {
  // Comes first because the GL set-up below goes through setters that assert the main thread.
  markMainThread();
  assignRetained(view_, view);
  // GL calls need a current context, so the default state is applied only when makeCurrent()
  // succeeds.
  if (view_ && view_->makeCurrent()) applyDefaultGLState();
}

Size Director::winSizeInPixels() const { return view_ ? view_->frameSizeInPixels() : Size(); }

void Director::applyDefaultGLState() {
  setDepthTest(false);
  setAlphaBlending(true);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  Size s = winSizeInPixels();
  glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
  // One unit is one pixel, with the origin at the bottom-left; z between -1024 and 1024 is kept.
  matrix::setProjection(Mat4::orthographic(0, s.width, 0, s.height, -1024.0f, 1024.0f));
  matrix::loadIdentity();
}

void Director::setAnimationInterval(double seconds) {
  QND_ASSERT_MAIN_THREAD();
  // Zero or a negative interval is ignored and the previous one stays.
  if (seconds > 0) interval_ = seconds;
}

void Director::runWithScene(Scene* scene) {
  QND_ASSERT_MAIN_THREAD();
  if (!scene) return;
  // A second call before the next frame replaces the queued scene, which is then never entered.
  assignRetained(next_, scene);
  startAnimation();
}

void Director::setAlphaBlending(bool on) {
  QND_ASSERT_MAIN_THREAD();
  if (on) {
    glEnable(GL_BLEND);
    // The source factor is ONE because colours arrive already multiplied by their alpha.
    blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

void Director::setDepthTest(bool on) {
  QND_ASSERT_MAIN_THREAD();
  if (on)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void Director::drawScene() {
  QND_ASSERT_MAIN_THREAD();
  if (next_) {
    Scene* old = running_;
    // The reference held by next_ moves to running_, so no retain is needed. next_ is cleared
    // before the hooks run, so a hook that calls runWithScene() queues its scene for the following
    // frame.
    running_ = next_;
    next_ = nullptr;
    if (old) {
      // running_ already points at the new scene while the old one exits.
      old->onExit();
      old->release();
    }
    running_->onEnter();
  }
  if (view_) {
    Size s = winSizeInPixels();
    // Set in each frame, so a change in the view's size takes effect without another call.
    glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
    matrix::setProjection(Mat4::orthographic(0, s.width, 0, s.height, -1024.0f, 1024.0f));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  matrix::loadIdentity();
  if (running_) {
    // The push and pop keep the scene's transforms from leaking into the base matrix.
    matrix::push();
    running_->visit();
    matrix::pop();
  }
  if (view_) view_->swapBuffers();
  // Drained last, so objects autoreleased during the frame live until it has been drawn and
  // swapped.
  AutoreleasePool::instance().drain();
  ++frames_;
}

int Director::runFrames(int n) {
  QND_ASSERT_MAIN_THREAD();
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    // The flag is read at each tick: if the third of five frames stops the animation, the result
    // is 3.
    if (!animating_) continue;
    drawScene();
    ++drawn;
  }
  return drawn;
}

long long Director::mainLoop(const LoopHooks& hooks) {
  QND_ASSERT_MAIN_THREAD();
  using clock = std::chrono::steady_clock;
  // An end() called before the loop starts is forgotten.
  quit_ = false;
  auto next = clock::now();
  long long tick = 0;
  while (true) {
    ++tick;
    // A quit here skips both hooks and the frame, but the tick is already counted: quitting on the
    // fifth poll returns 5.
    if (view_ && !view_->pollEvents()) break;
    if (hooks.beforeFrame) hooks.beforeFrame(tick);
    if (animating_) drawScene();
    // afterFrame runs even when end() was called during this tick, since it is tested before
    // quit_.
    if ((hooks.afterFrame && !hooks.afterFrame(tick)) || quit_) break;
    if (!hooks.paced) continue;
    // Deadlines add up from the previous deadline, not from the frame's end, so small sleep errors
    // do not build up. At 1/60 s, a 10 ms frame waits about 6.7 ms; a 40 ms frame has missed its
    // deadline, so counting restarts from now.
    next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(interval_));
    auto now = clock::now();
    if (next > now)
      std::this_thread::sleep_until(next);
    else
      next = now;  // a slow frame does not make the following ones rush
  }
  quit_ = false;
  return tick;
}

void Director::mainLoop() { mainLoop(LoopHooks()); }

namespace {

// Every layer below node that wants the input, in child order (depth first).
void collectLayers(Node* node, bool touches, std::vector<Layer*>& out) {
  // With no running scene the root is null and no layer is collected.
  if (!node) return;
  if (auto* layer = dynamic_cast<Layer*>(node)) {
    // The flag decides only for this layer; its children are searched even when it does not want
    // the input.
    if (touches ? layer->isTouchEnabled() : layer->isKeypadEnabled()) out.push_back(layer);
  }
  for (Object* o : node->children()->snapshot()) collectLayers(static_cast<Node*>(o), touches, out);
}

// Calls fn on each wanting layer; each is kept alive through its call even
// when a hook removes it from the scene.
template <class Fn>
void forEachLayer(Node* root, bool touches, Fn fn) {
  std::vector<Layer*> layers;
  // The list is complete before the first hook runs, so a layer added by a hook waits for the next
  // event, and one removed by a hook still gets this call.
  collectLayers(root, touches, layers);
  for (Layer* l : layers) l->retain();
  for (Layer* l : layers) fn(l);
  for (Layer* l : layers) l->release();
}

Touch* findTouch(Array* down, int id) {
  for (Object* o : *down) {
    auto* t = static_cast<Touch*>(o);
    if (t->id() == id) return t;
  }
  return nullptr;
}

}  // namespace

void Director::dispatchTouches(Phase phase, const std::vector<TouchInput>& inputs) {
  QND_ASSERT_MAIN_THREAD();
  // Created on first use and then kept; reset() only empties it.
  if (!touchesDown_) touchesDown_ = Array::createRetained();
  Array* set = Array::create();
  for (const TouchInput& in : inputs) {
    Point at(in.x, in.y);
    Touch* t = findTouch(touchesDown_, in.id);
    if (phase == Phase::Began) {
      if (t) continue;
      t = new Touch(in.id, at);
      touchesDown_->addObject(t);
      // The new touch has a count of 1 and the array adds another; this release leaves the array
      // as its owner.
      t->release();
    } else {
      // If an id occurs twice in one batch, the first position counts and the later one is
      // skipped.
      if (!t || set->containsObject(t)) continue;
      t->moveTo(at);
    }
    if (!set->containsObject(t)) set->addObject(t);
  }
  if (set->empty()) return;
  // The set keeps the ended touches alive through the hooks.
  if (phase == Phase::Ended || phase == Phase::Cancelled)
    for (Object* o : *set) touchesDown_->removeObject(o);
  // Ended and cancelled touches have already left touchesDown_, so a hook that begins a touch with
  // the same id gets a new Touch.
  forEachLayer(running_, true, [&](Layer* l) {
    switch (phase) {
      case Phase::Began:
        l->OnTouchesBegan(set);
        break;
      case Phase::Moved:
        l->OnTouchesMoved(set);
        break;
      case Phase::Ended:
        l->OnTouchesEnded(set);
        break;
      case Phase::Cancelled:
        l->OnTouchesCancelled(set);
        break;
    }
  });
}

void Director::handleTouchesBegan(const std::vector<TouchInput>& t) { dispatchTouches(Phase::Began, t); }
void Director::handleTouchesMoved(const std::vector<TouchInput>& t) { dispatchTouches(Phase::Moved, t); }
void Director::handleTouchesEnded(const std::vector<TouchInput>& t) { dispatchTouches(Phase::Ended, t); }
void Director::handleTouchesCancelled(const std::vector<TouchInput>& t) {
  dispatchTouches(Phase::Cancelled, t);
}

void Director::handleBackKey() {
  QND_ASSERT_MAIN_THREAD();
  // Each layer with the keypad enabled is called; none can stop the key from reaching the others.
  forEachLayer(running_, false, [](Layer* l) { l->OnBackKey(); });
}

bool Director::saveScreenshot(const std::string& path) {
  QND_ASSERT_MAIN_THREAD();
  Size s = winSizeInPixels();
  int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
  std::vector<uint8_t> pixels;
  if (!view_ || !GLView::readPixels(0, 0, w, h, pixels)) {
    log("Director: cannot read the frame for \"%s\"", path.c_str());
    return false;
  }
  // GL returns the bottom row first, while PNG stores the top row first.
  flipRows(pixels, w, h);
  // The frame holds premultiplied colours, but PNG expects straight alpha.
  unpremultiplyAlpha(pixels);
  if (!savePNG(path, pixels.data(), w, h)) {
    log("Director: cannot write \"%s\"", path.c_str());
    return false;
  }
  return true;
}

void Director::reset() {
  QND_ASSERT_MAIN_THREAD();
  if (running_) {
    // onExit() runs while running_ is still set, so the hook can reach its scene through the
    // director.
    running_->onExit();
    running_->release();
    running_ = nullptr;
  }
  // The queued scene was never entered, so it is released without onExit().
  safeRelease(next_);
  next_ = nullptr;
  if (touchesDown_) touchesDown_->removeAllObjects();
  safeRelease(view_);
  view_ = nullptr;
  animating_ = false;
  quit_ = false;
  frames_ = 0;
  interval_ = 1.0 / 60.0;
  matrix::reset();
}

// ---- Application

namespace {
Application* gApplication = nullptr;
}

// The newest instance takes over as the shared one.
Application::Application() { gApplication = this; }

Application::~Application() {
  // With A made before B, destroying A leaves B registered.
  if (gApplication == this) gApplication = nullptr;
}

Application* Application::sharedApplication() { return gApplication; }

int Application::run() {
  // A failed launch returns 1 without entering the loop.
  if (!OnLaunchFinished()) return 1;
  Director::instance().mainLoop();
  return 0;
}

}  // namespace engine
