// test-labels: gl
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <string>

#include "../platform/engine/GLTestSupport.h"
#include "TestSupport.h"
#include "display_test_support.h"
#include "engine/ShaderProgram.h"
#include "engine/TextureCache.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDCCTexture2D.h"
#include "framework/QNDTextureCache.h"
#include "shell/ApplicationPackage.h"

namespace {

using displaytest::Canvas;
using quandor::QNDTexture2D;
using quandor::QNDTextureCache;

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
  void TearDown() override {
    QNDTextureCache::forceRemoveAllTextures();
    gltest::HeadlessGL::TearDown();
  }
  // A 4 x 4 opaque PNG of one colour at path.
  static std::string png(const std::string& path, displaytest::Colour c = displaytest::kRed) {
    Canvas canvas(4, 4);
    canvas.fill(0, 0, 4, 4, c);
    EXPECT_TRUE(canvas.save(path));
    return path;
  }
  testsupport::TempDir dir;
};

TEST_F(TextureCache, OneTextureUnderEveryFormOfItsNameCountedPerHolder) {
  ASSERT_EQ(std::system(("mkdir -p " + dir.file("a/b")).c_str()), 0);
  const std::string path = png(dir.file("a/b/Coin-hd.png"));
  QNDTexture2D* first = QNDTextureCache::LoadTexture(dir.file("a/b/Coin-hd"), false, "png");
  ASSERT_NE(first->getTexture(), nullptr);
  EXPECT_EQ(first->getName(), "Coin-hd.png");
  QNDTexture2D* second = QNDTextureCache::LoadTexture("Coin", false, "png");
  EXPECT_EQ(second, first);
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Coin"), 2);
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("x/Coin.png"), first);
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Coin"), 2);  // borrowing counts nothing

  QNDTextureCache::UnloadTexture("Coin");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Coin"), first);  // one holder left
  QNDTextureCache::UnloadTexture(engine::String::create("Coin-hd.png"));
  QNDTextureCache::UnloadTexture("Coin");  // already 0: stays 0
  EXPECT_EQ(QNDTextureCache::GetTextureCount("Coin"), 0);
  QNDTextureCache::UnloadTexture("NeverLoaded");
  EXPECT_EQ(QNDTextureCache::GetTextureCount("NeverLoaded"), -1);
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Coin"), nullptr);
  EXPECT_EQ(engine::TextureCache::instance().textureForKey(path), nullptr);
}

TEST_F(TextureCache, ATextureOtherOwnersHoldStaysInTheEngineCache) {
  const std::string path = png(dir.file("Shared.png"));
  QNDTexture2D* texture = QNDTextureCache::LoadTexture(dir.file("Shared"), false, "png");
  quandor::QNDCCTexture2D* engineTexture = texture->getTexture();
  ASSERT_NE(engineTexture, nullptr);
  EXPECT_EQ(engine::TextureCache::instance().textureForKey(path), engineTexture);
  engineTexture->retain();  // a third owner beside the engine cache and the framework
  QNDTextureCache::UnloadTexture("Shared");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetTextureWithName("Shared"), nullptr);
  EXPECT_EQ(engine::TextureCache::instance().textureForKey(path), engineTexture);
  EXPECT_EQ(engineTexture->retainCount(), 2u);
  engine::TextureCache::instance().removeTexture(engineTexture);
  engineTexture->release();
}

TEST_F(TextureCache, FailedLoadsAreLoggedCachedEmptyAndCleanedUpSafely) {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::LogCapture log;
    QNDTexture2D* texture = QNDTextureCache::LoadTexture(c.name, false, "png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getTexture(), nullptr);
    EXPECT_TRUE(log.contains(std::string("Texture_Loading_Error: ") + c.name + ".png" + c.logged));
    EXPECT_EQ(QNDTextureCache::GetTextureCount(c.name), 1);

    // A display object given it hides itself and draws nothing, even when
    // shown again.
    auto* object = new quandor::QNDBasicObject();
    object->InitializeSimple(0, 0, 4, 4, texture);
    EXPECT_FALSE(object->IsVisible());
    EXPECT_TRUE(log.contains("Set_Texture_Error"));
    object->SetVisible(true);
    object->Draw();
    object->release();

    QNDTextureCache::ResetShader();
    testing::internal::CaptureStdout();
    texture->UnloadMaskTexture();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nTrying to release an unallocated texture!");
    QNDTextureCache::UnloadTexture(c.name);
    QNDTextureCache::CleanUpTextures();
    EXPECT_EQ(QNDTextureCache::GetTextureWithName(c.name), nullptr);
  }
  // Clearing every entry copes with failed ones as well.
  QNDTextureCache::LoadTexture(dir.file("Nowhere"), false, "png");
  QNDTextureCache::forceRemoveAllTextures();
  EXPECT_EQ(QNDTextureCache::GetCachedTextureCount(), 0u);
}

TEST_F(TextureCache, ResetShaderGivesBackTheStandardProgram) {
  QNDTexture2D* texture = QNDTextureCache::LoadTexture(png(dir.file("Reset.png")), false, "png");
  ASSERT_NE(texture->getTexture(), nullptr);
  engine::GLProgram* standard =
      engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor);
  EXPECT_EQ(texture->getTexture()->shaderProgram(), standard);
  auto* other = new engine::GLProgram();
  texture->getTexture()->setShaderProgram(other);
  other->release();
  QNDTextureCache::ResetShader();
  EXPECT_EQ(texture->getTexture()->shaderProgram(), standard);
}

// Adds name with bytes to a zip at path under "assets/".
void addToZip(zipFile zip, const std::string& name, const std::string& bytes) {
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip(zip, ("assets/" + name).c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

TEST_F(TextureCache, PackagedImagesLoadFromThePackage) {
  const std::string zipPath = dir.file("package.zip");
  const std::string green = testsupport::readFile(png(dir.file("g.png"), displaytest::kGreen));
  zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  addToZip(zip, "Rooms/Packed-hd.png", green);
  addToZip(zip, "Rooms/Damaged.png", green.substr(0, 30));
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
  const std::string previous = shell::packagePath();
  shell::setPackagePath(zipPath);

  QNDTexture2D* packed = QNDTextureCache::LoadTexture("Rooms/Packed-hd", false, "png");
  ASSERT_NE(packed->getTexture(), nullptr);
  EXPECT_EQ(packed->getTexture()->pixelsWide(), 4);
  EXPECT_EQ(packed->getTexture()->shaderProgram(),
            engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor));
  testsupport::LogCapture log;
  QNDTexture2D* damaged = QNDTextureCache::LoadTexture("Rooms/Damaged", false, "png");
  EXPECT_EQ(damaged->getTexture(), nullptr);
  EXPECT_TRUE(log.contains("Rooms/Damaged.png is Currepted"));

  QNDTextureCache::UnloadTexture("Packed");
  QNDTextureCache::UnloadTexture("Damaged");
  QNDTextureCache::CleanUpTextures();
  EXPECT_EQ(QNDTextureCache::GetCachedTextureCount(), 0u);
  shell::setPackagePath(previous);
}

}  // namespace
