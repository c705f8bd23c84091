/*
 * Passes bytes and text to the engine's codec; decoding is lenient and hands back only the bytes,
 * with no sign of failure.
 */
#include "framework/Base64.h"

#include <string_view>

#include "engine/TextCodec.h"

namespace quandor {

std::string base64_encode(const unsigned char* bytes, std::size_t length) {
  return engine::encodeBase64(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

std::string base64_decode(const std::string& text) {
  std::string out;
  engine::decodeBase64(text, out, engine::Base64Mode::Lenient);
  return out;
}

}  // namespace quandor
