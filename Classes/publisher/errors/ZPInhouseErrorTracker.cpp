#include "publisher/errors/ZPInhouseErrorTracker.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/userdata/ZPDynamoDBParser.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

using quandor::QNDNotificationCenter;
using quandor::QNDString;
using quandor::QNDUserDefaults;

namespace {

// A string-kind framework string made without the autorelease pool, so any
// thread may build it; the dictionary takes its own reference.
void putText(engine::Dictionary* d, const std::string& key, const std::string& text) {
  auto* s = new QNDString(text, QNDString::Kind::String);
  d->setObject(s, key);
  s->release();
}

std::string textOf(engine::Object* o) {
  auto* s = dynamic_cast<engine::String*>(o);
  return s ? s->text() : "";
}

// Whether a reported text is a JSON object: a dictionary the reporter wrote
// as JSON. Read with the JSON library alone, so any thread may ask.
bool isJSONObjectText(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{') return false;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  return reader->parse(text.data(), text.data() + text.size(), &value, nullptr) && value.isObject();
}

}  // namespace

// ---- ZPInhouseErrorQueueObject

ZPInhouseErrorQueueObject::ZPInhouseErrorQueueObject(engine::Dictionary* params) { setParams(params); }

ZPInhouseErrorQueueObject::~ZPInhouseErrorQueueObject() {
  engine::safeRelease(params_);
  engine::safeRelease(postDataConnection_);
}

void ZPInhouseErrorQueueObject::setParams(engine::Dictionary* params) {
  engine::assignRetained(params_, params);
}

void ZPInhouseErrorQueueObject::setPostDataConnection(quandor::QNDHTTPClient* client) {
  engine::assignRetained(postDataConnection_, client);
}

void ZPInhouseErrorQueueObject::CallToServer(const std::string& address, const std::string& appId,
                                             const std::string& userId, const std::string& platform,
                                             const std::string& version, const std::string& userAgent) {
  if (!params_) {
    params_ = new engine::Dictionary();
  }
  putText(params_, "app_id", appId);
  putText(params_, "user_id", userId);
  putText(params_, "version", version);
  putText(params_, "platform", platform);
  quandor::QNDHTTPClient* client = quandor::QNDHTTPClient::SendDataToServer(
      address, userAgent, GetAsURLParam(params_), ZPInhouseErrorTracker::kErrorTrackingCalled);
  setPostDataConnection(client);
  engine::safeRelease(client);
}

std::string ZPInhouseErrorQueueObject::GetAsURLParam(engine::Dictionary* params) {
  std::string out;
  if (!params) return out;
  static const char* hex = "0123456789ABCDEF";
  for (const auto& [key, value] : *params) {
    if (!out.empty()) out.push_back('&');
    out += key;
    out.push_back('=');
    for (unsigned char c : textOf(value)) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_' || c == '~') {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      }
    }
  }
  return out;
}

// ---- ZPInhouseErrorTracker

ZPInhouseErrorTracker* ZPInhouseErrorTracker::GetInstance() {
  static ZPInhouseErrorTracker* instance = [] {
    auto* tracker = new ZPInhouseErrorTracker();
    // The lower layers report through the framework's reporter; from now on
    // their reports (and those made before the tracker existed) join this queue.
    // A dictionary written as JSON keeps the dictionary form's field order.
    quandor::QNDErrorReporter::SetSink(
        [tracker](const std::string& tag, const std::string& message, const std::string& ownerId) {
          tracker->queue(tag, message, ownerId, isJSONObjectText(message));
        });
    return tracker;
  }();
  return instance;
}

ZPInhouseErrorTracker::ZPInhouseErrorTracker()
    : address_(QND_ERROR_TRACKER_URL),
      userAgent_(quandor::QNDFileSaverAdapter::GetUserAgent()),
      queue_(engine::Array::createRetained()) {
  RestoreQueue();
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInhouseErrorTracker::AddToQueue), kAddToQueue);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInhouseErrorTracker::ProcessFirstQueuedObject),
                      kCallErrorTracking);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInhouseErrorTracker::TrackCompleted),
                      kErrorTrackingCalled);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(ZPInhouseErrorTracker::UserIDFetched),
                      ZPUserDataManager::kUserIDFetchCompleted);
}

ZPInhouseErrorTracker::~ZPInhouseErrorTracker() {
  if (retryTimer_) retryTimer_->invalidate();
  engine::safeRelease(retryTimer_);
  engine::safeRelease(queue_);
}

void ZPInhouseErrorTracker::Initialize(const std::string& userId, const std::string& appId,
                                       const std::string& platform, const std::string& version) {
  userId_ = userId;
  appId_ = appId;
  platform_ = platform;
  version_ = version;
  ready_ = true;
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kCallErrorTracking);
}

void ZPInhouseErrorTracker::UserIDFetched(engine::Object*) {
  quandor::ZPGenericUtils* utils = quandor::ZPGenericUtils::GetInstance();
  Initialize(ZPUserDataManager::GetInstance()->GetUserId(), utils->getFacebookAppID(), utils->GetPlatform(),
             utils->GetVersionName());
}

void ZPInhouseErrorTracker::post(engine::Dictionary* params) {
  auto* report = new ZPInhouseErrorQueueObject(params);
  params->release();
  // The notification holds its own reference; AddToQueue drops this one.
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kAddToQueue, report);
}

