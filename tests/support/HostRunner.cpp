#include "HostRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "TestSupport.h"
#include "engine/Image.h"

extern char** environ;

namespace testsupport {

int HostRunResult::count(const std::string& text) const {
  int n = 0;
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

std::vector<std::string> HostRunResult::after(const std::string& mark) const {
  std::vector<std::string> out;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(mark);
    if (at != std::string::npos) out.push_back(line.substr(at + mark.size()));
  }
  return out;
}

HostRunResult runHost(const HostRunOptions& options) {
  HostRunResult run;
  TempDir dir;
  std::vector<std::string> args = {options.program, "--headless", "--documents",
                                   options.documents.empty() ? dir.file("docs") : options.documents};
  if (!options.script.empty()) {
    if (!writeFile(dir.file("script.txt"), options.script)) return run;
    args.push_back("--script");
    args.push_back(dir.file("script.txt"));
  }
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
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
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (options.leakCheck || std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.push_back(*e);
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
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return run;
  }

  // Reads until the child closes its end, handing over whole lines.
  const auto until = std::chrono::steady_clock::now() + scaledTimeout(options.timeoutMs);
  bool watching = static_cast<bool>(options.onLine);
  std::size_t lineStart = 0;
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
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; watching && (end = run.output.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1)
      watching = options.onLine(run.output.substr(lineStart, end - lineStart));
  }
  close(out[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  run.status = !run.timedOut && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

void expectImageProbes(const std::string& path, const std::vector<ImageProbe>& probes, int width,
                       int height) {
  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::loadPNG(path, image, &error)) << path << ": " << error;
  if (width > 0 && height > 0) {
    ASSERT_EQ(image.width, width) << path;
    ASSERT_EQ(image.height, height) << path;
  }
  for (const ImageProbe& p : probes) {
    ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height) << path << ": " << p.what;
    const uint8_t* px = &image.rgba[(static_cast<std::size_t>(p.y) * image.width + p.x) * 4];
    const std::string got = std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]);
    EXPECT_NEAR(px[0], p.r, 40) << path << ": " << p.what << " is " << got;
    EXPECT_NEAR(px[1], p.g, 40) << path << ": " << p.what << " is " << got;
    EXPECT_NEAR(px[2], p.b, 40) << path << ": " << p.what << " is " << got;
  }
}

}  // namespace testsupport
