// The social network's native callbacks of "com/quandor/qndjavalib/ZPFacebookManager",
// exported under their JNI names. Each converts its Java arguments and calls
// the plain function below (which the desktop stand-in and tests call
// directly); those change the adapter's lists under its lock and post their
// notification, delivered on the main thread at the next frame.
//
// Any thread may call them. What they post is made of plain engine objects
// that the notification keeps until its delivery; the gifted list is posted
// as a copy of the list after the change, never the live list.
//
// Id framings: invited ids are each followed by "," ("A,B,C," gives A, B, C;
// text after the last "," is no id); gifted ids are each preceded by ","
// (",A,B" gives B, then A; text before the first "," is no id).
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace zephrin {

struct FacebookNotifications {
  static constexpr char kLoginSuccess[] = "FBSessionLoginSuccess";
  static constexpr char kLoginFail[] = "FBSessionLoginFail";
  static constexpr char kUserData[] = "FBUserDataRecievedNotification";
  static constexpr char kFriends[] = "FBFriendsDataReceivedNotification";
  static constexpr char kNonPlayingFriends[] = "FBNonPlayingFriendsDataReceivedNotification";
  static constexpr char kInviteSuccess[] = "FBInviteSuccessNotification";
  static constexpr char kAppRequestSuccess[] = "FBAppRequestSuccessNotification";
  static constexpr char kFeedPublished[] = "FBFeedPublishSuccessNotification";
  static constexpr char kUserImage[] = "FBUserImageReceivedNotification";
  static constexpr char kClearAppRequest[] = "FBClearAppRequestNotification";
  static constexpr char kAppRequestsLoaded[] = "FBAppRequestsLoadedNotification";
  static constexpr char kUserLikes[] = "FBUserLikesFetchedNotification";
  static constexpr char kUserPermissions[] = "FBUserPermisionFetchedNotification";
  static constexpr char kInterstitialLoaded[] = "ZPFBInterstitialLoadedNotification";
  static constexpr char kInterstitialClicked[] = "ZPFBInterstitialClickedNotification";
  static constexpr char kInterstitialClosed[] = "ZPFBInterstitialClosedNotification";
  static constexpr char kInterstitialFailed[] = "ZPFBInterstitialLoadFailNotification";
  static constexpr char kBannerLoaded[] = "ZPFBBannerLoadedNotification";
  static constexpr char kBannerClicked[] = "ZPFBBannerClickedNotification";
  static constexpr char kBannerFailed[] = "ZPFBBannerLoadFailNotification";
};

// The framings above.
std::vector<std::string> SplitInvitedIds(const std::string& text);
std::vector<std::string> SplitGiftedIds(const std::string& text);

// Posts "FBSessionLoginSuccess" / "FBSessionLoginFail" with "true" / "false".
void FacebookNativeLoginSuccess();
void FacebookNativeLoginFail();
// Replaces the invited list; posts "FBInviteSuccessNotification" with the ids.
void FacebookNativeInvited(const std::string& ids);
// Appends to the gifted list; posts "FBAppRequestSuccessNotification" with a
// copy of the whole list.
void FacebookNativeGifted(const std::string& ids);
// Stores the path; posts "FBUserImageReceivedNotification".
void FacebookNativeImage(const std::string& path);
// Posts "FBClearAppRequestNotification" with the text.
void FacebookNativeClearAppRequest(const std::string& text);
// Clear, then one per request: change the list, post nothing.
void FacebookNativeRequestsCleared();
void FacebookNativeRequest(const std::string& name, const std::string& id, const std::string& message,
                           const std::string& requestId);
// Posts name without an object (the callbacks without arguments).
void FacebookNativePost(const char* name);

}  // namespace zephrin

extern "C" {
#define QND_FB_NATIVE0(fn) \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_##fn(JNIEnv*, jclass);
QND_FB_NATIVE0(nativeLogInSuccessCallBack)
QND_FB_NATIVE0(nativeSessionStateOpenedCallBack)
QND_FB_NATIVE0(nativeLogInFailCallBack)
QND_FB_NATIVE0(nativeUserDetailsCallBack)
QND_FB_NATIVE0(nativeFriendsCallBack)
QND_FB_NATIVE0(nativeNonPlayingFriendsCallBack)
QND_FB_NATIVE0(nativePublishedCallBack)
QND_FB_NATIVE0(nativeGetRequestResponseCallBack)
QND_FB_NATIVE0(nativeGotRequestsCallBack)
QND_FB_NATIVE0(nativeGetUserLikesRequestCallBack)
QND_FB_NATIVE0(nativeGetUserPermisionRequestCallBack)
QND_FB_NATIVE0(nativeInterstitialAdLoadedCallBack)
QND_FB_NATIVE0(nativeInterstitialAdClickedCallBack)
QND_FB_NATIVE0(nativeInterstitialAdClosedCallBack)
QND_FB_NATIVE0(nativeInterstitialAdFailedCallBack)
QND_FB_NATIVE0(nativeBannerLoadedCallBack)
QND_FB_NATIVE0(nativeBannerAdClickedCallBack)
QND_FB_NATIVE0(nativeBannerAdFailedCallBack)
#undef QND_FB_NATIVE0
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInvitedCallBack(JNIEnv*, jclass,
                                                                                           jstring);
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGiftedCallBack(JNIEnv*, jclass,
                                                                                          jstring);
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeImageCallBack(JNIEnv*, jclass,
                                                                                         jstring);
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeClearAppRequestCallBack(JNIEnv*,
                                                                                                   jclass,
                                                                                                   jstring);
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetRequestCallBack(
    JNIEnv*, jclass, jstring name, jstring id, jstring message, jstring requestId);
}
