// test-labels: gl
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <string>

#include "ErrorReportCapture.h"
#include "GLTestSupport.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"
#include "display_test_support.h"
#include "engine/ShaderProgram.h"
#include "engine/TextureCache.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDCCTexture2D.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUserDefaults.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaBridge.h"

namespace {

using displaytest::Canvas;
using quandor::QNDTexture2D;
using quandor::QNDTextureCache;

// The folder goes first, then the last extension, then each "-hd" wherever it stands.
// "a-hd/b-hd-hd.x.png" becomes "b-hd-hd.x.png", "b-hd-hd.x" and at last "b.x", while "Shard-hdr"
// loses its marker from the middle. Names that reduce to the same base share one cache entry.
TEST(TextureBaseNames, PathExtensionAndEveryHdMarkerAreDropped) {
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"rooms/Lobby_00-hd.png", "Lobby_00"},
      {"Lobby_00.png", "Lobby_00"},
      {"Lobby_00", "Lobby_00"},
      {"C:\\art\\Coin-hd.png", "Coin"},
      {"a-hd/b-hd-hd.x.png", "b.x"},
      {"/abs/dir.v2/Icon", "Icon"},
      {"-hd", ""},
      {"Shard-hdr.png", "Shardr"},
  };
  for (const Case& c : cases) EXPECT_EQ(QNDTextureCache::GetBaseName(c.name), c.base) << c.name;
}

class TextureCache : public gltest::HeadlessGL {
 protected:
  // The cache is static and outlives each test, so it is emptied here, before the base class takes
  // down what it set up.
  void TearDown() override {
    QNDTextureCache::forceRemoveAllTextures();
    gltest::HeadlessGL::TearDown();
  }
  // A 4 x 4 opaque PNG of one colour at path.
  static std::string png(const std::string& path, displaytest::Colour c = displaytest::kRed) {
    Canvas canvas(4, 4);
    canvas.fill(0, 0, 4, 4, c);
    // A failed save marks the test as failed but still returns the path, so the call can stand
    // inside another expression.
    EXPECT_TRUE(canvas.save(path));
    return path;
  }
  // gtest builds a new fixture object for each test, so no test sees another's pictures.
  testsupport::TempDir dir;
};

// Each LoadTexture adds a holder and each UnloadTexture takes one away. At 0 the entry still stays
// in the cache until CleanUpTextures runs.
TEST_F(TextureCache, OneTextureUnderEveryFormOfItsNameCountedPerHolder) {
  ASSERT_EQ(std::system(("mkdir -p " + dir.file("a/b")).c_str()), 0);
  const std::string path = png(dir.file("a/b/Coin-hd.png"));
  testsupport::ErrorReportCapture reports;
  // The extension comes as the third argument, so the name is given without it.
  QNDTexture2D* first = QNDTextureCache::LoadTexture(dir.file("a/b/Coin-hd"), false, "png");
  ASSERT_NE(first->getTexture(), nullptr);
  auto* object = new quandor::QNDBasicObject();
  object->InitializeSimple(0, 0, 4, 4, first);
  EXPECT_TRUE(object->IsVisible());
  object->release();
  EXPECT_TRUE(reports.reports().empty()) << "a texture that loaded reports nothing";
  // The texture keeps its file name with marker and extension, though the cache knows it as
  // "Coin".
  EXPECT_EQ(first->getName(), "Coin-hd.png");
  // No folder is given here, so only a match on the base name can find the texture loaded above.
  QNDTexture2D* second = QNDTextureCache::LoadTexture("Coin", false, "png");
  EXPECT_EQ(second, first);
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Coin"), 2);
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("x/Coin.png"), first);
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Coin"), 2);  // borrowing counts nothing

  QNDTextureCache::UnloadTexture("Coin");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Coin"), first);  // one holder left
  // This is the engine::String form. It takes the count from 1 to 0, and the full file name
  // reaches the same entry as "Coin".
  QNDTextureCache::UnloadTexture(engine::String::create("Coin-hd.png"));
  QNDTextureCache::UnloadTexture("Coin");  // already 0: stays 0
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Coin"), 0);
  QNDTextureCache::UnloadTexture("NeverLoaded");
  // -1 means there is no entry, which differs from 0, an entry that nobody holds.
  EXPECT_EQ(QNDTextureCache::GetTextureCount("NeverLoaded"), -1);
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Coin"), nullptr);
  // The engine's own cache is keyed by the full path. The clean-up has removed the texture there
  // too, as nobody else held it.
  EXPECT_EQ(engine::TextureCache::instance().textureForKey(path), nullptr);
}

