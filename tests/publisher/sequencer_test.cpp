// test-labels: threading
// The step sequencer: start counts and the retry-exceeded notice, order and
// progress, pausing, suspension, outcomes by name and from other threads.
#include "FramePump.h"
#include "publisher/startup/ZPSequenceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDNotificationCenter.h"

namespace {

using quandor::ZPSequenceController;

std::vector<std::string> gLog;

// A step target: logs "start:<tag>" and "done:<tag>", and runs optional hooks.
class Step : public engine::Object {
 public:
  explicit Step(std::string tag) : tag_(std::move(tag)) {}
  void Start(engine::Object* arg) {
    EXPECT_EQ(arg, nullptr);
    gLog.push_back("start:" + tag_);
    if (onStart) onStart();
  }
  void Done(engine::Object* arg) {
    EXPECT_EQ(arg, nullptr);
    gLog.push_back("done:" + tag_);
    if (onDone) onDone();
  }
  // The plain sequencers' step functions take no argument.
  void StartPlain() { gLog.push_back("start:" + tag_); }
  void DonePlain() { gLog.push_back("done:" + tag_); }
  std::function<void()> onStart, onDone;

 private:
  std::string tag_;
};

// Records the names that ran out of retries.
class RetryWatcher : public engine::Object {
 public:
  void Exceeded(engine::Object* name) {
    auto* text = dynamic_cast<engine::String*>(name);
    names.push_back(text ? text->text() : "<none>");
  }
  std::vector<std::string> names;
};

class Sequencer : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    gLog.clear();
    seq = ZPSequenceController::GetInstance();
    watcher = new RetryWatcher();
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        watcher, ENGINE_OBJECT_HANDLER(RetryWatcher::Exceeded), ZPSequenceController::kRetryCountExceeded);
  }
  void TearDown() override {
    testsupport::deliver();
    for (const std::string& name : names) seq->SuspendSequencer(name);
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(
        watcher, ZPSequenceController::kRetryCountExceeded);
    watcher->release();
    for (Step* s : steps) s->release();
    engine::AutoreleasePool::instance().drain();
  }
  Step* add(const std::string& name, const std::string& tag) {
    auto* s = new Step(tag);
    steps.push_back(s);
    names.push_back(name);
    seq->AddToSequencer(s, ENGINE_OBJECT_HANDLER(Step::Start), ENGINE_OBJECT_HANDLER(Step::Done), name);
    return s;
  }

  ZPSequenceController* seq = nullptr;
  RetryWatcher* watcher = nullptr;
  std::vector<Step*> steps;
  std::vector<std::string> names;
};

TEST_F(Sequencer, AFailingStepStartsAtMostThreeTimesThenAnnouncesAndStartsAfreshOnRequest) {
  add("retry", "a");
  add("retry", "b");
  seq->StartZPSequencedProcess("retry");
  ASSERT_EQ(gLog, std::vector<std::string>{"start:a"});

  struct Row {
    const char* action;  // "fail" or "start"
    int starts;          // starts of "a" so far
    int exceeded;        // retry-exceeded notices so far
    int count;           // the head's start count afterwards
  };
  const Row rows[] = {
      {"fail", 2, 0, 2},  {"fail", 3, 0, 3},
      {"fail", 3, 1, 0},  // the fourth start request: notice, count reset, nothing started
      {"fail", 4, 1, 1},  // a later failure starts it with a fresh count
      {"fail", 5, 1, 2},  {"fail", 6, 1, 3},
      {"start", 6, 2, 0},  // a start request counts the same
      {"start", 7, 2, 1},
  };
  auto* wrapper =
      dynamic_cast<quandor::ZPSequencesWrapper*>(seq->getProcessDictionary()->objectForKey("retry"));
  ASSERT_NE(wrapper, nullptr);
  auto head = [&] {
    return static_cast<quandor::ZPSequencedProcess*>(wrapper->getProcesses()->objectAtIndex(0));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.action) + " -> starts " + std::to_string(row.starts));
    if (std::string(row.action) == "fail") {
      seq->ProcessFailed("retry");
      testsupport::deliver();  // the failure is delivered: the head is started again (or the notice posted)
    } else {
      seq->StartZPSequencedProcess("retry");
    }
    testsupport::deliver();  // a notice posted during the delivery arrives here
    EXPECT_EQ(static_cast<int>(std::count(gLog.begin(), gLog.end(), "start:a")), row.starts);
    EXPECT_EQ(static_cast<int>(watcher->names.size()), row.exceeded);
    EXPECT_EQ(head()->getStartCount(), row.count);
  }
  EXPECT_EQ(watcher->names, (std::vector<std::string>{"retry", "retry"})) << "the notice carries the name";
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "done:a"), 0) << "a failure never completes";

  // The retried step then completes and the next one starts with its own count.
  seq->ProcessCompleted("retry");
  testsupport::deliver();
  EXPECT_EQ(gLog.back(), "start:b");
  EXPECT_EQ(head()->getStartCount(), 1);
}

