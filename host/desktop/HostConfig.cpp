/*
 * Turns a script's text into a list of events in frame order, and the command line into one
 * options record. Both parsers fill a local result and hand it over only when the whole input was
 * good. Small helpers check numbers, points, sizes and addresses and return false on bad text; the
 * parsers then put the reason into the caller's error string. Script lines are cut into words and
 * go through parseLine, except text events, which parseScript reads from the line itself.
 */
#include "HostConfig.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace host {

namespace {

// Accepts digits only, so signs, blanks and "0x10" are refused before strtoll sees them, while
// "007" reads as 7. The caller's value is written only on success, so a default stays in place
// after a failure.
bool parseWhole(const std::string& text, long long min, long long* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoll sets errno on overflow but never clears it, so a stale ERANGE would make a good number
  // fail. With 99999999999999999999 it returns the largest long long and sets ERANGE, which is
  // refused.
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < min) return false;
  *out = v;
  return true;
}

// The end pointer must reach the end of the text, so "12px" is refused although strtof would read
// 12 from it. strtof also accepts "nan" and "inf", which the finite check turns away. Negative and
// fractional values such as "-3.5" pass.
bool parseFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(text.c_str(), &end);
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Splits at the first comma. "10,20,30" leaves "20,30" for y, which parseFloat refuses, and "10,"
// leaves an empty y, refused too. x may already be written when y fails.
bool parsePoint(const std::string& text, float* x, float* y) {
  size_t comma = text.find(',');
  return comma != std::string::npos && parseFloat(text.substr(0, comma), x) &&
         parseFloat(text.substr(comma + 1), y);
}

// One non-empty, non-comment line; false with *why on error.
bool parseLine(const std::vector<std::string>& t, ScriptEvent* e, std::string* why) {
  // The size is tested first because the words up to t[3] are read without further checks.
  if (t.size() < 4 || t[0] != "at" || t[1] != "frame") {
    *why = "expected \"at frame N <event>\"";
    return false;
  }
  if (!parseWhole(t[2], 1, &e->frame)) {
    *why = "frame must be a whole number from 1";
    return false;
  }
  const std::string& verb = t[3];
  struct Touch {
    const char* word;
    ScriptEvent::Kind kind;
  };
  // The four pointer verbs share one syntax, so they differ only in the kind stored; "touch"
  // becomes a Tap.
  static const Touch touches[] = {{"touch", ScriptEvent::Kind::Tap},
                                  {"down", ScriptEvent::Kind::Down},
                                  {"move", ScriptEvent::Kind::Move},
                                  {"up", ScriptEvent::Kind::Up}};
  // Once a verb matches, this loop returns true or false itself, so a bad point never falls
  // through to the later branches.
  for (const Touch& touch : touches) {
    if (verb != touch.word) continue;
    e->kind = touch.kind;
    if (t.size() < 5 || !parsePoint(t[4], &e->x, &e->y)) {
      *why = std::string(touch.word) + " wants a point X,Y in window pixels";
      return false;
    }
    long long finger = 0;
    // Exactly seven words are needed for a finger. Six words, as in "touch 10,20 finger", fail
    // here and also fail the test for five below. The limit of 999 keeps scripted fingers below
    // MouseTouches' mirror finger, 1000.
    if (t.size() == 7 && t[5] == "finger" && parseWhole(t[6], 0, &finger) && finger < 1000) {
      e->finger = static_cast<int>(finger);
    } else if (t.size() != 5) {
      *why = "after the point only \"finger K\" may follow (K from 0 to 999)";
      return false;
    }
    return true;
  }
  // The argument is part of the condition, so "key menu" matches no branch and ends at the unknown
  // event message. The same holds for pause, resume and network.
  if (verb == "key" && t.size() == 5 && (t[4] == "back" || t[4] == "home")) {
    e->kind = t[4] == "back" ? ScriptEvent::Kind::BackKey : ScriptEvent::Kind::HomeKey;
    return true;
  }
  if ((verb == "pause" || verb == "resume") && t.size() == 4) {
    e->kind = verb == "pause" ? ScriptEvent::Kind::Pause : ScriptEvent::Kind::Resume;
    return true;
  }
  if (verb == "network" && t.size() == 5 && (t[4] == "off" || t[4] == "on")) {
    e->kind = t[4] == "off" ? ScriptEvent::Kind::NetworkOff : ScriptEvent::Kind::NetworkOn;
    return true;
  }
  if (verb == "clock" && t.size() == 5) {
    // "+90" gives 90 seconds. The length test refuses a bare "+" before substr, "+0" fails the
    // minimum of 1, and "++5" fails because parseWhole takes digits only.
    if (t[4].size() < 2 || t[4][0] != '+' || !parseWhole(t[4].substr(1), 1, &e->seconds)) {
      *why = "clock wants +S, S whole seconds from 1";
      return false;
    }
    e->kind = ScriptEvent::Kind::ClockAhead;
    return true;
  }
  if (verb == "buy") {
    if (t.size() != 5) {
      *why = "buy wants one product id";
      return false;
    }
    e->kind = ScriptEvent::Kind::Buy;
    // The product is stored as written; whether it exists is not checked here.
    e->text = t[4];
    return true;
  }
  if (verb == "store") {
    struct Answer {
      const char* word;
      ScriptEvent::Store store;
    };
    static const Answer answers[] = {{"pay", ScriptEvent::Store::Pay},
                                     {"cancel", ScriptEvent::Store::Cancel},
                                     {"fail", ScriptEvent::Store::Fail},
                                     {"pending", ScriptEvent::Store::Pending},
                                     {"never", ScriptEvent::Store::Never}};
    // Only these five words carry an answer for a purchase. "release" and "consume" have event
    // kinds of their own, so they are tested after the table.
    for (const Answer& a : answers)
      if (t.size() == 5 && t[4] == a.word) {
        e->kind = ScriptEvent::Kind::StoreOutcome;
        e->store = a.store;
        return true;
      }
    if (t.size() == 5 && t[4] == "release") {
      e->kind = ScriptEvent::Kind::StoreRelease;
      return true;
    }
    if (t.size() == 6 && t[4] == "consume" && (t[5] == "never" || t[5] == "answer")) {
      e->kind =
          t[5] == "never" ? ScriptEvent::Kind::StoreConsumeNever : ScriptEvent::Kind::StoreConsumeAnswer;
      return true;
    }
    *why = "store wants pay, cancel, fail, pending, never, release, or consume never|answer";
    return false;
  }
  *why = "unknown event \"" + verb + "\" (touch, down, move, up, key back, key home, pause, resume)";
  return false;
}

