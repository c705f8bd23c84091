// test-labels: threading
// The bridge over the in-process registry: signatures, defaults for what is
// missing, argument checks and the call record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "shell/JavaBridge.h"
#include "shell/JavaRegistry.h"

namespace {

using shell::JavaArgs;
using shell::JavaRegistry;
using shell::JavaValue;
using Kind = shell::JavaValue::Kind;

// Class name in the slash-separated form that Java signatures use. Entries are looked up by class,
// method name and signature together, so handlers registered under this name do not answer for
// "com/other/Class" or "com/other/Keep".
const char* const kCls = "com/quandor/qndjavalib/Probe";

// The registry is reached through static functions, so whatever a test adds or calls would still
// be there for the next one. It is emptied on both sides of each test. The clean-up after the body
// also drops handlers that captured the body's locals by reference, such as ran, which no longer
// exist by then.
class JavaBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::useJavaRegistry();
    JavaRegistry::clear();
    // Handlers and call records are cleared separately. Tests that compare an exact number of
    // records, such as the 7 in MissingMethodsAreSkippedWithDefaults, depend on this second call.
    JavaRegistry::clearCalls();
  }
  void TearDown() override {
    JavaRegistry::clear();
    JavaRegistry::clearCalls();
  }
};

// Table test of the parser alone; nothing is registered or called. An array parameter is one
// argument: "[Ljava/lang/String;" gives a single StringArray. The kinds are not symmetrical: D is
// accepted as a parameter, while "()D" is refused as a result.
TEST_F(JavaBridge, ParsesTheSignaturesInUse) {
  struct Case {
    const char* signature;
    std::vector<Kind> args;
    Kind result;
    bool valid;
  };
  const Case cases[] = {
      {"()V", {}, Kind::None, true},
      {"()Ljava/lang/String;", {}, Kind::String, true},
      {"(Ljava/lang/String;)Z", {Kind::String}, Kind::Bool, true},
      {"()I", {}, Kind::Int, true},
      {"(Ljava/lang/String;II)V", {Kind::String, Kind::Int, Kind::Int}, Kind::None, true},
      {"(DLjava/lang/String;Ljava/lang/String;)V",
       {Kind::Double, Kind::String, Kind::String},
       Kind::None,
       true},
      {"(F)V", {Kind::Float}, Kind::None, true},
      {"(Z)Z", {Kind::Bool}, Kind::Bool, true},
      {"([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V",
       {Kind::StringArray, Kind::StringArray, Kind::String, Kind::Double},
       Kind::None,
       true},
      {"()[Ljava/lang/String;", {}, Kind::StringArray, true},
      // Outside what the bridge carries, or not a signature at all.
      {"", {}, Kind::None, false},
      {"()", {}, Kind::None, false},
      {"V", {}, Kind::None, false},
      {"(J)V", {}, Kind::None, false},
      {"(Ljava/lang/Object;)V", {}, Kind::None, false},
      {"()D", {}, Kind::None, false},
      {"(I", {}, Kind::None, false},
      {"()VV", {}, Kind::None, false},
      {"(Ljava/lang/String)V", {}, Kind::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    shell::JavaSignature s = shell::parseJavaSignature(c.signature);
    EXPECT_EQ(s.valid, c.valid);
    // A refused signature is checked for its valid flag only. The empty args and Kind::None in
    // those rows just fill the struct and say nothing about what the parser leaves there.
    if (!c.valid) continue;
    EXPECT_EQ(s.args, c.args);
    EXPECT_EQ(s.result, c.result);
  }
}

// A miss is not an error for the caller: each typed helper returns the empty value of its type,
// which is "", false, 0 or an empty list, and the call still goes into the record.
TEST_F(JavaBridge, MissingMethodsAreSkippedWithDefaults) {
  // Registered under other signatures or names only: every call below misses.
  JavaRegistry::add(kCls, "GetName", "(Ljava/lang/String;)Ljava/lang/String;",
                    [](const JavaArgs&) { return JavaValue("wrong"); });
  // Class and name match the entry above, but the parameter list differs. An overload with another
  // signature must not be picked, or "wrong" would come back.
  EXPECT_EQ(shell::callStaticStringMethod(kCls, "GetName", "()Ljava/lang/String;"), "");
  // Here name and signature match and only the class differs.
  EXPECT_EQ(shell::callStaticStringMethod("com/other/Class", "GetName",
                                          "(Ljava/lang/String;)Ljava/lang/String;", {"x"}),
            "");
  EXPECT_FALSE(shell::callStaticBooleanMethod(kCls, "IsConnectedToNetwork", "()Z"));
  EXPECT_EQ(shell::callStaticIntMethod(kCls, "GetProductCount", "()I"), 0);
  EXPECT_TRUE(shell::callStaticStringArrayMethod(kCls, "GetFriendsName", "()[Ljava/lang/String;").empty());
  shell::callStaticVoidMethod(kCls, "ShowLoader", "()V");

  // Starts as true so that the check below passes only if the bridge really writes false into it.
  bool found = true;
  JavaValue v = shell::callStaticMethod(kCls, "GetProductCount", "()I", {}, &found);
  EXPECT_FALSE(found);
  // The default follows the result type in the signature: for "()I" it is an integer 0, even
  // through the untyped call.
  EXPECT_EQ(v, JavaValue(0));

  // Every call was recorded, none as found.
  auto calls = JavaRegistry::calls();
  // Six calls through the typed helpers plus the one through callStaticMethod make 7. The
  // assertion stops the test here if one went unrecorded.
  ASSERT_EQ(calls.size(), 7u);
  for (const auto& c : calls) EXPECT_FALSE(c.found) << c.method;
}

TEST_F(JavaBridge, HandlersGetTheArgumentsAndGiveTheResult) {
  // Folds one argument of each kind into a single text, so a swapped or converted argument shows
  // up. The double is scaled and cut to an integer to keep the text short: 2.5 becomes 25, and the
  // whole result is "x|7|t|25".
  JavaRegistry::add(kCls, "Describe", "(Ljava/lang/String;IZD)Ljava/lang/String;", [](const JavaArgs& a) {
    return JavaValue(a[0].text() + "|" + std::to_string(a[1].intValue()) + "|" +
                     (a[2].boolValue() ? "t" : "f") + "|" +
                     std::to_string(static_cast<int>(a[3].doubleValue() * 10)));
  });
  JavaRegistry::add(kCls, "Count", "([Ljava/lang/String;)I",
                    [](const JavaArgs& a) { return JavaValue(static_cast<int>(a[0].list().size())); });
  JavaRegistry::add(kCls, "Split", "()[Ljava/lang/String;", [](const JavaArgs&) {
    return JavaValue(std::vector<std::string>{"a", "b"});
  });
  JavaRegistry::add(kCls, "SetVolume", "(F)V", [](const JavaArgs&) { return JavaValue(); });

  EXPECT_EQ(shell::callStaticStringMethod(kCls, "Describe", "(Ljava/lang/String;IZD)Ljava/lang/String;",
                                          {"x", 7, true, 2.5}),
            "x|7|t|25");
  // The outer braces build the argument list and the inner vector is its only element. The handler
  // therefore sees one list of 3 strings, not three separate arguments.
  EXPECT_EQ(shell::callStaticIntMethod(kCls, "Count", "([Ljava/lang/String;)I",
                                       {std::vector<std::string>{"a", "b", "c"}}),
            3);
  EXPECT_EQ(shell::callStaticStringArrayMethod(kCls, "Split", "()[Ljava/lang/String;"),
            (std::vector<std::string>{"a", "b"}));
  // A double literal is accepted for a float parameter.
  bool found = false;
  shell::callStaticMethod(kCls, "SetVolume", "(F)V", {0.5}, &found);
  // SetVolume returns nothing, so the found flag is the only sign that the call was matched and
  // not refused.
  EXPECT_TRUE(found);

  auto calls = JavaRegistry::callsOf(kCls, "Describe");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].found);
  EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;IZD)Ljava/lang/String;");
  // The record keeps the arguments with their kinds, so it can be compared with a freshly built
  // list after the call has returned.
  EXPECT_EQ(calls[0].args, (JavaArgs{"x", 7, true, 2.5}));
}

