// test-labels: net nosan
// The game server at the descriptor limit: its accept loop backs off instead
// of spinning, the players logged in go on being served, and connections
// that never log in are closed after the login time-out, which frees the
// descriptors for new logins. The server runs in a child process whose
// RLIMIT_NOFILE is a few descriptors above what it has open. Kept out of the
// sanitizer runs: their runtimes open descriptors of their own, so the
// budget counted here does not hold there.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/World.h"
#include "gameserver/GameServer.h"
#include "gameserver_client.h"

using namespace gstest;

namespace {

int openDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n - 3;  // ".", ".." and the directory's own
}

// Runs the game server with the descriptor limit spare descriptors above
// those it has open; writes its port to portOut and serves until hold is
// closed (at most 60 s). Never returns.
[[noreturn]] void serveAtTheLimit(const testsupport::TempDir& dir, int spare, int portOut, int hold) {
  alarm(60);
  FILE* log = std::fopen(dir.file("game.log").c_str(), "w");
  {
    localworld::World world(dir.file("world.sqlite"), QND_LOCALWORLD_FIXTURES);
    localworld::GameServerOptions options;
    options.port = 0;
    options.log = log;
    options.seed = 1;
    options.timing.loginTimeoutMs = 300;
    localworld::GameServer server(world, options);
    int port = server.start();
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(openDescriptors() + spare);
    setrlimit(RLIMIT_NOFILE, &limit);
    if (write(portOut, &port, sizeof port) != sizeof port) _exit(3);
    char c;
    while (read(hold, &c, 1) > 0) {
    }
    server.stop();
  }
  std::fclose(log);
  _exit(0);
}

int idleConnection(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

int countLines(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(GameServerLimits, BacksOffAtTheDescriptorLimitAndFreesIdleConnections) {
  testsupport::TempDir dir;
  int portPipe[2], holdPipe[2];
  ASSERT_EQ(pipe(portPipe), 0);
  ASSERT_EQ(pipe(holdPipe), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(portPipe[0]);
    close(holdPipe[1]);
    serveAtTheLimit(dir, 4, portPipe[1], holdPipe[0]);
  }
  close(portPipe[1]);
  close(holdPipe[0]);
  int port = 0;
  ASSERT_EQ(read(portPipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

  // One player in, then more idle connections than the server has descriptors.
  auto first = std::make_unique<Player>(port, "ZP_first");
  ASSERT_TRUE(first->login());
  std::vector<int> idle;
  for (int i = 0; i < 12; ++i) idle.push_back(idleConnection(port));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  first->ext("PING");
  EXPECT_TRUE(first->waitExt("PONG")) << "a logged-in player is still served";

  // A new login waits behind the idle connections, which time out in turn.
  Player late(port, "ZP_late");
  late.send(mp::RequestPtr(new mp::LoginRequest("ZP_late", "", "HarlowTideBingo")));
  EXPECT_TRUE(late.waitFor(EventType::LOGIN, 20000));

  std::string log = testsupport::readFile(dir.file("game.log"));
  EXPECT_GE(countLines(log, "accept failed"), 1) << log;
  // Each failure waits 100 ms to 1 s: a few dozen at most, never a spin.
  EXPECT_LT(countLines(log, "accept failed"), 100);
  EXPECT_GE(countLines(log, "did not log in in time"), 4);
  EXPECT_EQ(log.find("ZP_first (ZP_first): did not log in"), std::string::npos);

  for (int fd : idle) close(fd);
  close(holdPipe[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(portPipe[0]);
}

}  // namespace
