// test-labels: gl
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FramePump.h"
#include "ScreenHarness.h"
#include "display_test_support.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "game/widgets/BG.h"
#include "game/widgets/MeterObject.h"
#include "game/widgets/RemoteTextureObject.h"
#include "game/widgets/SettingsButton.h"

using namespace screentest;
using gvb::MeterObject;
using gvb::SettingsButton;

namespace {

// The folder of the sheets these tests load; names are added to it without a file extension.
std::string fixtures() { return testsupport::sourceDir() + "/tests/fixtures/framework/layouts"; }

// Keeps the Meter_00 sheet loaded for each test, both its texture and its frames, so that a meter
// can be made from a frame name alone.
class Widgets : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    quandor::QNDTextureCache::LoadTexture(fixtures() + "/Meter_00", false, "png");
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(fixtures() + "/Meter_00", false);
  }
  void TearDown() override {
    // Loading takes a path, but the cache is asked by the bare name. Unloading gives back the
    // count from SetUp, and the clean-up then drops textures that nobody counts any more.
    quandor::QNDTextureCache::UnloadTexture("Meter_00");
    quandor::QNDTextureCache::CleanUpTextures();
    ScreenTest::TearDown();
  }
  // Makes a meter for one frame of the sheet, which the caller must release. The frame is loaded
  // first because it supplies the texture name used to find the texture.
  MeterObject* meter(const char* frame) {
    auto* m = new MeterObject();
    m->LoadFrameWithName(std::string("Meter_00/") + frame);
    m->SetTexture(quandor::QNDTextureCache::GetTextureWithName(m->GetTextureName()));
    return m;
  }
};

}  // namespace

TEST_F(Widgets, MeterCutsItsFrameToTheFractionAlongTheTypesEdge) {
  struct Case {
    const char* frame;
    int type;
    float x, y, w, h, offsetX, offsetY;  // draw rectangle and quad offset, design texels
  };
  // Bar: (0, 0, 100, 10) upright; Rot: (0, 10, 100, 20) stored rotated. Fraction 0.5.
  // The rotated frame's picture width runs down the sheet: its right part
  // (type 0) starts lower in the sheet, its left part (type 1) at the top.
  const Case cases[] = {
      {"Bar", 0, 50, 0, 50, 10, 50, 0}, {"Bar", 1, 0, 0, 50, 10, 0, 0},     {"Bar", 2, 0, 5, 100, 5, 0, 0},
      {"Bar", 3, 0, 0, 100, 5, 0, 5},   {"Rot", 0, 0, 60, 50, 20, 50, 0},   {"Rot", 1, 0, 10, 50, 20, 0, 0},
      {"Rot", 2, 0, 10, 100, 10, 0, 0}, {"Rot", 3, 10, 10, 100, 10, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frame) + " type " + std::to_string(c.type));
    MeterObject* m = meter(c.frame);
    // Upright, type 0 keeps the right half: x = 100 * (1 - 0.5) = 50, and the quad moves by the
    // same 50 so the part stays in place. For the rotated frame that shift goes into y instead: 10
    // + 50 = 60.
    m->SetMeterTo(0.5f, c.type);
    // For a rotated frame x and y are places in the sheet, while width and height follow the
    // upright picture: 50 x 20 here is stored 20 wide and 50 high.
    const quandor::QNDRectangle& r = *m->GetDrawRect();
    EXPECT_FLOAT_EQ(r.x, c.x);
    EXPECT_FLOAT_EQ(r.y, c.y);
    EXPECT_FLOAT_EQ(r.width, c.w);
    EXPECT_FLOAT_EQ(r.height, c.h);
    EXPECT_FLOAT_EQ(m->GetQuadOffset().x, c.offsetX);
    // Types 2 and 3 keep the lower and the upper part. The upper one needs an offset in y, 5 for
    // the bar and 10 for the rotated frame, as the quad is placed from its lower edge.
    EXPECT_FLOAT_EQ(m->GetQuadOffset().y, c.offsetY);
    m->release();
  }
  // Another type only stores the values.
  MeterObject* m = meter("Bar");
  m->SetMeterTo(0.3f, 7);
  EXPECT_FLOAT_EQ(m->GetFraction(), 0.3f);
  EXPECT_EQ(m->GetMeterType(), 7);
  // The full width of 100 shows that the rectangle was left uncut, although the fraction was
  // stored.
  EXPECT_FLOAT_EQ(m->GetDrawRect()->width, 100);
  m->release();
}

