#include "app/GameComponents.h"

#include "app/GameApplication.h"
#include "framework/EngineUtils.h"
#include "framework/InAppHelper.h"
#include "framework/QNDScreenManager.h"
#include "game/chat/ChatButton.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/powerups/InRoundHuds.h"
#include "game/roundscreen/RoundScreenSeams.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/SplashScreen.h"
#include "game/startup/ZPLoadingScreen.h"
#include "game/store/GVBInAppManager.h"
#include "publisher/errors/ZPInhouseErrorTracker.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPInAppManager.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

using zephrin::ZPLoadingStub;
using zephrin::ZPUserDataManager;

ZPLoadingStub* stub() { return ZPLoadingStub::GetInstance(); }

std::string& configuredTrackerAddress() {
  static std::string address;
  return address;
}

// The application's start-up hooks: at launch the error-report queue (made
// here, once the documents folder that keeps its stored reports is known), a
// new player record for the user-data manager (id prefix "gvb_"), the
// deployment mode 1 and the stub's launch; the splash screens as the first
// screen; the background hook (then, once loading completed, the record's
// save to the backend) and the foreground hook.
void InstallApplicationHooks() {
  ::GameApplication::StartupHooks hooks;
  hooks.launched = [] {
    zephrin::ZPInhouseErrorTracker* tracker = zephrin::ZPInhouseErrorTracker::GetInstance();
    if (!configuredTrackerAddress().empty()) tracker->setTrackerAddress(configuredTrackerAddress());
    auto* record = new GVBUserData();
    ZPUserDataManager::GetInstance()->setZPUserObject(record);
    record->release();  // the manager holds it
    ZPUserDataManager::GetInstance()->setPreFix("gvb_");
    zephrin::ZPInAppManager::GetInstance()->Initialize(zephrin::PlatFormAndroid,
                                                       "com.corvessa.harlowtidebingo",
                                                       zephrin::kInAppModeLive, zephrin::kKontagentModeLive);
    // Made now, not at the first purchase, so that a purchase validated
    // before any store screen exists is credited.
    GVBInAppManager::GetInstance();
    stub()->SetDeploymentMode(zephrin::kZPDeploymentMode_LIVE);
    stub()->applicationDidFinishLaunching();
    quandor::InAppHelper::GetInstance();  // the billing bridge, with its stored receipts
  };
  hooks.splash = [](const std::string& first, const std::string& next) -> quandor::QNDGameScreen* {
    return new SplashScreen(first, next);
  };
  hooks.enteredBackground = [] {
    stub()->applicationDidEnterBackground();
    if (!stub()->GetGameLoadingCompleted()) return;
    if (auto* record = dynamic_cast<GVBUserData*>(ZPUserDataManager::GetInstance()->getZPUserObject()))
      record->SaveUserDataToServer();
  };
  hooks.enteringForeground = [] { stub()->applicationWillEnterForeground(); };
  ::GameApplication::SetStartupHooks(std::move(hooks));
}

}  // namespace

void InstallGameComponents(const std::string& trackerAddress) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  configuredTrackerAddress() = trackerAddress;
  ZPLoadingStub::SetLoadingScreenMaker(
      []() -> quandor::QNDGameScreen* { return new zephrin::ZPLoadingScreen(); });
  InstallApplicationHooks();
  RoundScreenSeams::Get().makeHud = [](GamePlayScreen* owner, bool powerUpRoom) {
    return InRoundHuds::MakeHud(owner, powerUpRoom);
  };
  InRoundHuds::Seams().openChat = ChatButton::OpenChat;
  // The social network's facts, read from its bridge: the profile sent when a
  // guest's record is joined to the social player, and the facts the game's
  // screens and feed texts use.
  ZPUserDataManager::GetInstance()->setSocialProfileProvider([] {
    zephrin::ZPFacebookAdapter* social = zephrin::ZPFacebookAdapter::GetInstance();
    zephrin::ZPSocialProfile profile;
    profile.fbId = social->GetUserID();
    profile.firstName = social->GetFirstName();
    profile.lastName = social->GetLastName();
    profile.userName = social->GetUserName();
    profile.gender = social->GetGender();
    profile.email = social->GetEmail();
    return profile;
  });
  GameUtil::links().socialFacts = [] {
    GameUtil::SocialFacts facts;
    if (!GameUtil::GetInstance()->getFacebookLoggingIn()) return facts;
    zephrin::ZPFacebookAdapter* social = zephrin::ZPFacebookAdapter::GetInstance();
    facts.userId = social->GetUserID();
    facts.firstName = social->GetFirstName();
    facts.gender = social->GetGender();
    return facts;
  };
  // The forced-update notice of the game configuration.
  zephrin::ZPGameDataManager::SetForcedUpdatePresenter([] {
    if (quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager)
      manager->AddScreen(new GVBNewsUpdatePopup("GVNews"));
  });
}

}  // namespace gvb
