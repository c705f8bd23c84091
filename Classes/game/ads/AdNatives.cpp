/*
 * Turns the offer wall's JNI callbacks into notifications. Each exported function converts its
 * Java arguments and calls its plain counterpart in gvb, which posts through the notification
 * centre, so the game's reaction lives in the observers and not here.
 */
#include "game/ads/AdNatives.h"

#include <string>

#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"
#include "shell/Jni.h"

namespace gvb {

namespace {

// A plain engine string: an autoreleased one belongs to the main thread.
void postText(const char* name, const std::string& text) {
  // Created with one reference held here, which is released after posting; the notification holds
  // its own until delivery.
  auto* s = new engine::String(text);
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, s);
  s->release();
}

}  // namespace

void TapjoyNativeEarnedTapPoints(const std::string& points) { postText(kTapjoyResponseReceived, points); }

void TapjoyNativeViewClosed() {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(kTapjoyViewClosed);
}

// Sent as decimal text, which TapjoyAward::SpendConfirmed parses back into a number.
void TapjoyNativeSpentTapPoints(int points) { postText(kTapjoySpendConfirmed, std::to_string(points)); }

}  // namespace gvb

extern "C" {

JNIEXPORT void JNICALL Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeEarnedTapPointsCallBack(
    JNIEnv* env, jobject, jstring points) {
  gvb::TapjoyNativeEarnedTapPoints(shell::jstringToUtf8(env, points));
}

// The exported name, including its "CallBAck" spelling, must match the Java method's name exactly
// for JNI to find it.
JNIEXPORT void JNICALL Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeTJViewClosedCallBAck(JNIEnv*,
                                                                                                  jobject) {
  gvb::TapjoyNativeViewClosed();
}

JNIEXPORT void JNICALL
Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeSpentTapPointsCallBack(JNIEnv*, jobject, jint points) {
  gvb::TapjoyNativeSpentTapPoints(static_cast<int>(points));
}
}
