/*
 * Turns a successful social login into a deferred change to the loading screen, and passes the
 * social user id on once the user data arrives. The flag pending_ ties together the self-reference
 * and the observer registration, so both are taken once and given back once.
 */
#include "game/social/GVBFacebookDelegate.h"

#include "engine/Log.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GameUtil.h"
#include "game/startup/ZPLoadingScreen.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

using quandor::QNDNotificationCenter;

GVBFacebookDelegate::~GVBFacebookDelegate() {
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kLoadLoadingScreen);
}

void GVBFacebookDelegate::FBLogInSuccess() {
  engine::log("GVBFacebookDelegate::FBLogInSuccess");
  GameUtil::GetInstance()->setFacebookLoggingIn(true);
  quandor::QNDUserDefaults::standardUserDefaults()->setBool(true, "FBLoggedIn");
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  // A second success before delivery posts again but adds no second observer or reference, which
  // the single release could not balance.
  if (!pending_) {
    pending_ = true;
    retain();  // released when the change runs
    centre->addObserver(this, ENGINE_OBJECT_HANDLER(GVBFacebookDelegate::LoadLoadingScreen),
                        kLoadLoadingScreen);
  }
  centre->postNotification(kLoadLoadingScreen);
}

void GVBFacebookDelegate::LoadLoadingScreen(engine::Object*) {
  engine::log("GVBFacebookDelegate::LoadLoadingScreen");
  // Unregistering first keeps a further post from loading another screen.
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kLoadLoadingScreen);
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new zephrin::ZPLoadingScreen());
  if (pending_) {
    // Cleared before release, which may destroy this object; no member may be touched after it.
    pending_ = false;
    release();
  }
}

void GVBFacebookDelegate::FBLogInFailed() { engine::log("GVBFacebookDelegate::FBLogInFailed"); }

void GVBFacebookDelegate::FBUserDataRecieved() {
  engine::log("GVBFacebookDelegate::FBUserDataRecieved");
  const GameUtil::Links& links = GameUtil::links();
  // The links entry is optional, so it is tested before being called.
  if (links.socialFacts) zephrin::ZPUserDataManager::GetInstance()->SetFacebookID(links.socialFacts().userId);
}

void GVBFacebookDelegate::FBUserDataFailed() { engine::log("GVBFacebookDelegate::FBUserDataFailed"); }

}  // namespace gvb
