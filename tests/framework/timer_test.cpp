// test-labels: threading
#include "framework/QNDTimer.h"

#include <gtest/gtest.h>

#include "FramePump.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDNotificationCenter.h"

namespace {

using quandor::QNDTimer;
using quandor::QNDTimerPool;

// One moved clock for the whole program, never destroyed: the timer thread may
// read the clock at any moment, also after a test ends.
engine::ManualClock* gClock = nullptr;
bool gTimersCreated = false;

class TimerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    engine::markMainThread();
    gClock = new engine::ManualClock(1700000000, 1000000);  // whole second 1000 exactly
    engine::setClock(gClock);
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TimerEnvironment);

using testsupport::deliver;

// Waits until the timer thread has completed two more turns of its loop, so at
// least one whole turn began after the call.
void waitForPoll() {
  QNDTimerPool* pool = QNDTimerPool::GetTimerPool();
  const auto start = pool->GetLoopCount();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pool->GetLoopCount() < start + 2) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the timer thread stopped turning";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Advances the moved clock, lets the timer thread poll, then runs a frame's delivery.
void advanceMs(int64_t ms) {
  gClock->advanceMs(ms);
  waitForPoll();
  deliver();
}

// A target that counts its calls and notes the whole second of each.
struct Target : engine::Object {
  void fire() {
    onMainThread = onMainThread && engine::isMainThread();
    firedAt.push_back(engine::clock().wholeSeconds());
    if (action) action();
  }
  std::vector<int64_t> firedAt;
  bool onMainThread = true;
  std::function<void()> action;
};
const engine::VoidHandler kFire = ENGINE_VOID_HANDLER(Target::fire);

// Must run before any timer exists in the process (each test runs in its own
// process under ctest; in a single run it comes first).
TEST(TimerPoolGate, NoTimerMeansTheThreadNeverPolls) {
  if (gTimersCreated) GTEST_SKIP() << "a timer already exists in this process";
  QNDTimerPool* pool = QNDTimerPool::GetTimerPool();
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  EXPECT_EQ(pool->GetLoopCount(), 0u);
}

class TimerPool : public ::testing::Test {
 protected:
  void SetUp() override {
    gTimersCreated = true;
    QNDTimerPool::GetTimerPool();  // made on the main thread, which it registers on
    deliver();
  }
  void TearDown() override {
    QNDTimer::ResumeTimer();
    for (QNDTimer* t : kept_) t->invalidate();
    waitForPoll();  // the pool drops the invalidated timers
    deliver();
    for (QNDTimer* t : kept_) t->release();
    for (Target* t : targets_) t->release();
  }
  Target* target() {
    targets_.push_back(new Target());
    return targets_.back();
  }
  // A main-thread timer, kept by the test as a component would keep it.
  QNDTimer* keep(QNDTimer* t) {
    t->retain();
    kept_.push_back(t);
    return t;
  }
  QNDTimer* mainTimer(double seconds, Target* t, bool repeat) {
    return keep(QNDTimer::setTimerWithDurationInMainThread(seconds, t, kFire, repeat));
  }
  static int64_t now() { return gClock->wholeSeconds(); }

  testsupport::LogCapture quiet_;  // each delivery logs a line; keep them off the console
  std::vector<QNDTimer*> kept_;
  std::vector<Target*> targets_;
};

// A one-shot timer of 5 s fires once, at the first poll in the fifth whole
// second after the one it was made in, wherever in that second it was made.
TEST_F(TimerPool, OneShotFiresOnceAtItsWholeSecond) {
  for (int64_t offsetMs : {0, 400, 999}) {
    SCOPED_TRACE(offsetMs);
    gClock->advanceMs(1000 - gClock->milliseconds() % 1000 + offsetMs);  // to offsetMs into a second
    const int64_t due = now() + 5;
    Target* t = target();
    bool invalidatedInside = false;
    QNDTimer* timer = mainTimer(5, t, false);
    t->action = [&] { invalidatedInside = timer->getCanInvalidate(); };
    advanceMs(5000 - offsetMs - 1);  // 1 ms before the due second
    EXPECT_TRUE(t->firedAt.empty());
    advanceMs(1);
    EXPECT_EQ(t->firedAt, std::vector<int64_t>{due});
    EXPECT_TRUE(invalidatedInside);
    EXPECT_TRUE(t->onMainThread);
    advanceMs(10000);
    EXPECT_EQ(t->firedAt.size(), 1u);
    EXPECT_EQ(timer->retainCount(), 1u) << "the pool let go of the fired timer";
  }
}

TEST_F(TimerPool, RepeatingTimerRearmsFromTheSecondItFiredUntilInvalidated) {
  Target* t = target();
  const int64_t start = now();
  QNDTimer* timer = mainTimer(3, t, true);
  advanceMs(3000);  // fires at start+3
  advanceMs(4000);  // seen late, at start+7: the next is due at start+10, not start+9
  advanceMs(2000);  // start+9: nothing
  EXPECT_EQ(t->firedAt, (std::vector<int64_t>{start + 3, start + 7}));
  advanceMs(1000);  // start+10
  EXPECT_EQ(t->firedAt.size(), 3u);
  EXPECT_EQ(timer->retainCount(), 2u) << "still held by the pool";
  timer->invalidate();
  advanceMs(3000);
  advanceMs(3000);
  EXPECT_EQ(t->firedAt.size(), 3u);
  EXPECT_EQ(timer->retainCount(), 1u) << "dropped from the pool after invalidate";
}

