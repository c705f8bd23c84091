/*
 * Spawns a host program with its output on a pipe, feeds that output line by line to the caller's
 * callbacks until the pipe closes or the deadline passes, then reaps the child and turns its end
 * into a result. A windowed run first brings up an X server, whose display name goes into the
 * environment built for the host, so the server must be ready before that environment is made. The
 * image checks are separate: they load PNGs and report differences as GoogleTest failures,
 * optionally copying the screenshot elsewhere first.
 */
#include "HostRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "engine/Image.h"

extern char** environ;

namespace testsupport {

int HostRunResult::count(const std::string& text) const {
  int n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

std::vector<std::string> HostRunResult::after(const std::string& mark) const {
  std::vector<std::string> out;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(mark);
    // Cuts at the first mark in the line: with mark "x=", the line "a x=1 x=2" gives "1 x=2".
    if (at != std::string::npos) out.push_back(line.substr(at + mark.size()));
  }
  return out;
}

namespace {

// The full path of an executable on PATH, or "" when there is none.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    // An empty PATH entry means the current directory.
    const std::string full = (d.empty() ? "." : d) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

// An Xvfb of one run on a display it picks itself (-displayfd), stopped and
// reaped when destroyed.
class XServer {
 public:
  ~XServer() {
    // Nothing was started, or the spawn failed. The guard matters because kill() with 0 or -1
    // signals whole groups of processes rather than one child.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
  // Starts it and waits (up to 20 s) for it to name its display; false with
  // why when it does not.
  bool start(const std::string& program, std::string* why) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      *why = "no pipe for Xvfb";
      return false;
    }
    // The child's end, duplicated without close-on-exec, is the one Xvfb writes to.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 3 has to match the "3" given after -displayfd below.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program, "-displayfd",   "3",         "-screen",
                                     "0",     "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must not change or go away before the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, an Xvfb that dies early shows up as end of
    // file instead of using up the whole 20 seconds.
    close(fds[1]);
    if (rc != 0) {
      // A failed spawn leaves the pid unspecified, and the destructor must not signal it.
      pid_ = -1;
      close(fds[0]);
      *why = "Xvfb did not start: " + std::string(std::strerror(rc));
      return false;
    }
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      // Short waits let the loop look at the deadline again; a time-out and an interrupted poll
      // both just go round.
      if (poll(&p, 1, 200) <= 0) continue;
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // The number may arrive in pieces, so the newline is what shows it is complete. On failure
    // pid_ stays set and the destructor still stops the server.
    if (number.find('\n') == std::string::npos) {
      *why = "Xvfb named no display";
      return false;
    }
    // "7\n" becomes ":7".
    display = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  std::string display;

 private:
  pid_t pid_ = -1;
};

}  // namespace

HostRunResult runHost(const HostRunOptions& options) {
  HostRunResult run;
  TempDir dir;
  // Lives until the function returns, which is after the host has been reaped, so the host never
  // loses its display while running.
  XServer x;
  if (options.windowed) {
    const std::string xvfb = onPath("Xvfb");
    if (xvfb.empty()) {
      run.skipped = "a windowed run needs Xvfb on PATH (scripts/deps.sh installs the package xvfb)";
      return run;
    }
    std::string why;
    if (!x.start(xvfb, &why)) {
      // Unlike a missing Xvfb, this counts as a failed run: status stays -1 and the output carries
      // the reason.
      run.output = "HostRunner: " + why + "\n";
      return run;
    }
  }
  std::vector<std::string> args = {options.program};
  if (!options.windowed) args.push_back("--headless");
  args.push_back("--documents");
  args.push_back(options.documents.empty() ? dir.file("docs") : options.documents);
  if (!options.script.empty()) {
    if (!writeFile(dir.file("script.txt"), options.script)) return run;
    args.push_back("--script");
    args.push_back(dir.file("script.txt"));
  }
  if (!options.newsPopup) args.push_back("--news-shown");
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams share one pipe, which keeps their order. The duplicates lose close-on-exec while
  // the originals keep it, so the host holds just these two write ends.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // The host starts with no signal blocked and every signal at its default,
  // whatever the test's threads had set (the sanitizers' leak check at exit
  // relies on its signals).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // The mask and default set above are ignored unless their flags are set.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // Left out here because a replacement holding the old value is appended below; the name must
    // not appear twice.
    if (!options.leakCheck && std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0) continue;
    if (options.windowed &&
        (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0))
      continue;
    env.push_back(*e);
  }
  if (options.windowed) {
    env.push_back("DISPLAY=" + x.display);
    // Sound goes nowhere: a test run plays nothing on the machine's speakers.
    if (!std::getenv("SDL_AUDIODRIVER")) env.push_back("SDL_AUDIODRIVER=dummy");
    // The window's system libraries keep allocations to the end (libdbus,
    // under SDL): the leak check at exit passes over those, not over ours.
    if (writeFile(dir.file("lsan.supp"), "leak:libdbus-1.so\n")) {
      const char* lsan = std::getenv("LSAN_OPTIONS");
      env.erase(std::remove_if(env.begin(), env.end(),
                               [](const std::string& e) { return e.rfind("LSAN_OPTIONS=", 0) == 0; }),
                env.end());
      // Earlier options are kept in front, separated by a colon: "verbosity=1" becomes
      // "verbosity=1:suppressions=<path>".
      env.push_back(std::string("LSAN_OPTIONS=") + (lsan ? std::string(lsan) + ":" : "") +
                    "suppressions=" + dir.file("lsan.supp"));
    }
  }
  if (!options.leakCheck) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int rc = posix_spawn(&pid, options.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, the read loop would never see end of file.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return run;
  }

