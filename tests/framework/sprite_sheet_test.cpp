/*
 * Writes small sprite sheets to a temporary directory, loads them through the sprite frame cache
 * and checks the resulting animations, frames and messages. A sheet is loaded by its path without
 * suffix or extension; the HD flag in EngineUtils picks the file and decides whether its values
 * are halved. Frames are then found under the animation named by the front part of their file
 * names. The cache and the flag are shared by the whole process, so the fixture resets both around
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "display_test_support.h"
#include "engine/AutoreleasePool.h"
#include "framework/EngineUtils.h"
#include "framework/QNDSpriteFrameCache.h"

namespace {

using displaytest::SheetFrame;
using displaytest::sheetJson;
using quandor::EngineUtils;
using quandor::QNDSpriteAnimation;
using quandor::QNDSpriteFrame;
using quandor::QNDSpriteFrameCache;

class SpriteSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    cache()->PurgeCachedData();
    EngineUtils::GetInstance()->setIsHDDisplay(true);
  }
  void TearDown() override {
    cache()->PurgeCachedData();
    EngineUtils::GetInstance()->setIsHDDisplay(false);
    // Drained last, so that whatever the test or the purge left in the pool is released before the
    // next test.
    engine::AutoreleasePool::instance().drain();
  }
  static QNDSpriteFrameCache* cache() { return QNDSpriteFrameCache::GetInstance(); }
  // Writes "<sheet>-hd.json" and returns the sheet name to load.
  std::string writeSheet(const std::string& sheet, const std::string& text) {
    std::string name = dir.file(sheet);
    // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(testsupport::writeFile(name + "-hd.json", text));
    return name;
  }
  static std::string captureStdout(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    // Pushes text still held in the stdio buffer into the capture before it is read back.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  testsupport::TempDir dir;
};

// The split is at the last slash or backslash, whichever comes later. A name without a separator
// serves as both parts, and an empty folder part is replaced by the default folder name.
TEST(SheetNames, AnimationAndFrameComeFromTheLastSeparator) {
  struct Case {
    const char* name;
    const char* animation;
    const char* frame;
  } cases[] = {
      {"Lobby_00/PlayBtn", "Lobby_00", "PlayBtn"},
      {"Coin", "Coin", "Coin"},
      {"/button_play", "QNDDefaultRootFolder", "button_play"},
      {"rooms/Lobby_00/Play", "rooms/Lobby_00", "Play"},
      {"Pack\\Icon", "Pack", "Icon"},
      {"Mixed/a\\b", "Mixed/a", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quandor::GetAnimationNameFromPath(c.name), c.animation) << c.name;
    EXPECT_EQ(quandor::GetFrameNameFromPath(c.name), c.frame) << c.name;
  }
}

TEST_F(SpriteSheet, HdSheetValuesAreHalvedAndTheOffsetCountsFromTheBottom) {
  SheetFrame f{"Halves/Button.png", 100, 50, 40, 20, 48, 30, 4, 2, false};
  SheetFrame turned{"Halves/Turned.png", 10, 12, 30, 16, 30, 16, 0, 0, true};
  std::string sheet = writeSheet("halves", sheetJson("art/Halves_00-hd.png", {f, turned}));
  cache()->LoadSpriteFramesFromFile(sheet, false);

  QNDSpriteAnimation* animation = cache()->SpriteAnimationByName("Halves");
  ASSERT_NE(animation, nullptr);
  ASSERT_EQ(animation->count(), 2u);
  // The texture name is the image path without its directory, "-hd" suffix and extension.
  EXPECT_EQ(animation->getTextureName()->text(), "Halves_00");
  // The animation takes its source size from its first frame: 48 x 30 halved is 24 x 15, where the
  // second frame would give 15 x 8.
  EXPECT_FLOAT_EQ(animation->getSourceWidth(), 24);
  EXPECT_FLOAT_EQ(animation->getSourceHeight(), 15);

  QNDSpriteFrame* frame = animation->FrameAtIndex(0);
  EXPECT_EQ(frame->getName(), "Button");
  EXPECT_FLOAT_EQ(frame->getRect()->x, 50);
  EXPECT_FLOAT_EQ(frame->getRect()->y, 25);
  EXPECT_FLOAT_EQ(frame->getRect()->width, 20);
  EXPECT_FLOAT_EQ(frame->getRect()->height, 10);
  EXPECT_FLOAT_EQ(frame->getSourceSize().width, 24);
  EXPECT_FLOAT_EQ(frame->getSourceSize().height, 15);
  EXPECT_FLOAT_EQ(frame->getOffset().x, 2);
  // The sheet counts the offset from the top: 30 - (20 + 2) leaves 8 pixels below the frame,
  // halved to 4.
  EXPECT_FLOAT_EQ(frame->getOffset().y, 4);
  EXPECT_FALSE(frame->isRotated());

  // A rotated frame keeps its width and height as stored (upright sizes).
  QNDSpriteFrame* rotated = animation->FrameAtIndex(1);
  EXPECT_TRUE(rotated->isRotated());
  EXPECT_FLOAT_EQ(rotated->getRect()->width, 15);
  EXPECT_FLOAT_EQ(rotated->getRect()->height, 8);
  // An index out of range gives null and an unknown name gives -1, so a failed name look-up passed
  // on to FrameAtIndex ends in null as well.
  EXPECT_EQ(animation->FrameAtIndex(2), nullptr);
  EXPECT_EQ(animation->FrameAtIndex(-1), nullptr);
  EXPECT_EQ(animation->FrameIndexWithName("Turned"), 1);
  EXPECT_EQ(animation->FrameIndexWithName("Nope"), -1);
}

TEST_F(SpriteSheet, PlainDisplaysReadThePlainFileAsItStands) {
  EngineUtils::GetInstance()->setIsHDDisplay(false);
  std::string name = dir.file("plain");
  ASSERT_TRUE(testsupport::writeFile(
      name + ".json", sheetJson("Plain.png", {{"Plain/Icon.png", 100, 50, 40, 20, 48, 30, 4, 2}})));
  // The HD file is there but has no frames, so reading it by mistake would leave the animation
  // "Plain" missing.
  ASSERT_TRUE(testsupport::writeFile(name + "-hd.json", sheetJson("Plain.png", {})));
  EXPECT_EQ(QNDSpriteFrameCache::SheetFileName(name, false), name + ".json");
  cache()->LoadSpriteFramesFromFile(name, false);
  QNDSpriteAnimation* animation = cache()->SpriteAnimationByName("Plain");
  ASSERT_NE(animation, nullptr);
  QNDSpriteFrame* frame = animation->FrameAtIndex(0);
  EXPECT_FLOAT_EQ(frame->getRect()->x, 100);
  EXPECT_FLOAT_EQ(frame->getRect()->width, 40);
  EXPECT_FLOAT_EQ(frame->getOffset().x, 4);
  EXPECT_FLOAT_EQ(frame->getOffset().y, 8);  // 30 − (20 + 2)
}

TEST_F(SpriteSheet, TwoSheetsAddToOneAnimationInLoadingOrder) {
  std::string a = writeSheet("first", sheetJson("First.png", {{"Shared/a1.png", 0, 0, 8, 8, 8, 8},
                                                              {"Shared/a2.png", 8, 0, 8, 8, 8, 8}}));
  std::string b = writeSheet("second", sheetJson("Second.png", {{"Shared/b1.png", 0, 0, 20, 20, 20, 20},
                                                                {"Own/c1.png", 0, 0, 4, 4, 4, 4}}));
  cache()->LoadSpriteFramesFromFile(a, false);
  cache()->LoadSpriteFramesFromFile(b, false);
  QNDSpriteAnimation* shared = cache()->SpriteAnimationByName("Shared");
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared->count(), 3u);
  EXPECT_EQ(shared->FrameAtIndex(0)->getName(), "a1");
  EXPECT_EQ(shared->FrameAtIndex(1)->getName(), "a2");
  EXPECT_EQ(shared->FrameAtIndex(2)->getName(), "b1");
  // The sheet that creates an animation fixes its texture name and source size: 8 halved is 4. The
  // later b1, with a source of 20, changes neither.
  EXPECT_EQ(shared->getTextureName()->text(), "First");
  EXPECT_FLOAT_EQ(shared->getSourceWidth(), 4);
  EXPECT_EQ(cache()->SpriteAnimationByName("Own")->getTextureName()->text(), "Second");

  EXPECT_TRUE(cache()->ContainsSpriteFramesWithName("Shared/b1"));
  // The frame c1 is loaded, but under "Own"; both parts of the name must match.
  EXPECT_FALSE(cache()->ContainsSpriteFramesWithName("Shared/c1"));
  EXPECT_FALSE(cache()->ContainsSpriteFramesWithName("Missing/a1"));

  // Removing the second sheet removes the animations it created (Own) only;
  // Shared was created by the first.
  cache()->RemoveSpriteAnimationByName(b, false);
  EXPECT_EQ(cache()->SpriteAnimationByName("Own"), nullptr);
  EXPECT_NE(cache()->SpriteAnimationByName("Shared"), nullptr);
  EXPECT_FALSE(cache()->IsFileLoaded(b + "-hd.json"));
  cache()->RemoveSpriteAnimationByName(a, false);
  EXPECT_EQ(cache()->SpriteAnimationByName("Shared"), nullptr);
}

TEST_F(SpriteSheet, ASheetIsReadOnce) {
  std::string sheet = writeSheet("once", sheetJson("Once.png", {{"Once/a.png", 0, 0, 8, 8, 8, 8}}));
  cache()->LoadSpriteFramesFromFile(sheet, false);
  // The file gains a second frame between the loads, so a count still at 1 shows that the second
  // call did not read it again.
  ASSERT_TRUE(testsupport::writeFile(
      sheet + "-hd.json",
      sheetJson("Once.png", {{"Once/a.png", 0, 0, 8, 8, 8, 8}, {"Once/b.png", 0, 0, 8, 8, 8, 8}})));
  std::string out = captureStdout([&] { cache()->LoadSpriteFramesFromFile(sheet, false); });
  EXPECT_NE(out.find("\n" + sheet + "-hd.json was already loaded"), std::string::npos) << out;
  EXPECT_EQ(cache()->SpriteAnimationByName("Once")->count(), 1u);
}

TEST_F(SpriteSheet, BrokenSheetsKeepTheFramesReadBeforeTheError) {
  const std::string good =
      sheetJson("Broken.png", {{"Broken/a.png", 0, 0, 8, 8, 8, 8}, {"Broken/b.png", 8, 0, 8, 8, 8, 8}});
  // Puts "meta" in front of the frames; substr(1) drops the opening brace, which the new prefix
  // already supplies.
  const std::string metaFirst = "{\"meta\": {\"image\": \"Broken.png\"}, " + good.substr(1);
  std::string wrongType = good;
  // Turns the second frame's x from a number into a string. The first frame's x is 0, so the
  // search can only hit the second. The text remains valid JSON, and the failure comes while
  // reading frame 1, counted from 0.
  wrongType.replace(wrongType.rfind("\"x\": 8"), 6, "\"x\": \"8\"");
  struct Case {
    const char* label;
    std::string text;
    size_t framesKept;
    // Whether the file counts as loaded afterwards. In these cases that is so exactly where a
    // frame was kept.
    bool recorded;
    const char* logged;
  } cases[] = {
      // Cut inside the second frame: the first was whole.
      {"truncated", metaFirst.substr(0, metaFirst.find("Broken/b.png") + 20), 1, true, "does not parse"},
      // With "meta" after the frames, as packers write it, a cut file has no
      // image name for the animation, so nothing is kept and a later load retries.
      {"truncated before meta", good.substr(0, good.find("Broken/b.png") + 20), 0, false, "does not parse"},
      {"second frame of the wrong type", wrongType, 1, true, "stops at frame 1"},
      {"frames is not an array", "{\"frames\": {\"a\": 1}, \"meta\": {\"image\": \"x.png\"}}", 0, false,
       "stops at frame 0"},
      {"no meta for the first animation",
       "{\"frames\": [{\"filename\": \"Broken/a.png\", \"frame\": {\"x\": 0, "
       "\"y\": 0, \"w\": 8, \"h\": 8}, \"rotated\": false, \"spriteSourceSize\": "
       "{\"x\": 0, \"y\": 0}, \"sourceSize\": {\"w\": 8, \"h\": 8}}]}",
       0, false, "stops at frame 0"},
      {"not JSON", "<plist>", 0, false, "does not parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case writes the same file name, so the record of the case before must go or the new
    // text would be skipped as already loaded.
    cache()->PurgeCachedData();
    std::string sheet = writeSheet("broken", c.text);
    testsupport::LogCapture log;
    cache()->LoadSpriteFramesFromFile(sheet, false);
    QNDSpriteAnimation* animation = cache()->SpriteAnimationByName("Broken");
    // No animation exists when nothing was kept, which counts as 0 frames.
    EXPECT_EQ(animation ? animation->count() : 0u, c.framesKept);
    EXPECT_EQ(cache()->IsFileLoaded(sheet + "-hd.json"), c.recorded);
    EXPECT_TRUE(log.contains(c.logged)) << "log lacks: " << c.logged;
  }
}

TEST_F(SpriteSheet, AMissingFileIsLoggedAndChangesNothing) {
  testsupport::LogCapture log;
  std::string sheet = dir.file("absent");
  cache()->LoadSpriteFramesFromFile(sheet, false);
  EXPECT_TRUE(log.contains(" file " + sheet + "-hd.json does not exists"));
  // A missing file must not be recorded as loaded, or the second load below would be skipped.
  EXPECT_FALSE(cache()->IsFileLoaded(sheet + "-hd.json"));
  // A later load once the file exists reads it.
  testsupport::writeFile(sheet + "-hd.json", sheetJson("Late.png", {{"Late/a.png", 0, 0, 2, 2, 2, 2}}));
  cache()->LoadSpriteFramesFromFile(sheet, false);
  EXPECT_NE(cache()->SpriteAnimationByName("Late"), nullptr);
}

}  // namespace