TEST_F(Sequencer, StepsRunInOrderOneDeliveryApartWithProgress) {
  const int n = 4;
  std::vector<float> seen;
  for (int k = 1; k <= n; ++k) {
    Step* s = add("order", std::to_string(k));
    s->onDone = [&] { seen.push_back(seq->GetProgress("order")); };
  }
  EXPECT_FLOAT_EQ(seq->GetProgress("order"), 0.0f);
  EXPECT_TRUE(seq->HaveSequence("order"));
  EXPECT_TRUE(gLog.empty()) << "adding starts nothing";

  seq->StartZPSequencedProcess("order");
  for (int k = 1; k <= n; ++k) {
    EXPECT_EQ(gLog.back(), "start:" + std::to_string(k));
    seq->ProcessCompleted("order");
    EXPECT_EQ(gLog.back(), "start:" + std::to_string(k)) << "nothing happens before the delivery";
    testsupport::deliver();
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:1", "done:1", "start:2", "done:2", "start:3", "done:3",
                                            "start:4", "done:4"}));
  // Inside the k-th completion the completed step is still queued: 1 - (n-k+1)/n.
  ASSERT_EQ(seen.size(), 4u);
  for (int k = 1; k <= n; ++k) EXPECT_FLOAT_EQ(seen[k - 1], 1.0f - float(n - k + 1) / n) << "step " << k;
  EXPECT_FALSE(seq->HaveSequence("order")) << "the queue is removed after its last step";
  EXPECT_FLOAT_EQ(seq->GetProgress("order"), 1.0f);
  EXPECT_EQ(seq->getProcessDictionary()->objectForKey("order"), nullptr);
}

TEST_F(Sequencer, NineteenStepQueueStartsAtZeroProgressAndAddedStepsRaiseTheTotal) {
  for (int k = 0; k < 19; ++k) add("nineteen", "s" + std::to_string(k));
  EXPECT_FLOAT_EQ(seq->GetProgress("nineteen"), 0.0f);

  add("grow", "a");
  add("grow", "b");
  seq->StartZPSequencedProcess("grow");
  seq->ProcessCompleted("grow");
  testsupport::deliver();
  EXPECT_FLOAT_EQ(seq->GetProgress("grow"), 0.5f);
  add("grow", "c");  // added while the queue runs: goes to its end
  EXPECT_FLOAT_EQ(seq->GetProgress("grow"), 1.0f - 2.0f / 3.0f);
  seq->ProcessCompleted("grow");
  testsupport::deliver();
  seq->ProcessCompleted("grow");
  testsupport::deliver();
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:a", "done:a", "start:b", "done:b", "start:c", "done:c"}));
}

