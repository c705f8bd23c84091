// test-labels: gl
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "engine/GLState.h"
#include "engine/Image.h"
#include "engine/ShaderProgram.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace {

using gltest::HeadlessGL;
using gltest::Rgba;

// Writes a PNG with libpng's full interface in the given colour type and depth,
// so the decoder meets the layouts that real art files use.
struct PngLayout {
  const char* label;
  int colorType;
  int bitDepth;
  bool trns;
};

// Writes the rows exactly as given, so each must hold as many bytes as the layout needs for w
// pixels. Returns false if the file cannot be opened or libpng reports an error.
bool writeRawPng(const std::string& path, const PngLayout& layout, int w, int h,
                 const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {},
                 const std::vector<uint8_t>& paletteAlpha = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where the second return of setjmp is
  // non-zero. The writer and the file are then released here, as the code after the failing call
  // is never reached.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), layout.bitDepth,
               layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette and its alphas are chunks that stand before the pixels, so they must be set before
  // png_write_info writes the header part.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!paletteAlpha.empty())
    png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  for (const auto& r : rows) png_write_row(png, r.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

// One row, two pixels each case: what the file holds and the straight RGBA
// the decoder must give for it.
TEST(PngDecoding, EveryColourLayoutDecodesToStraightRgba) {
  testsupport::TempDir dir;
  struct Case {
    PngLayout layout;
    std::vector<uint8_t> row;
    std::vector<uint8_t> expected;  // 2 RGBA pixels
  };
  // What must happen to each layout: missing alpha becomes 255, a grey value is repeated in red,
  // green and blue, and a 16-bit sample, stored high byte first, shrinks to 8 bits, so 0xFF 0xFF
  // becomes 255. Palette indices are replaced by their colours.
  const std::vector<Case> cases = {
      {{"rgba8", PNG_COLOR_TYPE_RGBA, 8, false},
       {255, 0, 0, 255, 0, 255, 0, 128},
       {255, 0, 0, 255, 0, 255, 0, 128}},
      {{"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
       {10, 20, 30, 200, 100, 50},
       {10, 20, 30, 255, 200, 100, 50, 255}},
      {{"gray8", PNG_COLOR_TYPE_GRAY, 8, false}, {0, 255}, {0, 0, 0, 255, 255, 255, 255, 255}},
      {{"grayalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
       {255, 0, 128, 255},
       {255, 255, 255, 0, 128, 128, 128, 255}},
      {{"rgba16", PNG_COLOR_TYPE_RGBA, 16, false},
       {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       {255, 0, 0, 255, 0, 0, 0, 255}},
      {{"palette+trns", PNG_COLOR_TYPE_PALETTE, 8, true}, {0, 1}, {0, 0, 255, 255, 255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.label);
    std::string path = dir.file(std::string(c.layout.label) + ".png");
    std::vector<png_color> palette;
    std::vector<uint8_t> alpha;
    if (c.layout.colorType == PNG_COLOR_TYPE_PALETTE) {
      // Index 0 is opaque blue and index 1 is yellow with alpha 0, so the row {0, 1} gives one
      // visible and one fully transparent pixel.
      palette = {{0, 0, 255}, {255, 255, 0}};
      alpha = {255, 0};
    }
    ASSERT_TRUE(writeRawPng(path, c.layout, 2, 1, {c.row}, palette, alpha));
    engine::Image image;
    std::string why;
    ASSERT_TRUE(engine::loadPNG(path, image, &why)) << why;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    if (c.layout.colorType == PNG_COLOR_TYPE_PALETTE) {
      // A fully transparent pixel's colour is of no account; its alpha is.
      ASSERT_EQ(image.rgba.size(), 8u);
      EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4),
                std::vector<uint8_t>(c.expected.begin(), c.expected.begin() + 4));
      EXPECT_EQ(image.rgba[7], 0);
    } else {
      EXPECT_EQ(image.rgba, c.expected);
    }
  }
}

TEST(PngDecoding, PremultiplyRoundsAndUnpremultiplyRestores) {
  engine::Image image;
  image.width = 3;
  image.height = 1;
  image.rgba = {255, 128, 0, 128, 200, 100, 50, 0, 10, 20, 30, 255};
  // Each colour is scaled by alpha / 255 and rounded: 128 * 128 / 255 = 64.25 becomes 64. Alpha 0
  // wipes the colour out, and alpha 255 leaves it alone.
  engine::premultiplyAlpha(image);
  EXPECT_EQ(image.rgba, (std::vector<uint8_t>{128, 64, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
  // The way back divides by alpha: 64 * 255 / 128 = 127.5 rounds up to the original 128. The pixel
  // with alpha 0 stays black, as its colour is lost and there is nothing to divide by.
  engine::unpremultiplyAlpha(image.rgba);
  EXPECT_EQ(image.rgba, (std::vector<uint8_t>{255, 128, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
}

TEST(PngDecoding, SaveThenLoadKeepsRowsTopFirst) {
  testsupport::TempDir dir;
  // Two pixels wide and three high, with a different value in every colour byte, so any swap of
  // rows, columns or channels would show. The full alpha keeps the colours exact.
  std::vector<uint8_t> rgba = {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                               10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
  ASSERT_TRUE(engine::savePNG(dir.file("a.png"), rgba.data(), 2, 3));
  engine::Image back;
  ASSERT_TRUE(engine::loadPNG(dir.file("a.png"), back));
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, rgba);
  // A row is 8 bytes. After the flip the last row comes first, so byte 0 is 13, and byte 20 is the
  // second pixel of the old first row, which starts with 4. Pixels within a row keep their order.
  engine::flipRows(rgba, 2, 3);
  EXPECT_EQ(rgba[0], 13);
  EXPECT_EQ(rgba[20], 4);
  // Null pixels and a folder that does not exist must both end in false.
  EXPECT_FALSE(engine::savePNG(dir.file("b.png"), nullptr, 2, 3));
  EXPECT_FALSE(engine::savePNG(dir.path() + "/missing-folder/c.png", rgba.data(), 2, 3));
}

// Files that are not images: each gives a clear reason and no image.
TEST(PngDecoding, BadFilesFailWithAReason) {
  testsupport::TempDir dir;
  std::vector<uint8_t> good(4 * 4 * 4, 200);
  ASSERT_TRUE(engine::savePNG(dir.file("good.png"), good.data(), 4, 4));
  std::string bytes = testsupport::readFile(dir.file("good.png"));
  std::string corruptBody = bytes;
  // The signature takes 8 bytes and the IHDR chunk 25, so the header stays valid, and so does the
  // 12-byte IEND chunk at the end. The damage lies between them, so the failure has to be found
  // while decoding, not from the signature.
  for (size_t i = 40; i < corruptBody.size() - 12; ++i) corruptBody[i] = static_cast<char>(i * 7);
  struct Case {
    const char* label;
    std::string content;  // written unless missing
    bool missing;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"missing", "", true, "no such file"},
      {"empty", "", false, "empty file"},
      {"text", "hello, not an image at all", false, "not a PNG"},
      {"signature only", bytes.substr(0, 8), false, ""},
      {"truncated", bytes.substr(0, bytes.size() / 2), false, ""},
      {"corrupt body", corruptBody, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir.file(std::string(c.label) + ".png");
    if (!c.missing) {
      ASSERT_TRUE(testsupport::writeFile(path, c.content));
    }
    engine::Image image;
    // A leftover width from earlier use: a failed load must reset the image and not just leave it
    // untouched.
    image.width = 9;
    std::string why;
    EXPECT_FALSE(engine::loadPNG(path, image, &why));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.rgba.empty());
    EXPECT_FALSE(why.empty());
    // An empty reason in the table means that any text will do, as long as there is one.
    if (*c.reason) {
      EXPECT_EQ(why, c.reason);
    }
  }
}

// A PNG made of a signature, an IHDR claiming the given size, an empty IDAT
// and IEND: the decoder must refuse it from the header, before allocating any
// pixels.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
  // PNG stores its numbers with the most significant byte first.
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  // A chunk is the length of its data, a four-letter type, the data and a checksum. The checksum
  // covers type and data but not the length, which is why those two are joined first.
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // The lengths are given explicitly because these bytes contain zeros, at which a plain C string
  // would end.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));  // an empty zlib stream
  chunk(png, "IEND", "");
  return png;
}

TEST(PngDecoding, OversizedHeadersAreRefusedBeforeDecoding) {
  struct Case {
    const char* label;
    uint32_t w, h;
  };
  // The first size breaks only the limit on a side. The second has shorter sides but 81,000,000
  // pixels in all, so the total must be limited too. The third would need 16384 * 16384 * 4 bytes,
  // which is 1 GiB.
  for (const Case& c : {Case{"side beyond any GL", 20000, 1}, Case{"too many pixels", 9000, 9000},
                        Case{"both huge", 16384, 16384}}) {
    SCOPED_TRACE(c.label);
    std::string bytes = pngHeaderOnly(c.w, c.h);
    engine::Image image;
    std::string why;
    EXPECT_FALSE(
        engine::decodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, &why));
    // The exact reason matters: the file has no pixel data, so a decoder that went on past the
    // header would fail with some other message.
    EXPECT_EQ(why, "image too large");
    EXPECT_TRUE(image.rgba.empty());
  }
}

class TextureGL : public HeadlessGL {};

// A 2 x 2 image drawn over a 100 x 100 square: each quadrant shows its pixel,
// the image's top row at the top, colours premultiplied.
TEST_F(TextureGL, PngTextureIsPremultipliedTopRowFirstAndDrawsAsAQuad) {
  testsupport::TempDir dir;
  // top-left red, top-right green, bottom-left blue, bottom-right white at half alpha
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::string path = gltest::writePng(dir.file("quad.png"), 2, 2, rgba);
  // Made with new, so the test owns this reference and gives it back with release at the end.
  auto* t = new engine::Texture2D();
  ASSERT_TRUE(t->initWithPNGFile(path));
  EXPECT_EQ(t->pixelsWide(), 2);
  EXPECT_EQ(t->pixelsHigh(), 2);
  EXPECT_NE(t->name(), 0u);
  // The image fills its texture completely, with no padding at the right or the bottom.
  EXPECT_FLOAT_EQ(t->maxS(), 1.0f);
  EXPECT_FLOAT_EQ(t->maxT(), 1.0f);
  EXPECT_EQ(t->contentSize(), engine::Size(2, 2));
  // The test sets no program, so the texture must come with the built-in one for textured quads.
  ASSERT_NE(t->shaderProgram(), nullptr);
  EXPECT_EQ(t->shaderProgram(),
            engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor));

  // The square runs from 10 to 110 in both directions, so the image's two rows meet at y 60.
  // Window y grows upwards, so the red and green row must appear at the high y values.
  engine::drawTextureInRect(t, engine::Rect(10, 10, 100, 100));
  saveFrame("texture_quad");
  // Quadrant centres, away from the linear blend at the middle.
  EXPECT_PIXEL(20, 100, (Rgba{255, 0, 0, 255}), 2);   // top-left
  EXPECT_PIXEL(100, 100, (Rgba{0, 255, 0, 255}), 2);  // top-right
  EXPECT_PIXEL(20, 20, (Rgba{0, 0, 255, 255}), 2);    // bottom-left
  // Premultiplied white at alpha 128 over black gives 128 grey.
  EXPECT_PIXEL(100, 20, (Rgba{128, 128, 128, 255}), 2);
  EXPECT_PIXEL(5, 5, (Rgba{0, 0, 0, 255}), 0);  // outside the quad
  // Linear filtering blends across the middle.
  gltest::Rgba mid = gltest::pixelAt(60, 100);
  // Column 60 is where the red and green pixels meet, so both colours must be clearly present.
  // With nearest filtering one of them would be missing.
  EXPECT_GT(mid[0], 40);
  EXPECT_GT(mid[1], 40);
  t->release();
}

TEST_F(TextureGL, NonPowerOfTwoKeepsItsExactSizeAndClampsAtTheEdges) {
  std::vector<uint8_t> rgba(3 * 5 * 4);
  // Steps over whole pixels and sets only red and alpha, which gives opaque red.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 255;
    rgba[i + 3] = 255;
  }
  auto* t = engine::Texture2D::createWithRGBA(rgba.data(), 3, 5);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pixelsWide(), 3);
  EXPECT_EQ(t->pixelsHigh(), 5);
  EXPECT_FLOAT_EQ(t->maxS(), 1.0f);
  GLint param = 0;
  // glGetTexParameteriv asks about the texture currently bound, so this one is bound first. OpenGL
  // ES 2.0 needs both settings checked here for a size such as 3 x 5: clamped edges and a filter
  // without mipmaps. Otherwise the texture samples as black.
  engine::bindTexture2D(t->name());
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &param);
  EXPECT_EQ(param, GL_CLAMP_TO_EDGE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &param);
  EXPECT_EQ(param, GL_LINEAR);
  // Texture coordinates beyond 1 repeat the edge instead of wrapping.
  engine::QuadVertex v[4] = {{0, 0, 0, 1, 1, 1, 1, 0, 0},
                             {40, 0, 0, 1, 1, 1, 1, 2, 0},
                             {0, 40, 0, 1, 1, 1, 1, 0, 2},
                             {40, 40, 0, 1, 1, 1, 1, 2, 2}};
  // Texture coordinates run from 0 to 2 over 40 pixels, so pixel 35 reads at about 1.78, well past
  // the edge.
  engine::drawTexturedQuad(t, v);
  EXPECT_PIXEL(35, 35, (Rgba{255, 0, 0, 255}), 1);
  saveFrame("texture_npot_clamp");
}

TEST_F(TextureGL, RgbaTexturesRefuseMissingOrOversizedData) {
  testsupport::LogCapture logs;
  std::vector<uint8_t> one(4, 255);
  struct Case {
    const char* label;
    const uint8_t* data;
    int w, h;
  };
  // The limit is asked from the driver, since it differs between machines.
  GLint max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  // One row that is a single pixel too wide, with real data behind it, so that its size is the
  // only reason to refuse it.
  std::vector<uint8_t> wide(static_cast<size_t>(max + 1) * 4, 255);
  const std::vector<Case> cases = {{"null data", nullptr, 1, 1},
                                   {"zero width", one.data(), 0, 1},
                                   {"negative height", one.data(), 1, -2},
                                   {"wider than GL allows", wide.data(), max + 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One capture serves the whole loop, so the lines of the previous case are dropped before the
    // next is judged.
    logs.clear();
    EXPECT_EQ(engine::Texture2D::createWithRGBA(c.data, c.w, c.h), nullptr);
    EXPECT_FALSE(logs.lines().empty());
  }
}

// Follows the references through the cache: the first addImage loads the file and leaves the cache
// with the one reference, and a second call with the same path returns the same object. Callers
// that want to keep a texture after its removal must retain it themselves.
TEST_F(TextureGL, CacheKeysByPathHoldsOneReferenceAndForgetsOnRemove) {
  testsupport::TempDir dir;
  auto& cache = engine::TextureCache::instance();
  std::vector<uint8_t> px(4 * 4 * 4, 255);
  std::string a = gltest::writePng(dir.file("a.png"), 4, 4, px);
  std::string b = gltest::writePng(dir.file("b.png"), 4, 4, px);
  engine::Texture2D* ta = cache.addImage(a);
  ASSERT_NE(ta, nullptr);
  EXPECT_EQ(cache.addImage(a), ta);
  EXPECT_EQ(cache.textureForKey(a), ta);
  // The cache's reference is the only one: nothing waits in the pool.
  EXPECT_EQ(ta->retainCount(), 1u);
  engine::Texture2D* tb = cache.addImage(b);
  ASSERT_NE(tb, nullptr);
  EXPECT_NE(tb, ta);
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_EQ(cache.textureForKey("a.png"), nullptr);  // keys are the paths as given

  {
    testsupport::LogCapture logs;
    cache.dumpCachedTextureInfo();
    // The dump names each texture by its path with its reference count, which is still 1 here
    // because addImage gives the caller no reference.
    EXPECT_TRUE(logs.contains("\"" + a + "\" rc=1"));
    EXPECT_TRUE(logs.contains("4 x 4"));
    EXPECT_TRUE(logs.contains("2 textures"));
  }

  ta->retain();  // a holder outside the cache keeps it alive after removal
  EXPECT_TRUE(cache.removeTexture(ta));
  // The cache has already let go, so a second removal finds nothing and returns false. Using ta is
  // still allowed because of the retain above: the count went from 2 to 1.
  EXPECT_FALSE(cache.removeTexture(ta));
  EXPECT_EQ(cache.textureForKey(a), nullptr);
  EXPECT_EQ(ta->retainCount(), 1u);
  ta->release();
  // Nobody retained tb, so it must not be used from here on.
  EXPECT_TRUE(cache.removeTextureForKey(b));
  EXPECT_FALSE(cache.removeTextureForKey(b));
  EXPECT_EQ(cache.count(), 0u);
  // Loading again after removal gives a fresh texture.
  ASSERT_NE(cache.addImage(a), nullptr);
  cache.removeAllTextures();
  EXPECT_EQ(cache.count(), 0u);
}

// Counts how many objects the factory makes. The counter is shared by all instances, so the test
// sets it to 0 before use.
struct QuadTexture : engine::Texture2D {
  static int made;
  QuadTexture() { ++made; }
};
int QuadTexture::made = 0;

TEST_F(TextureGL, CacheMakesTexturesOfTheClassItsFactoryGives) {
  testsupport::TempDir dir;
  auto& cache = engine::TextureCache::instance();
  std::vector<uint8_t> px(2 * 2 * 4, 255);
  std::string a = gltest::writePng(dir.file("a.png"), 2, 2, px);
  std::string b = gltest::writePng(dir.file("b.png"), 2, 2, px);
  cache.setTextureFactory([]() -> engine::Texture2D* { return new QuadTexture(); });
  QuadTexture::made = 0;
  engine::Texture2D* ta = cache.addImage(a);
  EXPECT_NE(dynamic_cast<QuadTexture*>(ta), nullptr);
  EXPECT_EQ(cache.addImage(dir.file("missing.png")), nullptr);  // made, failed, freed
  // One for a.png and one for the missing file, so the object is made before the file turns out to
  // be unusable.
  EXPECT_EQ(QuadTexture::made, 2);
  // A null factory brings the default class back. The cache is shared by all tests, so a factory
  // left in place would reach the others.
  cache.setTextureFactory(nullptr);
  engine::Texture2D* tb = cache.addImage(b);
  EXPECT_EQ(dynamic_cast<QuadTexture*>(tb), nullptr);
  // A texture already in the cache is returned as it is, whatever the factory is now.
  EXPECT_EQ(cache.addImage(a), ta);
  cache.removeAllTextures();
}

TEST_F(TextureGL, BadImagesGiveNullWithALogLineAndCacheNothing) {
  testsupport::TempDir dir;
  auto& cache = engine::TextureCache::instance();
  ASSERT_TRUE(
      testsupport::writeFile(dir.file("corrupt.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "garbage!"));
  ASSERT_TRUE(testsupport::writeFile(dir.file("text.png"), "not an image"));
  struct Case {
    const char* file;
    const char* reason;
  };
  for (const Case& c :
       {Case{"missing.png", "no such file"}, Case{"text.png", "not a PNG"}, Case{"corrupt.png", ""}}) {
    SCOPED_TRACE(c.file);
    testsupport::LogCapture logs;
    std::string path = dir.file(c.file);
    EXPECT_EQ(cache.addImage(path), nullptr);
    EXPECT_EQ(cache.textureForKey(path), nullptr);
    // Exactly one line for each failure, naming the path, so the loader and the cache must not
    // both report it.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find(path), std::string::npos) << logs.lines()[0];
    if (*c.reason) {
      EXPECT_NE(logs.lines()[0].find(c.reason), std::string::npos) << logs.lines()[0];
    }
    // The same file loaded without the cache: init returns false and the texture has no OpenGL
    // name.
    auto* t = new engine::Texture2D();
    EXPECT_FALSE(t->initWithPNGFile(path));
    EXPECT_EQ(t->name(), 0u);
    t->release();
  }
  // A failure leaves no entry behind, so a later addImage for the same path is not answered from
  // the cache.
  EXPECT_EQ(cache.count(), 0u);
}

TEST_F(TextureGL, ShaderProgramCanBeSwappedAndIsRetained) {
  std::vector<uint8_t> px(4, 255);
  auto* t = engine::Texture2D::createWithRGBA(px.data(), 1, 1);
  ASSERT_NE(t, nullptr);
  auto* p = new engine::GLProgram();
  ASSERT_TRUE(p->initWithSources(engine::kPositionTextureColorVert, engine::kPositionTextureColorFrag));
  // The count is compared with its value before the call, so the test does not depend on how many
  // references a new program starts with.
  unsigned before = p->retainCount();
  t->setShaderProgram(p);
  EXPECT_EQ(t->shaderProgram(), p);
  EXPECT_EQ(p->retainCount(), before + 1);
  // Setting null must drop the texture's reference, which brings the count back to the start and
  // leaves the last release to the test.
  t->setShaderProgram(nullptr);
  EXPECT_EQ(p->retainCount(), before);
  p->release();
}

}  // namespace
