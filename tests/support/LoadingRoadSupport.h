// What the loading-road tests share: the device facts the road reads through
// the device utilities' Java class (on the in-process registry), and the
// loading bar's texts of one uninterrupted load. Header-only; tests that use
// it link the framework. Main thread.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/ZPGenericUtils.h"
#include "shell/JavaRegistry.h"

namespace testsupport {

// A text-returning device fact ("GetDeviceIdentifier", ...).
inline void setDeviceFact(const char* method, const std::string& value) {
  shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, method, "()Ljava/lang/String;",
                           [value](const shell::JavaArgs&) { return shell::JavaValue(value); });
}

// The facts of a test device: version "1.10", vendor "vendor-1", advertising
// "ad-1", no push id, and the network as online() says at each ask.
inline void setTestDeviceFacts(std::function<bool()> online) {
  for (const char* method : {"GetPlatform", "GetVersionName", "GetGameVersion"}) setDeviceFact(method, "1.10");
  setDeviceFact("GetDeviceIdentifier", "vendor-1");
  setDeviceFact("GetAdvertisingIdentifier", "ad-1");
  setDeviceFact("GetPushRegistrationID", "");
  shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork", "()Z",
                           [online](const shell::JavaArgs&) { return shell::JavaValue(online()); });
}

// The loading bar's texts of one uninterrupted load: the progress after each
// of the nineteen steps but the last, as the bar prints it, then "1".
inline std::vector<std::string> oneLoadProgress() {
  std::vector<std::string> out;
  for (int k = 1; k <= 18; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(1.0f - (20.0f - k) / 19.0f));
    out.push_back(text);
  }
  out.push_back("1");
  return out;
}

}  // namespace testsupport
