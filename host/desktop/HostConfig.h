// The desktop host's command line and its input scripts.
//
// Scripts drive a run the way a person at the window would. One event per
// line, "#" starts a comment, blank lines are skipped:
//   at frame N touch X,Y [finger K]   a tap: down and up at (X, Y)
//   at frame N down X,Y [finger K]    a finger goes down
//   at frame N move X,Y [finger K]    a finger that is down moves
//   at frame N up X,Y [finger K]      a finger that is down lifts
//   at frame N key back               the back key (as Escape)
//   at frame N key home               the home key (as Home or F1)
//   at frame N pause                  the application goes to the background
//   at frame N resume                 ... and comes back
//   at frame N network off|on         the device reports no network / network
//   at frame N clock +S               the clock moves S seconds ahead (a stay
//                                     in the background of that length)
//   at frame N text WORDS...          typed on the system keyboard: the rest of
//                                     the line after one space, as written
//                                     (UTF-8; trailing blanks dropped)
//   at frame N buy PRODUCT            the game buys a store pack (its id, or
//                                     the store's full product id)
//   at frame N store OUTCOME          the store's answer to the next purchase
//                                     not yet given one: pay, cancel, fail,
//                                     pending (held until "store release") or
//                                     never (no answer); pay when none is left
//   at frame N store release          the oldest purchase held by pending is paid
//   at frame N store consume never|answer  consumptions asked for from now
//                                     on are held (the purchase stays owned) /
//                                     done again, the held ones first
// Frames count the loop's ticks from 1, drawn or not (a paused application
// draws nothing but the ticks go on). Events of frame N are delivered after
// the window's own events and before frame N is drawn, in file order.
// X and Y are window pixels with y counted from the top, as the window
// system reports the mouse; K is the touch identity (0 when left out).
//
// Pure parsing: no SDL, no GL. Any thread.
#pragma once

#include <string>
#include <vector>

namespace host {

struct ScriptEvent {
  enum class Kind {
    Tap,
    Down,
    Move,
    Up,
    BackKey,
    HomeKey,
    Pause,
    Resume,
    NetworkOff,
    NetworkOn,
    ClockAhead,
    Text,
    Buy,
    StoreOutcome,
    StoreRelease,
    StoreConsumeNever,
    StoreConsumeAnswer
  };
  // StoreOutcome's answers, as the desktop store scripts them.
  enum class Store { Pay, Cancel, Fail, Pending, Never };
  long long frame = 0;
  Kind kind = Kind::Tap;
  float x = 0, y = 0;
  int finger = 0;
  long long seconds = 0;     // ClockAhead
  std::string text;          // Text: UTF-8; Buy: the product
  Store store = Store::Pay;  // StoreOutcome
  int line = 0;              // where it was written, for log lines
};

// Parses a whole script. On success the events are in delivery order (by
// frame, then by line). False, with *error naming the line and what is wrong
// ("line 3: frame must be a whole number from 1"), on the first bad line;
// *events is then empty.
bool parseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);

struct Screenshot {
  long long frame = 0;  // 0: the last frame drawn
  std::string path;
};

struct HostOptions {
  long long frames = 0;  // 0: run until the game quits or the window closes
  std::vector<Screenshot> screenshots;
  bool headless = false;
  bool unpaced = false;  // draw frames back to back instead of 60 a second
  int width = 960, height = 640;
  std::string scriptPath;
  std::string documentsDir;  // "" : the per-user documents folder
  std::string packagePath;   // "" : the package built with the host
  // "" : the build's addresses. Else the local world's base address
  // ("http://127.0.0.1:PORT"): the JSON-RPC backend at "/jsonrpc/v1/" and the
  // asset server at "/assets". Also from $QND_BACKEND when not given.
  std::string backend;
  // "" : the build's game-server address. Else the game server's host and
  // port ("127.0.0.1:9933"). Also from $QND_GAME_SERVER when not given.
  std::string gameServerHost;
  int gameServerPort = 0;
  // The carousel's once-a-run news popup counts as shown (scripted runs that
  // do not look at it).
  bool newsShown = false;
  bool help = false;
};

// Parses argv[1..argc-1]. False with *error saying which option is wrong
// ("--size wants WxH with both above 0, got 12") on the first bad one.
bool parseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error);

// The usage text, with the script format.
std::string hostUsage(const std::string& program);

}  // namespace host
