/*
 * Takes limited-time events from a backend request to enabled offers. GetEvents sends the ids that
 * InitWithPlatform stored, so that call comes first; GetEventSucess files the reply's events in
 * events_ and starts their downloads. Each event reports back through the notification centre: a
 * completion puts it in enabledEvents_ and has it verify its file, a failure leads to retryLater.
 * There a RetryTicket in retries_ holds the event until its timer fires and RetryDueForTicket
 * starts the download again, up to kMaxAttempts tries.
 */
#include "publisher/events/LTEventManager.h"

#include <json/json.h>

#include "engine/Log.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventNotifications.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

LTEventManager* instance = nullptr;

int& retryDelay() {
  static int seconds = LTEventManager::kRetryDelaySeconds;
  return seconds;
}

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

// Sent as a JSON string whatever the text looks like ("1.0" or an all-digit id).
std::string quoted(const std::string& text) { return Json::valueToQuotedString(text.c_str()); }

// One resource download waiting for its back-off: the event is retained until
// the timer fires or the ticket is cancelled.
class RetryTicket : public engine::Object {
 public:
  RetryTicket(LTEMEventVO* event, double seconds) : event_(event) {
    event_->retain();
    timer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
        seconds, this, ENGINE_VOID_HANDLER(RetryTicket::Fire), false);
    timer_->retain();
  }
  ~RetryTicket() override {
    Cancel();
    engine::safeRelease(event_);
  }
  // Repeated calls do nothing: Fire cancels and the destructor cancels again, and the null timer_
  // prevents a second release.
  void Cancel() {
    if (!timer_) return;
    timer_->invalidate();
    timer_->release();
    timer_ = nullptr;
  }
  bool due() const { return fired_; }
  LTEMEventVO* event() const { return event_; }

 private:
  void Fire() {
    // Set before the manager is called, since RetryDueForTicket picks its tickets by due().
    fired_ = true;
    Cancel();
    // Must stay the last statement: the manager takes this ticket out of retries_, which may
    // destroy it. With no instance, as after discardForTesting, the retry is dropped.
    if (instance) instance->RetryDueForTicket();
  }
  LTEMEventVO* event_;
  quandor::QNDTimer* timer_ = nullptr;
  bool fired_ = false;
};

}  // namespace

int LTEventManager::RetryDelaySeconds() { return retryDelay(); }
void LTEventManager::SetRetryDelaySecondsForTesting(int seconds) { retryDelay() = seconds; }

LTEventManager* LTEventManager::GetInstance() {
  if (!instance) instance = new LTEventManager();
  return instance;
}

void LTEventManager::discardForTesting() {
  if (!instance) return;
  LTEventManager* old = instance;
  // Cleared before the release, so that code reached from the destructor does not get the dying
  // object through instance.
  instance = nullptr;
  old->release();
}

LTEventManager::LTEventManager()
    : events_(new engine::Dictionary()),
      enabledEvents_(new engine::Dictionary()),
      retries_(new engine::Array()) {
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(LTEventManager::DownloadCompleted),
                        LTEventNotifications::kResourceDownloadCompleted);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(LTEventManager::DownloadFailed),
                        LTEventNotifications::kResourceDownloadFailed);
}

LTEventManager::~LTEventManager() {
  centre()->removeObserver(this, LTEventNotifications::kResourceDownloadCompleted);
  centre()->removeObserver(this, LTEventNotifications::kResourceDownloadFailed);
  // A ticket may outlive the array if something else retains it; cancelling here stops its timer
  // regardless.
  for (engine::Object* o : *retries_) static_cast<RetryTicket*>(o)->Cancel();
  engine::safeRelease(retries_);
  engine::safeRelease(enabledEvents_);
  engine::safeRelease(events_);
}

void LTEventManager::setEvents(engine::Dictionary* events) { engine::assignRetained(events_, events); }
void LTEventManager::setEnabledEvents(engine::Dictionary* events) {
  engine::assignRetained(enabledEvents_, events);
}

void LTEventManager::setResourceBase(const std::string& base) {
  // GetResourceURL joins base and address without a separator: "host/a//" is kept as "host/a", so
  // "/x.zip" gives "host/a/x.zip".
  resourceBase_ = base;
  while (!resourceBase_.empty() && resourceBase_.back() == '/') resourceBase_.pop_back();
}

void LTEventManager::InitWithPlatform(const std::string& platform, const std::string& version) {
  userID_ = ZPUserDataManager::GetInstance()->GetUserIdWithPrefix();
  engine::log("user id %s", userID_.c_str());
  platform_ = platform;
  version_ = version;
  quandor::QNDFileSaverAdapter::RemoveFileInDocuments(kResourceFolder);
  quandor::QNDFileSaverAdapter::CreateFolderInPath(
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments(kResourceFolder));
}

