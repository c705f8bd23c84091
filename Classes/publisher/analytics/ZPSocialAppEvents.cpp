/*
 * Carries purchases and events to static Java methods through whichever sink object Shared
 * returns; a sink installed later is seen only by callers that ask Shared again.
 */
#include "publisher/analytics/ZPSocialAppEvents.h"

#include "shell/JavaBridge.h"

namespace zephrin {

namespace {
ZPSocialAppEvents gDefault;
ZPSocialAppEvents* gInstalled = nullptr;
}  // namespace

void ZPSocialAppEvents::FbLogPurchase(double amount, const std::string& currency,
                                      const std::string& productId) {
  shell::callStaticVoidMethod(kJavaClass, "FbLogPurchase", "(DLjava/lang/String;Ljava/lang/String;)V",
                              {amount, currency, productId});
}

void ZPSocialAppEvents::FbLogEvent(const std::string& name, double value, const AnalyticsParams& params) {
  // Two parallel arrays filled in one pass, so keys[i] belongs to values[i]; the Java signature
  // takes no map.
  std::vector<std::string> keys, values;
  for (const auto& [k, v] : params) {
    keys.push_back(k);
    values.push_back(v);
  }
  shell::callStaticVoidMethod(kJavaClass, "FbLogEvent",
                              "([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V",
                              {shell::JavaValue(keys), shell::JavaValue(values), name, value});
}

// Tests the pointer on each call, so Install(nullptr) brings back gDefault.
ZPSocialAppEvents* ZPSocialAppEvents::Shared() { return gInstalled ? gInstalled : &gDefault; }

void ZPSocialAppEvents::Install(ZPSocialAppEvents* sink) { gInstalled = sink; }

}  // namespace zephrin
