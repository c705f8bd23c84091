#include "framework/QNDActivityNatives.h"

#include "engine/Log.h"
#include "framework/FrameworkNotifications.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

const char* const kBackButtonNotification = FrameworkNotifications::kBackButton;
const char* const kHomeButtonNotification = FrameworkNotifications::kHomeButton;

bool HandleNativeBackButton() {
  engine::log("back : nativeHandleBackButton");
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kBackButtonNotification);
  return true;
}

void HandleNativeHomeButton() {
  // The home key arrives on the Java side's thread while the main thread may
  // be changing the screen stack, so it waits for the main thread too.
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kHomeButtonNotification);
}

}  // namespace quandor

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_quandor_qndjavalib_QNDActivity_nativeHandleBackButton(JNIEnv*, jobject) {
  return quandor::HandleNativeBackButton() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_QNDActivity_nativeHandleHomeButton(JNIEnv*, jobject) {
  quandor::HandleNativeHomeButton();
}
}
