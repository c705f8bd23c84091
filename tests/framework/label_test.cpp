// test-labels: gl
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkDrawing.h"
#include "TestSupport.h"
#include "engine/BMFont.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDTTFLabel.h"

namespace {

using engine::Point;
using engine::Size;
using gltest::Rgba;
using quandor::EngineUtils;
using quandor::QNDBasicObject;
using quandor::QNDBMFontLabel;
using quandor::QNDTTFLabel;

// The path leaves out the ".ttf" suffix because QNDTTFLabel adds it:
// TrueTypeFontSizeFollowsTheDevice expects getFontName() to be this string plus ".ttf". Code that
// opens the font itself has to append it.
const char* const kTTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans";
const char* const kBlock = "\xE2\x96\x88";  // U+2588, a full cell in DejaVu Sans
const Rgba kBlack{0, 0, 0, 255};

// The fixture font "blocks": '0' is a solid 8 x 12 glyph (1, 1) into a
// 10 x 14 cell, '1' a 4 x 12 bar; "-hd" doubles every metric.
std::string blocks() { return testsupport::sourceDir() + "/tests/fixtures/framework/labels/blocks"; }
// A fixture font that exists by name but fails to load, as opposed to the "-absent" name used
// beside it, which has no file.
std::string broken() { return testsupport::sourceDir() + "/tests/fixtures/framework/labels/broken"; }

// One display setting for a table-driven test. The name only labels failures and saved frames; hd
// and scale are what reach EngineUtils.
struct Display {
  const char* name;
  bool hd;
  float scale;
};

// Writes all three settings to the shared EngineUtils instance, so no flag from an earlier case
// survives. The tests call it before they construct a label, because the font and its size are
// already checked right after construction. Leaving out hdTablet clears that flag.
void setDisplay(const Display& d, bool hdTablet = false) {
  EngineUtils* e = EngineUtils::GetInstance();
  e->setIsHDDisplay(d.hd);
  e->setIsHDIpad(hdTablet);
  e->setResolutionHandler(d.scale);
}

// Both displays give the same window pixels: the HD font at half size.
const Display kDisplays[] = {{"plain", false, 1.0f}, {"hd-half", true, 0.5f}};

// The display settings, the font cache and the autorelease pool outlive a single test. TearDown
// therefore puts the plain display back, drops cached fonts and drains the pool, so a test does
// not depend on the one that ran before it.
class LabelGeometry : public ::testing::Test {
 protected:
  void TearDown() override {
    setDisplay({"", false, 1.0f});
    engine::BMFont::purgeCache();
    engine::AutoreleasePool::instance().drain();
  }
};

// The resolution scale is 1 in both rows, so only the HD flag can explain the change from size 12
// to 24, which is the doubled "-hd" font.
TEST_F(LabelGeometry, BitmapFontFileFollowsTheDisplay) {
  struct Case {
    Display display;
    float fontSize;
  } cases[] = {{{"plain", false, 1}, 12}, {{"hd", true, 1}, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display.name);
    setDisplay(c.display);
    auto* l = new QNDBMFontLabel(blocks(), "0", 0, QNDBMFontLabel::kAlignCenter);
    // Fatal on purpose: the next line dereferences font(), which needs a loaded font.
    ASSERT_TRUE(l->getEngineLabel()->hasFont());
    EXPECT_FLOAT_EQ(l->getEngineLabel()->font()->size(), c.fontSize);
    l->release();
  }
}

// The origin is set once, before there is any text. Because the anchor is (0.5, 0.5), each longer
// string has to spread equally to both sides and leave the centre at (100, 50).
TEST_F(LabelGeometry, TextStaysCentredOnTheOriginWhileItGrows) {
  auto* l = new QNDBMFontLabel(blocks());
  EXPECT_EQ(l->GetAlignment(), QNDBMFontLabel::kAlignCenter);
  EXPECT_EQ(l->getEngineLabel()->getAnchorPoint(), Point(0.5f, 0.5f));
  // A label without text measures zero, which is also why lastWidth starts at 0: the first "0"
  // already has to be wider than that.
  EXPECT_EQ(l->GetSize(), Size(0, 0));
  l->SetOrigin(Point(100, 50));
  float lastWidth = 0;
  for (const char* text : {"0", "00", "0000"}) {
    SCOPED_TRACE(text);
    l->SetText(text);
    EXPECT_EQ(l->GetText(), text);
    EXPECT_GT(l->GetWidth(), lastWidth);
    lastWidth = l->GetWidth();
    EXPECT_EQ(l->GetWidth(), l->GetSize().width);
    EXPECT_EQ(l->GetHeight(), l->GetSize().height);
    EXPECT_FLOAT_EQ(l->GetCenterX(), 100);
    EXPECT_FLOAT_EQ(l->GetCenterY(), 50);
    // The rotation centre is relative to the label and must follow the width, so it is checked
    // again for each text.
    EXPECT_FLOAT_EQ(l->GetRotationCenter()->x, l->GetWidth() / 2);
  }
  // Moves are relative to the origin: 100 + 10 = 110 and 50 - 5 = 45. The centre moves by the same
  // amounts.
  l->MoveX(10);
  l->MoveY(-5);
  EXPECT_EQ(l->GetOrigin(), Point(110, 45));
  EXPECT_FLOAT_EQ(l->GetCenterX(), 110);
  EXPECT_FLOAT_EQ(l->GetCenterY(), 45);
  l->release();
}

// Alignment changes only the horizontal anchor: 0, 0.5 or 1 for left, centre and right, with the
// vertical anchor at 0.5 throughout. The alignment of the text lines must change along with it.
TEST_F(LabelGeometry, AlignmentSetsTheAnchor) {
  struct Case {
    int alignment;
    Point anchor;
    engine::TextAlignment lines;
  } cases[] = {
      {0, {0, 0.5f}, engine::TextAlignment::Left},
      {1, {0.5f, 0.5f}, engine::TextAlignment::Center},
      {2, {1, 0.5f}, engine::TextAlignment::Right},
  };
  auto* l = new QNDBMFontLabel(blocks(), "00", 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    l->SetAlignment(c.alignment);
    EXPECT_EQ(l->getEngineLabel()->getAnchorPoint(), c.anchor);
    EXPECT_EQ(l->getEngineLabel()->getAlignment(), c.lines);
    EXPECT_EQ(l->GetAlignment(), c.alignment);
  }
  l->SetAlignment(7);  // unknown: nothing changes
  // The last row of the table left the label right-aligned, so these are the values that an
  // ignored alignment has to preserve.
  EXPECT_EQ(l->getEngineLabel()->getAnchorPoint(), Point(1, 0.5f));
  EXPECT_EQ(l->GetAlignment(), 2);
  l->release();
}

// The label width is the design width times 2 on HD times the resolution scale: "hd-half" gives
// 100 * 2 * 0.5 = 100. The engine scale takes only the resolution scale, so the same display gives
// 2 * 0.5 = 1. The HD flag has no part in it, since the HD font is already twice as large.
TEST_F(LabelGeometry, WidthsAndScalesFollowTheDisplay) {
  struct Case {
    Display display;
    float labelWidth;  // font pixels for 100 points
    float labelScale;  // for a scaling factor of 2
  } cases[] = {
      {{"plain", false, 1}, 100, 2},
      {{"hd", true, 1}, 200, 2},
      {{"hd-half", true, 0.5f}, 100, 1},
      {{"plain-double", false, 2}, 200, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display.name);
    setDisplay(c.display);
    auto* l = new QNDBMFontLabel(blocks(), 100, QNDBMFontLabel::kAlignLeft);
    EXPECT_FLOAT_EQ(l->getEngineLabel()->getWidth(), c.labelWidth);
    EXPECT_FLOAT_EQ(l->GetScale(), 1);
    l->SetScalingFactor(2);
    EXPECT_FLOAT_EQ(l->getEngineLabel()->getScaleX(), c.labelScale);
    EXPECT_FLOAT_EQ(l->getEngineLabel()->getScaleY(), c.labelScale);
    // The getters give back the design factor that was set, not the engine label's scale: on
    // "plain-double" the engine label has 4 while these still say 2.
    EXPECT_FLOAT_EQ(l->GetXScale(), 2);
    EXPECT_FLOAT_EQ(l->GetYScale(), 2);
    EXPECT_FLOAT_EQ(l->GetScale(), 2);
    // SetWidth goes through the same conversion as the constructor's width, so half the points
    // must give half the font pixels on each display.
    l->SetWidth(50);
    EXPECT_FLOAT_EQ(l->getEngineLabel()->getWidth(), c.labelWidth / 2);
    l->release();
  }
}

// Scaling about the centre must not shift a label whose origin is already its centre. The two axes
// can then be scaled apart, and each getter reports its own axis.
TEST_F(LabelGeometry, ScaleFromCentreKeepsTheCentre) {
  auto* l = new QNDBMFontLabel(blocks(), "000", 0, 1);
  l->SetOrigin(Point(60, 40));
  l->SetScaleFromCenter(3);
  EXPECT_FLOAT_EQ(l->GetCenterX(), 60);
  EXPECT_FLOAT_EQ(l->GetCenterY(), 40);
  EXPECT_FLOAT_EQ(l->GetScale(), 3);
  l->SetScaleX(0.5f);
  l->SetScaleY(4);
  EXPECT_FLOAT_EQ(l->GetXScale(), 0.5f);
  EXPECT_FLOAT_EQ(l->GetYScale(), 4);
  l->release();
}

// GetSize() is in font pixels here, while GetLabelRect() answers in design points, half as many.
// If the content were 40 pixels wide, w would be 20 and the rectangle would start at x 90 when
// centred, 80 when right-aligned and 100 when left-aligned.
TEST_F(LabelGeometry, LabelRectangleInDesignPoints) {
  setDisplay({"hd", true, 1});  // k = 2: the HD font's pixels are half points
  auto* l = new QNDBMFontLabel(blocks(), "00", 0, QNDBMFontLabel::kAlignCenter);
  l->SetOrigin(Point(100, 50));
  const Size content = l->GetSize();
  const float w = content.width / 2, h = content.height / 2;
  struct Case {
    int alignment;
    float x;
  } cases[] = {{1, 100 - w / 2}, {2, 100 - w}, {0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    l->SetAlignment(c.alignment);
    engine::Rect r = l->GetLabelRect();
    EXPECT_FLOAT_EQ(r.origin.x, c.x);
    // The vertical anchor is 0.5 for each alignment, so the rectangle starts half its height from
    // the origin in all three cases.
    EXPECT_FLOAT_EQ(r.origin.y, 50 - h / 2);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
  }
  l->release();
}

// The label overrides IsVisible() to speak for its text, while the base object's own quad stays
// hidden. The qualified call bypasses the override and reads the base flag, which must remain
// false even after SetVisible(true).
TEST_F(LabelGeometry, VisibilityNeverShowsTheObjectsOwnQuad) {
  auto* l = new QNDBMFontLabel(blocks(), "0", 0, 1);
  EXPECT_TRUE(l->IsVisible());
  EXPECT_FALSE(l->QNDBasicObject::IsVisible());
  l->SetVisible(false);
  EXPECT_FALSE(l->IsVisible());
  l->SetVisible(true);
  EXPECT_TRUE(l->IsVisible());
  EXPECT_FALSE(l->QNDBasicObject::IsVisible());
  // SetVisiblity, spelt this way in the class, is a second setter and has to keep the same rule as
  // SetVisible.
  l->SetVisiblity(false);
  EXPECT_FALSE(l->IsVisible());
  EXPECT_FALSE(l->QNDBasicObject::IsVisible());

  // Float channels are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, and 0.25 gives 63.75
  // and so 64.
  l->SetColor(1.0f, 0.5f, 0.0f, 0.25f);
  EXPECT_EQ(l->getEngineLabel()->getColor(), engine::Color3B(255, 128, 0));
  EXPECT_EQ(l->GetAlpha(), 64);
  l->SetColorRGB(1, 2, 3);
  EXPECT_EQ(l->getEngineLabel()->getColor(), engine::Color3B(1, 2, 3));
  // Too large an alpha is clamped; kept to one byte it would have wrapped to 44.
  l->SetAlpha(300);
  EXPECT_EQ(l->GetAlpha(), 255);
  l->release();
}

// A label whose font cannot be loaded remains a valid object: the setters can still be called and
// the size stays zero.
TEST_F(LabelGeometry, UnusableFontsAreLoggedAndGiveAnEmptyLabel) {
  for (const std::string& name : {broken(), blocks() + "-absent"}) {
    SCOPED_TRACE(name);
    // The capture has to exist before the label, because the message is logged during
    // construction. A new one for each name keeps the first failure from satisfying the second
    // check.
    testsupport::LogCapture logs;
    auto* l = new QNDBMFontLabel(name, "00", 0, 1);
    EXPECT_FALSE(l->getEngineLabel()->hasFont());
    EXPECT_TRUE(logs.contains("QNDBMFontLabel: font \"" + name + "\" could not be loaded"));
    l->SetText("000");
    l->SetOrigin(Point(10, 10));
    EXPECT_EQ(l->GetSize(), Size(0, 0));
    l->release();
  }
}

// The constructor multiplies the requested size by a device factor of 1, 2 on HD or 4 on an HD
// tablet, and then by the resolution scale. On "hd-half" that is 10 * 2 * 0.5 = 10.
TEST_F(LabelGeometry, TrueTypeFontSizeFollowsTheDevice) {
  struct Case {
    Display display;
    bool hdTablet;
    float fontSize;  // for size 10
  } cases[] = {
      {{"plain", false, 1}, false, 10},
      {{"hd", true, 1}, false, 20},
      {{"hd-tablet", true, 1}, true, 40},
      {{"hd-half", true, 0.5f}, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display.name);
    setDisplay(c.display, c.hdTablet);
    auto* l = new QNDTTFLabel(kTTF, 10, 1);
    EXPECT_FLOAT_EQ(l->getEngineLabel()->getFontSize(), c.fontSize);
    EXPECT_EQ(l->getEngineLabel()->getFontName(), std::string(kTTF) + ".ttf");
    // SetFont applies the device factor but not the resolution scale.
    l->SetFont(kTTF, 5);
    // On "hd-half" this expects 5 * 2 = 10, where the constructor's rule would have given 5.
    EXPECT_FLOAT_EQ(l->getEngineLabel()->getFontSize(), 5 * QNDTTFLabel::FontSizeFactor());
    l->release();
  }
}

TEST_F(LabelGeometry, TrueTypeTextAndDimensions) {
  setDisplay({"hd-half", true, 0.5f});
  auto* l = new QNDTTFLabel(kTTF, 12, 0);
  EXPECT_EQ(l->getText(), "Label");
  EXPECT_EQ(l->GetObjectLayer(), 0);
  EXPECT_FALSE(l->QNDBasicObject::IsVisible());
  EXPECT_EQ(l->getEngineLabel()->getHorizontalAlignment(), engine::TextAlignment::Left);
  // A new label reports "Label" from getText(), but its engine label holds a longer string that
  // begins with the word repeated. Keeping that string lets the next step prove that setting an
  // equal text returns without touching the engine label.
  const std::string start = l->getEngineLabel()->getString();
  EXPECT_EQ(start.substr(0, 10), "LabelLabel");

  l->setText("Label");  // the text it has: nothing changes
  EXPECT_EQ(l->getEngineLabel()->getString(), start);
  l->setText("Bingo");
  EXPECT_EQ(l->getText(), "Bingo");
  EXPECT_EQ(l->getEngineLabel()->getString(), "Bingo");
  // Empty text is valid and gives a zero texture size, as long as no dimensions have been set.
  l->setText("");
  EXPECT_EQ(l->getText(), "");
  EXPECT_EQ(l->getEngineLabel()->getString(), "");
  EXPECT_EQ(l->GetTextureSize(), Size(0, 0));

  l->SetDimensions(Size(100, 20));
  EXPECT_EQ(l->getEngineLabel()->getDimensions(), Size(100, 20));  // × 2 on HD × 0.5
  EXPECT_EQ(l->getEngineLabel()->getVerticalAlignment(), engine::VerticalTextAlignment::Center);
  EXPECT_FLOAT_EQ(l->GetWidth(), 100);
  EXPECT_FLOAT_EQ(l->GetRotationCenter()->x, 50);
  EXPECT_FLOAT_EQ(l->GetRotationCenter()->y, 10);
  // Once dimensions are set, the texture has the size of the box whatever the text is, so a short
  // "Hi" still reports 100 x 20.
  l->setText("Hi");
  EXPECT_EQ(l->GetTextureSize(), Size(100, 20));

  l->SetVisible(false);
  EXPECT_FALSE(l->IsVisible());
  EXPECT_FALSE(l->getEngineLabel()->isVisible());
  // This overload takes the opacity as a byte, so 40 arrives unchanged, whereas SetAlpha takes a
  // fraction and 0.5 becomes 128.
  l->SetColor(engine::Color3B(10, 20, 30), 40);
  EXPECT_EQ(l->getEngineLabel()->getColor(), engine::Color3B(10, 20, 30));
  EXPECT_EQ(l->getEngineLabel()->getOpacity(), 40);
  l->SetAlpha(0.5f);
  EXPECT_EQ(l->getEngineLabel()->getOpacity(), 128);
  l->release();
}

TEST_F(LabelGeometry, MissingTrueTypeFontFallsBackToTheDefault) {
  testsupport::LogCapture logs;
  auto* l = new QNDTTFLabel("/nonexistent/fonts/Nothing", 12, 1);
  l->setText("Hi");
  // A positive width shows that the fallback font really rendered the text; the path check alone
  // would not.
  EXPECT_GT(l->GetTextureSize().width, 0);
  EXPECT_EQ(l->getEngineLabel()->fontInUse(), engine::kDefaultFontPath);
  l->release();
}

// ---- Drawing.

class LabelDrawing : public gltest::HeadlessGL {
 protected:
  // The override replaces the base version, so it must call HeadlessGL::TearDown() itself.
  void TearDown() override {
    setDisplay({"", false, 1.0f});
    gltest::HeadlessGL::TearDown();
  }
  static void drawFrame(const std::vector<QNDBasicObject*>& objects) { fwdraw::drawFrame(objects); }
  static int litPixels(int x, int y, int w, int h) { return fwdraw::litPixels(x, y, w, h, 40); }
};

// Five labels share one frame, spaced so that each can be probed alone. Both displays must give
// the same pixels: the HD glyph of 16 x 24, drawn at scale 0.5, covers the same 8 x 12 as the
// plain one.
TEST_F(LabelDrawing, BitmapFontLabelDrawsOnItsOrigin) {
  for (const Display& d : kDisplays) {
    SCOPED_TRACE(d.name);
    setDisplay(d);
    // "0" centred on (40, 60): its glyph covers x 36..44, y 54..66.
    auto* white = new QNDBMFontLabel(blocks(), "0", 0, QNDBMFontLabel::kAlignCenter);
    white->SetOrigin(Point(40, 60));
    // Left-aligned "0" starting at x 70, tinted red at half opacity.
    auto* red = new QNDBMFontLabel(blocks(), "0", 0, QNDBMFontLabel::kAlignLeft);
    red->SetOrigin(Point(70, 60));
    red->SetColorRGB(255, 0, 0);
    red->SetAlpha(128);
    // Right-aligned, ending at x 130, turned edge-on about the x axis.
    auto* edge = new QNDBMFontLabel(blocks(), "0", 0, QNDBMFontLabel::kAlignRight);
    edge->SetOrigin(Point(130, 60));
    edge->setRotationXAxis(90);
    // Hidden text.
    auto* hidden = new QNDBMFontLabel(blocks(), "0", 0, QNDBMFontLabel::kAlignCenter);
    hidden->SetOrigin(Point(40, 20));
    hidden->SetVisible(false);
    // Twice the size, centred on (120, 25): glyph x 112..128, y 13..37.
    auto* big = new QNDBMFontLabel(blocks(), "0", 0, QNDBMFontLabel::kAlignCenter);
    big->SetOrigin(Point(120, 25));
    big->SetScaleFromCenter(2);

    drawFrame({white, red, edge, hidden, big});
    saveFrame(std::string("framework_bmfont_label_") + d.name);

    EXPECT_PIXEL(40, 60, (Rgba{255, 255, 255, 255}), 2);
    // This point and the next lie one pixel inside opposite corners of the glyph, and the two
    // black probes lie two pixels outside its left and far edges. Together they catch a wrong size
    // as well as a wrong position.
    EXPECT_PIXEL(37, 55, (Rgba{255, 255, 255, 255}), 2);
    EXPECT_PIXEL(43, 65, (Rgba{255, 255, 255, 255}), 2);
    EXPECT_PIXEL(34, 60, kBlack, 0);
    EXPECT_PIXEL(40, 68, kBlack, 0);
    EXPECT_PIXEL(75, 60, (Rgba{128, 0, 0, 255}), 3);  // x 71..79
    EXPECT_PIXEL(69, 60, kBlack, 0);
    // The right-aligned cell would cover x 120..130 around y 60, so this region contains it with
    // room to spare.
    EXPECT_EQ(litPixels(115, 50, 20, 20), 0);  // edge-on: nothing to see
    EXPECT_PIXEL(40, 20, kBlack, 0);
    // These two probes lie two pixels inside opposite corners of the doubled glyph, and x 110 lies
    // two pixels outside it. At normal size the glyph would cover only x 116..124 and leave both
    // corners black.
    EXPECT_PIXEL(114, 15, (Rgba{255, 255, 255, 255}), 2);
    EXPECT_PIXEL(126, 35, (Rgba{255, 255, 255, 255}), 2);
    EXPECT_PIXEL(110, 25, kBlack, 0);

    // drawFrame takes plain pointers, so the labels are released only after the frame is done.
    // Draining the pool here lets the second display start with nothing left from the first.
    for (auto* l : {white, red, edge, hidden, big}) l->release();
    engine::AutoreleasePool::instance().drain();
  }
}

TEST_F(LabelDrawing, TrueTypeLabelDrawsCentredInItsBox) {
  for (const Display& d : kDisplays) {
    SCOPED_TRACE(d.name);
    setDisplay(d);
    auto* blue = new QNDTTFLabel(kTTF, 30, 1);
    blue->setText(kBlock);
    blue->SetColor(0.0f, 0.0f, 1.0f);
    blue->SetDimensions(Size(40, 40));
    // Each label here gets its dimensions before its centre, so the centre is set for the final 40
    // x 40 box.
    blue->SetCenter(Point(40, 60));
    auto* faded = new QNDTTFLabel(kTTF, 30, 1);
    faded->setText(kBlock);
    faded->SetColor(engine::Color3B(255, 255, 0));
    faded->SetAlpha(0.25f);
    faded->SetDimensions(Size(40, 40));
    faded->SetCenter(Point(100, 60));
    auto* turned = new QNDTTFLabel(kTTF, 30, 1);
    turned->setText(kBlock);
    turned->SetDimensions(Size(40, 40));
    turned->SetCenter(Point(140, 20));
    turned->setRotationXAxis(90);
    auto* hidden = new QNDTTFLabel(kTTF, 30, 1);
    hidden->setText(kBlock);
    hidden->SetDimensions(Size(40, 40));
    hidden->SetCenter(Point(40, 20));
    hidden->SetVisible(false);

    drawFrame({blue, faded, turned, hidden});
    saveFrame(std::string("framework_ttf_label_") + d.name);

    EXPECT_PIXEL(40, 60, (Rgba{0, 0, 255, 255}), 3);
    EXPECT_PIXEL(40, 110, kBlack, 0);
    // An opacity of 0.25 becomes 64, and yellow blended at 64/255 over black leaves 64 in red and
    // green.
    EXPECT_PIXEL(100, 60, (Rgba{64, 64, 0, 255}), 3);
    // Both regions enclose the middle of a 40 x 40 box, where the block would show if the turned
    // or the hidden label were drawn.
    EXPECT_EQ(litPixels(125, 5, 30, 30), 0);
    EXPECT_EQ(litPixels(25, 5, 30, 30), 0);

    for (auto* l : {blue, faded, turned, hidden}) l->release();
    engine::AutoreleasePool::instance().drain();
  }
}

TEST_F(LabelDrawing, PackagedFontsAreReadFromThePackage) {
  testsupport::TempDir dir;
  const std::string folder = testsupport::sourceDir() + "/tests/fixtures/framework/labels/";
  // The archive gets the font description, its page image and a TrueType file under package names.
  // The labels below ask for those names without a suffix, just as they do with files on disk.
  fwdraw::PackageScope package(dir.file("package.zip"),
                               {{"fonts/blocks.fnt", testsupport::readFile(folder + "blocks.fnt")},
                                {"fonts/blocks.png", testsupport::readFile(folder + "blocks.png")},
                                {"fonts/Sans.ttf", testsupport::readFile(std::string(kTTF) + ".ttf")}});
  testsupport::LogCapture logs;
  auto* bm = new QNDBMFontLabel("fonts/blocks", "0", 0, QNDBMFontLabel::kAlignCenter);
  ASSERT_TRUE(bm->getEngineLabel()->hasFont());
  bm->SetOrigin(Point(40, 60));
  auto* ttf = new QNDTTFLabel("fonts/Sans", 30, 1);
  // A TrueType label falls back to the default font when its own cannot be loaded, so text on
  // screen would not prove that the packaged font was used.
  EXPECT_NE(ttf->getEngineLabel()->fontInUse(), engine::kDefaultFontPath);
  ttf->setText(kBlock);
  ttf->SetDimensions(Size(40, 40));
  ttf->SetCenter(Point(100, 60));
  ttf->SetColor(engine::Color3B(0, 255, 0));
  drawFrame({bm, ttf});
  saveFrame("framework_packaged_labels");
  EXPECT_PIXEL(40, 60, (Rgba{255, 255, 255, 255}), 2);  // the page image came along
  EXPECT_PIXEL(100, 60, (Rgba{0, 255, 0, 255}), 3);
  EXPECT_FALSE(logs.contains("page image"));

  // Names that leave the package, or that it lacks, are refused and logged.
  for (const char* name : {"../fonts/blocks", "fonts/absent"}) {
    SCOPED_TRACE(name);
    auto* l = new QNDBMFontLabel(name, "0", 0, 1);
    EXPECT_FALSE(l->getEngineLabel()->hasFont());
    l->release();
  }
  // Either name will do, since the test does not fix whether the "-hd" file or the plain one is
  // asked for.
  EXPECT_TRUE(logs.contains("[QNDAssetFile] refused the packaged name ../fonts/blocks-hd.fnt") ||
              logs.contains("[QNDAssetFile] refused the packaged name ../fonts/blocks.fnt"));
  EXPECT_TRUE(logs.contains("[QNDAssetFile] fonts/absent.fnt is not in the package"));
  bm->release();
  ttf->release();
}

TEST_F(LabelDrawing, LabelsWithBadFontsDrawSafely) {
  testsupport::LogCapture logs;
  auto* bm = new QNDBMFontLabel(broken(), "00", 0, 1);
  bm->SetOrigin(Point(80, 60));
  auto* ttf = new QNDTTFLabel("/nonexistent/Nothing", 20, 1);
  ttf->setText("");
  drawFrame({bm, ttf});
  // The whole frame must stay black: the bitmap label has no font to draw with, and the other
  // label has an empty text.
  EXPECT_EQ(litPixels(0, 0, kWidth, kHeight), 0);
  EXPECT_TRUE(logs.contains("QNDBMFontLabel"));
  bm->release();
  ttf->release();
}

}  // namespace
