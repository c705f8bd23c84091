// test-labels: gl
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/PropertyList.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"

namespace {

using engine::ParticleSystemQuad;
using engine::Point;
using gltest::Rgba;

// Builds an absolute location from the source directory, so the tests do not depend on the folder
// they are started in.
std::string fixture(const std::string& name) {
  return testsupport::sourceDir() + "/tests/fixtures/engine/particles/" + name;
}

// Steps the system by dt, n times.
void run(ParticleSystemQuad* ps, float seconds, float dt = 1.0f / 60) {
  // Stopping half a step early keeps rounding in the summed t from adding a step. For 0.25 s at
  // 1/60 the limit is about 0.2417, so t runs from 0 to 14/60 and update is called 15 times.
  for (float t = 0; t < seconds - dt / 2; t += dt) ps->update(dt);
}

float distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class Particles : public ::testing::Test {
 protected:
  // The tests never release the systems they create, so draining the pool lets go of them between
  // tests.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

TEST_F(Particles, ReadsTheListsSettings) {
  ParticleSystemQuad* sparkle = ParticleSystemQuad::createFromFile(fixture("sparkle.plist"));
  ASSERT_TRUE(sparkle->loaded());
  EXPECT_EQ(sparkle->getMode(), ParticleSystemQuad::Mode::Gravity);
  EXPECT_EQ(sparkle->getTotalParticles(), 60);
  EXPECT_FLOAT_EQ(sparkle->getDuration(), -1);
  EXPECT_FLOAT_EQ(sparkle->getEmissionRate(), 50);
  EXPECT_FLOAT_EQ(sparkle->getAngle(), 90);
  EXPECT_EQ(sparkle->getBlendSource(), static_cast<GLenum>(GL_SRC_ALPHA));
  EXPECT_EQ(sparkle->getBlendDestination(), static_cast<GLenum>(GL_ONE));
  // Its named texture is absent, so the embedded one is used.
  EXPECT_EQ(sparkle->textureSource(), "<embedded>");
  EXPECT_TRUE(sparkle->isActive());
  // Being active only means it may emit. Particles appear in update, which has not run yet.
  EXPECT_EQ(sparkle->getParticleCount(), 0u);

  ParticleSystemQuad* ring = ParticleSystemQuad::createFromFile(fixture("ring.plist"));
  ASSERT_TRUE(ring->loaded());
  EXPECT_EQ(ring->getMode(), ParticleSystemQuad::Mode::Radius);
  EXPECT_FLOAT_EQ(ring->getDuration(), 2);
  EXPECT_EQ(ring->textureSource(), fixture("disc.png"));
}

TEST_F(Particles, EmitsAtItsRateUpToTheMaximum) {
  ParticleSystemQuad* ring = ParticleSystemQuad::createFromFile(fixture("ring.plist"));
  // 40 particles living 1 s: 40 per second.
  struct Step {
    float seconds;
    int minCount, maxCount;
  };
  // The runs add up to 0.25, 0.5, 0.95 and 1.45 s. At 40 per second that is 10, 20 and 38
  // particles, then a plateau at 40 where births replace deaths. The lower bounds leave room for a
  // birth or death falling on a step's edge.
  const std::vector<Step> steps = {{0.25f, 9, 10}, {0.25f, 19, 20}, {0.45f, 36, 40}, {0.5f, 36, 40}};
  for (const Step& s : steps) {
    run(ring, s.seconds);
    EXPECT_GE(static_cast<int>(ring->getParticleCount()), s.minCount) << s.seconds;
    EXPECT_LE(static_cast<int>(ring->getParticleCount()), s.maxCount) << s.seconds;
  }
  ring->update(0);
  ring->update(-1);  // no time passes
  EXPECT_LE(ring->getParticleCount(), 40u);
}

TEST_F(Particles, DurationStopRestart) {
  ParticleSystemQuad* ring = ParticleSystemQuad::createFromFile(fixture("ring.plist"));
  // Just past the 2 s duration, so emission has ended while particles born in the last second are
  // still out.
  run(ring, 2.1f);
  EXPECT_FALSE(ring->isActive());  // its 2 s are over
  EXPECT_GT(ring->getParticleCount(), 0u);
  // Brings the total to 3.15 s, past the 3 s at which a particle born at the very end would die.
  run(ring, 1.05f);
  EXPECT_EQ(ring->getParticleCount(), 0u);  // the last ones lived out their second

  // Makes a system active again after its duration ran out here, and after stopSystem further
  // down.
  ring->resetSystem();
  EXPECT_TRUE(ring->isActive());
  run(ring, 0.5f);
  size_t half = ring->getParticleCount();
  // Half a second at 40 per second gives 20, less one for rounding.
  EXPECT_GE(half, 19u);
  ring->stopSystem();
  EXPECT_FALSE(ring->isActive());
  run(ring, 0.7f);
  // 1.2 s after the reset, particles born in the first 0.2 s have passed their 1 s life: about 8
  // of the 20 are gone.
  EXPECT_LT(ring->getParticleCount(), half);  // none new, the oldest died
  // Stop then restart begins again from the first particle.
  ring->resetSystem();
  EXPECT_EQ(ring->getParticleCount(), 0u);
  run(ring, 0.1f);
  EXPECT_GE(ring->getParticleCount(), 3u);
}

TEST_F(Particles, RadiusModeCirclesTheSourceAndShrinks) {
  ParticleSystemQuad* ring = ParticleSystemQuad::createFromFile(fixture("ring.plist"));
  // Off the origin on purpose, so that a ring drawn around the node instead of the source would
  // fail the distance checks.
  ring->setSourcePosition(Point(5, -3));
  run(ring, 0.8f);
  ASSERT_GT(ring->getParticleCount(), 10u);
  for (const auto& p : ring->particleViews()) {
    float d = distance(p.position, Point(5, -3));
    // Orbits must stay between 10 and 40 units from the source, with half a unit of slack.
    EXPECT_GE(d, 10 - 0.5f);
    EXPECT_LE(d, 40 + 0.5f);
    EXPECT_FLOAT_EQ(p.size, 8);    // finishParticleSize -1 keeps the start size
    EXPECT_NEAR(p.r, 0.2f, 1e-4);  // alpha 1: premultiplied equals straight
  }
}

TEST_F(Particles, GravityModeFollowsAngleAndSource) {
  ParticleSystemQuad* sparkle = ParticleSystemQuad::createFromFile(fixture("sparkle.plist"));
  run(sparkle, 0.3f);
  // Keeps the loop below from passing merely because there was nothing to look at.
  ASSERT_GT(sparkle->getParticleCount(), 5u);
  // Angle 90 sends particles towards larger y and 270 towards smaller y. The 2.5 units of slack
  // let a particle lie slightly on the wrong side of the source.
  for (const auto& p : sparkle->particleViews()) EXPECT_GT(p.position.y, -2.5f) << "rising";

  sparkle->resetSystem();
  sparkle->setAngle(270);
  EXPECT_FLOAT_EQ(sparkle->getAngle(), 270);
  run(sparkle, 0.3f);
  for (const auto& p : sparkle->particleViews()) EXPECT_LT(p.position.y, 2.5f) << "falling";

  // Moving the source leaves the particles already out where they were.
  sparkle->resetSystem();
  sparkle->setAngle(90);
  run(sparkle, 0.1f);
  size_t before = sparkle->getParticleCount();
  // The jump of 100 is far wider than the 10 unit window used below, so old and new particles
  // cannot be confused.
  sparkle->setSourcePosition(Point(100, 0));
  run(sparkle, 0.1f);
  size_t nearOld = 0, nearNew = 0;
  for (const auto& p : sparkle->particleViews()) {
    if (std::fabs(p.position.x) < 10) ++nearOld;
    if (std::fabs(p.position.x - 100) < 10) ++nearNew;
  }
  // Holds only if none of the early particles moved along with the source, and none died within
  // these 0.2 s.
  EXPECT_EQ(nearOld, before);
  EXPECT_GT(nearNew, 0u);
}

TEST_F(Particles, BadListsAreLoggedAndStaySafe) {
  testsupport::TempDir dir;
  auto list = [](const std::string& body) {
    return "<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
  };
  // A valid body that cases extend with one bad key, or cut off before the texture key to put
  // embedded image data in its place.
  const std::string ok =
      "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>"
      "<key>textureFileName</key><string>disc.png</string>";
  // textureFileName is looked up beside the list, so the image has to be in the same temporary
  // folder.
  ASSERT_TRUE(testsupport::writeFile(dir.file("disc.png"), testsupport::readFile(fixture("disc.png"))));
  // One faulty list and its outcome: a fragment of the expected log, whether the list counts as
  // loaded, the maximum that results, and whether particles appear within half a second.
  struct Case {
    const char* what;
    std::string file;  // "" for a missing file
    std::string log;
    bool loaded;
    int total;
    bool emits;
  };
  // Only a list that yields no root dictionary stays unloaded. Bad values inside one are replaced
  // or ignored: a maximum of -5 becomes 0 and 1000000000 becomes 10000. Without a lifespan nothing
  // is emitted, but a faulty texture or blend does not stop emission.
  const std::vector<Case> cases = {
      {"missing file", "", "cannot be read; the system stays empty", false, 0, false},
      {"not a plist", "<dict>", "XmlParser:", false, 0, false},
      {"root is an array", "<plist><array/></plist>", "the root value is not a <dict>", false, 0, false},
      {"negative maximum",
       list("<key>maxParticles</key><integer>-5</integer><key>particleLifespan</key>"
            "<real>1</real><key>textureFileName</key><string>disc.png</string>"),
       "maxParticles -5 is negative", true, 0, false},
      {"huge maximum",
       list("<key>maxParticles</key><integer>1000000000</integer><key>particleLifespan</key>"
            "<real>1</real><key>textureFileName</key><string>disc.png</string>"),
       "is above 10000; capped", true, 10000, true},
      {"no lifespan",
       list("<key>maxParticles</key><integer>10</integer>"
            "<key>textureFileName</key><string>disc.png</string>"),
       "particleLifespan is not positive", true, 10, false},
      {"bad blend", list(ok + "<key>blendFuncSource</key><integer>12345</integer>"),
       "are not GL blend factors", true, 10, true},
      {"texture outside the folder",
       list("<key>maxParticles</key><integer>10</integer><key>particleLifespan"
            "</key><real>1</real><key>textureFileName</key><string>../disc.png"
            "</string>"),
       "refused texture file \"../disc.png\"", true, 10, true},
      {"no texture",
       list("<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>"
            "<key>textureFileName</key><string>gone.png</string>"),
       "no usable texture", true, 10, true},
      {"bad base64",
       list(ok.substr(0, ok.find("<key>texture")) + "<key>textureImageData</key><string>@@@@</string>"),
       "textureImageData is not base64", true, 10, true},
      {"corrupt gzip",
       list(ok.substr(0, ok.find("<key>texture")) +
            "<key>textureImageData</key><string>H4sIAAAAAAAAA2ZmZg==</string>"),
       "textureImageData does not inflate", true, 10, true},
      {"not a PNG",
       list(ok.substr(0, ok.find("<key>texture")) +
            "<key>textureImageData</key><string>aGVsbG8gd29ybGQ=</string>"),
       "textureImageData is not a PNG", true, 10, true},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(std::string(c.what) + ".plist");
    // Nothing is written for the missing-file case, so its path names no file.
    if (!c.file.empty()) {
      ASSERT_TRUE(testsupport::writeFile(path, c.file));
    }
    // Made anew for each case and before loading, so a message from an earlier case cannot satisfy
    // this one.
    testsupport::LogCapture logs;
    ParticleSystemQuad* ps = ParticleSystemQuad::createFromFile(path);
    ASSERT_NE(ps, nullptr) << c.what;
    bool found = false;
    // The fragment may be in any of the lines, so a case that logs more than one message still
    // passes.
    for (const auto& l : logs.lines()) found |= l.find(c.log) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << (logs.lines().empty() ? "(no log)" : logs.lines()[0]);
    EXPECT_EQ(ps->loaded(), c.loaded) << c.what;
    EXPECT_EQ(ps->getTotalParticles(), c.total) << c.what;
    run(ps, 0.5f);
    // With 10 particles living 1 s, about 5 are out after half a second, which is enough to tell
    // emitting from not emitting.
    EXPECT_EQ(ps->getParticleCount() > 0, c.emits) << c.what;
    ps->resetSystem();
    ps->stopSystem();
    ps->draw();  // draws nothing without particles, needs no GL
  }
  // Even a null dictionary gives back an object, one that is merely not loaded.
  EXPECT_FALSE(ParticleSystemQuad::createFromDictionary(nullptr, "")->loaded());
}

// Pixel tests in a headless view.
class ParticleDrawing : public gltest::HeadlessGL {
 protected:
  void TearDown() override {
    // Textures are dropped before the base teardown, which has to be called by hand because this
    // override replaces it.
    engine::TextureCache::instance().removeAllTextures();
    gltest::HeadlessGL::TearDown();
  }
  // Puts the node into a new scene and draws that once. Callers advance the particles with run
  // beforehand.
  void drawFrame(engine::Node* node) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(node);
    auto& d = engine::Director::instance();
    d.runWithScene(scene);
    d.drawScene();
  }
  static int litPixels() {
    std::vector<uint8_t> px;
    EXPECT_TRUE(engine::GLView::readPixels(0, 0, kWidth, kHeight, px));
    int lit = 0;
    // Steps over RGBA pixels and counts one as lit when red, green and blue add up to more than
    // 30. Alpha is left out, so an opaque black background counts as dark.
    for (size_t i = 0; i < px.size(); i += 4) lit += (px[i] + px[i + 1] + px[i + 2]) > 30;
    return lit;
  }
};

TEST_F(ParticleDrawing, SparkleEmitterLightsPixelsFrameByFrame) {
  ParticleSystemQuad* ps = ParticleSystemQuad::createFromFile(fixture("sparkle.plist"));
  ps->setPosition(Point(80, 40));
  drawFrame(ps);
  EXPECT_EQ(litPixels(), 0);  // nothing emitted before the first update
  int lit = 0;
  for (int frame = 1; frame <= 4; ++frame) {
    run(ps, 0.15f);
    drawFrame(ps);
    saveFrame("particles_sparkle_frame" + std::to_string(frame));
    lit = litPixels();
    EXPECT_GT(lit, 0) << "frame " << frame;
  }
  // lit holds the count of the fourth frame, after 0.6 s of emission in total.
  EXPECT_GT(lit, 300);
  // The blending is the engine's again after the particles.
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &src);
  glGetIntegerv(GL_BLEND_DST_RGB, &dst);
  // The list's own factors are GL_SRC_ALPHA and GL_ONE, so reading this other pair shows that
  // drawing the particles did not leave theirs set.
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

