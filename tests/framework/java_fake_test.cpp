// test-labels: threading
// The scripted Java stand-ins the tests use for the shell's classes: what they
// record and return, how scripted outcomes answer from the worker thread, and
// that an answer's notification reaches the main thread at the next frame.
#include "JavaFake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "NotificationRecorder.h"
#include "engine/Thread.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "shell/JavaBridge.h"
#include "shell/JavaRegistry.h"

namespace {

using shell::JavaArgs;
using shell::JavaValue;
using testsupport::JavaFake;
using testsupport::JavaOutcome;

constexpr char kClass[] = "com/example/FakeManager";
constexpr testsupport::JavaMethod kBuy{"Buy", "(Ljava/lang/String;)V"};

// Goes through the bridge with the fixed class name, so what is exercised is the registry lookup
// and not a direct call into the fake. When found is given, it receives whether a method is
// registered under both this name and this signature.
JavaValue call(const std::string& method, const std::string& signature, const JavaArgs& args = {},
               bool* found = nullptr) {
  return shell::callStaticMethod(kClass, method, signature, args, found);
}

// An answer as the natives give it: a notification posted from the calling
// thread, carrying the call's first argument.
std::function<void(const JavaArgs&)> poster(const std::string& name) {
  // The name is captured by copy because the answer runs later on another thread, when the string
  // passed to poster may be gone. The call must carry at least one argument, since at(0) throws on
  // an empty list.
  return [name](const JavaArgs& args) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        name, quandor::QNDString::createWithString(args.at(0).text()));
  };
}

class JavaFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thread checks and delivery need to know which thread is the main one, so the test's own
    // thread is marked first. The delivery after it flushes notifications still waiting from an
    // earlier test, before this test creates a recorder that could pick them up.
    engine::markMainThread();
    testsupport::deliver();
  }
};

TEST_F(JavaFakeTest, RecordsEveryCallWithItsArgumentsAndReturnsTheScriptedValues) {
  JavaFake fake(kClass);
  fake.returns({"Title", "(Ljava/lang/String;)Ljava/lang/String;"}, "Gold pack");
  fake.returns({"Exists", "(Ljava/lang/String;)Z"}, true);
  fake.returns({"Count", "()I"}, 3);
  fake.returns({"Ids", "()[Ljava/lang/String;"}, std::vector<std::string>{"a", "b"});
  fake.returns({"Log", "(Ljava/lang/String;D)V"});
  fake.returns({"Silent", "()Ljava/lang/String;"});  // no value: the signature's default
  // Unlike a fixed return value, a handler computes its result from the arguments: 21 gives 42.
  fake.handles({"Twice", "(I)I"}, [](const JavaArgs& a) { return JavaValue(a.at(0).intValue() * 2); });

  struct Case {
    const char* method;
    const char* signature;
    JavaArgs args;
    JavaValue want;
  };
  // The order of the rows matters, because the fake's log is compared with them by index further
  // down.
  const std::vector<Case> cases = {
      {"Title", "(Ljava/lang/String;)Ljava/lang/String;", {"gold"}, "Gold pack"},
      {"Exists", "(Ljava/lang/String;)Z", {"gold"}, true},
      {"Count", "()I", {}, 3},
      {"Ids", "()[Ljava/lang/String;", {}, std::vector<std::string>{"a", "b"}},
      {"Log", "(Ljava/lang/String;D)V", {"buy", 2.5}, JavaValue()},
      {"Silent", "()Ljava/lang/String;", {}, ""},
      {"Twice", "(I)I", {21}, 42},
  };
  for (const Case& c : cases) {
    bool found = false;
    EXPECT_EQ(call(c.method, c.signature, c.args, &found), c.want) << c.method;
    EXPECT_TRUE(found) << c.method;
  }
  const auto calls = fake.calls();
  ASSERT_EQ(calls.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(calls[i].first, cases[i].method);
    EXPECT_EQ(calls[i].second, cases[i].args) << cases[i].method;
  }
  EXPECT_EQ(fake.count("Title"), 1u);
  EXPECT_EQ(fake.callsOf("Log").at(0).at(1), JavaValue(2.5));

  // Another signature of a registered name is not the fake's.
  bool found = true;
  call("Title", "()Ljava/lang/String;", {}, &found);
  EXPECT_FALSE(found);
  // The count is still 1, so a call that matches no signature leaves no trace in the log.
  EXPECT_EQ(fake.count("Title"), 1u);
}

TEST_F(JavaFakeTest, GoingAwayRemovesOnlyItsOwnMethods) {
  // Registered directly and not through a fake, so no fake owns it. That is why the test has to
  // clear the class itself at the end, or the method would stay registered for later tests.
  shell::JavaRegistry::add(kClass, "Other", "()V", [](const JavaArgs&) { return JavaValue(); });
  {
    // The inner scope ends the fake's life before the checks that follow it.
    JavaFake fake(kClass);
    fake.returns({"Mine", "()V"});
    EXPECT_TRUE(shell::JavaRegistry::has(kClass, "Mine", "()V"));
  }
  EXPECT_FALSE(shell::JavaRegistry::has(kClass, "Mine", "()V"));
  EXPECT_TRUE(shell::JavaRegistry::has(kClass, "Other", "()V"));
  shell::JavaRegistry::removeClass(kClass);
}

