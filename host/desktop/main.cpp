// harlowtide-desktop: Harlow Tide Bingo on the desktop (see README.md here).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DesktopHost.h"
#include "HostConfig.h"
#include "app/GameApplication.h"
#include "app/GameComponents.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"
#include "game/analytics/AnalyticManager.h"
#include "game/session/GameUtil.h"
#include "game/store/GVBInAppManager.h"
#include "publisher/inapp/ZPInAppManager.h"
#include "publisher/startup/ZPLoadingStub.h"

namespace {

// Logs what the start-up does, for runs that are read afterwards: each value
// the loading bar is given, in order, and the end of the loading road.
class StartupTrace : public engine::Object {
 public:
  StartupTrace() {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        this, ENGINE_OBJECT_HANDLER(StartupTrace::bar), zephrin::ZPLoadingStub::kUpdateLoadingBar);
  }
  ~StartupTrace() override {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(
        this, zephrin::ZPLoadingStub::kUpdateLoadingBar);
  }
  void bar(engine::Object* value) {
    auto* text = dynamic_cast<engine::String*>(value);
    engine::log("startup: loading bar %s", text ? text->getCString() : "?");
  }
};

// Takes the backend from $QND_BACKEND when the command line names none;
// false (reported) when its value is not an address.
bool backendFromEnvironment(const char* argv0, host::HostOptions& options) {
  if (!options.backend.empty()) return true;
  const char* env = std::getenv("QND_BACKEND");
  if (!env || !*env) return true;
  const char* argvEnv[] = {argv0, "--backend", env};
  host::HostOptions fromEnv;
  std::string error;
  if (!host::parseHostOptions(3, argvEnv, &fromEnv, &error)) {
    std::fprintf(stderr, "QND_BACKEND: %s\n", error.c_str());
    return false;
  }
  options.backend = fromEnv.backend;
  return true;
}

// Takes the game server from $QND_GAME_SERVER (HOST:PORT) when the command
// line names none; false (reported) when its value is not an address.
bool gameServerFromEnvironment(const char* argv0, host::HostOptions& options) {
  if (!options.gameServerHost.empty()) return true;
  const char* env = std::getenv("QND_GAME_SERVER");
  if (!env || !*env) return true;
  const char* argvEnv[] = {argv0, "--game-server", env};
  host::HostOptions fromEnv;
  std::string error;
  if (!host::parseHostOptions(3, argvEnv, &fromEnv, &error)) {
    std::fprintf(stderr, "QND_GAME_SERVER: %s\n", error.c_str());
    return false;
  }
  options.gameServerHost = fromEnv.gameServerHost;
  options.gameServerPort = fromEnv.gameServerPort;
  return true;
}

// The game's components, with the asset server, the social pictures, the error tracker and the
// in-house analytics tracker at the backend's address when there is one.
void installGame(const std::string& backend) {
  if (!backend.empty()) gvb::GameUtil::SetAssetServerBase(backend + "/assets");
  if (!backend.empty()) gvb::GameUtil::SetSocialPictureBase(backend + "/social");
  if (!backend.empty()) gvb::AnalyticManager::SetTrackerURL(backend + "/wvd-tracker.php");
  gvb::InstallGameComponents(backend.empty() ? std::string() : backend + "/error_tracker.php");
}

// The script's "buy PRODUCT": the game's in-app manager buys the store pack
// with that id or full product id, as a store screen's buy button does.
bool buyFromScript(const std::string& product) {
  zephrin::ZPInAppManager* store = zephrin::ZPInAppManager::GetInstance();
  zephrin::ZPCoinPackageVO* pack = store->GetInAppVO(product);
  if (!pack) pack = store->GetInAppVOWithOutPackName(product);
  if (!pack) return false;
  gvb::GVBInAppManager::GetInstance()->BuyProduct(pack);
  return true;
}

}  // namespace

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
  if (!backendFromEnvironment(argv[0], options)) return 2;
  if (!gameServerFromEnvironment(argv[0], options)) return 2;
  if (!options.gameServerHost.empty())
    gvb::GameUtil::SetGameServerAddress(options.gameServerHost, options.gameServerPort);
  if (options.newsShown) gvb::GameUtil::GetInstance()->setUpdatePopupShown(true);
  installGame(options.backend);
  auto* trace = new StartupTrace();
  auto* app = new GameApplication();
  int status = host::runDesktopHost(options, *app, QND_DEFAULT_PACKAGE, buyFromScript);
  app->release();
  trace->release();
  return status;
}
