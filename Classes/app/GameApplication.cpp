#include "app/GameApplication.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/GVBGameLayer.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/widgets/InteractiveScreen.h"

namespace {

// The start-up logos: one layout shown for 40 updates, then the next one
// through a full-screen change. The game's splash screen, with its session
// flags and the start of the loading sequence after the last logo, takes this
// place once the start-up screens exist.
class StartupLogoScreen : public gvb::InteractiveScreen {
 public:
  StartupLogoScreen(std::string layout, std::string next)
      : layout_(std::move(layout)), next_(std::move(next)) {}

  void LoadContent() override {
    InteractiveScreen::LoadContent();
    LayoutScreen(layout_, 1);
    RevealScreen();
  }

  void Update(long long) override {
    if (countdown_ > 0) {
      --countdown_;
      return;
    }
    if (next_.empty()) return;
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new StartupLogoScreen(next_, ""));
    next_.clear();
  }

 private:
  std::string layout_, next_;
  int countdown_ = 40;
};

}  // namespace

class GameApplication::Launcher : public engine::Object {
 public:
  explicit Launcher(GameApplication* app) : app_(app) {}
  void Launch() { app_->LaunchGame(); }

 private:
  GameApplication* app_;
};

namespace {
GameApplication::StartupHooks& startupHooks() {
  static GameApplication::StartupHooks hooks;
  return hooks;
}
}  // namespace

void GameApplication::SetStartupHooks(StartupHooks hooks) { startupHooks() = std::move(hooks); }

GameApplication::GameApplication() : launcher_(new Launcher(this)) {}

GameApplication::~GameApplication() {
  quandor::EngineUtils::GetInstance()->SetLaunchFunc(nullptr, nullptr);
  launcher_->release();
  engine::AudioEngine::instance().shutDown();
}

bool GameApplication::OnLaunchFinished() {
  engine::Director& director = engine::Director::instance();
  if (openGLView()) director.setOpenGLView(openGLView());
  director.setAnimationInterval(1.0 / 60.0);

  auto* layer = new gvb::GVBGameLayer();
  auto* scene = new quandor::QNDGameScene(layer);
  scene->init();
  layer->release();  // the scene holds it

  srand48(static_cast<long>(std::time(nullptr)));
  quandor::EngineUtils::GetInstance()->SetLaunchFunc(launcher_, ENGINE_VOID_HANDLER(Launcher::Launch));
  director.runWithScene(scene);
  scene->release();  // the director holds it

  quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
  if (auto* user = dynamic_cast<engine::String*>(settings->getObject("IHA_User"))) {
    settings->setString(user->text(), "USER_ID_KEY");
    settings->synchronize();
  }
  // The backend knows the device by this identifier: a start that asks for a
  // player id again (its reply lost, the settings kept aside) gets the
  // device's player back instead of a new one. A bridge that gives none keeps
  // the one stored before.
  const std::string device = quandor::ZPGenericUtils::GetInstance()->GetIdentifierForVendor();
  if (!device.empty() && device != settings->getString("deviceId")) {
    settings->setString(device, "deviceId");
    settings->synchronize();
  }
  gvb::AnalyticManager::Initialize(1);  // the SDKs in production mode
  // The player record, the in-app manager and the loading stub are set up
  // here once those components exist.
  quandor::JSONRPCClient::SetURL(QND_BACKEND_URL);
  if (startupHooks().launched) startupHooks().launched();
  return true;
}

void GameApplication::LaunchGame() {
  engine::log("GameApplication::LaunchGame");
  if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager) {
    const auto& splash = startupHooks().splash;
    manager->AddScreen(splash ? splash("SablewindGamingLogo", "CorvessaGamingLogo")
                              : new StartupLogoScreen("SablewindGamingLogo", "CorvessaGamingLogo"));
  }
  auto* sound =
      dynamic_cast<engine::String*>(quandor::QNDUserDefaults::standardUserDefaults()->getObject("Sound"));
  const float volume = (!sound || sound->boolValue()) ? 1.0f : 0.0f;
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  audio.setBackgroundMusicVolume(volume);
  audio.setEffectsVolume(volume);
}

void GameApplication::OnEnterBackground() {
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  audio.pauseAllEffects();
  audio.pauseBackgroundMusic();
  engine::Director::instance().stopAnimation();
  if (startupHooks().enteredBackground) startupHooks().enteredBackground();
}

void GameApplication::OnEnterForeground() {
  if (startupHooks().enteringForeground) startupHooks().enteringForeground();
  engine::Director::instance().startAnimation();
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  audio.resumeAllEffects();
  audio.resumeBackgroundMusic();
}
