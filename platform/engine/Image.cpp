// PNG decoding and encoding through libpng's simplified interface, which
// reports corrupt input as an error instead of jumping out of our code.
#include "engine/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
// Larger images are refused before any allocation: no GL accepts a side
// beyond this, and the pixel cap keeps a hostile header from asking for more
// than 256 MiB.
constexpr png_uint_32 kMaxSide = 16384;
// This is a separate limit from the side length: 16384 x 4096 is exactly at the cap and passes,
// while 16384 x 16384 meets the side limit but is refused here.
constexpr unsigned long long kMaxPixels = 8192ull * 8192ull;
}  // namespace

bool decodePNG(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
  // Failures below go through this helper, so the caller gets an empty image and never the
  // contents out had before.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    out = Image();
    return false;
  };
  if (!bytes || size == 0) return fail("empty file");
  // The length test comes first because the signature check reads 8 bytes.
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return fail("not a PNG");
  png_image image;
  // libpng expects a zeroed structure with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return fail(image.message);
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
      static_cast<unsigned long long>(image.width) * image.height > kMaxPixels) {
    // The header has been read but the pixels have not, so libpng still holds its reading state
    // and must be told to drop it.
    png_image_free(&image);
    return fail("image too large");
  }
  // Makes libpng convert whatever the file holds to 4 bytes per pixel. It must be set before
  // PNG_IMAGE_SIZE, which works out the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return fail(why);
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(pixels);
  return true;
}

bool loadPNG(const std::string& path, Image& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "no such file";
    out = Image();
    return false;
  }
  // The parentheses around the first argument keep this from being parsed as a function
  // declaration. A file without bytes reaches decodePNG with size 0 and fails there as "empty
  // file".
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decodePNG(bytes.data(), bytes.size(), out, error);
}

void premultiplyAlpha(Image& image) {
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    // Adding 127 before dividing by 255 rounds to nearest: colour 201 at alpha 128 gives 25855 /
    // 255 = 101, where plain division would give 100. Applying this twice would darken the image
    // again.
    unsigned a = image.rgba[i + 3];
    for (size_t c = 0; c < 3; ++c)
      image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
  }
}

void unpremultiplyAlpha(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    if (a == 255) continue;
    for (size_t c = 0; c < 3; ++c) {
      // Alpha 0 is handled apart to avoid dividing by zero. Adding a / 2 rounds: 101 at alpha 128
      // gives 25819 / 128 = 201. A colour above its alpha, such as 200 at alpha 100, gives 510 and
      // is capped.
      unsigned v = a == 0 ? 0 : (rgba[i + c] * 255u + a / 2) / a;
      rgba[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
}

bool savePNG(const std::string& path, const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // The row stride of 0 means tightly packed rows. The caller must supply width * height * 4
  // bytes, since the bare pointer carries no length.
  int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

void flipRows(std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return;
  size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> row(stride);
  // Swaps rows from the outside in. With height 5, rows 0 and 4 and then 1 and 3 change places,
  // and row 2 stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rgba.data() + stride * top;
    uint8_t* b = rgba.data() + stride * bottom;
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

}  // namespace engine