TEST_F(TextureCache, ATextureOtherOwnersHoldStaysInTheEngineCache) {
  const std::string path = png(dir.file("Shared.png"));
  QNDTexture2D* texture = QNDTextureCache::LoadTexture(dir.file("Shared"), false, "png");
  quandor::QNDCCTexture2D* engineTexture = texture->getTexture();
  ASSERT_NE(engineTexture, nullptr);
  EXPECT_EQ(engine::TextureCache::instance().textureForKey(path), engineTexture);
  // This extra reference is what makes the clean-up below leave the engine cache's entry in place.
  engineTexture->retain();  // a third owner beside the engine cache and the framework
  QNDTextureCache::UnloadTexture("Shared");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Shared"), nullptr);
  EXPECT_EQ(engine::TextureCache::instance().textureForKey(path), engineTexture);
  // The two left are the engine cache's and the test's own; the framework has given up its
  // reference.
  EXPECT_EQ(engineTexture->retainCount(), 2u);
  // The entry is removed while the test still holds its reference, so the pointer stays valid for
  // the call. The release after it drops the last one.
  engine::TextureCache::instance().removeTexture(engineTexture);
  engineTexture->release();
}

TEST_F(TextureCache, FailedLoadsAreLoggedCachedEmptyAndCleanedUpSafely) {
  // The eight signature bytes are correct, so the file passes for a PNG and fails only when the
  // rest is decoded.
  ASSERT_TRUE(testsupport::writeFile(dir.file("Broken.png"), "\x89PNG\r\n\x1a\n this is not image data"));
  struct Case {
    const char* label;
    std::string name;
    const char* logged;
  } cases[] = {
      {"corrupt PNG", dir.file("Broken"), " is Currepted"},
      {"missing file", dir.file("Nowhere"), " no such file"},
      {"missing packaged asset", "NotInThePackage", " no such file"},
  };
  using testsupport::ErrorReport;
  const std::string owner = QNDTextureCache::kErrorOwnerId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::LogCapture log;
    testsupport::ErrorReportCapture reports;
    QNDTexture2D* texture = QNDTextureCache::LoadTexture(c.name, false, "png");
    // A failed load still returns a texture object, but one without an engine texture. Callers
    // have to test getTexture(), not the returned pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getTexture(), nullptr);
    EXPECT_TRUE(log.contains(std::string("Texture_Loading_Error: ") + c.name + ".png" + c.logged));
    // The failed texture is an entry with a holder like any other and needs its own UnloadTexture.
    EXPECT_EQ(QNDTextureCache::GetTextureCount(c.name), 1);

    // A display object given it hides itself and draws nothing, even when
    // shown again.
    auto* object = new quandor::QNDBasicObject();
    object->InitializeSimple(0, 0, 4, 4, texture);
    EXPECT_FALSE(object->IsVisible());
    EXPECT_TRUE(log.contains("Set_Texture_Error"));
    object->SetVisible(true);
    object->Draw();
    // Binding null only clears the texture: no report.
    object->SetTexture(nullptr);
    object->release();
    // One report for the load (the name as loaded), one for the binding (the
    // file name); the second holder of the failed texture loads nothing again.
    QNDTextureCache::LoadTexture(c.name, false, "png");
    // This gives back the second holder only. The first stays until the unload near the end of the
    // loop, which brings the count to 0 for the clean-up.
    QNDTextureCache::UnloadTexture(c.name);
    const std::string file = quandor::QNDString::getLastPathComponent(c.name) + ".png";
    // The whole list is compared, so it also proves that clearing the texture and loading it again
    // added no report.
    EXPECT_EQ(reports.reports(),
              (std::vector<ErrorReport>{{"Texture_Loading_Error", c.name + ".png" + c.logged, owner},
                                        {"Set_Texture_Error", "called with null texture " + file, owner}}));

    // The failed entry is still cached here, so the reset has to cope with a texture that has no
    // engine texture.
    QNDTextureCache::ResetShader();
    testing::internal::CaptureStdout();
    texture->UnloadMaskTexture();
    // The captured output must match exactly: the message starts with a newline and ends without
    // one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nTrying to release an unallocated texture!");
    QNDTextureCache::UnloadTexture(c.name);
    QNDTextureCache::CleanUpTextures();
    EXPECT_EQ(QNDTextureCache::GetTextureWithName(c.name), nullptr);
  }
  // Clearing every entry copes with failed ones as well.
  QNDTextureCache::LoadTexture(dir.file("Nowhere"), false, "png");
  // The entry still has a holder; unlike CleanUpTextures, this call removes entries whatever their
  // count.
  QNDTextureCache::forceRemoveAllTextures();
  EXPECT_EQ(QNDTextureCache::GetCachedTextureCount(), 0u);
}

