// The social login delegate: a successful login marks the session, stores
// "FBLoggedIn" and changes to the loading screen at the next delivery, once,
// also when the caller lets the delegate go at once; the user details give
// the user-data manager its social id.
#include "game/social/GVBFacebookDelegate.h"

#include <gtest/gtest.h>

#include <string>

#include "SessionTestSupport.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/startup/ZPLoadingScreen.h"

namespace {

using gvb::GameUtil;
using gvb::GVBFacebookDelegate;

// The changes to a new loading screen the framework loading screen was asked
// for, looked at after each delivery.
using SocialLogin = sessiontest::SessionTest;
using LoadingScreens = sessiontest::LoadingScreenAsks<zephrin::ZPLoadingScreen>;

TEST_F(SocialLogin, SuccessChangesToTheLoadingScreenAtTheNextDelivery) {
  testsupport::LogCapture log;
  LoadingScreens loadingScreens(log);
  auto* delegate = new GVBFacebookDelegate();
  delegate->FBLogInSuccess();
  delegate->FBLogInSuccess();  // a second answer before the delivery: still one change
  delegate->release();         // the caller lets go; the pending change keeps it
  EXPECT_TRUE(GameUtil::GetInstance()->getFacebookLoggingIn());
  auto* stored = dynamic_cast<quandor::QNDString*>(
      quandor::QNDUserDefaults::standardUserDefaults()->getObject("FBLoggedIn"));
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->isBool());
  EXPECT_EQ(stored->text(), "1");
  EXPECT_EQ(loadingScreens.count(), 0);  // not during the login callback
  testsupport::deliver();
  EXPECT_EQ(loadingScreens.count(), 1);
  testsupport::deliver();
  EXPECT_EQ(loadingScreens.count(), 1);
  EXPECT_TRUE(log.contains("GVBFacebookDelegate::FBLogInSuccess"));
  EXPECT_TRUE(log.contains("GVBFacebookDelegate::LoadLoadingScreen"));
}

TEST_F(SocialLogin, AnotherLoginLaterChangesAgain) {
  testsupport::LogCapture log;
  LoadingScreens loadingScreens(log);
  auto* delegate = new GVBFacebookDelegate();
  delegate->FBLogInSuccess();
  testsupport::deliver();
  EXPECT_EQ(loadingScreens.count(), 1);
  delegate->FBLogInSuccess();
  testsupport::deliver();
  EXPECT_EQ(loadingScreens.count(), 2);
  EXPECT_EQ(delegate->retainCount(), 1u);  // nothing pending holds it
  delegate->release();
}

TEST_F(SocialLogin, FailuresAndUserDetails) {
  testsupport::LogCapture log;
  LoadingScreens loadingScreens(log);
  auto* delegate = new GVBFacebookDelegate();
  delegate->FBLogInFailed();
  delegate->FBUserDataFailed();
  testsupport::deliver();
  EXPECT_EQ(loadingScreens.count(), 0);
  EXPECT_FALSE(GameUtil::GetInstance()->getFacebookLoggingIn());
  EXPECT_TRUE(log.contains("GVBFacebookDelegate::FBLogInFailed"));
  EXPECT_TRUE(log.contains("GVBFacebookDelegate::FBUserDataFailed"));

  delegate->FBUserDataRecieved();  // no social network linked: the id stays as it was
  EXPECT_EQ(zephrin::ZPUserDataManager::GetInstance()->GetUserIdWithPrefix(),
            zephrin::ZPUserDataManager::GetInstance()->GetZPID());
  GameUtil::links().socialFacts = [] {
    GameUtil::SocialFacts facts;
    facts.userId = "10042";
    return facts;
  };
  delegate->FBUserDataRecieved();
  EXPECT_EQ(zephrin::ZPUserDataManager::GetInstance()->GetUserId(), "10042");
  EXPECT_TRUE(log.contains("GVBFacebookDelegate::FBUserDataRecieved"));
  delegate->release();
}

}  // namespace
