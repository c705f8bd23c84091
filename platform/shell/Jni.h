// The JNI backend of the Java bridge, over the installed JDK's jni.h.
//
// On the device the Java shell loads the native library, whose JNI_OnLoad
// hands the VM to useJavaVM(); from then on the bridge calls Java through JNI.
// The library never links a VM itself. A test that embeds a VM passes it here
// the same way.
//
// Classes are looked up with FindClass and, when that fails (a thread attached
// from native code sees only the system classes), through the class loader of
// the thread that handed the VM over. Classes and method ids are cached.
#pragma once

#include <jni.h>

#include <string>

namespace shell {

// Keeps the VM and makes JNI the bridge's backend. Must be called on a thread
// attached to the VM (JNI_OnLoad's thread, or the thread that created it).
void useJavaVM(JavaVM* vm);
// The VM handed over, or nullptr.
JavaVM* javaVM();
// The calling thread's JNI environment, attaching the thread when it is not
// attached yet (it is detached again when the thread ends); nullptr without a
// VM or when attaching fails.
JNIEnv* jniEnv();

// A Java string's text as UTF-8 ("" for null). Characters outside the basic
// plane come out as their 4-byte UTF-8 form.
std::string jstringToUtf8(JNIEnv* env, jstring s);
// A new local Java string from UTF-8 text; invalid bytes become U+FFFD.
jstring utf8ToJstring(JNIEnv* env, const std::string& text);

}  // namespace shell