TEST_F(TimerPool, InvalidatedAfterItsExpiryWasPostedIsNotCalled) {
  Target* t = target();
  QNDTimer* timer = mainTimer(2, t, false);
  gClock->advanceSeconds(2);
  waitForPoll();  // expiry posted, not yet delivered
  timer->invalidate();
  deliver();
  EXPECT_TRUE(t->firedAt.empty());
}

TEST_F(TimerPool, PausedPoolExaminesNothingAndFiresOnceOnResume) {
  Target* t = target();
  const int64_t start = now();
  mainTimer(3, t, true);
  QNDTimer::PauseTimer();
  advanceMs(10000);
  EXPECT_TRUE(t->firedAt.empty());
  QNDTimer::ResumeTimer();
  waitForPoll();
  deliver();
  EXPECT_EQ(t->firedAt, std::vector<int64_t>{start + 10});
  advanceMs(2000);
  EXPECT_EQ(t->firedAt.size(), 1u);
  advanceMs(1000);
  EXPECT_EQ(t->firedAt, (std::vector<int64_t>{start + 10, start + 13}));
}

// Players set the device's clock back (or forward) to cheat daily bonuses;
// timers count elapsed time and do not move with it.
TEST_F(TimerPool, WallClockChangesDoNotMoveTimers) {
  Target* back = target();
  Target* forward = target();
  mainTimer(2, back, false);
  gClock->setUnixTime(gClock->unixTime() - 86400);
  advanceMs(2000);
  EXPECT_EQ(back->firedAt.size(), 1u);

  mainTimer(90, forward, false);
  gClock->setUnixTime(gClock->unixTime() + 86400);
  advanceMs(1000);
  EXPECT_TRUE(forward->firedAt.empty());
  advanceMs(89000);
  EXPECT_EQ(forward->firedAt.size(), 1u);
}

TEST_F(TimerPool, KeptOneShotInvalidatedAfterFiringIsHarmless) {
  Target* t = target();
  QNDTimer* timer = mainTimer(1, t, false);
  advanceMs(1000);
  ASSERT_EQ(t->firedAt.size(), 1u);
  timer->invalidate();
  advanceMs(1000);
  EXPECT_EQ(timer->retainCount(), 1u);
  EXPECT_EQ(t->firedAt.size(), 1u);
}

TEST_F(TimerPool, TimerCreatedInsideACallbackRunsLater) {
  Target* first = target();
  Target* second = target();
  const int64_t start = now();
  first->action = [&] { mainTimer(2, second, false); };
  mainTimer(1, first, false);
  advanceMs(1000);
  EXPECT_EQ(first->firedAt, std::vector<int64_t>{start + 1});
  advanceMs(1000);
  EXPECT_TRUE(second->firedAt.empty());
  advanceMs(1000);
  EXPECT_EQ(second->firedAt, std::vector<int64_t>{start + 3});
}

TEST_F(TimerPool, NullTargetFiresWithoutCalling) {
  QNDTimer* timer = keep(QNDTimer::setTimerWithDurationInMainThread(1, nullptr, kFire, false));
  advanceMs(1000);
  EXPECT_TRUE(timer->getCanInvalidate());
  EXPECT_EQ(timer->retainCount(), 1u);
}

TEST_F(TimerPool, TimerThreadTimerRunsOnTheTimerThreadWithoutADelivery) {
  Target* t = target();
  keep(QNDTimer::setTimerWithDuration(1, t, kFire, false));
  gClock->advanceSeconds(1);
  waitForPoll();  // no delivery: the timer thread itself called it
  ASSERT_EQ(t->firedAt.size(), 1u);
  EXPECT_FALSE(t->onMainThread);
}

// Timers made and invalidated from other threads while the pool polls and the
// main thread delivers: every timer invalidated before its time never fires.
TEST_F(TimerPool, CreateAndInvalidateFromOtherThreads) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::vector<Target*> ts;
  for (int i = 0; i < kThreads * kPerThread; ++i) ts.push_back(target());
  std::vector<QNDTimer*> made(ts.size(), nullptr);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k) {
    threads.emplace_back([&, k] {
      for (int i = 0; i < kPerThread; ++i) {
        const int n = k * kPerThread + i;
        QNDTimer* timer = QNDTimer::setTimerWithDurationInMainThread(1 + n % 3, ts[n], kFire, n % 2 == 0);
        timer->retain();
        if (n % 4 == 0) timer->invalidate();
        made[n] = timer;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (QNDTimer* timer : made) kept_.push_back(timer);
  advanceMs(3000);
  for (int n = 0; n < kThreads * kPerThread; ++n) {
    SCOPED_TRACE(n);
    if (n % 4 == 0) {
      EXPECT_TRUE(ts[n]->firedAt.empty());
    } else {
      EXPECT_GE(ts[n]->firedAt.size(), 1u);
    }
  }
}

// The one test against the real clock: a 2 s timer fires once, never before a
// whole second has passed, and within a bound that only catches a stalled pool.
TEST_F(TimerPool, RealClockOneShot) {
  engine::setClock(nullptr);
  Target* t = target();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration firedAfter{};
  t->action = [&] { firedAfter = std::chrono::steady_clock::now() - start; };
  mainTimer(2, t, false);
  while (t->firedAt.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    deliver();
  }
  engine::setClock(gClock);
  ASSERT_EQ(t->firedAt.size(), 1u);
  EXPECT_GT(firedAfter, std::chrono::seconds(1));
  EXPECT_LT(firedAfter, std::chrono::seconds(6));
}

}  // namespace