TEST_F(Widgets, MeterShowsTheLeftOrRightQuarterWhereTheFullBarHasIt) {
  // The bar from window x 200 to 400 (red to 300, green after), y 200 to 220.
  auto drawAt = [&](int type) {
    MeterObject* m = meter("Bar");
    // Design (100, 100) is window (200, 200), as a design unit is 2 pixels.
    m->SetPosition(100, 100);
    m->SetMeterTo(0.25f, type);
    clearFrame();
    m->Draw();
    // The meter can go before the pixels are read, since the drawing is already in the frame
    // buffer.
    m->release();
  };
  drawAt(1);
  // A quarter of 200 pixels is 50, so the left part spans 200 to 250: 210 and 245 lie inside it,
  // 256 just outside.
  EXPECT_EQ(pixel(210, 210), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(245, 210)[0], 255);
  EXPECT_EQ(pixel(256, 210), (std::vector<uint8_t>{0, 0, 0, 255})) << "the left 50 pixels only";
  drawAt(0);
  // The right part spans 350 to 400, so 355 and 395 are inside and 344 is cut away. Green shows
  // that it is the picture's right end, not its left end moved over.
  EXPECT_EQ(pixel(355, 210), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(395, 210)[1], 255);
  EXPECT_EQ(pixel(344, 210), (std::vector<uint8_t>{0, 0, 0, 255})) << "the right 50 pixels only";
}

namespace {

// The colour four bytes of a pixel read back hold, within a small tolerance.
bool near(const uint8_t* px, displaytest::Colour c) {
  const int want[4] = {c.r, c.g, c.b, c.a};
  // Alpha is compared as well, and a channel may be off by 2 at most. The caller must pass at
  // least four bytes.
  for (int i = 0; i < 4; ++i)
    if (std::abs(px[i] - want[i]) > 2) return false;
  return true;
}

// Writes a pixel as "r,g,b,a" for the failure messages; the bytes are printed as numbers, not as
// characters.
std::string rgba(const uint8_t* px) {
  return std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]) + "," +
         std::to_string(px[3]);
}

}  // namespace