TEST_F(TextureCache, ResetShaderGivesBackTheStandardProgram) {
  QNDTexture2D* texture = QNDTextureCache::LoadTexture(png(dir.file("Reset.png")), false, "png");
  ASSERT_NE(texture->getTexture(), nullptr);
  engine::GLProgram* standard =
      engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor);
  EXPECT_EQ(texture->getTexture()->shaderProgram(), standard);
  // This program is never compiled or linked. It only has to be a different object from the
  // standard one.
  auto* other = new engine::GLProgram();
  texture->getTexture()->setShaderProgram(other);
  // Drops the test's own reference, as the program now belongs to the texture until the reset
  // replaces it.
  other->release();
  QNDTextureCache::ResetShader();
  EXPECT_EQ(texture->getTexture()->shaderProgram(), standard);
}

// Adds name with bytes to a zip at path under "assets/".
void addToZip(zipFile zip, const std::string& name, const std::string& bytes) {
  // Zeroed because minizip reads the date and attribute fields from it.
  zip_fileinfo info{};
  // An entry is opened, written and closed in that order, one at a time. A failed ASSERT leaves
  // only this helper, not the test that called it.
  ASSERT_EQ(zipOpenNewFileInZip(zip, ("assets/" + name).c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

TEST_F(TextureCache, PackagedImagesLoadFromThePackage) {
  const std::string zipPath = dir.file("package.zip");
  // The bytes come from a real saved picture, so the packaged entry is a valid PNG.
  const std::string green = testsupport::readFile(png(dir.file("g.png"), displaytest::kGreen));
  zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  addToZip(zip, "Rooms/Packed-hd.png", green);
  // Thirty bytes hold the 8-byte signature and the header chunk's length, type and data (21
  // bytes), but only one byte of its checksum, so decoding must fail.
  addToZip(zip, "Rooms/Damaged.png", green.substr(0, 30));
  // Closing writes the zip's directory, without which no entry could be found, so it comes before
  // the package path is set.
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
  // The package path is shared by the whole process and is put back at the end of the test.
  const std::string previous = shell::packagePath();
  shell::setPackagePath(zipPath);

  // The name is relative, and the picture is found in the package as "assets/Rooms/Packed-hd.png".
  QNDTexture2D* packed = QNDTextureCache::LoadTexture("Rooms/Packed-hd", false, "png");
  ASSERT_NE(packed->getTexture(), nullptr);
  EXPECT_EQ(packed->getTexture()->pixelsWide(), 4);
  EXPECT_EQ(packed->getTexture()->shaderProgram(),
            engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor));
  testsupport::LogCapture log;
  QNDTexture2D* damaged = QNDTextureCache::LoadTexture("Rooms/Damaged", false, "png");
  EXPECT_EQ(damaged->getTexture(), nullptr);
  EXPECT_TRUE(log.contains("Rooms/Damaged.png is Currepted"));

  // The folder and the marker are not part of the cache key, so the base name is enough.
  QNDTextureCache::UnloadTexture("Packed");
  QNDTextureCache::UnloadTexture("Damaged");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetCachedTextureCount(), 0u);
  shell::setPackagePath(previous);
}

// A picture saved only under its "-hd" name (as downloads are) loads for its
// plain name on HD displays; a plain file of that name comes first.
TEST_F(TextureCache, HdDisplaysFindAPictureSavedUnderItsHdName) {
  png(dir.file("Only-hd.png"), displaytest::kGreen);
  png(dir.file("Both.png"), displaytest::kRed);
  png(dir.file("Both-hd.png"), displaytest::kGreen);
  struct Case {
    const char* name;
    bool hd;
    bool loads;
    // For a failed load this is the name that was looked for: "Only" on a plain display gives
    // "Only.png".
    const char* file;  // the texture's name field: the file it was loaded from
  } cases[] = {
      {"Only", true, true, "Only-hd.png"},    {"Only.png", true, true, "Only-hd.png"},
      {"Only", false, false, "Only.png"},     {"Both", true, true, "Both.png"},
      {"Only-hd", true, true, "Only-hd.png"}, {"Nowhere", true, false, "Nowhere.png"},
  };
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  // The display flag lives in a shared instance, so the old value is kept and set again after the
  // loop.
  const bool wasHd = e->getIsHDDisplay();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.hd ? " on an HD display" : " on a plain display"));
    e->setIsHDDisplay(c.hd);
    testsupport::ErrorReportCapture reports;
    QNDTexture2D* texture = QNDTextureCache::LoadTexture(dir.file(c.name), false, "png");
    EXPECT_EQ(texture->getTexture() != nullptr, c.loads);
    EXPECT_EQ(texture->getName(), c.file);
    // Falling back to the "-hd" file is no error and reports nothing; only a load that finds
    // neither file sends one report.
    EXPECT_EQ(reports.reports().size(), c.loads ? 0u : 1u);
    // "Only", "Only.png" and "Only-hd" share one base name. An entry left from one row, even a
    // failed one, would answer the next without loading.
    QNDTextureCache::forceRemoveAllTextures();
  }
  e->setIsHDDisplay(wasHd);
}

