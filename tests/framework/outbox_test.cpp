// test-labels: threading
// The persistent outbox with a scripted owner: one post at a time, the three
// verdicts, back-off, refusals counted across restarts, the cap, ids, the
// post time-out, and items stored by a version without the outbox's
// bookkeeping.
#include "framework/QNDOutbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OutboxItems.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::QNDOutbox;
using quandor::QNDUserDefaults;
using Verdict = QNDOutbox::Verdict;

constexpr const char* kKey = "TestOutboxQueue";

engine::Dictionary* item(const std::string& text) { return testsupport::outboxItem(text); }
std::string textOf(engine::Object* o) { return testsupport::outboxItemText(o); }

struct Post {
  std::string id;
  std::string text;
  int attempt;
};

class Outbox : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    timertest::pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/", "OutboxTest/1.0"));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
  }
  void TearDown() override {
    engine::safeRelease(outbox_);
    QNDUserDefaults::discardForTesting();
  }

  // A new outbox on the stored items, as a restart makes it.
  QNDOutbox* make(QNDOutbox::Options options = {}) {
    engine::safeRelease(outbox_);
    options.storeKey = kKey;
    options.logName = "TestOutbox";
    outbox_ = new QNDOutbox(
        options,
        [this](const std::string& id, engine::Dictionary* p, int attempt) {
          posts_.push_back({id, textOf(p), attempt});
        },
        [this] { ++empties_; });
    return outbox_;
  }
  static void restartStore() { QNDUserDefaults::discardForTesting(); }

  // Moves the clock on and runs frames until the timers due have fired.
  void advance(engine::ManualClock& clock, int seconds) {
    clock.advanceSeconds(seconds);
    for (int i = 0; i < 3; ++i) {
      timertest::awaitTwoTurns(quandor::QNDTimerPool::GetTimerPool(), 50);
      quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
    }
  }
  std::vector<std::string> storedTexts() {
    std::vector<std::string> out;
    auto* stored = dynamic_cast<engine::Array*>(QNDUserDefaults::standardUserDefaults()->getObject(kKey));
    if (stored)
      for (engine::Object* o : *stored) out.push_back(textOf(o));
    return out;
  }

  testsupport::TempDir dir_;
  QNDOutbox* outbox_ = nullptr;
  std::vector<Post> posts_;
  int empties_ = 0;
};

TEST_F(Outbox, PostsOneAtATimeInOrderAndOnlyOnceStarted) {
  QNDOutbox* box = make();
  EXPECT_TRUE(box->Add(item("a")));
  EXPECT_TRUE(box->Add(item("b")));
  EXPECT_TRUE(posts_.empty());
  box->Start();
  ASSERT_EQ(posts_.size(), 1u);
  EXPECT_EQ(posts_[0].text, "a");
  box->Start();  // a second start while one is in flight posts nothing
  box->Add(item("c"));
  EXPECT_EQ(posts_.size(), 1u);
  EXPECT_TRUE(box->Finish(posts_[0].attempt, Verdict::Delivered));
  ASSERT_EQ(posts_.size(), 2u);
  EXPECT_EQ(posts_[1].text, "b");
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(box->FinishCurrent(Verdict::Delivered));
  EXPECT_TRUE(box->FinishCurrent(Verdict::Delivered));
  EXPECT_EQ(posts_.size(), 3u);
  EXPECT_EQ(box->count(), 0u);
  EXPECT_EQ(empties_, 1);
  EXPECT_FALSE(box->FinishCurrent(Verdict::Delivered));  // nothing in flight
  // An item added to an idle, started, empty outbox goes at once.
  box->Add(item("d"));
  ASSERT_EQ(posts_.size(), 4u);
  EXPECT_EQ(posts_[3].text, "d");
}

TEST_F(Outbox, FailuresBackOffDoublingToTheMaximumAndAStartCutsTheWaitShort) {
  timertest::MovedClock clock;
  QNDOutbox* box = make();
  box->Add(item("a"));
  box->Start();
  const int expected[] = {30, 60, 120, 240, 480, 600, 600};
  for (int seconds : expected) {
    std::size_t before = posts_.size();
    ASSERT_TRUE(box->FinishCurrent(Verdict::Failed));
    EXPECT_EQ(box->retrySeconds(), seconds);
    advance(clock.clock(), seconds - 2);
    EXPECT_EQ(posts_.size(), before) << "sent again before the back-off of " << seconds << " s ended";
    advance(clock.clock(), 3);
    ASSERT_EQ(posts_.size(), before + 1) << "not sent again after " << seconds << " s";
  }
  EXPECT_EQ(box->count(), 1u);
  ASSERT_TRUE(box->FinishCurrent(Verdict::Failed));
  box->Start();
  EXPECT_EQ(posts_.size(), 9u);
  ASSERT_TRUE(box->FinishCurrent(Verdict::Delivered));
  EXPECT_EQ(box->retrySeconds(), 0);
  // The timer of the cut-short wait does not post again later.
  box->Add(item("b"));
  ASSERT_TRUE(box->FinishCurrent(Verdict::Delivered));
  advance(clock.clock(), 700);
  EXPECT_EQ(posts_.size(), 10u);
}