// One 40 x 20 bar picture (quarters red, green over blue, white) stored twice
// in one sheet, upright and a quarter turn clockwise: each type must show the
// same part of the picture in the same place from either frame.
TEST_F(Widgets, MeterShowsTheSamePartOfARotatedFrameAsOfAnUprightOne) {
  testsupport::TempDir dir;
  displaytest::Canvas sheet(120, 80);  // HD pixels: 60 x 40 design texels
  displaytest::paintFrame(sheet, 0, 0, 80, 40, false);
  // Turned, the 80 x 40 picture takes up 40 x 80 pixels beside the upright one, which fills the
  // canvas exactly: 80 + 40 = 120 wide and 80 high.
  displaytest::paintFrame(sheet, 80, 0, 80, 40, true);
  ASSERT_TRUE(sheet.save(dir.file("MeterTurn.png")));
  // The frame list carries an "-hd" suffix that the texture lacks; both are loaded below by the
  // path without suffix or extension.
  ASSERT_TRUE(testsupport::writeFile(
      dir.file("MeterTurn-hd.json"),
      displaytest::sheetJson("MeterTurn.png",
                             {{"MeterTurn/Up.png", 0, 0, 80, 40, 80, 40},
                              {"MeterTurn/Turned.png", 80, 0, 80, 40, 80, 40, 0, 0, true}})));
  // Ties the loaded sheet to this scope, so a failed ASSERT, which returns from the test at once,
  // still unloads it.
  struct Sheet {
    std::string path;
    explicit Sheet(std::string p) : path(std::move(p)) {
      quandor::QNDTextureCache::LoadTexture(path, false, "png");
      quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(path, false);
    }
    // Runs before the temporary folder is deleted, because the folder was declared first. The
    // texture is released by its bare name, the frames by the path they were loaded from.
    ~Sheet() {
      quandor::QNDTextureCache::UnloadTexture("MeterTurn");
      quandor::QNDSpriteFrameCache::GetInstance()->RemoveSpriteAnimationByName(path, false);
    }
  } loaded(dir.file("MeterTurn"));

  using displaytest::Colour;
  const Colour kBlack{0, 0, 0, 255};
  struct Probe {
    int x, y;  // window pixels from the frame's lower-left corner (the full frame is 80 x 40)
    Colour colour;
  };
  struct Case {
    int type;
    Probe probes[3];  // two in the part shown, one in the part cut away
  };
  // Fraction 0.25: a quarter of the width (20 pixels) or of the height (10).
  const Case cases[] = {
      {0, {{70, 30, displaytest::kGreen}, {70, 10, displaytest::kWhite}, {30, 20, kBlack}}},
      {1, {{10, 30, displaytest::kRed}, {10, 10, displaytest::kBlue}, {50, 20, kBlack}}},
      {2, {{20, 5, displaytest::kBlue}, {60, 5, displaytest::kWhite}, {20, 24, kBlack}}},
      {3, {{20, 35, displaytest::kRed}, {60, 35, displaytest::kGreen}, {20, 16, kBlack}}},
  };
  // The two frames are far enough apart for the borders compared below not to touch: the upright
  // one ends at 120, the other begins at 240.
  const int upX = 40, turnedX = 240, bottom = 400;  // the frames' lower-left corners
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    clearFrame();
    for (const char* name : {"MeterTurn/Up", "MeterTurn/Turned"}) {
      auto* m = new MeterObject();
      m->LoadFrameWithName(name);
      m->SetTexture(quandor::QNDTextureCache::GetTextureWithName(m->GetTextureName()));
      // Makes sure that the sheet really supplies one frame of each kind, or the comparison would
      // prove nothing. One side is a std::string so that the text is compared and not the
      // pointers.
      ASSERT_EQ(m->IsFrameRotated(), name == std::string("MeterTurn/Turned"));
      // Halving turns window pixels into design units: the upright frame goes to (20, 200) and the
      // rotated one to (120, 200).
      m->SetPosition((m->IsFrameRotated() ? turnedX : upX) / 2, bottom / 2);
      m->SetMeterTo(0.25f, c.type);
      m->Draw();
      m->release();
    }
    // Saved before the checks, so a failing case still leaves its picture behind.
    engine::Director::instance().saveScreenshot(testsupport::testOutputDir() + "/meter_rotated_type" +
                                                std::to_string(c.type) + ".png");
    for (int left : {upX, turnedX}) {
      const char* which = left == upX ? "upright" : "rotated";
      for (const Probe& p : c.probes) {
        // For type 0 the probe (70, 30) reads window pixel (110, 430) for the upright frame and
        // (310, 430) for the rotated one.
        std::vector<uint8_t> px = pixel(left + p.x, bottom + p.y);
        // An ASSERT, because the next line reads four bytes through the pointer and a shorter
        // result would be read past its end.
        ASSERT_EQ(px.size(), 4u);
        EXPECT_TRUE(near(px.data(), p.colour))
            << which << " at " << p.x << "," << p.y << ": " << rgba(px.data());
      }
    }
    // Pixel for pixel, over the whole footprint and a border of 4 (rows from
    // the bottom up).
    const int border = 4, w = 80 + 2 * border, h = 40 + 2 * border;
    std::vector<uint8_t> up, turned;
    // The border catches pixels drawn outside the frame's place, which the probes would miss.
    ASSERT_TRUE(engine::GLView::readPixels(upX - border, bottom - border, w, h, up));
    ASSERT_TRUE(engine::GLView::readPixels(turnedX - border, bottom - border, w, h, turned));
    ASSERT_EQ(up.size(), turned.size());
    int differing = 0;
    for (int i = 0; i < w * h; ++i) {
      // Four bytes a pixel, so pixel i starts at byte 4 * i in both buffers.
      const uint8_t* a = &up[static_cast<size_t>(i) * 4];
      const uint8_t* b = &turned[static_cast<size_t>(i) * 4];
      if (near(b, {a[0], a[1], a[2], a[3]})) continue;
      // Counts all differences but prints only the first, as one misplaced part could otherwise
      // give thousands of messages. Its position is relative to the frame's corner, so the first
      // pixel read is (-4, -4).
      if (differing++ == 0)
        ADD_FAILURE() << "first difference at " << i % w - border << "," << i / w - border << ": upright "
                      << rgba(a) << ", rotated " << rgba(b);
    }
    EXPECT_EQ(differing, 0);
  }
}