TEST_F(JavaFakeTest, ScriptedOutcomesAnswerInOrderAndAPendingCallWaitsForItsAnswer) {
  JavaFake fake(kClass);
  // The answers are listed in the order success, cancel, failure, and the script picks among them.
  // Here call "one" fails, "two" is held back, "three" is cancelled, and "four" and "five" find
  // the script empty and succeed.
  fake.answers(kBuy, {poster("bought"), poster("cancelled"), poster("failed")});
  fake.script("Buy", {JavaOutcome::Failure, JavaOutcome::Pending, JavaOutcome::Cancel});
  testsupport::NotificationRecorder rec({"bought", "cancelled", "failed"});

  for (const char* id : {"one", "two", "three", "four", "five"}) call(kBuy.name, kBuy.signature, {id});
  EXPECT_EQ(fake.count("Buy"), 5u);
  EXPECT_EQ(fake.pendingCount("Buy"), 1u);
  // A held call does not count as work in progress: the wait succeeds although "two" is still
  // unanswered.
  ASSERT_TRUE(fake.waitIdle());
  testsupport::deliver();
  // The script used up, later calls succeed.
  EXPECT_EQ(rec.names(), (std::vector<std::string>{"failed", "cancelled", "bought", "bought"}));
  EXPECT_EQ(rec.texts("bought"), (std::vector<std::string>{"four", "five"}));
  EXPECT_EQ(rec.texts("failed"), std::vector<std::string>{"one"});

  rec.clear();
  // Answering takes the held call off the list, so the second attempt finds nothing and returns
  // false. The answer gets the arguments of the original call, which is why "two" arrives.
  EXPECT_TRUE(fake.answerPending("Buy", JavaOutcome::Success));
  EXPECT_FALSE(fake.answerPending("Buy", JavaOutcome::Success)) << "one call was pending";
  ASSERT_TRUE(rec.waitFor("bought"));
  EXPECT_EQ(rec.texts("bought"), std::vector<std::string>{"two"});
}

TEST_F(JavaFakeTest, AnAnswerRunsOnTheWorkerThreadAndIsSeenOnTheMainThreadAfterAFrame) {
  JavaFake fake(kClass);
  // Starts as true so that an answer that never ran would fail the test. Both variables are
  // written on the worker and captured by reference, so they may be read only after waitIdle has
  // returned.
  std::atomic<bool> answeredOnMain{true};
  std::thread::id answeredOn;
  fake.answers(kBuy, {[&](const JavaArgs& args) {
                 answeredOnMain = engine::isMainThread();
                 answeredOn = std::this_thread::get_id();
                 poster("bought")(args);
               }});
  testsupport::NotificationRecorder rec("bought");

  call(kBuy.name, kBuy.signature, {"gold"});
  ASSERT_TRUE(fake.waitIdle());
  EXPECT_FALSE(answeredOnMain);
  EXPECT_NE(answeredOn, std::this_thread::get_id());
  EXPECT_EQ(rec.count(), 0u) << "nothing is delivered before the frame";
  testsupport::deliver();
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"gold"});
  EXPECT_TRUE(rec.allOnMainThread());
}

TEST_F(JavaFakeTest, ACallFromAnotherThreadIsRecordedAndAnswered) {
  JavaFake fake(kClass);
  fake.answers(kBuy, {poster("bought")});
  testsupport::NotificationRecorder rec("bought");
  std::thread java([] { call(kBuy.name, kBuy.signature, {"late"}); });
  // Joining proves only that the call was made. The answer comes from the worker in its own time,
  // hence the wait on the recorder.
  java.join();
  ASSERT_TRUE(rec.waitFor("bought"));
  EXPECT_EQ(fake.callsOf("Buy"), std::vector<JavaArgs>{{"late"}});
}

TEST_F(JavaFakeTest, TheBillingPresetAnswersWhichStoreItIsAndTakesItsStoresCalls) {
  // The fake lives for one pass of the loop, so the first store's methods are gone before the
  // second store's are registered. The check after the loop shows that the last one cleaned up as
  // well.
  for (bool amazon : {false, true}) {
    testsupport::BillingFake billing(amazon);
    const std::string store =
        amazon ? testsupport::BillingFake::kAmazonClass : testsupport::BillingFake::kGoogleClass;
    EXPECT_EQ(shell::callStaticBooleanMethod(testsupport::BillingFake::kUtilClass, "IsAmazonApp", "()Z"),
              amazon);
    EXPECT_EQ(billing.store.className(), store);
    bool found = false;
    shell::callStaticMethod(store, "MakePurchase", "(Ljava/lang/String;)V", {"gold"}, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(billing.store.callsOf("MakePurchase"), std::vector<JavaArgs>{{"gold"}});
  }
  EXPECT_FALSE(shell::JavaRegistry::has(testsupport::BillingFake::kUtilClass, "IsAmazonApp", "()Z"));
}

TEST_F(JavaFakeTest, ThePresetsRegisterEveryMethodTheyName) {
  // A signature the bridge does not take would have failed the test when registered.
  testsupport::SocialFake social;
  testsupport::AdvertisingFake ads;
  testsupport::AnalyticsFake analytics;
  EXPECT_TRUE(
      shell::JavaRegistry::has(testsupport::SocialFake::kClass, "OpenSessionWithAllowLoginUI", "(Z)Z"));
  EXPECT_TRUE(shell::JavaRegistry::has(testsupport::AdvertisingFake::kTapjoyClass, "LaunchOfferWall", "()V"));
  EXPECT_TRUE(shell::JavaRegistry::has(testsupport::AnalyticsFake::kKontagentClass, "LogEvent",
                                       testsupport::AnalyticsFake::kLogEvent.signature));
}

}  // namespace
