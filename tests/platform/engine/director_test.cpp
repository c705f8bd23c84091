// test-labels: gl
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/MatrixStack.h"
#include "engine/Primitives.h"
#include "engine/Scene.h"

namespace {

using engine::Director;
using gltest::HeadlessGL;
using gltest::Rgba;

// Counts destructions.
struct Probe : engine::Object {
  // The counter is borrowed and written by the destructor, so it must outlive the probe. Tests
  // with a local counter therefore let a frame drain the pool before they return.
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  int* deaths_;
};

// A layer that writes down every hook call.
struct RecordingLayer : engine::Layer {
  // Borrowed, never freed here. The exit hook writes to it too, so the journal has to live until
  // the director has let go of the layer's scene.
  std::vector<std::string>* journal;
  std::string tag;
  // Null means that nobody counts this layer's destruction.
  int* deaths = nullptr;
  // Plain pointers without a retain, replaced at each touch call. A test that needs a touch after
  // its finger has gone up must retain it itself.
  std::vector<engine::Touch*> lastSet;
  std::vector<int> lastIds;
  // Optional hooks, called after the journal entry is written and given the layer itself. An empty
  // function is skipped.
  std::function<void(RecordingLayer*)> onDraw;
  std::function<void(RecordingLayer*)> onTouch;

  RecordingLayer(std::vector<std::string>* j, std::string t) : journal(j), tag(std::move(t)) {}
  ~RecordingLayer() override {
    if (deaths) ++*deaths;
  }
  void note(const std::string& what) { journal->push_back(tag + ":" + what); }
  void SetUpDisplay() override {
    // The base step runs before the note. Swapping the two would journal a parent ahead of its
    // children, as A:enter before A.inner:enter.
    engine::Layer::SetUpDisplay();
    note("enter");
  }
  void onExit() override {
    engine::Layer::onExit();
    note("exit");
  }
  // Only this layer's own drawing is noted. Children are not visited from here, yet their draw
  // entries follow, because the engine walks the tree.
  void DrawFrame() override {
    note("draw");
    if (onDraw) onDraw(this);
  }
  // All four touch hooks end up here. The call leaves the touches in lastSet, their ids in lastIds
  // and one journal entry such as "L:moved[9,7]", with the ids in the order of the array.
  void record(const char* phase, engine::Array* touches) {
    lastSet.clear();
    lastIds.clear();
    std::string ids;
    for (engine::Object* o : *touches) {
      // The cast is unchecked, so it relies on the director passing arrays that hold nothing but
      // touches.
      auto* t = static_cast<engine::Touch*>(o);
      lastSet.push_back(t);
      lastIds.push_back(t->id());
      ids += (ids.empty() ? "" : ",") + std::to_string(t->id());
    }
    note(std::string(phase) + "[" + ids + "]");
    // The hook comes last because it may take the layer out of its scene; no member is used after
    // it returns.
    if (onTouch) onTouch(this);
  }
  void OnTouchesBegan(engine::Array* t) override { record("began", t); }
  void OnTouchesMoved(engine::Array* t) override { record("moved", t); }
  void OnTouchesEnded(engine::Array* t) override { record("ended", t); }
  void OnTouchesCancelled(engine::Array* t) override { record("cancelled", t); }
  void OnBackKey() override { note("back"); }
};

// Each test starts from a director without view or scene.
class DirectorFrames : public ::testing::Test {
 protected:
  // The director is one shared instance, so a scene, a frame count or a finger still down from an
  // earlier test would otherwise carry over.
  void SetUp() override { Director::instance().reset(); }
  void TearDown() override {
    // Reset comes before the drain so that objects the director hands to the pool are freed as
    // well. Both run while the journal member still exists, which gives exit notes a place to go.
    Director::instance().reset();
    engine::AutoreleasePool::instance().drain();
  }
  // A scene holding one new layer (owned by the scene).
  RecordingLayer* runScene(const std::string& tag = "L") {
    auto* scene = engine::Scene::create();
    auto* layer = new RecordingLayer(&journal, tag);
    scene->addChild(layer);
    // Creation gave one reference and addChild took another. Dropping the first leaves the scene
    // as sole owner, so the returned pointer is borrowed and dies with the scene.
    layer->release();
    Director::instance().runWithScene(scene);
    return layer;
  }
  std::vector<std::string> journal;
};

TEST_F(DirectorFrames, SceneIsEnteredOnTheNextFrameThenDrawnEveryFrame) {
  RecordingLayer* layer = runScene();
  // Handing over a scene only queues it. No hook has run and there is no running scene until a
  // frame is drawn, although the director already counts as animating.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(Director::instance().runningScene(), nullptr);
  EXPECT_FALSE(layer->isRunning());
  EXPECT_TRUE(Director::instance().isAnimating());
  Director::instance().drawScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"L:enter", "L:draw"}));
  EXPECT_TRUE(layer->isRunning());
  ASSERT_NE(Director::instance().runningScene(), nullptr);
  Director::instance().drawScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"L:enter", "L:draw", "L:draw"}));
  // The frame that entered the scene counts like any other, so two calls of drawScene give 2.
  EXPECT_EQ(Director::instance().frameCount(), 2);
}

