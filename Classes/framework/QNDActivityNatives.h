// The Java activity's hardware-key callbacks.
//
// The exported natives convert nothing (they take no arguments) and call the
// plain functions below, which tests call directly. Both keys may be reported
// on any thread; neither touches the screen stack there: each is queued as a
// notification and handled by the screen stack at the next delivery on the
// main thread.
#pragma once

#include <jni.h>

namespace quandor {

// Observed by the screen stack, which routes each key to the top screen.
extern const char* const kBackButtonNotification;  // "QNDScreenManager::HandleBackButtonNotification"
extern const char* const kHomeButtonNotification;  // "QNDScreenManager::HandleHomeButtonNotification"

// Logs "back : nativeHandleBackButton" and queues the back key. Returns true
// (the key was taken).
bool HandleNativeBackButton();
// Queues the home key.
void HandleNativeHomeButton();

}  // namespace quandor

extern "C" {
JNIEXPORT jboolean JNICALL Java_com_quandor_qndjavalib_QNDActivity_nativeHandleBackButton(JNIEnv* env,
                                                                                          jobject caller);
JNIEXPORT void JNICALL Java_com_quandor_qndjavalib_QNDActivity_nativeHandleHomeButton(JNIEnv* env,
                                                                                      jobject caller);
}
