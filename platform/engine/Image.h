// PNG images in memory: decoding to 8-bit RGBA and encoding from it (libpng).
// Any thread; no GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  // width * height RGBA8 pixels, top row first.
  std::vector<uint8_t> rgba;
};

// Decodes a PNG file (any colour type or bit depth) to straight-alpha RGBA8.
// On failure returns false and, when error is given, says why: "no such file",
// "empty file", "not a PNG", or libpng's own message for corrupt data.
bool loadPNG(const std::string& path, Image& out, std::string* error = nullptr);
bool decodePNG(const uint8_t* bytes, size_t size, Image& out, std::string* error = nullptr);
// Multiplies each colour channel by its alpha (rounded), in place.
void premultiplyAlpha(Image& image);
// The reverse: divides colour by alpha (rounded, capped at 255); alpha 0
// pixels become transparent black. For writing premultiplied frames as PNG.
void unpremultiplyAlpha(std::vector<uint8_t>& rgba);
// Writes rgba (width * height RGBA8, top row first) as a PNG file; false when
// the sizes disagree or the file cannot be written.
bool savePNG(const std::string& path, const uint8_t* rgba, int width, int height);
// Reverses the row order of width * height RGBA8 pixels in place (GL reads
// bottom row first, images store the top row first).
void flipRows(std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
