/*
 * Runs named queues of asynchronous steps, with the notification centre carrying outcomes back to
 * the controllers. Adding a step merely stores it; a separate start call runs the head, and from
 * then on the completed handler moves the queue forward by running the head's completion, removing
 * it and starting the next. ZPSequenceController wraps its queues in an object that adds a retry
 * cap, a pause flag and progress, while the plain controllers keep bare arrays. The completed
 * handlers hold their own references, since a completion function may remove the queue being
 * worked on.
 */
#include "publisher/startup/ZPSequenceController.h"

#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

namespace {

constexpr int kMaxStarts = 3;

void postName(const char* notification, const std::string& name) {
  auto* text = new engine::String(name);
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(notification, text);
  text->release();
}

// Null or an object of another type gives an empty name instead of a failed cast. The text is
// returned by value, so it stays usable after the notification's object is gone.
std::string nameOf(engine::Object* object) {
  auto* text = dynamic_cast<engine::String*>(object);
  return text ? text->text() : std::string();
}

}  // namespace

// ---- ZPSequencedProcess

ZPSequencedProcess::ZPSequencedProcess(engine::Object* target, engine::ObjectHandler start,
                                       engine::ObjectHandler completion, const std::string& sequenceName)
    : target_(target), start_(start), completion_(completion), sequenceName_(sequenceName) {}

void ZPSequencedProcess::StartProcess() {
  // Tested before counting: requests that find 0, 1 or 2 start the step, and the one that finds 3
  // reports and resets. The step stays at the head of its queue, so the queue waits there until it
  // is started again or suspended.
  if (startCount_ == kMaxStarts) {
    postName(ZPSequenceController::kRetryCountExceeded, sequenceName_);
    startCount_ = 0;
    return;
  }
  // Counted before the call, so a start function that leads straight back here already sees its
  // own start. A step without a target or start function uses up a start too.
  ++startCount_;
  if (target_ && start_) (target_->*start_)(nullptr);
}

void ZPSequencedProcess::ProcessCompleted() {
  if (target_ && completion_) (target_->*completion_)(nullptr);
}

// ---- ZPSequencesWrapper

ZPSequencesWrapper::ZPSequencesWrapper() : processes_(engine::Array::createRetained()) {}

ZPSequencesWrapper::~ZPSequencesWrapper() { processes_->release(); }

void ZPSequencesWrapper::AddProcess(ZPSequencedProcess* process) {
  if (!process) return;
  processes_->addObject(process);
  // Not lowered when a step is removed, because GetProgress measures against it.
  total_ += 1;
}

bool ZPSequencesWrapper::HaveProcess() const { return !processes_->empty(); }

// With 4 steps added and 1 still queued this gives 1 - 1/4 = 0.75. Progress can fall: 2 added and
// 1 left is 0.5, but adding 2 more leaves 3 of 4 queued, so 0.25. The guard avoids dividing by
// zero.
float ZPSequencesWrapper::GetProgress() const {
  if (total_ <= 0) return 1.0f;
  return 1.0f - static_cast<float>(processes_->count()) / total_;
}

void ZPSequencesWrapper::StartWrapperProcess() {
  // A start requested during a pause is dropped, not remembered, and does not count as a try.
  // After resuming, someone has to request the start again.
  if (paused_) return;
  auto* head = static_cast<ZPSequencedProcess*>(processes_->objectAtIndex(0));
  if (head) head->StartProcess();
}

void ZPSequencesWrapper::CompletedWrapperProcess() {
  auto* head = static_cast<ZPSequencedProcess*>(processes_->objectAtIndex(0));
  if (!head) return;
  // The completion function may suspend this queue or add to it; the step
  // stays alive across the call, and only that step is removed afterwards.
  head->retain();
  // Runs even when the queue is paused. The head still counts as queued here, so progress read
  // from inside the function does not yet include it.
  head->ProcessCompleted();
  processes_->removeObject(head);
  head->release();
}

// ---- ZPSequenceController

ZPSequenceController::ZPSequenceController() : processDictionary_(engine::Dictionary::createRetained()) {}

