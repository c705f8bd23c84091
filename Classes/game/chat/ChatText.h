// UTF-8 steps for chat texts: characters are moved and cut whole, never
// inside a multi-byte sequence. A character is a lead byte (any byte whose
// top two bits are not 10) and the continuation bytes after it; stray
// continuation bytes at the start count as one character with their lead.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace gvb {
namespace ChatText {

// Bytes of the first character of text (0 for "").
std::size_t FirstCharacterLength(const std::string& text);
// Where the last character of text starts (0 for "").
std::size_t LastCharacterStart(const std::string& text);

}  // namespace ChatText
}  // namespace gvb
