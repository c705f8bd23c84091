// CPU time and draw calls per frame of a scene of 500 sprites and 50 labels
// in a headless 960 x 640 HD view.
//
// The scene: 500 display objects showing sprite-sheet frames (a third of them
// playing a two-frame animation), each moved every frame; 25 bitmap-font
// labels whose text (a counter) changes every frame; 25 TrueType labels whose
// text changes every 60th frame. One frame is the update (moves and texts)
// and every object's Draw(); its CPU time is the main thread's, measured
// before the GPU is waited for (glFinish comes after the clock stops).
//
// The reference, in the same run: the scene's 550 quads (each sprite's frame,
// and one quad of each label's size) drawn straight through the engine's
// textured-quad helper from vertices made once. The ratio is what the display
// objects, the labels and the per-frame update cost over submitting the bare
// quads. Draw calls are counted by the engine's drawing helpers.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchView.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/GLState.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "engine/Thread.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTTFLabel.h"
#include "framework/QNDTextureCache.h"
#include "shell/FileIO.h"

namespace {

constexpr int kSprites = 500;
constexpr int kBitmapLabels = 25;
constexpr int kTrueTypeLabels = 25;
const int kFrames = benchsupport::runCount(2000, 100);
const char* const kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans";

// Per-frame figures of one benchmark.
struct Figures {
  double cpuMs = 0;
  std::uint64_t drawCalls = 0;
  int frames = 0;
  double msPerFrame() const { return frames ? cpuMs / frames : 0; }
  double callsPerFrame() const { return frames ? static_cast<double>(drawCalls) / frames : 0; }
};
Figures gScene, gReference;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string gFolder;

struct Scene {
  std::vector<quandor::QNDBasicObject*> sprites;
  std::vector<quandor::QNDBMFontLabel*> bitmapLabels;
  std::vector<quandor::QNDTTFLabel*> trueTypeLabels;
  quandor::QNDTexture2D* sheet = nullptr;

  bool build() {
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(gFolder + "/Sample_00", false);
    sheet = quandor::QNDTextureCache::LoadTexture(gFolder + "/Sample_00", false, "png");
    if (!sheet || !sheet->getTexture()) return false;
    for (int i = 0; i < kSprites; ++i) {
      auto* o = new quandor::QNDBasicObject();
      if (i % 3 == 2)
        o->PlayAnimationWithName("Sample_00/Spin", 0.25f);
      else
        o->LoadFrameWithName(i % 3 ? "Sample_00/Green" : "Sample_00/Red");
      o->SetTexture(sheet);
      o->SetPosition(static_cast<float>(4 + (i % 25) * 19), static_cast<float>(4 + (i / 25) * 15));
      sprites.push_back(o);
    }
    const std::string blocks = std::string(QND_LABEL_FIXTURES) + "/blocks";
    for (int i = 0; i < kBitmapLabels; ++i) {
      auto* l = new quandor::QNDBMFontLabel(blocks, "00000000", 0, quandor::QNDBMFontLabel::kAlignCenter);
      l->SetOrigin(
          engine::Point(static_cast<float>(50 + (i % 5) * 90), static_cast<float>(40 + (i / 5) * 50)));
      bitmapLabels.push_back(l);
    }
    for (int i = 0; i < kTrueTypeLabels; ++i) {
      auto* l = new quandor::QNDTTFLabel(kTrueTypeFont, 14, 1);
      l->setText("Score 0");
      l->SetDimensions(engine::Size(80, 20));
      l->SetCenter(
          engine::Point(static_cast<float>(60 + (i % 5) * 90), static_cast<float>(60 + (i / 5) * 50)));
      trueTypeLabels.push_back(l);
    }
    return true;
  }

  // Moves, animation and texts of one frame.
  void update(int frame) {
    const float step = (frame / 60) % 2 ? -0.5f : 0.5f;
    for (quandor::QNDBasicObject* o : sprites) o->MovePosition(step, step);
    // The bitmap font has the glyphs 0 and 1: the counter in eight binary digits.
    std::string bits(8, '0');
    for (int b = 0; b < 8; ++b)
      if (frame & (1 << b)) bits[7 - b] = '1';
    for (quandor::QNDBMFontLabel* l : bitmapLabels) l->SetText(bits);
    if (frame % 60 == 0)
      for (quandor::QNDTTFLabel* l : trueTypeLabels) l->setText("Score " + std::to_string(frame));
  }

  void draw() {
    for (quandor::QNDBasicObject* o : sprites) o->Draw();
    for (quandor::QNDBMFontLabel* l : bitmapLabels) l->Draw();
    for (quandor::QNDTTFLabel* l : trueTypeLabels) l->Draw();
  }

