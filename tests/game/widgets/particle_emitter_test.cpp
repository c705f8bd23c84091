// test-labels: gl
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkDrawing.h"
#include "TestSupport.h"
#include "framework/EngineUtils.h"
#include "framework/QNDParticleEmitter.h"
#include "game/widgets/BingoParticleEmitter.h"

namespace {

using engine::Point;
using quandor::EngineUtils;
using quandor::QNDParticleEmitter;

// "glow": 40 white-to-orange particles a second-long, spreading slowly from
// the source, with the texture dot.png beside the list.
std::string particles(const std::string& name) {
  // The name may come without an extension, as the emitter finds glow.plist when given "glow".
  return testsupport::sourceDir() + "/tests/fixtures/framework/particles/" + name;
}

// EngineUtils is one shared object, so these values stay until they are set again. That is why the
// fixture restores them both before and after a test.
void setDisplay(bool hd, float scale) {
  EngineUtils* e = EngineUtils::GetInstance();
  e->setIsHDDisplay(hd);
  e->setResolutionHandler(scale);
  e->setScreenZoomFactor(1.0f);
}

class ParticleEmitter : public gltest::HeadlessGL {
 protected:
  void SetUp() override {
    gltest::HeadlessGL::SetUp();
    setDisplay(false, 1.0f);
  }
  void TearDown() override {
    setDisplay(false, 1.0f);
    gltest::HeadlessGL::TearDown();
  }
  static void drawFrame(const std::vector<QNDParticleEmitter*>& emitters) { fwdraw::drawFrame(emitters); }
  static void run(QNDParticleEmitter* e, int steps) {
    // Time is simulated in steps of a thirtieth of a second, so 30 steps make one second however
    // fast the test runs.
    for (int i = 0; i < steps; ++i) e->updateWithDelta(1.0f / 30);
  }
  static int lit(int x, int y, int w, int h) { return fwdraw::litPixels(x, y, w, h); }
};

TEST_F(ParticleEmitter, DrawsItsParticlesAroundItsPosition) {
  auto* glow = new QNDParticleEmitter(particles("glow"));
  ASSERT_TRUE(glow->getEngineParticleSystem()->loaded());
  EXPECT_FLOAT_EQ(glow->GetX(), 100);  // where a new emitter is placed
  glow->SetPosition(40, 60);
  glow->setActive(true);
  run(glow, 30);
  ASSERT_GT(glow->getEngineParticleSystem()->getParticleCount(), 10u);

  // Invisible: alpha 0, yet the particles still draw.
  auto* hidden = new QNDParticleEmitter(particles("glow"), true);
  hidden->SetPosition(120, 60);
  // Hiding sets the object's alpha to 0, but the particles do not take their visibility from it,
  // as the lit pixels around (120, 60) show.
  hidden->SetVisible(false);
  EXPECT_FLOAT_EQ(hidden->GetAlpha(), 0);
  run(hidden, 30);

  // Switched off by hand so that finding it on after the frame shows that drawing turned it on.
  glDisable(GL_BLEND);
  drawFrame({glow, hidden});
  saveFrame("framework_particle_emitter");

  // The two boxes of 40 by 40 are centred on the emitters at (40, 60) and (120, 60). The two after
  // them lie away from both and must stay dark.
  EXPECT_GT(lit(20, 40, 40, 40), 50);
  EXPECT_GT(lit(100, 40, 40, 40), 50);
  EXPECT_EQ(lit(0, 100, 20, 20), 0);
  EXPECT_EQ(lit(70, 0, 20, 20), 0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));  // the director's blending is back on
  // The base drew no quad for the emitter and keeps it hidden.
  EXPECT_FALSE(glow->IsVisible());
  glow->release();
  hidden->release();
}

TEST_F(ParticleEmitter, ActiveFlagStopsAndRestartsTheEffect) {
  auto* glow = new QNDParticleEmitter(particles("glow"));
  EXPECT_TRUE(glow->getActive());  // a new system runs
  run(glow, 20);
  const size_t alive = glow->getEngineParticleSystem()->getParticleCount();
  ASSERT_GT(alive, 0u);

  // Stopping ends the emission but does not clear the system: the count is unchanged right after
  // it and falls to 0 only as the particles age.
  glow->setActive(false);
  EXPECT_FALSE(glow->getActive());
  EXPECT_FALSE(glow->getEngineParticleSystem()->isActive());
  EXPECT_EQ(glow->getEngineParticleSystem()->getParticleCount(), alive);  // alive ones live on
  // Two simulated seconds with nothing new emitted are enough for the last particle to die.
  run(glow, 60);
  EXPECT_EQ(glow->getEngineParticleSystem()->getParticleCount(), 0u);

  glow->setActive(true);  // from its first particle again
  EXPECT_TRUE(glow->getEngineParticleSystem()->isActive());
  EXPECT_EQ(glow->getEngineParticleSystem()->getParticleCount(), 0u);
  // Goes through the object's own Update instead of updateWithDelta. A single step of 0.1 seconds
  // already emits particles.
  glow->Update(0.1);
  EXPECT_GT(glow->getEngineParticleSystem()->getParticleCount(), 0u);

  glow->stopParticleEmitter();
  EXPECT_FALSE(glow->getEngineParticleSystem()->isActive());
  // The angle set on the object is handed on to the particle system, even while that is stopped.
  glow->SetAngle(45);
  EXPECT_FLOAT_EQ(glow->getEngineParticleSystem()->getAngle(), 45);
  glow->release();
}

