// test-labels: gl
#include <gtest/gtest.h>

#include <cstdio>

#include "ScreenHarness.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDTextureCache.h"

using namespace screentest;
using quandor::QNDBasicObject;
using quandor::QNDGameScreen;

namespace {

std::string fixtures() { return testsupport::sourceDir() + "/tests/fixtures/framework/layouts"; }

// A screen that records what the layout offered to CreateCustomObject and
// makes a plain object for the type "panel".
class CustomScreen : public QNDGameScreen {
 public:
  // The offer is recorded before the type is looked at, so refused offers are listed too. An entry
  // reads like "Sample_00/Widget panel 50,60 40x20": frame, type, position, size. Returning null
  // means that no object is made for that type.
  QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x, int y,
                                     int w, int h) override {
    offers.push_back(frameName + " " + type + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                     std::to_string(w) + "x" + std::to_string(h));
    if (type != "panel") return nullptr;
    auto* o = new QNDBasicObject();
    o->SetObjectName("custom:" + frameName);
    addDisplayChild(o);
    return o;
  }
  std::vector<std::string> offers;
};

class Layout : public ScreenTest {};

}  // namespace

TEST_F(Layout, PlainObjectsShowTheirFrameCentredAndNamedAfterTheLayoutName) {
  testsupport::LogCapture log;
  auto* screen = new CustomScreen();
  // The second argument is the number of sheets. They are named after the layout with a two-digit
  // index, so 1 means Sample_00 and 2 would add Sample_01.
  screen->LayoutScreen(fixtures() + "/Sample", 1);

  QNDBasicObject* red = screen->GetLayoutObjectByName("Red");
  ASSERT_NE(red, nullptr);
  EXPECT_FLOAT_EQ(red->GetCenterX(), 100);
  EXPECT_FLOAT_EQ(red->GetCenterY(), 100);
  EXPECT_FLOAT_EQ(red->GetWidth(), 16);  // 32 sheet pixels, halved on HD displays
  EXPECT_FALSE(red->IsAnimated());
  ASSERT_NE(red->GetTexture(), nullptr);
  EXPECT_NE(red->GetTexture()->getTexture(), nullptr);

  // An animation name plays at speed 0.5, endless, centred.
  QNDBasicObject* spin = screen->GetLayoutObjectByName("Spin");
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->IsAnimated());
  EXPECT_FLOAT_EQ(spin->GetAnimSpeed(), 0.5f);
  EXPECT_EQ(spin->GetLoopLimit(), -1);
  EXPECT_FLOAT_EQ(spin->GetCenterX(), 300);
  EXPECT_FLOAT_EQ(spin->GetCenterY(), 100);

  // A plain object in no sheet is skipped; the rest continue.
  EXPECT_TRUE(log.contains("ERROR: Layout Object Missing could not be found."));
  EXPECT_EQ(screen->GetLayoutObjectCount(), 5u);
  // Only the "panel" entry appears here: objects shown as a frame or an animation are built by the
  // screen itself and are not offered to CreateCustomObject.
  EXPECT_EQ(screen->offers, (std::vector<std::string>{"Sample_00/Widget panel 50,60 40x20"}));
  EXPECT_TRUE(log.contains("Number of LayoutOut objects : 5"));

  // Two objects of one name: the first.
  EXPECT_FLOAT_EQ(screen->GetLayoutObjectByName("Red")->GetCenterX(), 100);
  // A failed lookup returns null and logs the name, so callers have to check the result before
  // they use it.
  EXPECT_EQ(screen->GetLayoutObjectByName("Nope"), nullptr);
  EXPECT_TRUE(log.contains("ERROR: Could not find Layout Object by name Nope"));
  screen->release();
}

