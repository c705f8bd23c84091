// test-labels: nosan
// The JNI backend against a real VM started in this process, calling a small
// class of ours compiled at build time.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>

#include "shell/JavaBridge.h"
#include "shell/Jni.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

const char* const kProbe = "com/quandor/qndtest/BridgeProbe";
const char* const kS = "Ljava/lang/String;";

std::string sig(const std::string& args, const std::string& result) { return "(" + args + ")" + result; }

class EmbeddedJvm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string classPath = std::string("-Djava.class.path=") + QND_PROBE_JAR;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env), &args), JNI_OK);
    // The same hand-over the Java shell makes when it loads the library.
    ASSERT_EQ(JNI_OnLoad(vm_, nullptr), JNI_VERSION_1_6);
  }
  static JavaVM* vm_;
};
JavaVM* EmbeddedJvm::vm_ = nullptr;

TEST_F(EmbeddedJvm, OnLoadKeepsTheVmAndSwitchesToJni) {
  EXPECT_EQ(shell::javaVM(), vm_);
  EXPECT_EQ(shell::javaBackend(), shell::JavaBackend::Jni);
}

TEST_F(EmbeddedJvm, TypedCallsCarryArgumentsAndResults) {
  using shell::JavaValue;
  shell::callStaticVoidMethod(kProbe, "remember", sig(kS, "V"), {"kept"});
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "recall", sig("", kS)), "kept");
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "echo", sig(kS, kS), {"abc"}), "<abc>");
  EXPECT_EQ(shell::callStaticIntMethod(kProbe, "units", sig(kS, "I"), {"abcd"}), 4);
  EXPECT_TRUE(shell::callStaticBooleanMethod(kProbe, "isEmpty", sig(kS, "Z"), {""}));
  EXPECT_FALSE(shell::callStaticBooleanMethod(kProbe, "not", "(Z)Z", {true}));
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "describe", sig(std::string(kS) + "IZD", kS),
                                          {"x", 7, true, 2.5}),
            "x|7|true|2.5");
  EXPECT_EQ(shell::callStaticStringArrayMethod(kProbe, "split", sig(kS, "[Ljava/lang/String;"), {"a,b,c"}),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "join", sig("[Ljava/lang/String;", kS),
                                          {std::vector<std::string>{"x", "y"}}),
            "x+y");
}

TEST_F(EmbeddedJvm, TextsCrossTheBridgeAsUtf8) {
  // e-acute (2 bytes), euro sign (3 bytes), an emoji outside the basic plane
  // (4 bytes, two UTF-16 units) and an embedded NUL.
  const std::string text = std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB1") + std::string(1, '\0') + "z";
  EXPECT_EQ(shell::callStaticIntMethod(kProbe, "units", sig(kS, "I"), {text}), 6);
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "echo", sig(kS, kS), {text}), "<" + text + ">");
  // A byte that is not UTF-8 arrives as one replacement character.
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "echo", sig(kS, kS),
                                          {"a\xFF"
                                           "b"}),
            "<a\xEF\xBF\xBD"
            "b>");
}

TEST_F(EmbeddedJvm, MissingOrFailingMethodsGiveDefaults) {
  struct Case {
    const char* className;
    const char* method;
    std::string signature;
    shell::JavaArgs args;
    shell::JavaValue expected;
    bool found;
  };
  const Case cases[] = {
      {"com/quandor/qndtest/NoSuchClass", "echo", sig(kS, kS), {"a"}, std::string(), false},
      {kProbe, "noSuchMethod", sig("", "Z"), {}, false, false},
      {kProbe, "units", sig("", "I"), {}, 0, false},                 // exists, but not with this signature
      {kProbe, "fail", sig(kS, kS), {"boom"}, std::string(), true},  // throws: cleared, default
      {kProbe, "nothing", sig("", kS), {}, std::string(), true},     // null string
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + "." + c.method + c.signature);
    bool found = !c.found;
    shell::JavaValue got = shell::callStaticMethod(c.className, c.method, c.signature, c.args, &found);
    EXPECT_EQ(got, c.expected) << got.describe();
    EXPECT_EQ(found, c.found);
  }
  // The VM is still usable after the exception.
  EXPECT_EQ(shell::callStaticStringMethod(kProbe, "echo", sig(kS, kS), {"after"}), "<after>");
}

TEST_F(EmbeddedJvm, NativeThreadsAttachWhenTheyCall) {
  std::string fromThread;
  std::thread worker([&] {
    JNIEnv* env = nullptr;
    EXPECT_EQ(vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_EDETACHED);
    fromThread = shell::callStaticStringMethod(kProbe, "echo", sig(kS, kS), {"worker"});
    EXPECT_EQ(vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
  });
  worker.join();
  EXPECT_EQ(fromThread, "<worker>");
  // Many short-lived threads, each attached by its first call.
  for (int i = 0; i < 20; ++i) {
    std::thread t([i] {
      EXPECT_EQ(shell::callStaticIntMethod(kProbe, "units", sig(kS, "I"), {std::string(i, 'x')}), i);
    });
    t.join();
  }
}

}  // namespace
