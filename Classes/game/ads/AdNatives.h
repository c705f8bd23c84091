// The offer wall's native callbacks of "com/corvessa/harlowtidebingo/TapjoyManager",
// exported under their JNI names. Each converts its Java arguments and calls
// the plain function below, which the desktop shell and tests call directly.
// Any thread may call them: each only posts one notification (its payload a
// plain engine string, kept by the notification until delivery).
#pragma once

#include <jni.h>

#include <string>

namespace gvb {

// The points earned on the wall (object: their text).
inline constexpr const char* kTapjoyResponseReceived = "TAPJOY_RESPONSE_RECEIVED";
// The wall was closed (no object).
inline constexpr const char* kTapjoyViewClosed = "TAPJOY_VIEW_CLOSED";
// The shell spent points on the wall (object: the points spent, as text).
inline constexpr const char* kTapjoySpendConfirmed = "TAPJOY_SPEND_CONFIRMED";

void TapjoyNativeEarnedTapPoints(const std::string& points);
void TapjoyNativeViewClosed();
void TapjoyNativeSpentTapPoints(int points);

}  // namespace gvb

extern "C" {
JNIEXPORT void JNICALL Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeEarnedTapPointsCallBack(JNIEnv*,
                                                                                                     jobject,
                                                                                                     jstring);
JNIEXPORT void JNICALL Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeTJViewClosedCallBAck(JNIEnv*,
                                                                                                  jobject);
JNIEXPORT void JNICALL Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeSpentTapPointsCallBack(JNIEnv*,
                                                                                                    jobject,
                                                                                                    jint);
}