namespace {

// A settings button at (400, 280) with its switches laid out above one another.
SettingsButton* makePanel() {
  auto* b = new SettingsButton(nullptr, nullptr);
  b->InitializeSimple(0, 0, 20, 20, nullptr);
  b->SetPosition(400, 280);
  // In the order of the array below, not in height: from the top down the switches are sound,
  // music, voice.
  const float ys[] = {250, 190, 220};  // sound, voice, music
  gvb::Switch* switches[] = {b->GetSoundSwitch(), b->GetVoiceSwitch(), b->GetMusicSwitch()};
  for (int i = 0; i < 3; ++i) {
    switches[i]->InitializeSimple(0, 0, 40, 20, nullptr);
    switches[i]->SetPosition(380, ys[i]);
  }
  // Must come last, because it works out the clip rectangle from the switches' places and then
  // moves them into the button.
  b->Init();
  return b;
}

// The panel advances by one step a Draw, so n draws stand for n frames without any clock.
void draws(SettingsButton* b, int n) {
  for (int i = 0; i < n; ++i) b->Draw();
}

}  // namespace

TEST_F(Widgets, SettingsPanelSlidesOutOverTwentyFramesAndClosesAfterTwoHundredFiftyIdleFrames) {
  SettingsButton* b = makePanel();
  EXPECT_FALSE(b->GetVoiceSwitch()->IsVisible());
  EXPECT_FLOAT_EQ(b->GetSoundSwitch()->GetY(), 280) << "hidden inside the button";
  // The clip rectangle starts at the lowest switch, voice at 190. It reaches to the top of the
  // highest one, 250 + 20, plus 5, which makes 85.
  EXPECT_FLOAT_EQ(b->GetClipRect().y, 190);
  EXPECT_FLOAT_EQ(b->GetClipRect().height, 250 + 20 - 190 + 5);

  b->onSettingsClick();
  EXPECT_FALSE(b->GetVoiceSwitch()->IsVisible()) << "toggled at the next delivery";
  testsupport::deliver();
  EXPECT_TRUE(b->GetVoiceSwitch()->IsVisible());
  EXPECT_EQ(b->GetVoiceSwitch()->getCurrentState(), gvb::Button::kEnabled);

  // The slide step is 0.05, so 19 draws reach 0.95 and the twentieth completes the slide.
  draws(b, 19);
  EXPECT_LT(b->GetSlideFraction(), 1.0f);
  draws(b, 1);
  EXPECT_FLOAT_EQ(b->GetSlideFraction(), 1.0f);
  EXPECT_FLOAT_EQ(b->GetSlideStep(), 0);
  // Fully open, the switch is back at the place makePanel gave it.
  EXPECT_FLOAT_EQ(b->GetVoiceSwitch()->GetY(), 190);

  // Using a switch resets the idle count.
  draws(b, 180);
  // 180 idle draws have passed. Without the reset, the 250 that follow would make 430 and the
  // panel would have closed on the way.
  b->GetMusicSwitch()->ProcessButton();
  EXPECT_EQ(b->getCounter(), 0);
  draws(b, 250);
  EXPECT_FLOAT_EQ(b->GetSlideStep(), 0) << "still open 250 frames after the switch";
  // This draw both notices that the idle time is over and takes the first closing step.
  draws(b, 1);
  EXPECT_LT(b->GetSlideStep(), 0) << "closing after the 250th idle frame";
  EXPECT_TRUE(b->getIsExitSettingTrue());
  // With the draw above that makes 19 closing steps, one short of the end, so the switches still
  // show.
  draws(b, 18);
  EXPECT_TRUE(b->GetVoiceSwitch()->IsVisible());
  draws(b, 1);
  EXPECT_FLOAT_EQ(b->GetSlideFraction(), 0);
  EXPECT_FALSE(b->GetVoiceSwitch()->IsVisible()) << "20 frames of closing, the first one included";
  b->release();
}

