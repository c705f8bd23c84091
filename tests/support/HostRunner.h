// Runs the desktop host program as a child process, headless or in an SDL2
// window on an X server of the run's own (Xvfb), with its documents in a
// folder of the run's own (fresh unless given), an optional event script, and
// extra arguments; captures what it writes (standard output and error
// together) and waits for its end within a time-out (scaled for the sanitizer
// builds), killing it when the time-out passes or killWhen asks; and probes
// of the screenshots it writes. Any thread; each call is independent.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct HostRunOptions {
  std::string program;            // the host's path (the tests' QND_DESKTOP_HOST)
  std::string script;             // the event script's text; none when empty
  std::string documents;          // the documents folder; a fresh one when empty
  std::vector<std::string> args;  // passed after "[--headless] --documents D [--script S]"
  // False passes "--news-shown" (right before args) so the run's carousel is
  // not covered by the once-a-run news popup; true for a run that looks at it.
  bool newsPopup = false;
  // True: no "--headless"; the host opens its window on an Xvfb started for
  // this run on a free display (DISPLAY set to it, WAYLAND_DISPLAY removed)
  // and stopped when the host has ended; sound goes to SDL's dummy driver
  // unless SDL_AUDIODRIVER says otherwise, and the leak check at exit passes
  // over libdbus's allocations. Without Xvfb on PATH nothing starts and the
  // result's skipped says why (GTEST_SKIP() << run.skipped).
  bool windowed = false;
  // Called with each line of output (without its end of line) as it comes;
  // once it returns false it is not called again (the run goes on).
  std::function<bool(const std::string& line)> onLine;
  // Called with each line after onLine; the first time it returns true the
  // host is killed there (SIGKILL, as the system kills an application) and
  // the result's killed is set.
  std::function<bool(const std::string& line)> killWhen;
  int timeoutMs = 240000;
  // False: the host's leak check at exit is off (AddressSanitizer builds);
  // for a run whose exit the leak checker itself cannot stop cleanly.
  bool leakCheck = true;
};

struct HostRunResult {
  int status = -1;  // the exit code; -1 when it did not start, was killed or crashed
  bool timedOut = false;
  bool killed = false;  // by killWhen
  std::string output;   // standard output and error, interleaved as written
  std::string skipped;  // a windowed run that could not start for want of Xvfb: why

  // How often text occurs in the output.
  int count(const std::string& text) const;
  bool contains(const std::string& text) const { return output.find(text) != std::string::npos; }
  // For each line holding mark, the rest of the line after it, in order.
  std::vector<std::string> after(const std::string& mark) const;
};

// Starts the host, waits for its end and returns what it did.
HostRunResult runHost(const HostRunOptions& options);

// One pixel of a screenshot and the colour it should have.
struct ImageProbe {
  const char* what;
  int x, y;  // pixels, top row 0
  int r, g, b;
};

// Expects the PNGs at a and b to have the same size and to differ by more
// than tolerance on some channel in at most maxDifferentPixels pixels.
// Failures give the count and the first such pixel with both colours.
void expectSimilarImages(const std::string& a, const std::string& b, int tolerance = 8,
                         int maxDifferentPixels = 0);

// Expects the PNG at path to be width x height (when both are given) and each
// probe within 40 of its colour on each channel (the art's gradients and
// antialiasing move values a little). Failures name the probe and its colour.
void expectImageProbes(const std::string& path, const std::vector<ImageProbe>& probes, int width = 0,
                       int height = 0);

}  // namespace testsupport
