/*
 * Receives the Java side's callbacks and turns them into adapter changes and notifications. An
 * exported JNI function converts its strings and calls a plain function, which stores any data in
 * the adapter first and posts afterwards, so an observer that asks the adapter finds the new
 * state. Posted objects are made with new and released after posting, which keeps them out of the
 * autorelease pool on Java threads. App requests arrive in several calls: one clears the list, one
 * adds each request, and a separate one posts that they are loaded.
 */
#include "publisher/social/ZPFacebookNatives.h"

#include "engine/Array.h"
#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "shell/Jni.h"

namespace zephrin {

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// Posts object and drops the poster's reference (the notification keeps its own).
void postOwned(const char* name, engine::Object* object) {
  // Posting has to come before the release: until the notification holds its own reference, the
  // poster's may be the only one.
  centre()->postNotification(name, object);
  object->release();
}

// A plain array of framework strings: nothing autoreleased off the main thread.
engine::Array* idArray(const std::vector<std::string>& ids) {
  // The caller owns the reference made by new and has to give it up, here by way of postOwned.
  auto* out = new engine::Array();
  for (const std::string& id : ids) {
    auto* s = new quandor::QNDString(id, quandor::QNDString::Kind::String);
    out->addObject(s);
    // Drops the reference from new, which leaves the array as the string's owner; without this
    // each id would leak.
    s->release();
  }
  return out;
}

}  // namespace

std::vector<std::string> SplitInvitedIds(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  // Cuts at each comma and goes on just after it. For "12,7," the commas at 2 and 4 give "12" and
  // "7", and the search from 5 finds no more. Two commas in a row give an empty id, and an empty
  // text gives no ids.
  for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    ids.push_back(text.substr(start, comma - start));
  return ids;
}

std::vector<std::string> SplitGiftedIds(const std::string& text) {
  std::vector<std::string> ids;
  std::string rest = text;
  // Takes the last id, then cuts it off together with its comma, so the text shrinks on each pass.
  // For ",12,7" the comma at 3 gives "7" and leaves ",12"; the comma at 0 gives "12" and leaves
  // nothing.
  for (std::size_t comma; (comma = rest.rfind(',')) != std::string::npos; rest.resize(comma))
    ids.push_back(rest.substr(comma + 1));
  return ids;
}

void FacebookNativeLoginSuccess() {
  postOwned(FacebookNotifications::kLoginSuccess, new engine::String("true"));
}

void FacebookNativeLoginFail() { postOwned(FacebookNotifications::kLoginFail, new engine::String("false")); }

void FacebookNativeInvited(const std::string& text) {
  std::vector<std::string> ids = SplitInvitedIds(text);
  // Built before the move below, which hands the contents of ids to the adapter.
  engine::Array* posted = idArray(ids);
  ZPFacebookAdapter::GetInstance()->SetInvitedFriends(std::move(ids));
  postOwned(FacebookNotifications::kInviteSuccess, posted);
}

void FacebookNativeGifted(const std::string& text) {
  // Uses the list returned by the append itself; a separate read afterwards could include another
  // thread's ids. With X stored, ",A,B" posts X, B, A.
  const std::vector<std::string> all =
      ZPFacebookAdapter::GetInstance()->AddGiftedFriends(SplitGiftedIds(text));
  postOwned(FacebookNotifications::kAppRequestSuccess, idArray(all));
}

void FacebookNativeImage(const std::string& path) {
  ZPFacebookAdapter::GetInstance()->SetImagePath(path);
  // Carries no object, so observers fetch the path from the adapter; it therefore has to be stored
  // before this post. If two images arrive before delivery, both notifications lead to the later
  // path.
  centre()->postNotification(FacebookNotifications::kUserImage);
}

// Only passes the text on; the stored requests stay as they are.
void FacebookNativeClearAppRequest(const std::string& text) {
  postOwned(FacebookNotifications::kClearAppRequest, new quandor::QNDString(text));
}

void FacebookNativeRequestsCleared() { ZPFacebookAdapter::GetInstance()->ClearAppRequests(); }

void FacebookNativeRequest(const std::string& name, const std::string& id, const std::string& message,
                           const std::string& requestId) {
  ZPFacebookAdapter::GetInstance()->AddAppRequest(name, id, message, requestId);
}