// Refusals count across restarts; at the bound the item is set aside and the
// next goes at once. Failures never set an item aside.
TEST_F(Outbox, AnItemRefusedTheBoundedNumberOfTimesIsSetAsideAlsoAcrossRestarts) {
  timertest::MovedClock clock;
  testsupport::LogCapture log;
  QNDOutbox* box = make();
  box->Add(item("refused"));
  box->Add(item("next"));
  box->Start();
  const std::string refusedId = posts_[0].id;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(box->FinishCurrent(Verdict::Failed));
    box->Start();
  }
  ASSERT_TRUE(box->FinishCurrent(Verdict::Refused));
  EXPECT_EQ(box->refusalsAt(0), 1);
  EXPECT_EQ(box->count(), 2u);
  advance(clock.clock(), box->retrySeconds() + 1);
  ASSERT_TRUE(box->FinishCurrent(Verdict::Refused));

  restartStore();  // the process ends with two refusals stored
  box = make();
  ASSERT_EQ(box->count(), 2u);
  EXPECT_EQ(box->idAt(0), refusedId);
  EXPECT_EQ(box->refusalsAt(0), 2);
  EXPECT_EQ(box->refusalsAt(1), 0);
  box->Start();
  EXPECT_EQ(posts_.back().text, "refused");
  ASSERT_TRUE(box->FinishCurrent(Verdict::Refused));
  EXPECT_EQ(posts_.back().text, "next");
  EXPECT_TRUE(log.contains("[TestOutbox] item " + refusedId + " refused 3 times: set aside"));
  ASSERT_TRUE(box->FinishCurrent(Verdict::Delivered));
  EXPECT_TRUE(storedTexts().empty());
}

TEST_F(Outbox, IdsAreUniqueAndAGivenIdIsQueuedOnce) {
  QNDOutbox* box = make();
  EXPECT_TRUE(box->Add(item("a"), "tx-1"));
  EXPECT_FALSE(box->Add(item("again"), "tx-1"));
  EXPECT_FALSE(box->Add(nullptr));
  EXPECT_TRUE(box->Add(item("b")));
  EXPECT_TRUE(box->Add(item("c")));
  ASSERT_EQ(box->count(), 3u);
  EXPECT_EQ(box->idAt(0), "tx-1");
  EXPECT_NE(box->idAt(1), box->idAt(2));
  const std::string second = box->idAt(1);
  restartStore();
  box = make();  // ids survive a restart, and new ones do not meet them
  EXPECT_EQ(box->idAt(0), "tx-1");
  EXPECT_EQ(box->idAt(1), second);
  box->Add(item("d"));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(box->idAt(3), box->idAt(i));
  box->Start();
  EXPECT_EQ(posts_[0].id, "tx-1");
}

TEST_F(Outbox, BeyondTheCapTheOldestWaitingItemIsDroppedNeverTheOneInFlight) {
  QNDOutbox::Options options;
  options.maxItems = 3;
  QNDOutbox* box = make(options);
  for (const char* t : {"a", "b", "c", "d"}) box->Add(item(t));
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"b", "c", "d"}));
  box->Start();
  EXPECT_EQ(posts_[0].text, "b");
  box->Add(item("e"));
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"b", "d", "e"}));
  ASSERT_TRUE(box->FinishCurrent(Verdict::Delivered));
  EXPECT_EQ(posts_[1].text, "d");
}

// A post that never answers counts as failed after the time-out; its late
// verdict then changes nothing, not even the next attempt's.
TEST_F(Outbox, APostWithoutAnAnswerTimesOutAndItsLateVerdictIsIgnored) {
  timertest::MovedClock clock;
  QNDOutbox::Options options;
  options.postTimeoutSeconds = 10;
  QNDOutbox* box = make(options);
  box->Add(item("a"));
  box->Start();
  advance(clock.clock(), 11);
  EXPECT_FALSE(box->inFlight());
  EXPECT_EQ(box->retrySeconds(), 30);
  EXPECT_FALSE(box->Finish(posts_[0].attempt, Verdict::Delivered));
  EXPECT_EQ(box->count(), 1u);
  advance(clock.clock(), 31);
  ASSERT_EQ(posts_.size(), 2u);
  EXPECT_FALSE(box->Finish(posts_[0].attempt, Verdict::Delivered));
  EXPECT_TRUE(box->inFlight());
  EXPECT_TRUE(box->Finish(posts_[1].attempt, Verdict::Delivered));
  EXPECT_EQ(box->count(), 0u);
}

// Items stored as a plain array of dictionaries (an older version, with no
// bookkeeping beside them) load and go; entries that are not dictionaries are
// dropped; bookkeeping that does not fit the items is not trusted.
TEST_F(Outbox, ItemsStoredWithoutBookkeepingLoad) {
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  engine::Array* stored = engine::Array::create();
  stored->addObject(item("old 1"));
  stored->addObject(quandor::QNDString::createWithString("not an item"));
  stored->addObject(item("old 2"));
  settings->setObject(stored, kKey);
  engine::Array* meta = engine::Array::create();
  engine::Dictionary* entry = engine::Dictionary::create();
  entry->setObject(quandor::QNDString::createWithString("stale"), "id");
  entry->setObject(quandor::QNDString::createWithInt(2), "refusals");
  meta->addObject(entry);
  settings->setObject(meta, std::string(kKey) + ".outbox");
  settings->synchronize();
  restartStore();

  QNDOutbox* box = make();
  ASSERT_EQ(box->count(), 2u);
  EXPECT_NE(box->idAt(0), "stale");
  EXPECT_EQ(box->refusalsAt(0), 0);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"old 1", "old 2"}));
  box->Start();
  ASSERT_TRUE(box->FinishCurrent(Verdict::Delivered));
  ASSERT_EQ(posts_.size(), 2u);
  EXPECT_EQ(posts_[1].text, "old 2");
}

}  // namespace
