// The step sequencer: named queues of asynchronous steps run one after another.
//
// A step is a start and a completion member function of one target. The work
// that a start function begins reports its outcome by the queue's name,
// ProcessCompleted(name) or ProcessFailed(name), never by a return value. Both
// only post a notification; at the next delivery the sequencer acts on it:
//  - completed: the head's completion function runs, the head is removed and
//    the next step starts (unless the queue is paused); after the last step the
//    queue is removed;
//  - failed: the head is started again. A step is started at most three times
//    in a row; the request for a fourth start posts
//    "ZPSequencedProcess_RetryCount_Exceeded" (object: an engine string with
//    the queue's name) instead, resets the step's count and starts nothing.
//    The next failure or start request starts it again with a fresh count.
// Outcomes for a name without a queue are ignored.
//
// Ownership: the controller retains its dictionary, the dictionary its queues,
// each queue its steps. A step does not retain its target: whoever queues a
// step keeps the target alive until the step completed or the queue was
// suspended. Start and completion functions always receive null.
//
// Threads: everything runs on the main thread, except ProcessCompleted and
// ProcessFailed, which only post and may be called from any thread once the
// controller exists (create it with GetInstance on the main thread first).
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "publisher/startup/SequencerNotifications.h"

namespace quandor {

// One queued step.
class ZPSequencedProcess : public engine::Object {
 public:
  ZPSequencedProcess(engine::Object* target, engine::ObjectHandler start, engine::ObjectHandler completion,
                     const std::string& sequenceName);

  // With a start count of 3: posts the retry-exceeded notification and resets
  // the count to 0. Otherwise adds 1 to the count and calls start(null).
  void StartProcess();
  // Calls completion(null).
  void ProcessCompleted();

  int getStartCount() const { return startCount_; }
  const std::string& getSequenceName() const { return sequenceName_; }

 private:
  int startCount_ = 0;
  engine::Object* target_;
  engine::ObjectHandler start_;
  engine::ObjectHandler completion_;
  std::string sequenceName_;
};

// One named queue: its steps, the number of steps ever added, a paused flag.
class ZPSequencesWrapper : public engine::Object {
 public:
  ZPSequencesWrapper();
  ~ZPSequencesWrapper() override;

  // Appends the step (retained) and adds 1 to the total.
  void AddProcess(ZPSequencedProcess* process);
  // True while at least one step is queued.
  bool HaveProcess() const;
  void PauseProcess() { paused_ = true; }
  void ResumeProcess() { paused_ = false; }
  bool isPaused() const { return paused_; }
  // 1 - (queued steps / total); 1 for a queue that never held a step.
  float GetProgress() const;
  // Starts the head step unless the queue is paused or empty.
  void StartWrapperProcess();
  // Runs the head's completion function while the head is still queued, then
  // removes that step. Nothing when the queue is empty.
  void CompletedWrapperProcess();

  engine::Array* getProcesses() const { return processes_; }
  float getTotal() const { return total_; }

 private:
  engine::Array* processes_;
  float total_ = 0;
  bool paused_ = false;
};

class ZPSequenceController : public engine::Object {
 public:
  static constexpr const char* kProcessCompleted = SequencerNotifications::kProcessCompleted;
  static constexpr const char* kProcessFailed = SequencerNotifications::kProcessFailed;
  static constexpr const char* kRetryCountExceeded = SequencerNotifications::kRetryCountExceeded;

  // The process-wide controller. The first call (main thread) builds it with an
  // empty dictionary and registers its two outcome observers. Never freed.
  static ZPSequenceController* GetInstance();

  virtual engine::Dictionary* getProcessDictionary() const { return processDictionary_; }
  // Retains the new dictionary and releases the old; nothing for the same one.
  virtual void setProcessDictionary(engine::Dictionary* dictionary);