// The bridge checks a call against its own signature before any handler runs. The counter shows
// which calls got through; the found flag and the returned default show what the caller learns.
TEST_F(JavaBridge, MismatchedCallsAreRefusedBeforeReachingJava) {
  // Shared by both handlers below, which capture it by reference, so it counts every handler run
  // in this test.
  int ran = 0;
  JavaRegistry::add(kCls, "Save", "(Ljava/lang/String;Ljava/lang/String;)V", [&](const JavaArgs&) {
    ++ran;
    return JavaValue();
  });
  JavaRegistry::add(kCls, "Name", "()Ljava/lang/String;", [&](const JavaArgs&) {
    ++ran;
    return JavaValue(5);  // wrong kind: the caller gets the default
  });
  // Has to exist before the refused calls, because the check for "[JavaBridge]" near the end reads
  // what was logged in between.
  testsupport::LogCapture log;
  struct Case {
    const char* signature;
    JavaArgs args;
  };
  // In order: too few arguments, an integer where a string is declared, too many arguments, and a
  // signature that ends before its closing parenthesis. The first three use the registered
  // signature, so only the argument check can turn them away.
  const Case refused[] = {
      {"(Ljava/lang/String;Ljava/lang/String;)V", {"only one"}},
      {"(Ljava/lang/String;Ljava/lang/String;)V", {"a", 1}},
      {"(Ljava/lang/String;Ljava/lang/String;)V", {"a", "b", "c"}},
      {"(Ljava/lang/String;Ljava/lang/String;", {"a", "b"}},
  };
  for (const Case& c : refused) {
    bool found = true;
    shell::callStaticMethod(kCls, "Save", c.signature, c.args, &found);
    EXPECT_FALSE(found) << c.signature;
  }
  EXPECT_EQ(ran, 0);
  // Unlike the calls above, this one does reach the handler, as the count of 1 shows. The integer
  // 5 does not fit the declared string result, so the caller gets "" instead.
  EXPECT_EQ(shell::callStaticStringMethod(kCls, "Name", "()Ljava/lang/String;"), "");
  EXPECT_EQ(ran, 1);
  // Asking a text method for a boolean is a caller's mistake, not a call.
  EXPECT_FALSE(shell::callStaticBooleanMethod(kCls, "Name", "()Ljava/lang/String;"));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(log.contains("[JavaBridge]"));
  // Registration goes by the same limits as the parser: "(J)V" is invalid there, so add reports
  // false instead of storing an entry that no call could match.
  EXPECT_FALSE(JavaRegistry::add(kCls, "Bad", "(J)V", [](const JavaArgs&) { return JavaValue(); }));
}