TEST_F(ParticleEmitter, ZoomScalesParticlesOnlyOnALayer) {
  struct Case {
    bool layered;
    float particleScale;  // object scale 1.5, zoom 2
  } cases[] = {{false, 1.5f}, {true, 3.0f}};
  // On layer 0 the particles keep the object's scale of 1.5. On a layer the zoom of 2 multiplies
  // it, giving 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layered ? "layer 1" : "layer 0");
    auto* glow = new QNDParticleEmitter(particles("glow"));
    glow->SetScalingFactor(1.5f);
    EXPECT_FLOAT_EQ(glow->getEngineParticleSystem()->getScaleX(), 1.5f);
    if (c.layered) glow->setLayer();
    EXPECT_FLOAT_EQ(glow->GetObjectLayer(), c.layered ? 1 : 0);
    EngineUtils::GetInstance()->setScreenZoomFactor(2.0f);
    // The zoom takes effect through the drawing, so the scale of the system is read only after a
    // frame.
    drawFrame({glow});
    EXPECT_FLOAT_EQ(glow->getEngineParticleSystem()->getScaleX(), c.particleScale);
    EXPECT_FLOAT_EQ(glow->getEngineParticleSystem()->getScaleY(), c.particleScale);
    // The zoom is shared, so it goes back to 1 for the next case. The two axes can then be set
    // apart, and the system takes each value as it is.
    EngineUtils::GetInstance()->setScreenZoomFactor(1.0f);
    glow->SetScaleX(0.5f);
    glow->SetScaleY(0.25f);
    EXPECT_FLOAT_EQ(glow->getEngineParticleSystem()->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(glow->getEngineParticleSystem()->getScaleY(), 0.25f);
    EXPECT_FLOAT_EQ(glow->GetXScale(), 0.5f);
    glow->release();
  }
}

TEST_F(ParticleEmitter, BadListsGiveAnEmitterThatDrawsNothing) {
  for (const std::string& name : {particles("broken"), particles("absent")}) {
    SCOPED_TRACE(name);
    // Made anew for each name, so the message found must come from this emitter and not from the
    // one before.
    testsupport::LogCapture logs;
    auto* e = new QNDParticleEmitter(name);
    EXPECT_FALSE(e->getEngineParticleSystem()->loaded());
    EXPECT_TRUE(logs.contains("QNDParticleEmitter: the particle list"));
    // An emitter whose list did not load must still accept the usual calls. Placing, starting,
    // stepping, scaling and drawing it all go through, and not one pixel of the whole frame is
    // lit.
    e->SetPosition(80, 60);
    e->setActive(true);
    run(e, 30);
    e->SetScalingFactor(2);
    drawFrame({e});
    EXPECT_EQ(lit(0, 0, kWidth, kHeight), 0);
    e->release();
  }
}

TEST_F(ParticleEmitter, PackagedListFindsItsTextureInThePackage) {
  testsupport::TempDir dir;
  // The list and its texture sit in the same folder of the package, because the texture is looked
  // for beside the list.
  fwdraw::PackageScope package(dir.file("package.zip"),
                               {{"effects/glow.plist", testsupport::readFile(particles("glow.plist"))},
                                {"effects/dot.png", testsupport::readFile(particles("dot.png"))}});
  testsupport::LogCapture logs;
  auto* glow = new QNDParticleEmitter("effects/glow");
  ASSERT_TRUE(glow->getEngineParticleSystem()->loaded());
  glow->SetPosition(80, 60);
  run(glow, 30);
  drawFrame({glow});
  EXPECT_GT(lit(60, 40, 40, 40), 50);
  // The emitter logs under its own name when something fails, so silence here covers the texture
  // as well as the list.
  EXPECT_FALSE(logs.contains("QNDParticleEmitter"));
  glow->release();
}

TEST_F(ParticleEmitter, GameEmitterMovesItsSourceInDesignPoints) {
  struct Case {
    bool hd;
    float scale;
    Point source;  // for (10, 5)
  } cases[] = {{false, 1, {10, 5}}, {true, 1, {20, 10}}, {true, 0.5f, {10, 5}}, {false, 2, {20, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hd) + " " + std::to_string(c.scale));
    // The display is set before the emitter is made. The expected source is the point times the
    // scale, doubled on an HD display: (10, 5) at HD and scale 1 gives (20, 10), and at HD and 0.5
    // it stays (10, 5).
    setDisplay(c.hd, c.scale);
    auto* e = new gvb::BingoParticleEmitter(particles("glow"));
    // Unlike the base emitter, which starts at x = 100, this one starts at the origin, so its
    // source position alone decides where it draws.
    EXPECT_FLOAT_EQ(e->GetX(), 0);
    EXPECT_FLOAT_EQ(e->GetY(), 0);
    EXPECT_EQ(e->getParticleSystem(), e->getEngineParticleSystem());
    e->SetSourcePosition(10, 5);
    EXPECT_EQ(e->getParticleSystem()->getSourcePosition(), c.source);
    e->release();
  }
}

TEST_F(ParticleEmitter, GameEmitterDrawsAtItsSource) {
  // The HD factor 2 times the scale 0.5 is 1, so the source (120, 30) is also the centre of the
  // box checked for lit pixels below.
  setDisplay(true, 0.5f);  // design points are window pixels here
  auto* e = new gvb::BingoParticleEmitter(particles("glow"));
  e->SetSourcePosition(120, 30);
  e->setActive(true);
  run(e, 30);
  drawFrame({e});
  saveFrame("framework_bingo_particle_emitter");
  EXPECT_GT(lit(100, 10, 40, 40), 50);
  EXPECT_EQ(lit(0, 80, 40, 40), 0);
  e->release();
}

}  // namespace
