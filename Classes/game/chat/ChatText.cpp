/*
 * Finds where whole characters begin and end by stepping over continuation bytes.
 */
#include "game/chat/ChatText.h"

namespace gvb {
namespace ChatText {

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t FirstCharacterLength(const std::string& text) {
  if (text.empty()) return 0;
  std::size_t n = 1;
  while (n < text.size() && continuation(text[n])) ++n;
  return n;
}

std::size_t LastCharacterStart(const std::string& text) {
  if (text.empty()) return 0;
  // For "aé", three bytes, i starts at 2, on a continuation byte, and stops at 1.
  std::size_t i = text.size() - 1;
  while (i > 0 && continuation(text[i])) --i;
  return i;
}

}  // namespace ChatText
}  // namespace gvb
