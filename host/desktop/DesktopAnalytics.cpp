/*
 * Puts logging handlers for three analytics classes on the Java registry, so that calls to them on
 * the desktop end in the log. One table drives both directions: registering walks it to add a
 * handler per row, and unregistering walks it again to remove the same rows. The handlers keep no
 * state between calls and return a default value.
 */
#include "DesktopAnalytics.h"

#include <string>

#include "engine/Log.h"
#include "shell/JavaRegistry.h"

namespace desktop {

namespace {

// The three strings together are the registry key, with the signature in JNI form: argument types
// in brackets, then the return type.
struct Method {
  const char* className;
  const char* name;
  const char* signature;
};

constexpr const char* kFlurry = "com/quandor/qndjavalib/ZPFlurryManager";
constexpr const char* kAdjust = "com/quandor/qndjavalib/ZPAdjustManager";
constexpr const char* kKontagent = "com/quandor/qndjavalib/ZPKontagentManager";
// Seven String arguments and no result.
constexpr const char* kSeven =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;Ljava/lang/String;)V";

const Method kMethods[] = {
    {kFlurry, "StartSession", "()V"},
    {kFlurry, "SetUserID", "(Ljava/lang/String;)V"},
    {kFlurry, "LogRevenueEvent", "(Ljava/lang/String;D)V"},
    {kFlurry, "LogEconomyEvent", "(Ljava/lang/String;Ljava/lang/String;D)V"},
    {kFlurry, "LogCustomEvent", "(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V"},
    {kAdjust, "StartSession", "()V"},
    {kAdjust, "TrackRevenue", "(F)V"},
    {kAdjust, "TrackEvent", "(Ljava/lang/String;)V"},
    {kAdjust, "TrackRevenueWithEvent", "(FLjava/lang/String;)V"},
    {kKontagent, "SetAPIKey", "(Ljava/lang/String;)V"},
    {kKontagent, "GetAPIKey", "()Ljava/lang/String;"},
    {kKontagent, "GetSenderId", "()Ljava/lang/String;"},
    {kKontagent, "StartProductionSession", "()V"},
    {kKontagent, "StartTestSession", "()V"},
    {kKontagent, "StopSession", "()V"},
    {kKontagent, "LogEvent", kSeven},
};

}  // namespace

void registerDesktopAnalytics() {
  for (const Method& m : kMethods) {
    const std::string where = std::string(m.className) + "." + m.name;
    // A key handed to the SDK is not written to the log.
    const bool secret = std::string(m.name) == "SetAPIKey";
    // where and secret are captured by value because the handler outlives this pass of the loop. A
    // call without arguments logs the bare class and method name.
    shell::JavaRegistry::add(m.className, m.name, m.signature, [where, secret](const shell::JavaArgs& args) {
      std::string text;
      // Each argument of SetAPIKey is logged as "(key)", so the log still shows how many were
      // passed.
      for (const shell::JavaValue& v : args) text += secret ? " (key)" : " " + v.describe();
      engine::log("desktop analytics: %s%s", where.c_str(), text.c_str());
      return shell::JavaValue();
    });
  }
}

void unregisterDesktopAnalytics() {
  for (const Method& m : kMethods) shell::JavaRegistry::remove(m.className, m.name, m.signature);
}

}  // namespace desktop
