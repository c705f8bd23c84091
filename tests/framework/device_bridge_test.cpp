// test-labels: threading
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FreshProcess.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"
#include "engine/Thread.h"
#include "framework/QNDActivityNatives.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/ZPGenericUtils.h"
#include "shell/JavaRegistry.h"

using quandor::QNDNotificationCenter;
using quandor::ZPGenericUtils;
using shell::JavaArgs;
using shell::JavaCall;
using shell::JavaRegistry;
using shell::JavaValue;

namespace {

const char* const kUtils = "com/quandor/qndjavalib/ZPGenericUtils";
const char kString[] = "()Ljava/lang/String;";

// The Java shell's device utilities as the registry stands in for them.
void registerDeviceUtilities(const std::string& platform = "google") {
  const std::map<std::string, std::string> texts = {
      {"GetFacebookAppID", "1234567890"},   {"GetGameVersion", "1.2.3"},
      {"GetVersionName", "1.2.3-release"},  {"GetPlatform", platform},
      {"GetDeviceModel", "Pixel 7"},        {"GetDeviceIdentifier", "vendor-id-9"},
      {"GetAdvertisingIdentifier", "ad-7"}, {"GetPushRegistrationID", "push-5"},
      {"GetDeviceDetails", "Android 13"}};
  // The init-capture copies the text into the handler: texts is gone once this function returns,
  // while the registry keeps the handler.
  for (auto& [method, value] : texts)
    JavaRegistry::add(kUtils, method, kString, [value = value](const JavaArgs&) { return JavaValue(value); });
  JavaRegistry::add(kUtils, "IsConnectedToNetwork", "()Z", [](const JavaArgs&) { return JavaValue(true); });
  const std::vector<std::pair<const char*, const char*>> voids = {
      {"SetAutomaticSleepModeDisable", "(Z)V"},
      {"ShowAlert", "(Ljava/lang/String;Ljava/lang/String;)V"},
      {"ShowNativeForceUpdateAlert",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
      {"ShowWebView", "(Ljava/lang/String;)V"},
      {"OpenURL", "(Ljava/lang/String;)V"},
      {"ShowLoader", "()V"},
      {"HideLoader", "()V"},
      {"ShowQuitAlert", "()V"},
      {"QuitGame", "()V"},
      {"ShowSupportTicket", "(Ljava/lang/String;)V"}};
  for (auto& [method, signature] : voids)
    JavaRegistry::add(kUtils, method, signature, [](const JavaArgs&) { return JavaValue(); });
}

// Puts a full set of Java answers in place before each test and takes it away after, so a test may
// remove handlers without affecting the next one. The ZPGenericUtils instance is not rebuilt
// between tests in one process, so what it counts or remembers carries over.
class DeviceBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    registerDeviceUtilities();
    ZPGenericUtils::GetInstance();  // created (and its app id asked) before any call is looked at
    // In the first test of a process GetInstance has just asked for the app id; dropping that call
    // gives every test the same empty start.
    JavaRegistry::clearCalls();
  }
  void TearDown() override { JavaRegistry::removeClass(kUtils); }

  // The calls recorded since the last look, as "method signature [args]".
  static std::vector<std::string> takeCalls() {
    std::vector<std::string> out;
    for (const JavaCall& c : JavaRegistry::calls()) {
      // An argument brings its own leading space, so a call without arguments ends at its
      // signature, "ShowQuitAlert ()V", while ShowAlert("Title", "Message") ends in "V s:Title
      // s:Message".
      std::string line = c.className + "." + c.method + " " + c.signature;
      for (const JavaValue& a : c.args) line += " " + a.describe();
      out.push_back(line);
    }
    JavaRegistry::clearCalls();
    return out;
  }
};

}  // namespace

