// Callbacks for the outcome of a social-network login and of the user-details
// request. A successful login marks the session as socially logged in, stores
// "FBLoggedIn" = true in the settings, and changes to a new loading screen at
// the next notification delivery (it posts
// "GVBFacebookDelegate::LoadLoadingScreen" to itself), so the screen change
// runs on the main thread during the frame's delivery step: the framework
// loading screen is asked to load a new ZPLoadingScreen.
//
// Ownership: while a screen change is pending the delegate keeps a reference
// to itself, so the caller may release it at once. Main thread only.
#pragma once

#include "engine/Object.h"
#include "game/social/SocialNotifications.h"

namespace gvb {

class GVBFacebookDelegate : public engine::Object {
 public:
  static constexpr const char* kLoadLoadingScreen = SocialNotifications::kLoadLoadingScreen;

  GVBFacebookDelegate() = default;
  ~GVBFacebookDelegate() override;

  void FBLogInSuccess();
  // The pending screen change (observer of kLoadLoadingScreen).
  void LoadLoadingScreen(engine::Object* object);
  void FBLogInFailed();
  // The user-data manager takes the social user id.
  void FBUserDataRecieved();
  void FBUserDataFailed();

 private:
  bool pending_ = false;
};

}  // namespace gvb