TEST_F(DirectorFrames, ReplacingTheSceneExitsAndFreesTheOldOneAtTheNextFrame) {
  int deaths = 0;
  RecordingLayer* first = runScene("A");
  first->deaths = &deaths;
  Director::instance().drawScene();
  runScene("B");
  // Queuing B leaves A alive and running; the switch happens inside the next drawScene.
  EXPECT_EQ(deaths, 0);
  Director::instance().drawScene();
  // A leaves before B enters, and the frame that makes the switch draws B alone: there is no
  // second A:draw.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:enter", "A:draw", "A:exit", "B:enter", "B:draw"}));
  // The test drains nothing itself, so the frame must have dropped the last reference to A.
  EXPECT_EQ(deaths, 1);
}

TEST_F(DirectorFrames, StoppedAnimationDrawsNoFramesUntilStartedAgain) {
  runScene();
  // runFrames returns the number of frames really drawn, here 3, then 0 while stopped, then 2
  // after the restart.
  EXPECT_EQ(Director::instance().runFrames(3), 3);
  Director::instance().stopAnimation();
  EXPECT_EQ(Director::instance().runFrames(4), 0);
  EXPECT_EQ(Director::instance().frameCount(), 3);
  Director::instance().startAnimation();
  EXPECT_EQ(Director::instance().runFrames(2), 2);
  // The draws add up as 3 + 0 + 2 = 5, so the stop neither lost the scene nor saved up frames to
  // be drawn later.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "L:draw"), 5);
}

TEST_F(DirectorFrames, AutoreleasePoolIsDrainedAfterEachFrame) {
  int deaths = 0;
  RecordingLayer* layer = runScene();
  (new Probe(&deaths))->autorelease();  // before the frame
  // The lambda refers to the local counter, so the layer must not be drawn once the test body has
  // returned.
  layer->onDraw = [&](RecordingLayer*) { (new Probe(&deaths))->autorelease(); };
  Director::instance().drawScene();
  // One probe was waiting before the frame and one was made while drawing; both are gone when
  // drawScene returns. Three more frames add one each, which gives 5.
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(engine::AutoreleasePool::instance().pending(), 0u);
  Director::instance().runFrames(3);
  EXPECT_EQ(deaths, 5);
}

TEST_F(DirectorFrames, LayersDrawUnderAnIdentityModelViewInChildOrder) {
  auto* scene = engine::Scene::create();
  auto* a = new RecordingLayer(&journal, "A");
  auto* b = new RecordingLayer(&journal, "B");
  auto* inner = new RecordingLayer(&journal, "A.inner");
  a->addChild(inner);
  scene->addChild(a);
  scene->addChild(b);
  // Each layer now has its parent as owner, inner through a and the other two through the scene,
  // so the creating references can go.
  for (auto* l : {a, b, inner}) l->release();
  bool identity = true;
  // The check looks at the matrix first and then moves it on purpose without undoing it. If the
  // engine did not restore the matrix after A, B would see the shift by 5, 5 and fail.
  auto check = [&](RecordingLayer*) {
    const engine::Mat4& m = engine::matrix::modelView();
    const engine::Mat4 id = engine::Mat4::identity();
    // The flag is only ever combined with "and", so one differing element in either layer keeps it
    // false to the end.
    for (int i = 0; i < 16; ++i) identity = identity && m.m[i] == id.m[i];
    // A layer that leaves the matrix moved does not move its siblings.
    engine::matrix::translate(5, 5, 0);
  };
  // The inner layer gets no check, because it is drawn after its parent's hook has moved the
  // matrix.
  a->onDraw = b->onDraw = check;
  Director::instance().runWithScene(scene);
  Director::instance().drawScene();
  // Each test layer notes its enter after the engine's enter step, which
  // enters its children first.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.inner:enter", "A:enter", "B:enter", "A:draw",
                                               "A.inner:draw", "B:draw"}));
  EXPECT_TRUE(identity);
  // Depth 0 after the frame shows that every push made while drawing was matched by a pop.
  EXPECT_EQ(engine::matrix::depth(), 0);
}

