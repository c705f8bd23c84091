// The game server's log: one line per event, "[game] " first, flushed at
// once. Texts that come from peers (login names, room names, commands) go in
// through printable(), so that no peer can end a line or hide part of one.
#pragma once

#include <cstdio>
#include <string>

namespace localworld::game {

class GameLog {
 public:
  explicit GameLog(FILE* out) : out_(out) {}  // nullptr: no log; not owned
  // Formats one line (cut at 1 KiB) and writes it. Any thread.
  void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  FILE* out_;
};

// text with every byte below 0x20, 0x7f and the backslash written as "\xNN",
// cut after max bytes of text (then "..." is appended).
std::string printable(const std::string& text, std::size_t max = 64);

}  // namespace localworld::game