  // Appends a step to the queue name, creating the queue when absent. Starts
  // nothing.
  void AddToSequencer(engine::Object* target, engine::ObjectHandler start, engine::ObjectHandler completion,
                      const std::string& name);
  // Starts the head of the queue name unless it is missing, empty or paused.
  void StartZPSequencedProcess(const std::string& name);
  // Any thread: report the outcome of the head step of the queue name.
  void ProcessCompleted(const std::string& name);
  void ProcessFailed(const std::string& name);
  // Removes the queue and every step left in it. Later outcomes for it are
  // ignored.
  void SuspendSequencer(const std::string& name);
  // Sets or clears the paused flag. Resuming starts nothing.
  void PauseSequencer(const std::string& name);
  void ResumeSequencer(const std::string& name);
  // True when the queue exists and holds at least one step.
  bool HaveSequence(const std::string& name) const;
  // 1 - (queued steps / steps ever added) of the queue; 1.0 when there is none.
  float GetProgress(const std::string& name) const;

  // The observers of the two outcome notifications (object: the name).
  void ProcessCompletedHandler(engine::Object* name);
  void ProcessFailedHandler(engine::Object* name);

 private:
  ZPSequenceController();
  ZPSequencesWrapper* wrapperFor(const std::string& name) const;

  engine::Dictionary* processDictionary_ = nullptr;
};

}  // namespace quandor

// ---- The plain sequencers
//
// Two older sequencers beside ZPSequenceController, quandor::SequenceController
// and pvp::SequenceController, with the same queues but no start counting,
// pausing or progress; their step functions take no argument. Both observe
// "SequenceController::ProcessCompleted" and "SequenceController::ProcessFailed"
// (object: the queue's name), so an outcome reported through either reaches
// the queue of that name in both. Main thread only, except the two posts.

namespace quandor {
namespace plain {

class SequencedProcess : public engine::Object {
 public:
  SequencedProcess(engine::Object* target, engine::VoidHandler start, engine::VoidHandler completion,
                   const std::string& name);
  void StartProcess();
  void ProcessCompleted();
  const std::string& getName() const { return name_; }

 private:
  engine::Object* target_;  // not retained
  engine::VoidHandler start_;
  engine::VoidHandler completion_;
  std::string name_;
};

class SequenceController : public engine::Object {
 public:
  static constexpr const char* kProcessCompleted = SequencerNotifications::kPlainProcessCompleted;
  static constexpr const char* kProcessFailed = SequencerNotifications::kPlainProcessFailed;

  SequenceController();
  ~SequenceController() override;

  // Appends a step to the queue name (an engine array of steps), creating it
  // when absent. Starts nothing.
  void AddToSequencer(engine::Object* target, engine::VoidHandler start, engine::VoidHandler completion,
                      const std::string& name);
  // False for a missing or empty queue; otherwise starts the head step and
  // then registers the two outcome observers (once).
  bool StartSequencedProcess(const std::string& name);
  void ProcessCompleted(const std::string& name);
  void ProcessFailed(const std::string& name);
  void SuspendSequencer(const std::string& name);

  // Completed: the head's completion runs and the head is removed; the next
  // step starts, or the emptied queue is removed. Failed: the head starts again.
  void ProcessCompletedHandler(engine::Object* name);
  void ProcessFailedHandler(engine::Object* name);

 private:
  engine::Array* queueFor(const std::string& name) const;
  engine::Dictionary* dictionary_;
};

}  // namespace plain

using SequencedProcess = plain::SequencedProcess;

class SequenceController : public plain::SequenceController {
 public:
  // The process-wide controller, created on first use and never freed.
  static SequenceController* getInstance();
};

}  // namespace quandor

namespace pvp {

using SequencedProcess = quandor::plain::SequencedProcess;

class SequenceController : public quandor::plain::SequenceController {
 public:
  // The process-wide controller, created on first use and never freed.
  static SequenceController* getInstance();
};

}  // namespace pvp