// One finger keeps one Touch object, and its id, from began to ended.
TEST_F(DirectorFrames, TouchesKeepTheirIdentityFromBeganToEnded) {
  RecordingLayer* layer = runScene();
  layer->setTouchEnabled(true);
  Director& d = Director::instance();
  d.drawScene();
  // Drops the enter and draw entries so that the later journal checks see touch entries alone.
  journal.clear();

  d.handleTouchesBegan({{7, 10, 20}});
  ASSERT_EQ(layer->lastSet.size(), 1u);
  engine::Touch* seven = layer->lastSet[0];
  seven->retain();  // as a layer's own list of active touches would
  EXPECT_EQ(seven->locationInView(), engine::Point(10, 20));

  d.handleTouchesMoved({{7, 15, 25}});
  ASSERT_EQ(layer->lastSet.size(), 1u);
  EXPECT_EQ(layer->lastSet[0], seven);
  EXPECT_EQ(seven->locationInView(), engine::Point(15, 25));
  // The previous location is the one before the latest event, so a layer can compute the step:
  // (15, 25) - (10, 20) = (5, 5).
  EXPECT_EQ(seven->previousLocationInView(), engine::Point(10, 20));

  d.handleTouchesBegan({{9, 100, 50}, {7, 0, 0}});  // 7 is already down: only 9 begins
  EXPECT_EQ(layer->lastIds, (std::vector<int>{9}));
  // This pointer needs no retain, because it is only compared while finger 9 is still down.
  engine::Touch* nine = layer->lastSet[0];

  d.handleTouchesMoved({{9, 101, 51}, {7, 16, 26}});
  // The set follows the order of the event, 9 then 7, although 7 went down first.
  EXPECT_EQ(layer->lastSet, (std::vector<engine::Touch*>{nine, seven}));

  d.handleTouchesEnded({{7, 17, 27}});
  EXPECT_EQ(layer->lastSet, (std::vector<engine::Touch*>{seven}));
  // The final position is stored before the ended hook is called, so a layer can read where the
  // finger was lifted.
  EXPECT_EQ(seven->locationInView(), engine::Point(17, 27));

  journal.clear();
  d.handleTouchesMoved({{7, 1, 1}});   // no longer down: nothing delivered
  d.handleTouchesEnded({{42, 1, 1}});  // never down
  EXPECT_TRUE(journal.empty());

  d.handleTouchesMoved({{9, 102, 52}});
  EXPECT_EQ(layer->lastSet, (std::vector<engine::Touch*>{nine}));
  d.handleTouchesCancelled({{9, 103, 53}});
  EXPECT_EQ(journal.back(), "L:cancelled[9]");

  // The same finger id going down again is a new touch.
  d.handleTouchesBegan({{7, 3, 4}});
  EXPECT_EQ(layer->lastIds, (std::vector<int>{7}));
  EXPECT_EQ(seven->locationInView(), engine::Point(17, 27));  // the old one is untouched
  // Balances the retain above; until here the ended touch had to stay readable.
  seven->release();
}

TEST_F(DirectorFrames, InputReachesOnlyLayersThatEnabledIt) {
  auto* scene = engine::Scene::create();
  auto* touchy = new RecordingLayer(&journal, "T");
  auto* keys = new RecordingLayer(&journal, "K");
  auto* deaf = new RecordingLayer(&journal, "D");
  touchy->setTouchEnabled(true);
  keys->setKeypadEnabled(true);
  scene->addChild(touchy);
  scene->addChild(keys);
  scene->addChild(deaf);
  for (auto* l : {touchy, keys, deaf}) l->release();
  Director& d = Director::instance();
  // Input is dropped both when there is no scene and when one is merely queued. Neither case may
  // crash or be replayed once the scene runs.
  d.handleTouchesBegan({{1, 0, 0}});  // no running scene yet
  d.handleBackKey();
  d.runWithScene(scene);
  d.handleBackKey();  // still not running
  EXPECT_TRUE(journal.empty());
  d.drawScene();
  journal.clear();
  // A new finger id keeps the result independent of whether finger 1, pressed before the scene
  // ran, is still remembered as down.
  d.handleTouchesBegan({{2, 5, 5}});
  d.handleBackKey();
  // T gets the touch and K the back key, each exactly once. D enabled neither and stays silent.
  EXPECT_EQ(journal, (std::vector<std::string>{"T:began[2]", "K:back"}));
}

TEST_F(DirectorFrames, ALayerMayLeaveTheSceneFromItsTouchHook) {
  int deaths = 0;
  RecordingLayer* layer = runScene();
  layer->deaths = &deaths;
  layer->setTouchEnabled(true);
  Director::instance().drawScene();
  layer->onTouch = [](RecordingLayer* self) {
    // The scene may hold the only reference, so removal could destroy the layer in the middle of
    // its own hook. The extra reference keeps self valid for the check after removeChild.
    self->retain();
    Director::instance().runningScene()->removeChild(self);
    EXPECT_FALSE(self->isRunning());
    self->release();
  };
  Director::instance().handleTouchesBegan({{1, 1, 1}});
  // From here on the local layer pointer dangles. The layer is already freed when the input call
  // returns, without waiting for a frame.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(Director::instance().runningScene()->children()->count(), 0u);
}