  // Reads until the child closes its end, handing over whole lines.
  const auto until = std::chrono::steady_clock::now() + scaledTimeout(options.timeoutMs);
  bool watching = static_cast<bool>(options.onLine);
  // Each callback has its own position, since onLine may stop while killWhen goes on. A position
  // moves past complete lines only: after chunks "ab" and "c\nd", onLine has had "abc" and
  // lineStart is 4. A last line without a newline reaches the output but neither callback.
  std::size_t lineStart = 0, killLineStart = 0;
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // Nothing to read yet or an interrupted wait: the top of the loop works out the remaining time
    // again and handles the time-out.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; watching && (end = run.output.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1)
      watching = options.onLine(run.output.substr(lineStart, end - lineStart));
    for (std::size_t end;
         options.killWhen && !run.killed && (end = run.output.find('\n', killLineStart)) != std::string::npos;
         killLineStart = end + 1)
      if (options.killWhen(run.output.substr(killLineStart, end - killLineStart))) {
        // The loop goes on reading after the kill, so what the host had already written still
        // lands in the output. The child is not reaped yet, so its pid cannot have been reused.
        kill(pid, SIGKILL);
        run.killed = true;
      }
  }
  close(out[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  // An exit code counts only for a normal exit within the time: exit(3) gives 3, while death by a
  // signal gives -1.
  run.status = !run.timedOut && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The ASSERT lines return from this function alone; the calling test carries on after a failure.
void expectSimilarImages(const std::string& a, const std::string& b, int tolerance, int maxDifferentPixels) {
  engine::Image one, two;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(a, one, &error)) << a << ": " << error;
  ASSERT_TRUE(engine::loadPNG(b, two, &error)) << b << ": " << error;
  ASSERT_EQ(one.width, two.width) << a << " and " << b;
  ASSERT_EQ(one.height, two.height) << a << " and " << b;
  int different = 0;
  std::string first;
  for (int y = 0; y < one.height; ++y) {
    for (int x = 0; x < one.width; ++x) {
      // Four bytes a pixel, row by row: in an image 100 wide, pixel (2, 1) starts at (100 + 2) * 4
      // = 408. The cast keeps the product out of int.
      const std::size_t at = (static_cast<std::size_t>(y) * one.width + x) * 4;
      bool off = false;
      // Alpha is not compared. With tolerance 8, 100 against 108 passes and 100 against 109 counts
      // as different.
      for (int c = 0; c < 3; ++c) off = off || std::abs(one.rgba[at + c] - two.rgba[at + c]) > tolerance;
      if (!off) continue;
      // Just the first differing pixel is described; later ones are only counted.
      if (different++ == 0) {
        auto colour = [&](const engine::Image& i) {
          return std::to_string(i.rgba[at]) + "," + std::to_string(i.rgba[at + 1]) + "," +
                 std::to_string(i.rgba[at + 2]);
        };
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + colour(one) + " and " +
                colour(two);
      }
    }
  }
  EXPECT_LE(different, maxDifferentPixels)
      << a << " and " << b << ": " << different << " pixels differ by more than " << tolerance
      << "; the first at " << first;
}

namespace {

// With QND_SCREENS_DIR set (scripts/screens.sh), every screenshot a host run
// checks is also kept there as "<Suite>.<Test>-<file>", beside a ".txt" of
// the probes' names (what the shot shows), for the gallery's index.
void keepForGallery(const std::string& path, const std::vector<ImageProbe>& probes) {
  const char* dir = std::getenv("QND_SCREENS_DIR");
  if (!dir || !*dir) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is the
  // name.
  const std::string base = path.substr(path.find_last_of('/') + 1);
  const std::string name = std::string(dir) + "/" +
                           (test ? std::string(test->test_suite_name()) + "." + test->name() + "-" : "") +
                           base;
  std::ifstream in(path, std::ios::binary);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  std::ofstream about(name + ".txt", std::ios::trunc);
  for (const ImageProbe& p : probes) about << p.what << "\n";
  // Inserting an empty or unopened source sets the fail bit on out, so a missing screenshot is
  // reported here too.
  if (!out || !about) ADD_FAILURE() << "cannot keep " << path << " as " << name;
}

}  // namespace

void expectImageProbes(const std::string& path, const std::vector<ImageProbe>& probes, int width,
                       int height) {
  // Comes before the checks so that a screenshot that fails them is still kept.
  keepForGallery(path, probes);
  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(path, image, &error)) << path << ": " << error;
  // Giving only one of the two checks neither.
  if (width > 0 && height > 0) {
    ASSERT_EQ(image.width, width) << path;
    ASSERT_EQ(image.height, height) << path;
  }
  for (const ImageProbe& p : probes) {
    // Guards the indexing below; a probe outside the image ends the check, and the remaining
    // probes are not looked at.
    ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height) << path << ": " << p.what;
    const uint8_t* px = &image.rgba[(static_cast<std::size_t>(p.y) * image.width + p.x) * 4];
    const std::string got = std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]);
    // EXPECT rather than ASSERT, so one run reports every wrong channel and probe. An expected 200
    // accepts 160 to 240.
    EXPECT_NEAR(px[0], p.r, 40) << path << ": " << p.what << " is " << got;
    EXPECT_NEAR(px[1], p.g, 40) << path << ": " << p.what << " is " << got;
    EXPECT_NEAR(px[2], p.b, 40) << path << ": " << p.what << " is " << got;
  }
}

}  // namespace testsupport