  ps->stopSystem();
  // Nothing new is born after the stop, and 2 s are enough for the remaining particles to die, so
  // the frame must be dark again.
  run(ps, 2);
  drawFrame(ps);
  EXPECT_EQ(litPixels(), 0);
}

TEST_F(ParticleDrawing, RingParticlesHaveTheirColourAndFollowTheNodeScale) {
  ParticleSystemQuad* ring = ParticleSystemQuad::createFromFile(fixture("ring.plist"));
  ring->setPosition(Point(80, 60));
  run(ring, 0.5f);
  drawFrame(ring);
  saveFrame("particles_ring");
  std::vector<ParticleSystemQuad::ParticleView> views = ring->particleViews();
  ASSERT_FALSE(views.empty());
  // Red 51 is 0.2 * 255, the same red the radius test reads from the particle views.
  const Rgba blue{51, 153, 255, 255};
  // A copy of the offset from the node. No update follows, so it stays right for both frames.
  const Point p = views.front().position;
  // The node's place plus the particle's offset, rounded to the nearest pixel.
  EXPECT_PIXEL(static_cast<int>(std::lround(80 + p.x)), static_cast<int>(std::lround(60 + p.y)), blue, 3);

  ring->setScale(0.5f);
  drawFrame(ring);
  // Half the scale halves the offset: a particle 20 to the right of the node moves from x 100 to x
  // 90.
  EXPECT_PIXEL(static_cast<int>(std::lround(80 + p.x / 2)), static_cast<int>(std::lround(60 + p.y / 2)), blue,
               3);
  saveFrame("particles_ring_half");
}

}  // namespace
