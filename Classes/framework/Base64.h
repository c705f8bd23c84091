// Standard base64: the alphabet A-Z a-z 0-9 + / with "=" padding, no line breaks.
// Forwards to the engine's base64 (engine/TextCodec.h). Pure; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace quandor {

// The base64 text of length bytes (padded to a multiple of four characters).
std::string base64_encode(const unsigned char* bytes, std::size_t length);

// The bytes that text encodes. Decoding stops at the first "=" or at the first
// character outside the alphabet; a final group of 2 or 3 characters gives 1
// or 2 bytes, a lone final character gives none.
std::string base64_decode(const std::string& text);

}  // namespace quandor
