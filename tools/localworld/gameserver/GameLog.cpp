/*
 * Writes the server's log lines and makes peers' texts fit to print in them.
 */
#include "gameserver/GameLog.h"

#include <cstdarg>

namespace localworld::game {

void GameLog::operator()(const char* format, ...) const {
  if (!out_) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(out_, "[game] %s\n", line);
  std::fflush(out_);
}

std::string printable(const std::string& text, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // A newline becomes "\x0a". The backslash is escaped too, so a peer's own "\x0a" cannot pass
    // for one. Bytes from 0x80 up stay as they are.
    if (c < 0x20 || c == 0x7f || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > max) out += "...";
  return out;
}

}  // namespace localworld::game