// Adding the same class, name and signature again overwrites the handler, so the answer is 2 and
// not 1. remove takes out exactly one entry and tells whether there was one, which is why the
// second attempt gives false.
TEST_F(JavaBridge, RegistrationReplacesAndRemoves) {
  JavaRegistry::add(kCls, "Get", "()I", [](const JavaArgs&) { return JavaValue(1); });
  JavaRegistry::add(kCls, "Get", "()I", [](const JavaArgs&) { return JavaValue(2); });
  JavaRegistry::add("com/other/Keep", "Get", "()I", [](const JavaArgs&) { return JavaValue(3); });
  EXPECT_EQ(shell::callStaticIntMethod(kCls, "Get", "()I"), 2);
  EXPECT_TRUE(JavaRegistry::remove(kCls, "Get", "()I"));
  EXPECT_FALSE(JavaRegistry::remove(kCls, "Get", "()I"));
  EXPECT_EQ(shell::callStaticIntMethod(kCls, "Get", "()I"), 0);
  // Added again so that removeClass has something to remove; the entry from before is already
  // gone.
  JavaRegistry::add(kCls, "Get", "()I", [](const JavaArgs&) { return JavaValue(4); });
  JavaRegistry::removeClass(kCls);
  EXPECT_FALSE(JavaRegistry::has(kCls, "Get", "()I"));
  // Removing one class leaves a method of the same name and signature in another class untouched.
  EXPECT_EQ(shell::callStaticIntMethod("com/other/Keep", "Get", "()I"), 3);
}

// The outer handler calls back into the bridge on the same thread. An implementation that held a
// non-recursive lock while running handlers would hang here.
TEST_F(JavaBridge, HandlersMayCallTheBridgeAgain) {
  JavaRegistry::add(kCls, "Inner", "()Ljava/lang/String;", [](const JavaArgs&) { return JavaValue("in"); });
  JavaRegistry::add(kCls, "Outer", "()Ljava/lang/String;", [](const JavaArgs&) {
    return JavaValue("out+" + shell::callStaticStringMethod(kCls, "Inner", "()Ljava/lang/String;"));
  });
  EXPECT_EQ(shell::callStaticStringMethod(kCls, "Outer", "()Ljava/lang/String;"), "out+in");
}

TEST_F(JavaBridge, CallsFromManyThreadsAreAllRecorded) {
  // Atomic because the handler runs on eight threads at once; a plain int would be a data race.
  std::atomic<int> ran{0};
  JavaRegistry::add(kCls, "Tick", "(I)V", [&](const JavaArgs&) {
    ran.fetch_add(1);
    return JavaValue();
  });
  constexpr int kThreads = 8, kCalls = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop variable changes and then ends while
    // the threads still run. kCalls is a constant and needs no capture.
    threads.emplace_back([t] {
      for (int i = 0; i < kCalls; ++i) {
        shell::callStaticVoidMethod(kCls, "Tick", "(I)V", {t});
        if (i == kCalls / 2 && t == 0) {
          // Registering while others call must not disturb them.
          JavaRegistry::add(kCls, "Other", "()V", [](const JavaArgs&) { return JavaValue(); });
        }
      }
    });
  }
  // All threads must be finished before the totals are read, and before ran, which the handler
  // refers to, goes out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ran.load(), kThreads * kCalls);
  // 8 threads with 200 calls each must leave exactly 1600 records; a lost or doubled entry changes
  // the size.
  EXPECT_EQ(JavaRegistry::callsOf(kCls, "Tick").size(), static_cast<std::size_t>(kThreads * kCalls));
}

}  // namespace
