// The bridge to the Java shell's device utilities, the static methods of
// "com/quandor/qndjavalib/ZPGenericUtils": device and application facts, and
// native alerts, the loading indicator, web pages and the support page.
//
// A Java method that the shell lacks is skipped: texts come back "", flags
// false, and other calls do nothing. Java strings are copied into texts.
// Main thread (the loader count has no lock), except GetApplicationPlatform(),
// which any thread may call.
#pragma once

#include <string>

#include "engine/Object.h"

namespace quandor {

class ZPGenericUtils : public engine::Object {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPGenericUtils";

  // The process-wide instance, created on first use (asking the Java side for
  // the Facebook application id once) and never destroyed.
  static ZPGenericUtils* GetInstance();

  // The Facebook application id asked at creation.
  const std::string& getFacebookAppID() const { return facebookAppID_; }

  std::string GetGameVersion();
  std::string GetVersionName();
  // The store platform's name; "amazon" on the Amazon store.
  std::string GetPlatform();
  // "android", without asking the Java side.
  std::string GetOS();
  std::string GetDeviceModel();
  std::string GetIdentifierForVendor();
  std::string GetAdvertisingIdentifier();
  std::string GetPushNotificationRegistrationID();
  std::string GetDeviceDetails();
  bool IsConnectedToNetwork();
  void SetAutomaticSleepModeDisable(bool disable);

  void ShowAlert(const std::string& title, const std::string& message);
  void ShowNativeMaintenanceModeAlert(const std::string& title, const std::string& message);
  void ShowNativeForceUpdateAlert(const std::string& a, const std::string& b, const std::string& c,
                                  const std::string& d);
  void ShowWebView(const std::string& url);
  void OpenURL(const std::string& url);

  // Nested users share one native loading indicator: it is shown when the
  // first ShowLoader() comes and hidden when the last matching HideLoader()
  // comes. Extra HideLoader() calls change nothing.
  void ShowLoader();
  void HideLoader();

  void ShowQuitAlert();
  void QuitGame();

  // Opens the support page for the player:
  //   <support page>?appid=<Facebook app id>_<platform>&uid=<user id>
  //   &ver=<game version>&info=<base64 of the file saver's user agent>
  // with every query value percent-encoded.
  void ShowSupportTicket(const std::string& userId);

  // 1004 on the Amazon store, 1003 on any other. The Java side is asked once
  // per process; later calls return the kept code.
  int GetApplicationPlatform();

 private:
  ZPGenericUtils();
  std::string facebookAppID_;
  int loaderCount_ = 0;
};

// Opens the brand owner's contact page through the Java class
// "com/corvessa/harlowtidebingo/MiscManager". Main thread.
class SupportTicketViewAdapter {
 public:
  static constexpr const char* kJavaClass = "com/corvessa/harlowtidebingo/MiscManager";
  static SupportTicketViewAdapter* GetInstance();
  void ShowSupportTicket();

 private:
  SupportTicketViewAdapter() = default;
};

}  // namespace quandor
