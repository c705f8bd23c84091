/*
 * Turns calls on two lazily made adapter objects into static Java calls through the shell's
 * bridge. Method names and JNI signatures are plain text matched at run time, so a rename on the
 * Java side shows up here only when the call is made. The only state kept on this side is the last
 * logging key.
 */
#include "game/analytics/DeviceAdapters.h"

#include "engine/Log.h"
#include "shell/JavaBridge.h"

namespace gvb {

namespace {
// JNI signatures: no arguments and no result, then no arguments and a Java String result.
constexpr const char* kVoid = "()V";
constexpr const char* kGivesText = "()Ljava/lang/String;";
}  // namespace

KontagentAdapter* KontagentAdapter::GetInstance() {
  static KontagentAdapter* instance = new KontagentAdapter();
  return instance;
}

void KontagentAdapter::SetLoggingKey(const std::string& key) {
  engine::log("kont-> SetLoggingKeyJni");
  bool found = false;
  shell::callStaticMethod(kJavaClass, "SetAPIKey", "(Ljava/lang/String;)V", {key}, &found);
  if (!found) engine::log("kont-> SetLoggingKeyJni native not found");
  // Stored even when the Java method was not found, so GetLoggingKey can differ from what
  // GetLoggingKeyJni reads back from Java.
  key_ = key;
}

void KontagentAdapter::StartProductionSession() {
  shell::callStaticVoidMethod(kJavaClass, "StartProductionSession", kVoid);
}

void KontagentAdapter::StartTestSession() {
  engine::log("kont-> StartTestSessionJni");
  shell::callStaticVoidMethod(kJavaClass, "StartTestSession", kVoid);
}

void KontagentAdapter::StopSession() { shell::callStaticVoidMethod(kJavaClass, "StopSession", kVoid); }

void KontagentAdapter::LogEvent(const std::string& st1, const std::string& st2, const std::string& st3,
                                const std::string& name, const std::string& value, const std::string& level,
                                const std::string& data) {
  // The signature must list one String for each text in the braces, seven here, and end in V for
  // no result.
  shell::callStaticVoidMethod(
      kJavaClass, "LogEvent",
      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/"
      "lang/String;Ljava/lang/String;Ljava/lang/String;)V",
      {st1, st2, st3, name, value, level, data});
}

std::string KontagentAdapter::GetKontagentSenderId() {
  return shell::callStaticStringMethod(kJavaClass, "GetSenderId", kGivesText);
}

std::string KontagentAdapter::GetLoggingKeyJni() {
  return shell::callStaticStringMethod(kJavaClass, "GetAPIKey", kGivesText);
}

MiscAdapter* MiscAdapter::GetInstance() {
  static MiscAdapter* instance = new MiscAdapter();
  return instance;
}

std::string MiscAdapter::GetIdentifierForVendor() {
  return shell::callStaticStringMethod(kJavaClass, "GetDeviceID", kGivesText);
}

}  // namespace gvb
