// test-labels: threading
// The framework's main-thread calls abort in a checked build when another
// thread makes them. (The calls documented for any thread, such as posting a
// notification or reporting a key, are made off the main thread by the tests
// of their own components.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/ThreadCheck.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"

namespace {

using namespace quandor;

// Joining makes the helper wait until the call has finished. If the call does not abort, the
// thread ends normally and EXPECT_DEATH reports the failure.
void onAnotherThread(const std::function<void()>& call) { std::thread(call).join(); }

// The least an observer needs: an engine object with a handler of the right signature.
struct Target : engine::Object {
  void onNotice(engine::Object*) {}
};

TEST(FrameworkMainThreadCheck, MainThreadCallsFromAnotherThreadAbort) {
  // Without the checks these calls would simply run, and each EXPECT_DEATH would fail.
  if (!engine::kThreadChecks) GTEST_SKIP() << "main-thread checks are compiled out of this build";
  // The "threadsafe" style starts the test program afresh for each death test instead of
  // continuing in a forked copy, which matters in a process that uses threads. The child runs this
  // test from the top, so the setup below has to work there as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Must come before the framework objects are created, so that their setup on this thread counts
  // as main-thread use.
  engine::markMainThread();
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  auto* target = new Target();
  auto* screens = new QNDScreenManager();
  QNDTimerPool* timers = QNDTimerPool::GetTimerPool();

  struct Case {
    const char* call;
    std::function<void()> run;
  };
  // Several calls get null arguments. That works because the thread check has to abort before the
  // arguments are used; the expected message would not appear if something else failed first.
  const Case cases[] = {
      {"QNDNotificationCenter::addObserver",
       [&] { centre->addObserver(target, ENGINE_OBJECT_HANDLER(Target::onNotice), "Check.Notice"); }},
      {"QNDNotificationCenter::removeObserver", [&] { centre->removeObserver(target, "Check.Notice"); }},
      {"QNDNotificationCenter::ProcessFiredNotifications", [&] { centre->ProcessFiredNotifications(); }},
      {"QNDNotificationCenter::ProcessNotification", [&] { centre->ProcessNotification(nullptr); }},
      {"QNDScreenManager::AddScreen", [&] { screens->AddScreen(nullptr); }},
      {"QNDScreenManager::Update", [&] { screens->Update(16); }},
      {"QNDScreenManager::HandleTouchAtX", [&] { screens->HandleTouchAtX(1, 1); }},
      {"QNDScreenManager::GetTopScreen", [&] { screens->GetTopScreen(); }},
      {"QNDUserDefaults::standardUserDefaults", [] { QNDUserDefaults::standardUserDefaults(); }},
      {"QNDTimerPool::processInMainThread", [&] { timers->processInMainThread(nullptr); }},
      {"JSONRPCClient::Call",
       [&] {
         JSONRPCClient::CallServerURLWithParams("http://127.0.0.1:1/", target, nullptr, target, nullptr,
                                                "check.method", "__null__");
       }},
      {"QNDDataConnectionContainer::CheckCurrentQNDDataConnections",
       [] { QNDDataConnectionContainer::sharedQNDDataConnections()->CheckCurrentQNDDataConnections("x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The pattern is matched against the child's error output and must name the call itself, so an
    // abort from a check deeper down does not pass. The parent never runs the call, which leaves
    // its objects intact for the releases below.
    EXPECT_DEATH(onAnotherThread(c.run), std::string(c.call) + ".* called off the main thread");
  }
  screens->release();
  target->release();
}

}  // namespace