TEST_F(Widgets, SettingsPanelClosesOnATouchOutsideItAndOnlyTheClickedPanelToggles) {
  SettingsButton* a = makePanel();
  SettingsButton* other = makePanel();
  // Both panels are alive when the click is delivered, so one that reacted to any panel's click
  // would open too.
  a->onSettingsClick();
  testsupport::deliver();
  EXPECT_TRUE(a->GetVoiceSwitch()->IsVisible());
  EXPECT_FALSE(other->GetVoiceSwitch()->IsVisible()) << "the other HUD's panel stays closed";

  EXPECT_FALSE(a->HandleTouchAtX(390, 200)) << "inside the panel: the button's own handling";
  // No draw has run yet, so the step is still the opening one and the touch inside did not turn it
  // round.
  EXPECT_FLOAT_EQ(a->GetSlideStep(), 0.05f);
  // The switches start at x 380, so 379 is the first unit outside. The touch is taken, and it
  // starts the closing.
  EXPECT_TRUE(a->HandleTouchAtX(379, 200)) << "left of the panel";
  EXPECT_LT(a->GetSlideStep(), 0);
  // The switches stop taking input as soon as closing starts, before any draw has moved them.
  EXPECT_EQ(a->GetSoundSwitch()->getCurrentState(), gvb::Button::kDisabled);
  a->release();
  other->release();
}

namespace {
// Notes the switch's frame at the moment of the callback, which a check after the click could not
// tell apart from a later flip. The initial -1 is no valid frame, so a callback that does not come
// fails the test.
class FrameSeen : public engine::Object {
 public:
  void Clicked() { frame = sw->GetFrame(); }
  gvb::Switch* sw = nullptr;
  float frame = -1;
};
}  // namespace

TEST_F(Widgets, SwitchFlipsItsFrameBeforeItsCallback) {
  FrameSeen seen;
  auto* s = new gvb::Switch(&seen, ENGINE_VOID_HANDLER(FrameSeen::Clicked));
  // Set after construction, because the switch needs this object as its target before it exists
  // itself; it must be set before the first click.
  seen.sw = s;
  s->ProcessButton();
  EXPECT_FLOAT_EQ(seen.frame, 1);
  s->ProcessButton();
  EXPECT_FLOAT_EQ(seen.frame, 0);
  s->release();
}

TEST_F(Widgets, RemoteTextureIsHiddenWithoutItsFileAndCountedOnceWithIt) {
  testsupport::LogCapture log;
  auto* missing = new gvb::RemoteTextureObject();
  missing->InitWithTexture(fixtures() + "/NoSuchPicture");
  // A missing file leaves a hidden object that can still be used and released.
  EXPECT_FALSE(missing->IsVisible());
  EXPECT_FALSE(missing->IsLoaded());
  EXPECT_TRUE(log.contains("texture not found"));
  missing->release();

  auto* icon = new gvb::RemoteTextureObject();
  icon->InitWithTexture(fixtures() + "/Duo_00");
  EXPECT_TRUE(icon->IsLoaded());
  EXPECT_TRUE(icon->IsVisible());
  EXPECT_FLOAT_EQ(icon->GetWidth(), 100);
  EXPECT_FLOAT_EQ(icon->GetXScale(), 0.6f);
  EXPECT_NEAR(icon->GetCenterX(), -3, 1e-4);
  EXPECT_NEAR(icon->GetCenterY(), 2, 1e-4);
  // The lookup is by bare name although the picture was loaded by path; the count of 1 is the one
  // the object took.
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount("Duo_00"), 1);
  icon->release();
  // Releasing the object gives its count back, and the clean-up then removes the entry, for which
  // the cache answers -1.
  quandor::QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount("Duo_00"), -1) << "its count given back";
}

TEST_F(Widgets, BackgroundIsTintedAndDrawnClippedUnderItsSunburst) {
  auto* bg = new gvb::BG(0.0f, 0.5f, 1.0f);
  bg->SetObject("Meter_00/Bar_bg", 0, 0);  // not a frame: no picture, but a background
  // The name decides the role: this object is kept as the sunburst, the one above as the
  // background.
  bg->SetObject("Meter_00/sunburst", 0, 0);
  ASSERT_NE(bg->GetBackground(), nullptr);
  ASSERT_NE(bg->GetSunburst(), nullptr);
  EXPECT_FLOAT_EQ(bg->GetBackground()->GetGreen(), 0.5f);
  // The colour given to the constructor tints the background alone; the sunburst keeps its full
  // green.
  EXPECT_FLOAT_EQ(bg->GetSunburst()->GetGreen(), 1.0f);
  bg->SetClipping(quandor::QNDRectangle(0, 0, 10, 10));
  bg->Draw();
  // The scissor test is global GL state, so leaving it on would cut off whatever is drawn after
  // the background.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "clipping ends with the drawing";
  bg->release();
}