TEST_F(Sequencer, PausedQueueCompletesItsHeadButStartsNothingUntilAskedAgain) {
  add("pause", "a");
  add("pause", "b");
  seq->StartZPSequencedProcess("pause");
  seq->PauseSequencer("pause");

  seq->ProcessCompleted("pause");
  testsupport::deliver();
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:a", "done:a"})) << "completion runs, the next waits";
  EXPECT_FLOAT_EQ(seq->GetProgress("pause"), 0.5f) << "the head was removed";

  seq->ProcessFailed("pause");
  testsupport::deliver();
  seq->StartZPSequencedProcess("pause");
  EXPECT_EQ(gLog.size(), 2u) << "a paused queue starts nothing, on failure or on request";

  seq->ResumeSequencer("pause");
  testsupport::deliver();
  EXPECT_EQ(gLog.size(), 2u) << "resuming alone starts nothing";
  seq->StartZPSequencedProcess("pause");
  EXPECT_EQ(gLog.back(), "start:b");
}

TEST_F(Sequencer, OutcomesForNamesWithoutQueueAreIgnored) {
  add("present", "a");
  seq->StartZPSequencedProcess("present");
  for (const char* name : {"absent", "", "Present"}) {
    seq->ProcessCompleted(name);
    seq->ProcessFailed(name);
    seq->StartZPSequencedProcess(name);
    seq->PauseSequencer(name);
    seq->ResumeSequencer(name);
    seq->SuspendSequencer(name);
    EXPECT_FALSE(seq->HaveSequence(name));
    EXPECT_FLOAT_EQ(seq->GetProgress(name), 1.0f);
  }
  testsupport::deliver();
  EXPECT_EQ(gLog, std::vector<std::string>{"start:a"});
  EXPECT_TRUE(seq->HaveSequence("present"));
}

TEST_F(Sequencer, SuspendedQueueIgnoresTheRunningStepsLaterOutcome) {
  add("gone", "a");
  add("gone", "b");
  seq->StartZPSequencedProcess("gone");
  seq->SuspendSequencer("gone");
  EXPECT_FALSE(seq->HaveSequence("gone"));
  seq->ProcessCompleted("gone");
  seq->ProcessFailed("gone");
  testsupport::deliver();
  EXPECT_EQ(gLog, std::vector<std::string>{"start:a"});

  // A queue of the same name built later starts from scratch.
  add("gone", "c");
  EXPECT_FLOAT_EQ(seq->GetProgress("gone"), 0.0f);
  seq->StartZPSequencedProcess("gone");
  EXPECT_EQ(gLog.back(), "start:c");
}

TEST_F(Sequencer, CompletionFunctionMaySuspendOrRebuildItsOwnQueue) {
  // Suspending from inside the completion: the removed queue is not touched
  // again and its next step never starts.
  Step* a = add("self", "a");
  add("self", "b");
  a->onDone = [&] { seq->SuspendSequencer("self"); };
  seq->StartZPSequencedProcess("self");
  seq->ProcessCompleted("self");
  testsupport::deliver();
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:a", "done:a"}));
  EXPECT_FALSE(seq->HaveSequence("self"));

  // Replacing it with a new queue of the same name: the new queue is left
  // alone (its first step is not removed or started by the old completion).
  gLog.clear();
  Step* c = add("self", "c");
  add("self", "d");
  c->onDone = [&] {
    seq->SuspendSequencer("self");
    add("self", "e");
  };
  seq->StartZPSequencedProcess("self");
  seq->ProcessCompleted("self");
  testsupport::deliver();
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:c", "done:c"}));
  EXPECT_TRUE(seq->HaveSequence("self"));
  EXPECT_FLOAT_EQ(seq->GetProgress("self"), 0.0f);
  seq->StartZPSequencedProcess("self");
  EXPECT_EQ(gLog.back(), "start:e");
}

