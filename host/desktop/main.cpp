// harlowtide-desktop: Harlow Tide Bingo on the desktop (see README.md here).
#include <cstdio>
#include <string>

#include "DesktopHost.h"
#include "HostConfig.h"
#include "framework/GameApplication.h"

int main(int argc, char** argv) {
  host::HostOptions options;
  std::string error;
  if (!host::parseHostOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), host::hostUsage(argv[0]).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(host::hostUsage(argv[0]).c_str(), stdout);
    return 0;
  }
  auto* app = new GameApplication();
  int status = host::runDesktopHost(options, *app, QND_DEFAULT_PACKAGE);
  app->release();
  return status;
}