TEST_F(Layout, PlainObjectsDrawTheirFrameAtTheirPlace) {
  auto* screen = new QNDGameScreen();
  screen->LayoutScreen(fixtures() + "/Sample", 1);
  // Clearing first gives the "empty" probe a known value, opaque black, so it shows that nothing
  // was drawn there.
  clearFrame();
  screen->Draw();
  // Red centred at design (100, 100) = window (200, 200); green at (400, 200).
  std::vector<uint8_t> red = pixel(200, 200), green = pixel(400, 200), empty = pixel(300, 400);
  EXPECT_EQ(red, (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(green, (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(empty, (std::vector<uint8_t>{0, 0, 0, 255}));
  screen->release();
}

// Leaf is found in the first sheet and gets the prefix Duo_00. Nowhere is in neither sheet, yet it
// is still offered, under the last sheet, Duo_01; a plain object would have been skipped instead.
TEST_F(Layout, OtherTypesAreOfferedWithTheFrameOfTheSheetThatHasItOrElseTheLast) {
  auto* screen = new CustomScreen();
  screen->LayoutScreen(fixtures() + "/Duo", 2);
  EXPECT_EQ(screen->offers,
            (std::vector<std::string>{"Duo_00/Leaf panel 80,40 16x16", "Duo_01/Nowhere panel 120,40 7x9"}));
  QNDBasicObject* blue = screen->GetLayoutObjectByName("Blue");
  ASSERT_NE(blue, nullptr);
  EXPECT_FLOAT_EQ(blue->GetCenterX(), 40);
  engine::Array* sheets = screen->GetLayoutTextures();
  ASSERT_EQ(sheets->count(), 2u);
  // Despite its name, GetLayoutTextures() holds strings: the full path of each sheet without a
  // suffix. The offers above carry only the last part of that path.
  EXPECT_EQ(static_cast<engine::String*>(sheets->objectAtIndex(1))->text(), fixtures() + "/Duo_01");
  screen->release();
}

// The tablet flag is tested ahead of the tall one, so a device with both set gets the iPad file.
// With neither set the name falls back to the iPhone4 file.
TEST_F(Layout, FileNameFollowsTheDeviceFlagsAndSheetsLiveInTheLayoutsFolder) {
  struct Case {
    bool tablet, tall;
    const char* file;
  };
  const Case cases[] = {{true, false, "a/B_layout_iPad.json"},
                        {false, true, "a/B_layout_iPhone5.json"},
                        {true, true, "a/B_layout_iPad.json"},
                        {false, false, "a/B_layout_iPhone4.json"}};
  for (const Case& c : cases) {
    setWindow(960, 640, 1, 0, 0, c.tablet, c.tall);
    EXPECT_EQ(QNDGameScreen::GetLayoutFileName("a/B"), c.file);
  }

  setWindow(1136, 640, 1, 0, 0, false, true);
  testsupport::LogCapture log;
  auto* screen = new QNDGameScreen();
  // The layout sits in a subfolder, and its sheet has to be looked up there too: the expected path
  // is popups/QuitPopup_00, not QuitPopup_00 in the parent folder.
  screen->LayoutScreen(fixtures() + "/popups/QuitPopup", 1);
  ASSERT_EQ(screen->GetLayoutTextures()->count(), 1u);
  EXPECT_EQ(static_cast<engine::String*>(screen->GetLayoutTextures()->objectAtIndex(0))->text(),
            fixtures() + "/popups/QuitPopup_00");
  EXPECT_FALSE(log.contains("could not be read"));
  screen->release();
}

TEST_F(Layout, BadLayoutsAreLoggedAndLeaveAnEmptyWorkingScreen) {
  testsupport::TempDir tmp;
  {
    // Builds a valid layout with 101 objects, one over the limit, so that the count alone is the
    // reason to refuse it. The comma goes before each entry but the first, and the closing
    // brackets are added when the file is written.
    std::string many = "{\"screenName\": \"Sample\", \"objects\": [";
    for (int i = 0; i < 101; ++i)
      many +=
          std::string(i ? "," : "") + "{\"name\":\"Red\",\"type\":\"bo\",\"x\":1,\"y\":1,\"w\":1,\"h\":1}";
    ASSERT_TRUE(testsupport::writeFile(tmp.file("Many_layout_iPhone4.json"), many + "]}"));
  }
  struct Case {
    std::string path;
    std::string logLine;
    std::size_t objects;
  };
  // The last number is how many objects survive. Ghost keeps its one object although the sheet
  // image is missing, while Many keeps none: too long a list is refused whole rather than cut to
  // 100.
  const Case cases[] = {
      {fixtures() + "/Absent", "Absent_layout_iPhone4.json could not be read", 0},
      {fixtures() + "/Broken", "Broken_layout_iPhone4.json is not a JSON object", 0},
      {fixtures() + "/List", "List_layout_iPhone4.json is not a JSON object", 0},
      {fixtures() + "/Bare", "lacks \"screenName\" or the \"objects\" array", 0},
      {fixtures() + "/Odd", "ERROR: Layout Object Green could not be found.", 0},
      {fixtures() + "/Ghost", "the sheet image " + fixtures() + "/Ghost_00.png could not be loaded", 1},
      {tmp.path() + "/Many", "lists 101 objects, more than the 100 a screen holds", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testsupport::LogCapture log;
    auto* screen = new RecordingScreen("S");
    screen->LayoutScreen(c.path, 1);
    EXPECT_TRUE(log.contains(c.logLine));
    EXPECT_EQ(screen->GetLayoutObjectCount(), c.objects);
    // Each of these screens must still work in the manager, with one update and one draw for a
    // frame, and must accept a touch. The loop hands the screen over and does not release it
    // itself, unlike the tests that keep their screen.
    manager()->AddScreen(screen);
    clearFrame();
    frame();
    manager()->HandleTouchAtX(10, 10);
    EXPECT_EQ(countOf("S.Update"), 1);
    EXPECT_EQ(countOf("S.Draw"), 1);
    settle();
  }
  // The sheet image that is missing leaves its object hidden.
  auto* ghost = new QNDGameScreen();
  ghost->LayoutScreen(fixtures() + "/Ghost", 1);
  ASSERT_NE(ghost->GetLayoutObjectByName("Face"), nullptr);
  EXPECT_FALSE(ghost->GetLayoutObjectByName("Face")->IsVisible());
  ghost->release();
}

// Two screens share Duo_00, so the cache counts two holders, and one for Duo_01, which only the
// first screen asked for. Releasing a screen gives up its holds. A sheet that is gone reports -1,
// not 0, and the lookup uses the sheet's name without its folder.
TEST_F(Layout, EachScreenHoldsItsSheetsUntilItGoes) {
  const std::string sheet = "Duo_00";
  auto* first = new QNDGameScreen();
  first->LayoutScreen(fixtures() + "/Duo", 2);
  auto* second = new QNDGameScreen();
  second->LayoutScreen(fixtures() + "/Duo", 1);
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount(sheet), 2);
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount("Duo_01"), 1);
  first->release();
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount(sheet), 1);
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount("Duo_01"), -1) << "freed with its last holder";
  second->release();
  EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount(sheet), -1);
}