// A plain TEST instead of the fixture, since SetUp would create the instance and use up the one
// request under test. The fresh process serves the same end: the app id is asked for on creation,
// so the instance must not exist yet when the calls are cleared.
TEST(DeviceBridgeCreation, AsksForTheFacebookAppIdOnce) {
  IN_FRESH_PROCESS({
    registerDeviceUtilities();
    JavaRegistry::clearCalls();
    ZPGenericUtils* first = ZPGenericUtils::GetInstance();
    EXPECT_EQ(ZPGenericUtils::GetInstance(), first);
    EXPECT_EQ(first->getFacebookAppID(), "1234567890");
    std::vector<JavaCall> asked = JavaRegistry::calls();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].className, kUtils);
    EXPECT_EQ(asked[0].method, "GetFacebookAppID");
    EXPECT_EQ(asked[0].signature, "()Ljava/lang/String;");
  });
  JavaRegistry::removeClass(kUtils);
}

// Every operation calls its own static method with the exact signature and
// arguments, and gives back what the Java side answered.
TEST_F(DeviceBridge, EachOperationCallsItsJavaMethod) {
  ZPGenericUtils* u = ZPGenericUtils::GetInstance();
  takeCalls();
  const std::string c = std::string(kUtils) + ".";
  struct Case {
    // Results are compared as strings, so a void operation is followed by a comma and an empty
    // std::string, and the boolean becomes "yes" or "no".
    std::function<std::string()> run;
    std::string result;
    std::vector<std::string> calls;
  };
  // Some names differ between the two sides: GetIdentifierForVendor asks GetDeviceIdentifier, and
  // the maintenance alert goes out through ShowAlert. GetOS answers without a Java call, hence its
  // empty list. In the expected arguments b: marks a boolean and s: a string.
  const Case cases[] = {
      {[&] { return u->GetGameVersion(); }, "1.2.3", {c + "GetGameVersion ()Ljava/lang/String;"}},
      {[&] { return u->GetVersionName(); }, "1.2.3-release", {c + "GetVersionName ()Ljava/lang/String;"}},
      {[&] { return u->GetPlatform(); }, "google", {c + "GetPlatform ()Ljava/lang/String;"}},
      {[&] { return u->GetOS(); }, "android", {}},
      {[&] { return u->GetDeviceModel(); }, "Pixel 7", {c + "GetDeviceModel ()Ljava/lang/String;"}},
      {[&] { return u->GetIdentifierForVendor(); },
       "vendor-id-9",
       {c + "GetDeviceIdentifier ()Ljava/lang/String;"}},
      {[&] { return u->GetAdvertisingIdentifier(); },
       "ad-7",
       {c + "GetAdvertisingIdentifier ()Ljava/lang/String;"}},
      {[&] { return u->GetPushNotificationRegistrationID(); },
       "push-5",
       {c + "GetPushRegistrationID ()Ljava/lang/String;"}},
      {[&] { return u->GetDeviceDetails(); }, "Android 13", {c + "GetDeviceDetails ()Ljava/lang/String;"}},
      {[&] { return std::string(u->IsConnectedToNetwork() ? "yes" : "no"); },
       "yes",
       {c + "IsConnectedToNetwork ()Z"}},
      {[&] { return u->SetAutomaticSleepModeDisable(true), std::string(); },
       "",
       {c + "SetAutomaticSleepModeDisable (Z)V b:1"}},
      {[&] { return u->ShowAlert("Title", "Message"), std::string(); },
       "",
       {c + "ShowAlert (Ljava/lang/String;Ljava/lang/String;)V s:Title s:Message"}},
      {[&] { return u->ShowNativeMaintenanceModeAlert("Down", "Back soon"), std::string(); },
       "",
       {c + "ShowAlert (Ljava/lang/String;Ljava/lang/String;)V s:Down s:Back soon"}},
      {[&] { return u->ShowNativeForceUpdateAlert("a", "b", "c", "d"), std::string(); },
       "",
       {c + "ShowNativeForceUpdateAlert "
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V "
            "s:a s:b s:c s:d"}},
      {[&] { return u->ShowWebView("http://w"), std::string(); },
       "",
       {c + "ShowWebView (Ljava/lang/String;)V s:http://w"}},
      {[&] { return u->OpenURL("http://o"), std::string(); },
       "",
       {c + "OpenURL (Ljava/lang/String;)V s:http://o"}},
      {[&] { return u->ShowQuitAlert(), std::string(); }, "", {c + "ShowQuitAlert ()V"}},
      {[&] { return u->QuitGame(), std::string(); }, "", {c + "QuitGame ()V"}},
  };
  for (const Case& k : cases) {
    // GetOS has no call to name the trace after, and calls[0] on its empty vector would be
    // undefined behaviour.
    SCOPED_TRACE(k.calls.empty() ? "GetOS" : k.calls[0]);
    EXPECT_EQ(k.run(), k.result);
    EXPECT_EQ(takeCalls(), k.calls);
  }
}