struct TestApp : engine::Application {
  std::vector<std::string> calls;
  bool launchResult = true;
  // Counted down by the layer's draw hook, so it is 0 after a run that reached its end.
  int framesBeforeEnd = 3;
  bool OnLaunchFinished() override {
    calls.push_back("launch");
    // Refusing before the director is touched leaves no scene behind, so a failed launch can be
    // checked by its frame count.
    if (!launchResult) return false;
    Director& d = Director::instance();
    d.setAnimationInterval(0.001);
    auto* scene = engine::Scene::create();
    auto* layer = new RecordingLayer(&journal, "App");
    // The hook captures the app, and the layer also writes to the app's journal. The scene must
    // therefore be gone before the app is destroyed.
    layer->onDraw = [this](RecordingLayer*) {
      // The count goes 3, 2, 1, 0, so the third frame ends the loop. Later frames would make it
      // negative and not call end again.
      if (--framesBeforeEnd == 0) Director::instance().end();
    };
    scene->addChild(layer);
    layer->release();
    d.runWithScene(scene);
    return true;
  }
  void OnEnterBackground() override { calls.push_back("background"); }
  void OnEnterForeground() override { calls.push_back("foreground"); }
  std::vector<std::string> journal;
};

TEST_F(DirectorFrames, ApplicationRunLaunchesThenLoopsUntilEnd) {
  {
    // The inner scope destroys the app before the check that no shared application is left.
    // Constructing the app is enough to register it.
    TestApp app;
    EXPECT_EQ(engine::Application::sharedApplication(), &app);
    EXPECT_EQ(app.run(), 0);
    // A run calls neither the background nor the foreground hook by itself; the two entries below
    // come from direct calls.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch"}));
    EXPECT_EQ(Director::instance().frameCount(), 3);
    EXPECT_DOUBLE_EQ(Director::instance().animationInterval(), 0.001);
    app.OnEnterBackground();
    app.OnEnterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
    Director::instance().reset();  // the scene's layer writes into the app's journal
  }
  EXPECT_EQ(engine::Application::sharedApplication(), nullptr);
  TestApp failing;
  failing.launchResult = false;
  // A refused launch makes run return 1 instead of 0, with no frame drawn.
  EXPECT_EQ(failing.run(), 1);
  EXPECT_EQ(Director::instance().frameCount(), 0);
}

TEST_F(DirectorFrames, AnimationIntervalIgnoresNonPositiveValues) {
  Director::instance().setAnimationInterval(0.5);
  Director::instance().setAnimationInterval(0);
  Director::instance().setAnimationInterval(-1);
  // Zero and negative values leave the last valid interval in place instead of restoring a
  // default.
  EXPECT_DOUBLE_EQ(Director::instance().animationInterval(), 0.5);
}

// With a GL view: each frame starts black and shows what the layers drew.
class DirectorGL : public HeadlessGL {};

TEST_F(DirectorGL, EachFrameClearsToBlackThenShowsTheLayersDrawing) {
  std::vector<std::string> journal;
  auto* scene = engine::Scene::create();
  auto* layer = new RecordingLayer(&journal, "L");
  int frame = 0;
  // The first frame draws a square over x 0 to 40 and the next one over x 100 to 140. The spot
  // that was yellow must then be black, which fails if the second frame does not clear.
  layer->onDraw = [&](RecordingLayer*) {
    ++frame;
    const engine::Point left[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const engine::Point right[4] = {{100, 0}, {140, 0}, {140, 40}, {100, 40}};
    engine::drawSolidPoly(frame == 1 ? left : right, 4, engine::Color4F(1, 1, 0, 1));
  };
  scene->addChild(layer);
  layer->release();
  glClearColor(0, 0, 1, 1);  // a stale clear colour must not leak into frames
  glClear(GL_COLOR_BUFFER_BIT);
  Director::instance().runWithScene(scene);
  Director::instance().drawScene();
  EXPECT_PIXEL(20, 20, (Rgba{255, 255, 0, 255}), 0);
  EXPECT_PIXEL(120, 20, (Rgba{0, 0, 0, 255}), 0);
  // This pixel lies outside both squares, so it would show the blue set above if the director
  // cleared with the colour it found.
  EXPECT_PIXEL(80, 100, (Rgba{0, 0, 0, 255}), 0);
  Director::instance().drawScene();
  saveFrame("director_second_frame");
  EXPECT_PIXEL(20, 20, (Rgba{0, 0, 0, 255}), 0);
  EXPECT_PIXEL(120, 20, (Rgba{255, 255, 0, 255}), 0);
  Director::instance().reset();  // the layer writes into this test's journal
}

}  // namespace