// Splits at the first x: "960x640" gives 960 and 640, while "960x640x2" leaves "640x2" and is
// refused. Both outputs are written together or not at all.
bool parseSize(const std::string& text, int* w, int* h) {
  size_t x = text.find('x');
  long long a = 0, b = 0;
  if (x == std::string::npos || !parseWhole(text.substr(0, x), 1, &a) ||
      !parseWhole(text.substr(x + 1), 1, &b))
    return false;
  // Checked while the values are still long long, so the casts to int below cannot lose anything.
  if (a > 16384 || b > 16384) return false;
  *w = static_cast<int>(a);
  *h = static_cast<int>(b);
  return true;
}

// "HOST:PORT", the port 1 to 65535 and the host not empty.
bool parseGameServer(const std::string& text, std::string* host, int* port) {
  // The last colon separates the port, so a host may contain colons itself: "::1:9933" gives host
  // "::1" and port 9933.
  size_t colon = text.rfind(':');
  long long p = 0;
  if (colon == std::string::npos || colon == 0 || !parseWhole(text.substr(colon + 1), 1, &p) || p > 65535)
    return false;
  *host = text.substr(0, colon);
  *port = static_cast<int>(p);
  return true;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
  // Cleared at the start so that each early return below leaves the caller with an empty list.
  events->clear();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  std::vector<ScriptEvent> out;
  while (std::getline(in, raw)) {
    // Counts blank and comment lines too, so the number in an error matches the line in the file.
    ++number;
    // Without a "#", find returns npos and substr keeps the whole line. The cut comes before the
    // text event is read, so typed text cannot contain "#".
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty()) continue;
    ScriptEvent e;
    e.line = number;
    std::string why;
    // Four words are enough here, so that "text" with nothing after it gets its own message below.
    if (t.size() >= 4 && t[0] == "at" && t[1] == "frame" && t[3] == "text") {
      // The words are taken from the line itself, so their spacing stays.
      if (!parseWhole(t[2], 1, &e.frame)) {
        *error = "line " + std::to_string(number) + ": frame must be a whole number from 1";
        return false;
      }
      // Nothing before the frame number holds a digit, so the first find lands on it, and "text"
      // is searched from its end. In "at frame 12 text  hi" the number ends at 11, "text" starts
      // at 12, and at becomes 16; skipping one space gives 17, so the second space is kept and "
      // hi" is typed.
      std::size_t at = line.find("text", line.find(t[2]) + t[2].size()) + 4;
      if (at < line.size()) ++at;  // the one space after "text"
      std::string typed = line.substr(std::min(at, line.size()));
      // Also drops the carriage return of a CRLF file. When only blanks are left, find_last_not_of
      // gives npos, which plus 1 is 0, so everything is erased and the test below refuses the
      // line.
      typed.erase(typed.find_last_not_of(" \t\r") + 1);
      if (typed.empty()) {
        *error = "line " + std::to_string(number) + ": text wants something to type";
        return false;
      }
      e.kind = ScriptEvent::Kind::Text;
      e.text = typed;
      out.push_back(e);
      continue;
    }
    if (!parseLine(t, &e, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    out.push_back(e);
  }
  // The sort must be stable: events of one frame keep their file order, so a down written before
  // an up stays before it. Lines for frames 5, 2, 5 come out as 2, then the first 5, then the
  // second.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  *events = std::move(out);
  return true;
}

// The caller's options stay untouched on failure. A repeated option overrides the earlier one,
// except screenshots, which add up. "--help" does not stop the parsing, so a bad option after it
// still fails.
bool parseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error) {
  HostOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. The argument is taken as it is, even when it starts with "--".
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = opt + " wants a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (opt == "--help" || opt == "-h") {
      o.help = true;
    } else if (opt == "--headless") {
      o.headless = true;
    } else if (opt == "--unpaced") {
      o.unpaced = true;
    } else if (opt == "--news-shown") {
      o.newsShown = true;
    } else if (opt == "--frames") {
      if (!value(&v)) return false;
      if (!parseWhole(v, 1, &o.frames)) {
        *error = "--frames wants a whole number from 1, got " + v;
        return false;
      }
    } else if (opt == "--screenshot") {
      if (!value(&v)) return false;
      if (v.empty()) {
        *error = "--screenshot wants a file name";
        return false;
      }
      o.screenshots.push_back({0, v});
    } else if (opt == "--screenshot-at") {
      if (!value(&v)) return false;
      // The first colon ends the frame number, so the file name may hold more: "12:a:b.png" means
      // frame 12 and file "a:b.png". An empty name is refused below.
      size_t colon = v.find(':');
      Screenshot s;
      if (colon == std::string::npos || !parseWhole(v.substr(0, colon), 1, &s.frame) ||
          colon + 1 == v.size()) {
        *error = "--screenshot-at wants N:FILE with N from 1, got " + v;
        return false;
      }
      s.path = v.substr(colon + 1);
      o.screenshots.push_back(s);
    } else if (opt == "--size") {
      if (!value(&v)) return false;
      if (!parseSize(v, &o.width, &o.height)) {
        *error = "--size wants WxH with both from 1 to 16384, got " + v;
        return false;
      }
    } else if (opt == "--script") {
      if (!value(&o.scriptPath)) return false;
    } else if (opt == "--documents") {
      if (!value(&o.documentsDir)) return false;
    } else if (opt == "--package") {
      if (!value(&o.packagePath)) return false;
    } else if (opt == "--backend") {
      if (!value(&v)) return false;
      // rfind with position 0 can match only at the start, so this is a prefix test. Trailing
      // slashes are then dropped, as the paths added to the address begin with one.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        *error = "--backend wants an http:// or https:// address, got " + v;
        return false;
      }
      while (!v.empty() && v.back() == '/') v.pop_back();
      o.backend = v;
    } else if (opt == "--game-server") {
      if (!value(&v)) return false;
      if (!parseGameServer(v, &o.gameServerHost, &o.gameServerPort)) {
        *error = "--game-server wants HOST:PORT with a port from 1 to 65535, got " + v;
        return false;
      }
    } else {
      *error = "unknown option " + opt;
      return false;
    }
  }
  *options = o;
  return true;
}