// A missing Java method is not an error for the caller: text comes back empty, a boolean comes
// back false and a void call does nothing. The failed lookups are still recorded, with found set
// to false.
TEST_F(DeviceBridge, MissingJavaMethodsGiveDefaults) {
  ZPGenericUtils* u = ZPGenericUtils::GetInstance();
  JavaRegistry::remove(kUtils, "GetDeviceIdentifier", kString);
  JavaRegistry::remove(kUtils, "IsConnectedToNetwork", "()Z");
  JavaRegistry::remove(kUtils, "OpenURL", "(Ljava/lang/String;)V");
  EXPECT_EQ(u->GetIdentifierForVendor(), "");
  EXPECT_FALSE(u->IsConnectedToNetwork());
  u->OpenURL("http://x");  // skipped
  std::vector<JavaCall> calls = JavaRegistry::calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const JavaCall& call : calls) EXPECT_FALSE(call.found);
}

// ShowLoader and HideLoader keep a count, and Java hears only of the step from 0 to 1 and from 1
// back to 0. Two shows and two hides thus give one ShowLoader and one HideLoader.
TEST_F(DeviceBridge, NestedLoadersShareOneIndicator) {
  ZPGenericUtils* u = ZPGenericUtils::GetInstance();
  const std::string show = std::string(kUtils) + ".ShowLoader ()V";
  const std::string hide = std::string(kUtils) + ".HideLoader ()V";
  u->ShowLoader();
  u->ShowLoader();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{show});
  u->HideLoader();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{});  // still shown
  u->HideLoader();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{hide});
  u->HideLoader();  // the count does not go below zero
  EXPECT_EQ(takeCalls(), std::vector<std::string>{});
  // Shows that the extra hide left the count at 0: from -1 this call would only reach 0 and Java
  // would not be told.
  u->ShowLoader();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{show});
  // Brings the count back to 0, since the shared instance takes it into later tests.
  u->HideLoader();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{hide});
}

// GetApplicationPlatform turns the platform text into a number, 1003 for "google" and 1004 for
// "amazon", and keeps the first result. Each platform therefore needs its own process.
TEST_F(DeviceBridge, ApplicationPlatformIsAskedOncePerProcess) {
  IN_FRESH_PROCESS({
    registerDeviceUtilities("google");
    EXPECT_EQ(ZPGenericUtils::GetInstance()->GetApplicationPlatform(), 1003);
  });
  IN_FRESH_PROCESS({
    registerDeviceUtilities("amazon");
    ZPGenericUtils* u = ZPGenericUtils::GetInstance();
    JavaRegistry::clearCalls();
    EXPECT_EQ(u->GetApplicationPlatform(), 1004);
    registerDeviceUtilities("google");  // a later answer changes nothing
    EXPECT_EQ(u->GetApplicationPlatform(), 1004);
    EXPECT_EQ(JavaRegistry::callsOf(kUtils, "GetPlatform").size(), 1u);
  });
}