void ZPInhouseErrorTracker::queue(const std::string& tag, const std::string& message,
                                  const std::string& ownerId, bool dictionaryOrder) {
  auto* params = new engine::Dictionary();
  if (dictionaryOrder) {
    putText(params, "error_tag", tag);
    putText(params, "owner_id", ownerId);
    putText(params, "error_message", message);
  } else {
    putText(params, "error_message", message);
    putText(params, "error_tag", tag);
    putText(params, "owner_id", ownerId);
  }
  post(params);
}

void ZPInhouseErrorTracker::TrackErrorMessage(const std::string& tag, const std::string& message,
                                              const std::string& ownerId) {
  queue(tag, message, ownerId, false);
}

void ZPInhouseErrorTracker::TrackErrorMessage(const std::string& tag, engine::Dictionary* message,
                                              const std::string& ownerId) {
  queue(tag, quandor::QNDJSONParser::GetJsonString(message), ownerId, true);
}

void ZPInhouseErrorTracker::RestoreQueue() {
  queue_->removeAllObjects();
  auto* stored = dynamic_cast<engine::Array*>(QNDUserDefaults::standardUserDefaults()->getObject(kQueueKey));
  if (stored) {
    for (engine::Object* o : *stored) {
      auto* entry = dynamic_cast<engine::Dictionary*>(o);
      if (!entry) continue;
      auto* params = new engine::Dictionary();
      for (const auto& [key, value] : *entry) {
        std::string text;
        if (!ZPDynamoDBParser::UnescapeJSONString(textOf(value), &text)) text = textOf(value);
        putText(params, key, text);
      }
      auto* report = new ZPInhouseErrorQueueObject(params);
      params->release();
      queue_->addObject(report);
      report->release();
    }
  }
  if (!stored || stored->count() != queue_->count()) saveQueue();
}

void ZPInhouseErrorTracker::saveQueue() {
  engine::Array* stored = engine::Array::create();
  for (engine::Object* o : *queue_) {
    auto* report = static_cast<ZPInhouseErrorQueueObject*>(o);
    engine::Dictionary* entry = engine::Dictionary::create();
    if (report->getParams()) {
      for (const auto& [key, value] : *report->getParams()) {
        std::string quoted = ZPDynamoDBParser::QuoteJSONString(textOf(value));
        entry->setObject(QNDString::createWithString(quoted.substr(1, quoted.size() - 2)), key);
      }
    }
    stored->addObject(entry);
  }
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setObject(stored, kQueueKey);
  settings->synchronize();
}

void ZPInhouseErrorTracker::AddToQueue(engine::Object* object) {
  auto* report = dynamic_cast<ZPInhouseErrorQueueObject*>(object);
  if (!report) return;
  bool start = queue_->empty() && ready_ && !inFlight_;
  queue_->addObject(report);
  saveQueue();
  report->release();  // the reference TrackErrorMessage made
  if (start) QNDNotificationCenter::sharedNotificationCenter()->postNotification(kCallErrorTracking);
}

void ZPInhouseErrorTracker::ProcessFirstQueuedObject(engine::Object*) {
  if (inFlight_ || !ready_) return;
  if (queue_->empty()) {
    engine::log("[ZPInhouseErrorTracker] no more errors in queue");
    return;
  }
  if (retryTimer_) {
    retryTimer_->invalidate();
    engine::safeRelease(retryTimer_);
    retryTimer_ = nullptr;
  }
  inFlight_ = true;
  auto* report = static_cast<ZPInhouseErrorQueueObject*>(queue_->objectAtIndex(0));
  // The fields added for sending are not part of the stored report.
  auto* params = static_cast<engine::Dictionary*>(report->getParams()->copy());
  report->CallToServer(address_, appId_, userId_, platform_, version_, userAgent_);
  report->setParams(params);
  params->release();
}

void ZPInhouseErrorTracker::TrackCompleted(engine::Object* reply) {
  std::string text = textOf(reply);
  engine::log("ZPInhouseErrorTracker::TrackCompleted %s", text.c_str());
  if (!inFlight_) return;  // not the reply of a post of ours
  inFlight_ = false;
  if (text == "ERROR") {
    scheduleRetry();
    return;
  }
  retrySeconds_ = 0;
  if (!queue_->empty()) queue_->removeObjectAtIndex(0);
  saveQueue();
  ProcessFirstQueuedObject(nullptr);
}

void ZPInhouseErrorTracker::scheduleRetry() {
  retrySeconds_ = retrySeconds_ == 0 ? kFirstRetrySeconds : std::min(retrySeconds_ * 2, kMaxRetrySeconds);
  if (retryTimer_) {
    retryTimer_->invalidate();
    engine::safeRelease(retryTimer_);
  }
  retryTimer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      retrySeconds_, this, ENGINE_VOID_HANDLER(ZPInhouseErrorTracker::RetryTimerFired), false);
  engine::safeRetain(retryTimer_);
}

void ZPInhouseErrorTracker::RetryTimerFired() {
  engine::safeRelease(retryTimer_);
  retryTimer_ = nullptr;
  ProcessFirstQueuedObject(nullptr);
}

}  // namespace zephrin