// The callbacks below pass FacebookNotifications constants, which live as long as the program, so
// the pointer stays valid until delivery.
void FacebookNativePost(const char* name) { centre()->postNotification(name); }

}  // namespace zephrin

using zephrin::FacebookNotifications;

extern "C" {

// Defines one exported callback that posts a notification without an object. The Java runtime
// finds it by its symbol, made of the package, the class and fn, so fn has to equal the Java
// method's name to the letter. QND_FB_POST(nativeFriendsCallBack, kFriends), for example, posts
// "FBFriendsDataReceivedNotification".
#define QND_FB_POST(fn, name)                                                                  \
  JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_##fn(JNIEnv*, jclass) { \
    zephrin::FacebookNativePost(FacebookNotifications::name);                                  \
  }

JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeLogInSuccessCallBack(JNIEnv*,
                                                                                                jclass) {
  zephrin::FacebookNativeLoginSuccess();
}
JNIEXPORT void JNICALL
Java_com_quandor_qndjavalib_ZPFacebookManager_nativeSessionStateOpenedCallBack(JNIEnv*, jclass) {
  // An opened session counts as a login: observers get the same notification as from
  // nativeLogInSuccessCallBack and cannot tell the two apart.
  zephrin::FacebookNativeLoginSuccess();
}
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeLogInFailCallBack(JNIEnv*,
                                                                                             jclass) {
  zephrin::FacebookNativeLoginFail();
}
QND_FB_POST(nativeUserDetailsCallBack, kUserData)
QND_FB_POST(nativeFriendsCallBack, kFriends)
QND_FB_POST(nativeNonPlayingFriendsCallBack, kNonPlayingFriends)
QND_FB_POST(nativePublishedCallBack, kFeedPublished)
QND_FB_POST(nativeGotRequestsCallBack, kAppRequestsLoaded)
QND_FB_POST(nativeGetUserLikesRequestCallBack, kUserLikes)
QND_FB_POST(nativeGetUserPermisionRequestCallBack, kUserPermissions)
QND_FB_POST(nativeInterstitialAdLoadedCallBack, kInterstitialLoaded)
QND_FB_POST(nativeInterstitialAdClickedCallBack, kInterstitialClicked)
QND_FB_POST(nativeInterstitialAdClosedCallBack, kInterstitialClosed)
QND_FB_POST(nativeInterstitialAdFailedCallBack, kInterstitialFailed)
QND_FB_POST(nativeBannerLoadedCallBack, kBannerLoaded)
QND_FB_POST(nativeBannerAdClickedCallBack, kBannerClicked)
QND_FB_POST(nativeBannerAdFailedCallBack, kBannerFailed)
#undef QND_FB_POST

JNIEXPORT void JNICALL
Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetRequestResponseCallBack(JNIEnv*, jclass) {
  // Empties the list for a new batch and posts nothing; nativeGotRequestsCallBack is the one that
  // tells observers.
  zephrin::FacebookNativeRequestsCleared();
}
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInvitedCallBack(JNIEnv* env,
                                                                                           jclass,
                                                                                           jstring ids) {
  // A JNIEnv and its local references are valid only on the calling thread and during this call,
  // so the text is converted here before anything is stored or posted.
  zephrin::FacebookNativeInvited(shell::jstringToUtf8(env, ids));
}
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGiftedCallBack(JNIEnv* env, jclass,
                                                                                          jstring ids) {
  // Expects a comma before each id, unlike the invited callback, which expects one after it.
  zephrin::FacebookNativeGifted(shell::jstringToUtf8(env, ids));
}
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeImageCallBack(JNIEnv* env, jclass,
                                                                                         jstring path) {
  zephrin::FacebookNativeImage(shell::jstringToUtf8(env, path));
}
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeClearAppRequestCallBack(
    JNIEnv* env, jclass, jstring text) {
  zephrin::FacebookNativeClearAppRequest(shell::jstringToUtf8(env, text));
}
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetRequestCallBack(
    JNIEnv* env, jclass, jstring name, jstring id, jstring message, jstring requestId) {
  // The four texts keep this order all the way to AddAppRequest; as they share one type, a swap
  // would compile unnoticed.
  zephrin::FacebookNativeRequest(shell::jstringToUtf8(env, name), shell::jstringToUtf8(env, id),
                                 shell::jstringToUtf8(env, message), shell::jstringToUtf8(env, requestId));
}
}