void LTEventManager::GetEvents(const std::string& type) {
  quandor::JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(LTEventManager::GetEventSucess), this,
      ENGINE_OBJECT_HANDLER(LTEventManager::GetEventFailed), kGetEventsMethod, quoted(type), quoted(userID_),
      quoted(platform_), quoted(version_), "__null__");
}

std::string LTEventManager::ResourceFullPath(const std::string& name) {
  return quandor::QNDFileSaverAdapter::GetFilePathInDocuments(kResourceFolder) + "/" + name;
}

LTEMEventVO* LTEventManager::GetEventData(const std::string& eventId) const {
  return dynamic_cast<LTEMEventVO*>(enabledEvents_->objectForKey(eventId));
}

void LTEventManager::InitDownloadManager(const std::string& type) {
  auto* list = dynamic_cast<engine::Array*>(events_->objectForKey(type));
  if (!list) return;
  for (engine::Object* o : *list)
    if (auto* event = dynamic_cast<LTEMEventVO*>(o)) event->StartDownload();
}

void LTEventManager::RemoveEvent(LTEMEventVO* event) {
  if (event) enabledEvents_->removeObjectForKey(event->getEventId());
}

void LTEventManager::GetEventSucess(engine::Object* reply) {
  auto* result = dynamic_cast<engine::Dictionary*>(reply);
  auto* records = result ? dynamic_cast<engine::Array*>(result->objectForKey("events")) : nullptr;
  engine::Array* events = LTEMEventVO::CreateEventsArray(records);
  // Covers a reply of another shape too, since null records give an empty array; it also keeps
  // count() - 1 below in range.
  if (events->count() == 0) {
    centre()->postNotification(LTEventNotifications::kNoEvents);
    return;
  }
  // The whole batch is filed under the last event's own type, not under the type that was asked
  // for.
  auto* last = dynamic_cast<LTEMEventVO*>(events->objectAtIndex(events->count() - 1));
  const std::string type = last ? last->getType() : std::string();
  // Stored before the notification and the downloads: observers can look the events up, and
  // InitDownloadManager reads them back from events_.
  events_->setObject(events, type);
  centre()->postNotification(LTEventNotifications::kEventsFetched,
                             quandor::QNDString::createWithString(type));
  InitDownloadManager(type);
}

void LTEventManager::GetEventFailed(engine::Object*) {
  engine::log("LTEventManager: the events could not be fetched");
  centre()->postNotification(LTEventNotifications::kEventFetchingFailed);
}

void LTEventManager::DownloadCompleted(engine::Object* object) {
  auto* event = dynamic_cast<LTEMEventVO*>(object);
  if (!event) return;
  event->EndDownloadHold();
  // Entered before its file is checked, so an entry in enabledEvents_ does not prove a usable
  // resource; getCanUseEvent() tells that. A failed check posts the failure notification, which
  // leads to DownloadFailed.
  enabledEvents_->setObject(event, event->getEventId());
  event->DownLoadCompleted();
}

void LTEventManager::DownloadFailed(engine::Object* object) {
  auto* event = dynamic_cast<LTEMEventVO*>(object);
  if (!event) return;
  event->EndDownloadHold();
  event->setFailedAttempts(event->getFailedAttempts() + 1);
  // The count includes the first try: failures one to three each schedule a retry, the fourth
  // gives up.
  if (event->getFailedAttempts() >= kMaxAttempts) {
    engine::log("LTEventManager: the resource of event %s failed %d times; given up for this run",
                event->getEventId().c_str(), event->getFailedAttempts());
    return;
  }
  retryLater(event);
}

void LTEventManager::retryLater(LTEMEventVO* event) {
  // With a base of 2 s, failures 1, 2 and 3 multiply it by 1, 2 and 4, giving waits of 2, 4 and 8
  // s. The count must be at least 1, or the shift would be negative; DownloadFailed raises it
  // first.
  const double seconds = static_cast<double>(RetryDelaySeconds()) * (1 << (event->getFailedAttempts() - 1));
  engine::log("LTEventManager: the resource of event %s failed; again in %.0f s", event->getEventId().c_str(),
              seconds);
  auto* ticket = new RetryTicket(event, seconds);
  retries_->addObject(ticket);
  ticket->release();
}

void LTEventManager::RetryDueForTicket() {
  // Collected first: a retry that fails at once adds a new ticket.
  auto* due = engine::Array::create();
  // Walked from the end, so that removing an entry does not shift those still to be visited.
  for (std::size_t i = retries_->count(); i-- > 0;) {
    auto* ticket = static_cast<RetryTicket*>(retries_->objectAtIndex(i));
    if (!ticket->due()) continue;
    // The event is added to due before its ticket goes, as the ticket's reference may be the last
    // one.
    due->addObject(ticket->event());
    retries_->removeObjectAtIndex(i);
  }
  for (engine::Object* o : *due) static_cast<LTEMEventVO*>(o)->StartDownload();
}

}  // namespace zephrin
