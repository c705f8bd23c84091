// The local world: every server the game talks to, on loopback, for tests and
// desktop runs. Usage:
//   localworld [--port N] [--db FILE] [--fixtures DIR] [--assets DIR]
// --port 0 picks a free port. The first line on standard output is
// "listening on 127.0.0.1:PORT"; the request log goes to standard error.
// --game-port N (0: a free port; default 9933), --game-timing
// "name=value,..." and --game-seed N (the dealer's; default random) set the
// game server, announced as the second line,
// "game server on 127.0.0.1:PORT". --sample-events off: "TimeEventData.getEvents"
// answers no events (default on). SIGINT or SIGTERM stops it.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "backend/Backend.h"
#include "gameserver/GameControl.h"
#include "gameserver/GameServer.h"
#include "http/Server.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: localworld [--port N] [--db FILE] [--fixtures DIR] [--assets DIR]\n"
               "                  [--sample-events on|off]\n"
               "                  [--game-port N] [--game-timing name=value,...] [--game-seed N]\n"
               "                  [--store-key KEY] [--zrc-salt SALT]\n");
}

bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  localworld::ServerOptions options;
  options.fixturesDir = QND_LOCALWORLD_FIXTURES;
  options.assetsDir = QND_LOCALWORLD_ASSETS;
  localworld::GameServerOptions gameOptions;
  if (const char* salt = std::getenv("QND_ZRC_SALT")) options.rewardsSalt = salt;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      if (!parsePort(argv[++i], options.port)) {
        std::fprintf(stderr, "localworld: bad port %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--db" && hasValue) {
      options.dbPath = argv[++i];
    } else if (arg == "--fixtures" && hasValue) {
      options.fixturesDir = argv[++i];
    } else if (arg == "--assets" && hasValue) {
      options.assetsDir = argv[++i];
    } else if (arg == "--sample-events" && hasValue) {
      const std::string value = argv[++i];
      if (value != "on" && value != "off") {
        std::fprintf(stderr, "localworld: --sample-events wants on or off\n");
        return 2;
      }
      localworld::setSampleEventsServed(value == "on");
    } else if (arg == "--store-key" && hasValue) {
      options.storeKey = argv[++i];
    } else if (arg == "--zrc-salt" && hasValue) {
      options.rewardsSalt = argv[++i];
    } else if (arg == "--game-port" && hasValue) {
      if (!parsePort(argv[++i], gameOptions.port)) {
        std::fprintf(stderr, "localworld: bad game port %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--game-timing" && hasValue) {
      std::string why;
      if (!localworld::parseTiming(gameOptions.timing, argv[++i], why)) {
        std::fprintf(stderr, "localworld: %s\n", why.c_str());
        return 2;
      }
    } else if (arg == "--game-seed" && hasValue) {
      char* end = nullptr;
      errno = 0;
      unsigned long long seed = std::strtoull(argv[++i], &end, 10);
      if (!*argv[i] || *end || errno || argv[i][0] == '-' || seed > 0xffffffffull) {
        std::fprintf(stderr, "localworld: bad game seed %s\n", argv[i]);
        return 2;
      }
      gameOptions.seed = static_cast<uint32_t>(seed);
    } else {
      usage();
      return 2;
    }
  }

  // Signals are taken by one helper thread, so stopping runs outside a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    localworld::Server server(options);
    int port = server.bind();
    std::printf("listening on %s:%d\n", options.host.c_str(), port);
    localworld::GameServer game(server.world(), gameOptions);
    localworld::installGameControl(server.http(), game);
    std::printf("game server on %s:%d\n", gameOptions.host.c_str(), game.start());
    std::fflush(stdout);
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      server.stop();
    });
    server.run();
    // run() ended without a signal (the listening socket failed): wake the waiter.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::fprintf(stderr, "[localworld] stopped\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "localworld: %s\n", e.what());
    return 1;
  }
  return 0;
}
