// test-labels: threading
#include "engine/ThreadCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/Director.h"
#include "engine/Scene.h"

namespace {

// The thread is joined before this returns, so callables that capture the caller's locals by
// reference are still valid while they run.
void onAnotherThread(const std::function<void()>& call) { std::thread(call).join(); }

class MainThreadCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // The threadsafe style runs each death test in a re-executed test binary instead of carrying
    // on from a bare fork, which matters here because the tested statements start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::markMainThread();
  }
};

TEST_F(MainThreadCheck, PassesOnTheMainThreadAndAbortsWithTheCallersNameElsewhere) {
  engine::assertMainThread("MainThreadCheck::onMain");  // returns
  EXPECT_DEATH(onAnotherThread([] { engine::assertMainThread("Sample::entryPoint"); }),
               "Sample::entryPoint called off the main thread");
}

// A thread that marks itself becomes the main thread; the old one is not any more.
TEST_F(MainThreadCheck, FollowsTheThreadMarkedLast) {
  std::thread([] {
    engine::markMainThread();
    engine::assertMainThread("Worker::nowMain");
  }).join();
  EXPECT_DEATH(engine::assertMainThread("Test::noLongerMain"),
               "Test::noLongerMain called off the main thread");
  engine::markMainThread();
}

TEST_F(MainThreadCheck, DirectorCallsFromAnotherThreadAbortInCheckedBuilds) {
  // With the checks compiled out, the calls would simply run on the other thread, and every
  // EXPECT_DEATH below would fail.
  if (!engine::kThreadChecks) GTEST_SKIP() << "main-thread checks are compiled out of this build";
  engine::Director& director = engine::Director::instance();
  struct Case {
    const char* call;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Director::drawScene", [&] { director.drawScene(); }},
      {"Director::runFrames", [&] { director.runFrames(1); }},
      {"Director::runWithScene", [&] { director.runWithScene(nullptr); }},
      {"Director::dispatchTouches",
       [&] {
         // The expected name is dispatchTouches although handleTouchesBegan is called, so the
         // message must name the inner function.
         director.handleTouchesBegan({{1, 10, 10}});
       }},
      {"Director::handleBackKey", [&] { director.handleBackKey(); }},
      {"Director::reset", [&] { director.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The call runs in a child process, so the director in this process stays untouched until the
    // plain loop below.
    EXPECT_DEATH(onAnotherThread(c.run), std::string(c.call) + ".* called off the main thread");
  }
  // The same calls are fine on the main thread.
  for (const Case& c : cases) c.run();
}

}  // namespace
