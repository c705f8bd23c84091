/*
 * Passes requests of the game to static methods of a Java class and returns their answers. Most
 * methods are thin wrappers that pick a method name and signature for the shell bridge. State is
 * kept for three things: the application ID read once at construction, a count of loader requests,
 * and the platform code worked out at its first use. The support ticket combines several of these
 * answers into one encoded web address, while the adapter at the end opens a fixed one.
 */
#include "framework/ZPGenericUtils.h"

#include <curl/curl.h>

#include <atomic>

#include "framework/Base64.h"
#include "framework/QNDFileSaverAdapter.h"
#include "shell/JavaBridge.h"

// QND_SUPPORT_PAGE_URL and QND_BRAND_CONTACT_URL are build settings.

namespace quandor {

namespace {

// JVM method signatures: argument types in parentheses, then the return type, with V for void.
// They must match the Java declarations exactly, since a method is looked up by name and signature
// together.
const char kText[] = "()Ljava/lang/String;";
const char kTakesText[] = "(Ljava/lang/String;)V";
const char kTakesTwoTexts[] = "(Ljava/lang/String;Ljava/lang/String;)V";
const char kNoArguments[] = "()V";

// 1001 until the Java side was asked.
std::atomic<int> gApplicationPlatform{1001};

std::string askText(const char* method) {
  return shell::callStaticStringMethod(ZPGenericUtils::kJavaClass, method, kText);
}

void call(const char* method, const char* signature, std::initializer_list<shell::JavaValue> args = {}) {
  shell::callStaticVoidMethod(ZPGenericUtils::kJavaClass, method, signature, args);
}

// A query value with everything but the unreserved characters percent-encoded.
std::string encoded(const std::string& value) {
  // The returned buffer belongs to curl, so it is copied and then freed with curl_free. A failed
  // escape becomes an empty value, which leaves the parameter in the address without content.
  char* escaped = curl_easy_escape(nullptr, value.c_str(), int(value.size()));
  if (!escaped) return "";
  std::string out = escaped;
  curl_free(escaped);
  return out;
}

}  // namespace

ZPGenericUtils* ZPGenericUtils::GetInstance() {
  static ZPGenericUtils* instance = new ZPGenericUtils();
  return instance;
}

// Asks Java as soon as the first GetInstance call creates the object, so the bridge must be usable
// by then. Later calls reuse this answer.
ZPGenericUtils::ZPGenericUtils() : facebookAppID_(askText("GetFacebookAppID")) {}

std::string ZPGenericUtils::GetGameVersion() { return askText("GetGameVersion"); }
std::string ZPGenericUtils::GetVersionName() { return askText("GetVersionName"); }
std::string ZPGenericUtils::GetPlatform() { return askText("GetPlatform"); }
std::string ZPGenericUtils::GetOS() { return "android"; }
std::string ZPGenericUtils::GetDeviceModel() { return askText("GetDeviceModel"); }
std::string ZPGenericUtils::GetIdentifierForVendor() { return askText("GetDeviceIdentifier"); }
std::string ZPGenericUtils::GetAdvertisingIdentifier() { return askText("GetAdvertisingIdentifier"); }
std::string ZPGenericUtils::GetPushNotificationRegistrationID() { return askText("GetPushRegistrationID"); }
std::string ZPGenericUtils::GetDeviceDetails() { return askText("GetDeviceDetails"); }

bool ZPGenericUtils::IsConnectedToNetwork() {
  return shell::callStaticBooleanMethod(kJavaClass, "IsConnectedToNetwork", "()Z");
}

void ZPGenericUtils::SetAutomaticSleepModeDisable(bool disable) {
  call("SetAutomaticSleepModeDisable", "(Z)V", {disable});
}

void ZPGenericUtils::ShowAlert(const std::string& title, const std::string& message) {
  call("ShowAlert", kTakesTwoTexts, {title, message});
}

void ZPGenericUtils::ShowNativeMaintenanceModeAlert(const std::string& title, const std::string& message) {
  ShowAlert(title, message);
}

void ZPGenericUtils::ShowNativeForceUpdateAlert(const std::string& a, const std::string& b,
                                                const std::string& c, const std::string& d) {
  call("ShowNativeForceUpdateAlert",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {a, b, c, d});
}

void ZPGenericUtils::ShowWebView(const std::string& url) { call("ShowWebView", kTakesText, {url}); }
void ZPGenericUtils::OpenURL(const std::string& url) { call("OpenURL", kTakesText, {url}); }

void ZPGenericUtils::ShowLoader() {
  // Nested requests share one loader: after two shows and one hide the count is 1 and the loader
  // stays; the second hide brings it to 0 and reaches Java.
  if (++loaderCount_ == 1) call("ShowLoader", kNoArguments);
}

void ZPGenericUtils::HideLoader() {
  // A hide without a matching show is ignored. Otherwise the count would go negative and the next
  // show would not reach 1.
  if (loaderCount_ == 0) return;
  if (--loaderCount_ == 0) call("HideLoader", kNoArguments);
}

void ZPGenericUtils::ShowQuitAlert() { call("ShowQuitAlert", kNoArguments); }
void ZPGenericUtils::QuitGame() { call("QuitGame", kNoArguments); }

void ZPGenericUtils::ShowSupportTicket(const std::string& userId) {
  const std::string agent = QNDFileSaverAdapter::GetUserAgent();
  // The user agent travels as Base64 and is percent-encoded below as well, because Base64 text can
  // contain "+", "/" and "=", which have meanings of their own in a query.
  const std::string info = base64_encode(reinterpret_cast<const unsigned char*>(agent.data()), agent.size());
  std::string address = QND_SUPPORT_PAGE_URL;
  // Joined before encoding: ID "12" on platform "amazon" gives "12_amazon", as the underscore is
  // an unreserved character.
  address += "?appid=" + encoded(facebookAppID_ + "_" + GetPlatform());
  address += "&uid=" + encoded(userId);
  address += "&ver=" + encoded(GetGameVersion());
  address += "&info=" + encoded(info);
  call("ShowSupportTicket", kTakesText, {address});
}

int ZPGenericUtils::GetApplicationPlatform() {
  int code = gApplicationPlatform;
  if (code != 1001) return code;
  // Any answer other than "amazon", an empty one included, gives 1003, and that code is then kept
  // for the life of the process.
  code = GetPlatform() == "amazon" ? 1004 : 1003;
  // Serves as the expected value. When the exchange fails, the code already stored is written into
  // it, so both racing callers return the same one.
  int unset = 1001;
  // A racing first call may have set it already; the first answer holds.
  if (!gApplicationPlatform.compare_exchange_strong(unset, code)) code = unset;
  return code;
}

SupportTicketViewAdapter* SupportTicketViewAdapter::GetInstance() {
  static SupportTicketViewAdapter* instance = new SupportTicketViewAdapter();
  return instance;
}

void SupportTicketViewAdapter::ShowSupportTicket() {
  shell::callStaticVoidMethod(kJavaClass, "ShowSupportTicket", kTakesText,
                              {std::string(QND_BRAND_CONTACT_URL)});
}

}  // namespace quandor