// The support page's query values are percent-encoded, so base64's "+", "/"
// and "=" and any "&" in a value arrive as sent.
TEST_F(DeviceBridge, SupportPageAddressEncodesItsQuery) {
  ZPGenericUtils* u = ZPGenericUtils::GetInstance();
  const char* saver = quandor::QNDFileSaverAdapter::kJavaClass;
  // The closing "~>?" puts a "+" and a "=" into the base64 form, which appear as %2B and %3D in
  // the expected info value.
  JavaRegistry::add(saver, "getUserAgent", kString, [](const JavaArgs&) {
    return JavaValue("HarlowTide/1.0 (Linux; Android 13; Pixel 7) ~>?");
  });
  struct Case {
    std::string userId;
    std::string query;
  };
  // appid joins the Facebook app id and the platform with an underscore, and ver is the
  // GetGameVersion answer. In the second row the id's "&" becomes %26 and its "=" %3D; sent raw,
  // they would cut uid off after "gvb_4" and start a new parameter.
  const Case cases[] = {
      {"gvb_42",
       "?appid=1234567890_google&uid=gvb_42&ver=1.2.3"
       "&info=SGFybG93VGlkZS8xLjAgKExpbnV4OyBBbmRyb2lkIDEzOyBQaXhlbCA3KSB%2BPj8%3D"},
      {"gvb_4&2=x",
       "?appid=1234567890_google&uid=gvb_4%262%3Dx&ver=1.2.3"
       "&info=SGFybG93VGlkZS8xLjAgKExpbnV4OyBBbmRyb2lkIDEzOyBQaXhlbCA3KSB%2BPj8%3D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userId);
    JavaRegistry::clearCalls();
    u->ShowSupportTicket(c.userId);
    std::vector<JavaCall> opened = JavaRegistry::callsOf(kUtils, "ShowSupportTicket");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(opened[0].args.at(0).text(), std::string(QND_SUPPORT_PAGE_URL) + c.query);
  }
  // TearDown removes only the kUtils class, so this handler of another class has to go here.
  JavaRegistry::remove(saver, "getUserAgent", kString);
}

// This ShowSupportTicket shares its method name with the utility call above but goes to another
// Java class and passes the bare address, with no query added. The fixture registers no handler
// for that class; the call is recorded all the same.
TEST_F(DeviceBridge, ContactPageGoesToTheBrandClass) {
  quandor::SupportTicketViewAdapter::GetInstance()->ShowSupportTicket();
  std::vector<JavaCall> calls =
      JavaRegistry::callsOf("com/corvessa/harlowtidebingo/MiscManager", "ShowSupportTicket");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;)V");
  EXPECT_EQ(calls[0].args.at(0).text(), QND_BRAND_CONTACT_URL);
  EXPECT_NE(calls[0].args.at(0).text().find("contact.html"), std::string::npos);
}

// The native handlers run on the thread Java calls them from, so they only queue a notification;
// observers hear of it when the main thread processes the queue. The back handler also returns
// JNI_TRUE to its Java caller.
TEST(HardwareKeys, NativesFromAJavaThreadAreHandledOnTheMainThread) {
  engine::markMainThread();
  testsupport::LogCapture log;
  // Stands in for the screen stack.
  testsupport::NotificationRecorder watcher(
      std::vector<std::string>{quandor::kBackButtonNotification, quandor::kHomeButtonNotification});
  jboolean taken = JNI_FALSE;
  std::thread java([&] {
    taken = Java_com_quandor_qndjavalib_QNDActivity_nativeHandleBackButton(nullptr, nullptr);
    Java_com_quandor_qndjavalib_QNDActivity_nativeHandleHomeButton(nullptr, nullptr);
    // The plain C++ entry point queues a back notification too, which is the third one expected
    // below.
    EXPECT_TRUE(quandor::HandleNativeBackButton());
  });
  // Joining first makes the write to taken visible here and ensures that all three handlers have
  // returned before the checks.
  java.join();
  EXPECT_EQ(taken, JNI_TRUE);
  EXPECT_TRUE(log.contains("back : nativeHandleBackButton"));
  EXPECT_TRUE(watcher.entries().empty());  // nothing runs on the Java thread

  QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  EXPECT_EQ(watcher.names(),
            (std::vector<std::string>{quandor::kBackButtonNotification, quandor::kHomeButtonNotification,
                                      quandor::kBackButtonNotification}));
  EXPECT_TRUE(watcher.allOnMainThread());
}