// Generated half-size copies are switched off in the game; switched on, a
// plain display gets a copy of the packaged HD image made in the documents
// folder, loaded under the copy's name.
TEST_F(TextureCache, HalfSizeCopiesOfHdImagesForPlainDisplays) {
  shell::useJavaRegistry();
  // The slash at the end is needed because the paths below are made by plain joining.
  const std::string docs = dir.file("docs") + "/";
  ASSERT_TRUE(shell::registerDesktopFileSaver(docs));
  // The adapter remembers the documents path, so it has to forget an earlier one before this
  // test's folder is used.
  quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  // Eight pixels a side, so a half-size copy can be told by its width of 4.
  Canvas hd(8, 8);
  hd.fill(0, 0, 8, 8, displaytest::kBlue);
  ASSERT_TRUE(hd.save(dir.file("star.png")));
  const std::string zipPath = dir.file("package.zip");
  zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  addToZip(zip, "Art/Star-hd.png", testsupport::readFile(dir.file("star.png")));
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
  const std::string previous = shell::packagePath();
  shell::setPackagePath(zipPath);
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->setAutoNonRetinaTextureSupport(true);
  // Set up before the load, so that a notification caused by that load cannot be missed.
  testsupport::NotificationRecorder listener("ResetShader");  // posted once a half-size copy was made
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();

  testsupport::LogCapture log;
  // The package holds only "Star-hd.png" and the display is a plain one, which is the case that
  // makes a copy.
  QNDTexture2D* copy = QNDTextureCache::LoadTexture("Art/Star", false, "png");
  EXPECT_TRUE(log.contains("Non retina File don't exist in documents. Creating..."));
  EXPECT_TRUE(
      log.contains("Generated and saved non retina file in " + docs + "NonRetinaImages/Art/Star.png"));
  ASSERT_NE(copy->getTexture(), nullptr);
  EXPECT_EQ(copy->getTexture()->pixelsWide(), 4);
  EXPECT_EQ(copy->getName(), "Star.png");
  engine::Image image;
  ASSERT_TRUE(engine::loadPNG(docs + "NonRetinaImages/Art/Star.png", image));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.rgba[2], 255);  // blue
  // The shaders are reset over the next two deliveries.
  centre->ProcessFiredNotifications();
  centre->ProcessFiredNotifications();
  EXPECT_EQ(listener.count(), 1u);

  // A second load, with the copy present, reuses it.
  log.clear();
  // The log was cleared just before, so the message checked below comes from this load. It shows
  // that the documents folder is looked at even when the texture is already cached.
  QNDTexture2D* again = QNDTextureCache::LoadTexture("Art/Star", false, "png");
  EXPECT_EQ(again, copy);
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Star"), 2);
  EXPECT_TRUE(log.contains("Non retina File exists in documents"));
  // A caller that asks for the HD image itself gets it.
  QNDTexture2D* original = QNDTextureCache::LoadTexture("Art/Star-hd", true, "png");
  // While "Star" is cached, a request for "Art/Star-hd" is answered with that entry, here the copy
  // 4 pixels wide.
  EXPECT_EQ(original, copy);  // the same base name: the cache keys both as "Star"

  e->setAutoNonRetinaTextureSupport(false);
  shell::setPackagePath(previous);
  // The defaults, the documents path and the file saver are shared by the process, so what this
  // test's folder left in them is dropped before the next test.
  quandor::QNDUserDefaults::discardForTesting();
  quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  shell::unregisterDesktopFileSaver();
}

}  // namespace