ZPSequenceController* ZPSequenceController::GetInstance() {
  // The lambda runs once, on the first call, so the two observers are registered before a caller
  // gets the controller and can report through it.
  static ZPSequenceController* instance = [] {
    auto* controller = new ZPSequenceController();
    auto* centre = QNDNotificationCenter::sharedNotificationCenter();
    centre->addObserver(controller, ENGINE_OBJECT_HANDLER(ZPSequenceController::ProcessCompletedHandler),
                        kProcessCompleted);
    centre->addObserver(controller, ENGINE_OBJECT_HANDLER(ZPSequenceController::ProcessFailedHandler),
                        kProcessFailed);
    return controller;
  }();
  return instance;
}

// Null is accepted: lookups then find no queue, and the next AddToSequencer creates a new
// dictionary.
void ZPSequenceController::setProcessDictionary(engine::Dictionary* dictionary) {
  engine::assignRetained(processDictionary_, dictionary);
}

// Null for an unknown name or an entry of another type. The result is not retained for the caller,
// so code that runs step functions must retain it first.
ZPSequencesWrapper* ZPSequenceController::wrapperFor(const std::string& name) const {
  if (!processDictionary_) return nullptr;
  return dynamic_cast<ZPSequencesWrapper*>(processDictionary_->objectForKey(name));
}

void ZPSequenceController::AddToSequencer(engine::Object* target, engine::ObjectHandler start,
                                          engine::ObjectHandler completion, const std::string& name) {
  if (!processDictionary_) setProcessDictionary(engine::Dictionary::create());
  ZPSequencesWrapper* wrapper = wrapperFor(name);
  if (!wrapper) {
    wrapper = new ZPSequencesWrapper();
    processDictionary_->setObject(wrapper, name);
    // From here the dictionary's reference keeps the queue alive for the AddProcess call below.
    wrapper->release();
  }
  auto* process = new ZPSequencedProcess(target, start, completion, name);
  wrapper->AddProcess(process);
  process->release();
}

// Nothing records that the head is already running: a second call starts it again and uses up
// another of its tries.
void ZPSequenceController::StartZPSequencedProcess(const std::string& name) {
  ZPSequencesWrapper* wrapper = wrapperFor(name);
  if (wrapper) wrapper->StartWrapperProcess();
}

void ZPSequenceController::ProcessCompleted(const std::string& name) { postName(kProcessCompleted, name); }

void ZPSequenceController::ProcessFailed(const std::string& name) { postName(kProcessFailed, name); }

// The total, the paused flag and the steps' start counts go with the queue, so one added later
// under the same name begins afresh.
void ZPSequenceController::SuspendSequencer(const std::string& name) {
  if (processDictionary_) processDictionary_->removeObjectForKey(name);
}

void ZPSequenceController::PauseSequencer(const std::string& name) {
  if (ZPSequencesWrapper* wrapper = wrapperFor(name)) wrapper->PauseProcess();
}

void ZPSequenceController::ResumeSequencer(const std::string& name) {
  if (ZPSequencesWrapper* wrapper = wrapperFor(name)) wrapper->ResumeProcess();
}

bool ZPSequenceController::HaveSequence(const std::string& name) const {
  ZPSequencesWrapper* wrapper = wrapperFor(name);
  return wrapper && wrapper->HaveProcess();
}

float ZPSequenceController::GetProgress(const std::string& name) const {
  ZPSequencesWrapper* wrapper = wrapperFor(name);
  return wrapper ? wrapper->GetProgress() : 1.0f;
}

void ZPSequenceController::ProcessCompletedHandler(engine::Object* object) {
  const std::string name = nameOf(object);
  ZPSequencesWrapper* wrapper = wrapperFor(name);
  if (!wrapper) return;
  // Kept alive across the completion function, which may suspend the queue
  // (or replace it with a new one of the same name).
  wrapper->retain();
  wrapper->CompletedWrapperProcess();
  // Compares identity, not just presence. If the completion function suspended the queue and built
  // another of the same name, the new one is neither started nor removed here. HaveProcess is
  // asked afterwards, so a step appended by the completion function to the old queue is started
  // now.
  if (wrapperFor(name) == wrapper) {
    if (wrapper->HaveProcess())
      StartZPSequencedProcess(name);
    else
      SuspendSequencer(name);
  }
  wrapper->release();
}

