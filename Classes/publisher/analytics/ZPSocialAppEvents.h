// The social network's app events and purchase log, as the analytics hub and
// the game's facade use them.
//
// ZPSocialAppEvents is the sink the hub takes in InitializeFBAnalytics. The
// default sink calls the Java social-network manager
// "com/quandor/qndjavalib/ZPFacebookManager" directly:
//  - FbLogPurchase "(DLjava/lang/String;Ljava/lang/String;)V" (amount, currency, product id);
//  - FbLogEvent "([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V"
//    (keys, values, event name, value), the lists in the parameters' order;
//  - FbLogActivateApp does nothing.
// The social-network adapter may install itself in its place (Install), so
// both roads reach the same Java calls. A missing Java method is skipped.
//
// Main thread only.
#pragma once

#include <string>

#include "publisher/analytics/ZPSDKAdapters.h"

namespace zephrin {

class ZPSocialAppEvents {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPFacebookManager";

  virtual ~ZPSocialAppEvents() = default;
  virtual void FbLogActivateApp() {}
  virtual void FbLogPurchase(double amount, const std::string& currency, const std::string& productId);
  virtual void FbLogEvent(const std::string& name, double value, const AnalyticsParams& params);

  // The installed sink (the default Java one unless another was installed).
  // Never null; not owned by the caller.
  static ZPSocialAppEvents* Shared();
  // Installs sink (not owned; must outlive its use), or the default for null.
  static void Install(ZPSocialAppEvents* sink);
};

}  // namespace zephrin