// The limits and defaults in this text are plain words, not taken from the code. A change to
// HostOptions' 960x640 or to a script verb has to be made here as well.
std::string hostUsage(const std::string& program) {
  return "usage: " + program +
         " [options]\n"
         "Runs Harlow Tide Bingo in a window when a display is there ($DISPLAY or\n"
         "$WAYLAND_DISPLAY) and a window can be made, headless otherwise.\n"
         "  --frames N            run N frames (ticks of the loop), then exit\n"
         "  --screenshot FILE     write the last frame drawn as PNG\n"
         "  --screenshot-at N:FILE  write frame N as PNG (may be repeated)\n"
         "  --headless            never open a window\n"
         "  --unpaced             draw frames back to back instead of 60 a second\n"
         "  --size WxH            window size in pixels (default 960x640)\n"
         "  --script FILE         scripted input (below)\n"
         "  --documents DIR       documents folder (default: the per-user data folder)\n"
         "  --package FILE        application package zip (default: the one built with the host)\n"
         "  --backend URL         the local world's address: JSON-RPC at URL/jsonrpc/v1/, assets\n"
         "                        at URL/assets (default: $QND_BACKEND, else the build's addresses)\n"
         "  --game-server HOST:PORT  the game server (default: $QND_GAME_SERVER, else the build's)\n"
         "  --news-shown          the carousel's once-a-run news popup counts as shown (scripted\n"
         "                        runs that do not look at it)\n"
         "Input: the left mouse button is a finger; with Ctrl held when it goes down a\n"
         "second finger mirrors it about the window's centre (pinch). Escape is the back\n"
         "key, Home or F1 the home key; minimising the window pauses the game.\n"
         "Script lines (frames count from 1; X,Y in window pixels, y from the top):\n"
         "  at frame N touch X,Y [finger K]    tap (down and up)\n"
         "  at frame N down|move|up X,Y [finger K]\n"
         "  at frame N key back | key home\n"
         "  at frame N pause | resume\n"
         "  at frame N network off | network on\n"
         "  at frame N clock +S                the clock moves S seconds ahead\n"
         "  at frame N text WORDS...           typed on the system keyboard (UTF-8)\n"
         "  at frame N buy PRODUCT             the game buys a store pack (pack or product id)\n"
         "  at frame N store pay|cancel|fail|pending|never  the store's answer to the next purchase\n"
         "  at frame N store release           the oldest pending purchase is paid\n"
         "  at frame N store consume never|answer  consumptions are held / done again\n"
         "  # comment\n";
}

}  // namespace host