TEST_F(Layout, DragScrollMovesTheCameraFromTheThirdMoveAndPinchNeedsZoom) {
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->setWorldWidth(960);
  e->setWorldHeight(640);
  e->setScreenZoomFactor(2);
  e->setCameraX(100);
  e->setCameraY(100);
  auto* screen = new QNDGameScreen();
  screen->HandlePinchZoom(1.5f, engine::Point(10, 10), 1);
  // With scrolling off this move must not be counted either. Otherwise the second move after
  // EnableScreenScroll() would be the third and would already shift the camera.
  screen->HandleTouchMoveAtX(50, 50);
  EXPECT_FLOAT_EQ(e->getScreenZoomFactor(), 2) << "zoom and scroll are off by default";
  EXPECT_FLOAT_EQ(e->getCameraX(), 100);

  screen->EnableScreenScroll();
  screen->HandleTouchMoveAtX(50, 50);
  screen->HandleTouchMoveAtX(40, 45);
  EXPECT_FLOAT_EQ(e->getCameraX(), 100) << "the first two moves only record";
  // The camera moves against the finger, by the distance from the previous move: x goes from 40 to
  // 30, so the camera goes from 100 to 110, and y from 45 to 35 does the same. The zoom factor of
  // 2 does not change the distance.
  screen->HandleTouchMoveAtX(30, 35);
  EXPECT_FLOAT_EQ(e->getCameraX(), 110);
  EXPECT_FLOAT_EQ(e->getCameraY(), 110);
  // Ending the touch resets the count. The next two moves cover a long way, so a count that
  // carried on would show clearly in the camera position.
  screen->HandleTouchEndAtX(30, 35);
  screen->HandleTouchMoveAtX(0, 0);
  screen->HandleTouchMoveAtX(-100, -100);
  EXPECT_FLOAT_EQ(e->getCameraX(), 110) << "a new drag starts counting again";

  // An unset world keeps the camera at the origin rather than at NaN.
  e->setWorldWidth(0);
  e->setWorldHeight(0);
  screen->ClampCamera();
  EXPECT_FLOAT_EQ(e->getCameraX(), 0);
  EXPECT_FLOAT_EQ(e->getCameraY(), 0);
  screen->release();
  // EngineUtils is shared by the whole process, so the zoom factor set above must not reach later
  // tests.
  e->setScreenZoomFactor(1);
}
