// The names of the social-network login's notifications.
#pragma once

namespace gvb {
namespace SocialNotifications {

// The outcome of a social-network login.
inline constexpr const char* kLoginSuccess = "FBSessionLoginSuccess";
inline constexpr const char* kLoginFail = "FBSessionLoginFail";
// The login delegate's own: change to the loading screen at the next delivery.
inline constexpr const char* kLoadLoadingScreen = "GVBFacebookDelegate::LoadLoadingScreen";

}  // namespace SocialNotifications
}  // namespace gvb
