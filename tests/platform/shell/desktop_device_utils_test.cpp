/*
 * Exercises the desktop device answers through the Java bridge, naming class, method and signature
 * as strings. Each test fills an options struct, registers it, then reads back results as strings,
 * booleans, log lines or callback effects. The registration and the network flag are shared by the
 * whole process, so they must be reset between tests.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "shell/DesktopDeviceUtils.h"
#include "shell/JavaBridge.h"
#include "shell/JavaRegistry.h"

namespace {

using shell::kGenericUtilsClass;

std::string text(const char* method) {
  return shell::callStaticStringMethod(kGenericUtilsClass, method, "()Ljava/lang/String;");
}

class DesktopDeviceUtils : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a test that switched the network off cannot affect the
  // next one.
  void TearDown() override {
    shell::unregisterDesktopDeviceUtils();
    shell::setDesktopNetworkAvailable(true);
  }
  testsupport::TempDir docs;
};

TEST_F(DesktopDeviceUtils, AnswersTheDeviceFacts) {
  shell::DesktopDeviceOptions o;
  o.documentsDir = docs.path();
  o.platform = "amazon";
  o.gameVersion = "2.5";
  o.facebookAppId = "fb123";
  shell::registerDesktopDeviceUtils(o);
  EXPECT_EQ(text("GetPlatform"), "amazon");
  EXPECT_EQ(text("GetGameVersion"), "2.5");
  EXPECT_EQ(text("GetFacebookAppID"), "fb123");
  EXPECT_EQ(text("GetAdvertisingIdentifier"), "");
  EXPECT_FALSE(text("GetDeviceDetails").empty());
}

TEST_F(DesktopDeviceUtils, DeviceIdentifierIsStableAcrossRuns) {
  shell::DesktopDeviceOptions o;
  o.documentsDir = docs.path();
  shell::registerDesktopDeviceUtils(o);
  std::string first = text("GetDeviceIdentifier");
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(first.rfind("desktop-", 0), 0u);
  EXPECT_EQ(text("GetDeviceIdentifier"), first);
  // A new registration (a new run) reads the kept identifier back.
  shell::unregisterDesktopDeviceUtils();
  shell::registerDesktopDeviceUtils(o);
  EXPECT_EQ(text("GetDeviceIdentifier"), first);
  // Another documents folder is another device.
  testsupport::TempDir other;
  o.documentsDir = other.path();
  // Registers over the live registration without unregistering first, so the new folder has to
  // replace the old one.
  shell::registerDesktopDeviceUtils(o);
  EXPECT_NE(text("GetDeviceIdentifier"), first);
}

TEST_F(DesktopDeviceUtils, NetworkLoaderAndQuit) {
  int quits = 0;
  shell::DesktopDeviceOptions o;
  // The callback refers to a local of this test, so it must not run once the body has returned.
  o.onQuit = [&quits] { ++quits; };
  shell::registerDesktopDeviceUtils(o);
  EXPECT_TRUE(shell::callStaticBooleanMethod(kGenericUtilsClass, "IsConnectedToNetwork", "()Z"));
  shell::setDesktopNetworkAvailable(false);
  EXPECT_FALSE(shell::callStaticBooleanMethod(kGenericUtilsClass, "IsConnectedToNetwork", "()Z"));

  shell::callStaticVoidMethod(kGenericUtilsClass, "ShowLoader", "()V");
  EXPECT_TRUE(shell::desktopLoaderShown());
  shell::callStaticVoidMethod(kGenericUtilsClass, "HideLoader", "()V");
  EXPECT_FALSE(shell::desktopLoaderShown());

  testsupport::LogCapture log;
  shell::callStaticVoidMethod(kGenericUtilsClass, "OpenURL", "(Ljava/lang/String;)V",
                              {"https://example.org/x"});
  EXPECT_TRUE(log.contains("OpenURL | https://example.org/x"));
  shell::callStaticVoidMethod(kGenericUtilsClass, "QuitGame", "()V");
  EXPECT_EQ(quits, 1);
}

}  // namespace