TEST_F(Sequencer, QueuesAreIndependentAndOutcomesMayComeSynchronouslyOrFromAnotherThread) {
  Step* x = add("x", "x1");
  add("x", "x2");
  add("y", "y1");
  add("y", "y2");
  // x1 reports at once from its start function; x2 reports from a thread.
  x->onStart = [&] { seq->ProcessCompleted("x"); };
  seq->StartZPSequencedProcess("x");
  seq->StartZPSequencedProcess("y");
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:x1", "start:y1"}));
  testsupport::deliver();
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:x1", "start:y1", "done:x1", "start:x2"}));

  std::thread worker([&] {
    seq->ProcessFailed("y");
    seq->ProcessCompleted("x");
  });
  worker.join();
  testsupport::deliver();
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"start:x1", "start:y1", "done:x1", "start:x2", "start:y1", "done:x2"}));
  EXPECT_FALSE(seq->HaveSequence("x"));
  EXPECT_TRUE(seq->HaveSequence("y"));
}

TEST_F(Sequencer, PlainSequencersRetryWithoutLimitAndShareTheirOutcomeNames) {
  quandor::plain::SequenceController* controllers[] = {quandor::SequenceController::getInstance(),
                                                       pvp::SequenceController::getInstance()};
  for (quandor::plain::SequenceController* plain : controllers) {
    gLog.clear();
    auto* a = new Step("a");
    auto* b = new Step("b");
    steps.push_back(a);
    steps.push_back(b);
    EXPECT_FALSE(plain->StartSequencedProcess("plain")) << "no queue yet";
    plain->AddToSequencer(a, ENGINE_VOID_HANDLER(Step::StartPlain), ENGINE_VOID_HANDLER(Step::DonePlain),
                          "plain");
    plain->AddToSequencer(b, ENGINE_VOID_HANDLER(Step::StartPlain), ENGINE_VOID_HANDLER(Step::DonePlain),
                          "plain");
    EXPECT_TRUE(gLog.empty());
    EXPECT_TRUE(plain->StartSequencedProcess("plain"));
    for (int i = 0; i < 5; ++i) {
      plain->ProcessFailed("plain");
      testsupport::deliver();
    }
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "start:a"), 6) << "no start limit";
    testsupport::deliver();
    EXPECT_TRUE(watcher->names.empty());

    plain->ProcessCompleted("plain");
    testsupport::deliver();
    EXPECT_EQ(gLog.back(), "start:b");
    plain->ProcessCompleted("plain");
    testsupport::deliver();
    EXPECT_EQ(gLog.back(), "done:b");
    EXPECT_FALSE(plain->StartSequencedProcess("plain")) << "the emptied queue is removed";
  }

  // Both observe the same names: an outcome reported through one reaches the
  // other's queue of that name.
  gLog.clear();
  quandor::SequenceController::getInstance()->AddToSequencer(steps[0], ENGINE_VOID_HANDLER(Step::StartPlain),
                                                             ENGINE_VOID_HANDLER(Step::DonePlain), "shared");
  ASSERT_TRUE(quandor::SequenceController::getInstance()->StartSequencedProcess("shared"));
  pvp::SequenceController::getInstance()->ProcessCompleted("shared");
  testsupport::deliver();
  EXPECT_EQ(gLog, (std::vector<std::string>{"start:a", "done:a"}));

  // Suspending drops the queue; its later outcome is ignored.
  pvp::SequenceController* p = pvp::SequenceController::getInstance();
  p->AddToSequencer(steps[1], ENGINE_VOID_HANDLER(Step::StartPlain), ENGINE_VOID_HANDLER(Step::DonePlain),
                    "cut");
  ASSERT_TRUE(p->StartSequencedProcess("cut"));
  p->SuspendSequencer("cut");
  p->ProcessCompleted("cut");
  testsupport::deliver();
  EXPECT_EQ(gLog.back(), "start:b");
  EXPECT_FALSE(p->StartSequencedProcess("cut"));
}

}  // namespace