  // One quad per sprite (its frame at its place) and per label (its size),
  // in window pixels, white, on the sheet texture.
  std::vector<engine::QuadVertex> bareQuads() const {
    engine::Texture2D* texture = sheet->getTexture();
    const float pw = static_cast<float>(texture->pixelsWide()),
                ph = static_cast<float>(texture->pixelsHigh());
    std::vector<engine::QuadVertex> quads;
    auto add = [&](float x, float y, float w, float h, const quandor::QNDRectangle& r) {
      const float s0 = r.x * 2 / pw * texture->maxS(), s1 = (r.x + r.width) * 2 / pw * texture->maxS();
      const float t0 = r.y * 2 / ph * texture->maxT(), t1 = (r.y + r.height) * 2 / ph * texture->maxT();
      const engine::QuadVertex v[4] = {{x, y, 0, 1, 1, 1, 1, s0, t1},
                                       {x + w, y, 0, 1, 1, 1, 1, s1, t1},
                                       {x, y + h, 0, 1, 1, 1, 1, s0, t0},
                                       {x + w, y + h, 0, 1, 1, 1, 1, s1, t0}};
      quads.insert(quads.end(), v, v + 4);
    };
    for (quandor::QNDBasicObject* o : sprites)
      add(o->GetX() * 2, o->GetY() * 2, o->GetWidth() * 2, o->GetHeight() * 2, *o->GetDrawRect());
    const quandor::QNDRectangle& frame = *sprites.front()->GetDrawRect();
    for (quandor::QNDBMFontLabel* l : bitmapLabels)
      add(l->GetX() * 2, l->GetY() * 2, l->GetWidth() * 2, l->GetHeight() * 2, frame);
    for (quandor::QNDTTFLabel* l : trueTypeLabels)
      add(l->GetX() * 2, l->GetY() * 2, l->GetWidth() * 2, l->GetHeight() * 2, frame);
    return quads;
  }

  void release() {
    for (auto* o : sprites) o->release();
    for (auto* l : bitmapLabels) l->release();
    for (auto* l : trueTypeLabels) l->release();
    sprites.clear();
    bitmapLabels.clear();
    trueTypeLabels.clear();
  }
};

// Runs frame() once per iteration between the CPU clock readings and adds the
// draw calls it made, then waits for the GPU outside the measurement.
template <class F>
void measure(benchmark::State& state, Figures& figures, F frame) {
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    const std::uint64_t calls = engine::drawCallCount();
    const double start = threadCpuSeconds();
    frame();
    const double seconds = threadCpuSeconds() - start;
    figures.drawCalls += engine::drawCallCount() - calls;
    glFinish();
    state.SetIterationTime(seconds);
    figures.cpuMs += seconds * 1000;
    ++figures.frames;
    engine::AutoreleasePool::instance().drain();
  }
}

// Built once in main(), before the benchmarks run.
Scene gTheScene;

void BM_SceneFrame(benchmark::State& state) {
  engine::matrix::loadIdentity();
  int frame = 0;
  measure(state, gScene, [&] {
    gTheScene.update(++frame);
    gTheScene.draw();
  });
}

void BM_BareQuads(benchmark::State& state) {
  const std::vector<engine::QuadVertex> quads = gTheScene.bareQuads();
  engine::Texture2D* texture = gTheScene.sheet->getTexture();
  engine::matrix::loadIdentity();
  measure(state, gReference, [&] {
    for (std::size_t i = 0; i < quads.size(); i += 4) engine::drawTexturedQuad(texture, &quads[i]);
  });
}

BENCHMARK(BM_SceneFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQuads)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

bool copyFixture(const std::string& from, const std::string& to) {
  std::string bytes;
  return shell::readWholeFile(from, &bytes) && shell::writeFileAtomically(to, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (!benchsupport::makeHeadlessDesignView()) return 1;
  engine::matrix::setProjection(engine::Mat4::orthographic(0, 960, 0, 640, -1024, 1024));
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->setResolutionHandler(1);
  char folder[] = "/tmp/render_bench.XXXXXX";
  const std::string sheets = QND_SHEET_FIXTURES;
  if (!mkdtemp(folder) || !copyFixture(sheets + "/Sample_00.png", std::string(folder) + "/Sample_00.png") ||
      !copyFixture(sheets + "/Sample_00-hd.json", std::string(folder) + "/Sample_00-hd.json")) {
    std::fprintf(stderr, "cannot copy the sheet\n");
    return 1;
  }
  gFolder = folder;
  if (!gTheScene.build()) {
    std::fprintf(stderr, "the sheet did not load\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (gScene.frames > 0 && gReference.frames > 0) {
    std::printf("\nOne frame of %d sprites and %d labels (update + draw), CPU time of the main thread:\n",
                kSprites, kBitmapLabels + kTrueTypeLabels);
    std::printf("  scene                 %8.3f ms per frame   %7.1f draw calls per frame\n",
                gScene.msPerFrame(), gScene.callsPerFrame());
    std::printf("  bare quads (reference) %7.3f ms per frame   %7.1f draw calls per frame\n",
                gReference.msPerFrame(), gReference.callsPerFrame());
    std::printf("  ratio (scene / reference): CPU time %.2f, draw calls %.2f\n",
                gScene.msPerFrame() / gReference.msPerFrame(),
                gScene.callsPerFrame() / gReference.callsPerFrame());
  }
  gTheScene.release();
  quandor::QNDTextureCache::forceRemoveAllTextures();
  std::string cleanup = std::string("rm -rf ") + folder;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
  return 0;
}