// Retries take the ordinary start path, so the retry cap applies and a failure reported during a
// pause restarts nothing.
void ZPSequenceController::ProcessFailedHandler(engine::Object* object) {
  StartZPSequencedProcess(nameOf(object));
}

// ---- The plain sequencers

namespace plain {

SequencedProcess::SequencedProcess(engine::Object* target, engine::VoidHandler start,
                                   engine::VoidHandler completion, const std::string& name)
    : target_(target), start_(start), completion_(completion), name_(name) {}

// No start count is kept here, so a step that keeps failing is restarted without limit.
void SequencedProcess::StartProcess() {
  if (target_ && start_) (target_->*start_)();
}

void SequencedProcess::ProcessCompleted() {
  if (target_ && completion_) (target_->*completion_)();
}

SequenceController::SequenceController() : dictionary_(engine::Dictionary::createRetained()) {}

SequenceController::~SequenceController() {
  auto* centre = QNDNotificationCenter::sharedNotificationCenter();
  // Observers are removed before the dictionary is released, because the handlers look up their
  // queue in it.
  centre->removeObserver(this, kProcessCompleted);
  centre->removeObserver(this, kProcessFailed);
  dictionary_->release();
}

engine::Array* SequenceController::queueFor(const std::string& name) const {
  return dynamic_cast<engine::Array*>(dictionary_->objectForKey(name));
}

void SequenceController::AddToSequencer(engine::Object* target, engine::VoidHandler start,
                                        engine::VoidHandler completion, const std::string& name) {
  engine::Array* queue = queueFor(name);
  if (!queue) {
    queue = engine::Array::createRetained();
    dictionary_->setObject(queue, name);
    queue->release();
  }
  auto* process = new SequencedProcess(target, start, completion, name);
  queue->addObject(process);
  process->release();
}

bool SequenceController::StartSequencedProcess(const std::string& name) {
  engine::Array* queue = queueFor(name);
  if (!queue || queue->empty()) return false;
  static_cast<SequencedProcess*>(queue->objectAtIndex(0))->StartProcess();
  auto* centre = QNDNotificationCenter::sharedNotificationCenter();
  // Registered on starting, not in the constructor: a controller that has not yet started a step
  // hears no outcomes.
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(SequenceController::ProcessCompletedHandler),
                      kProcessCompleted);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(SequenceController::ProcessFailedHandler), kProcessFailed);
  return true;
}

void SequenceController::ProcessCompleted(const std::string& name) { postName(kProcessCompleted, name); }

void SequenceController::ProcessFailed(const std::string& name) { postName(kProcessFailed, name); }

void SequenceController::SuspendSequencer(const std::string& name) { dictionary_->removeObjectForKey(name); }

void SequenceController::ProcessCompletedHandler(engine::Object* object) {
  const std::string name = nameOf(object);
  engine::Array* queue = queueFor(name);
  // Also the normal exit for an outcome whose queue belongs to the other plain sequencer, as both
  // observe the same notifications.
  if (!queue || queue->empty()) return;
  // As in ZPSequenceController: queue and step stay alive across the
  // completion function, and only a queue still in place goes on.
  queue->retain();
  auto* head = static_cast<SequencedProcess*>(queue->objectAtIndex(0));
  head->retain();
  head->ProcessCompleted();
  queue->removeObject(head);
  head->release();
  if (queueFor(name) == queue) {
    if (queue->empty())
      SuspendSequencer(name);
    else
      StartSequencedProcess(name);
  }
  queue->release();
}

void SequenceController::ProcessFailedHandler(engine::Object* object) {
  StartSequencedProcess(nameOf(object));
}

}  // namespace plain

// This instance and the pvp one below have separate dictionaries, so a queue added to one cannot
// be started through the other.
SequenceController* SequenceController::getInstance() {
  static SequenceController* instance = new SequenceController();
  return instance;
}

}  // namespace quandor

namespace pvp {

SequenceController* SequenceController::getInstance() {
  static SequenceController* instance = new SequenceController();
  return instance;
}

}  // namespace pvp
