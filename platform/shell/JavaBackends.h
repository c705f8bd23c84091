// Between the bridge and its two backends (not for callers of the bridge).
#pragma once

#include <string>

#include "shell/JavaBridge.h"

namespace shell {
namespace detail {

// Calls the method through JNI. False when there is no VM, the class or the
// method is missing (result untouched). Arguments are checked by the caller.
bool jniInvoke(const std::string& className, const std::string& method, const std::string& signature,
               const JavaSignature& parsed, const JavaArgs& args, JavaValue* result);

// Makes JNI the backend (called by useJavaVM).
void selectJniBackend();

}  // namespace detail
}  // namespace shell
