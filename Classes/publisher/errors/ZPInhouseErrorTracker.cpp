/*
 * Collects error reports as dictionaries of form fields and delivers them through an outbox, one
 * post at a time. A report travels from queue and post, by way of the kAddToQueue notification, to
 * AddToQueue, which escapes its texts and hands them to outbox_. The outbox calls send, which
 * restores the texts, adds the player and build values and starts the HTTP post. The reply comes
 * back as a notification to TrackCompleted, whose verdict tells the outbox what became of the
 * report. Posting waits for Initialize, since send reads the values stored there.
 */
#include "publisher/errors/ZPInhouseErrorTracker.h"

#include <json/json.h>

#include <cstdio>
#include <memory>

#include "engine/Log.h"
#include "engine/String.h"
#include "engine/TextCodec.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/userdata/ZPDynamoDBParser.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

using quandor::QNDNotificationCenter;
using quandor::QNDString;

namespace {

// A string-kind framework string made without the autorelease pool, so any
// thread may build it; the dictionary takes its own reference.
void putText(engine::Dictionary* d, const std::string& key, const std::string& text) {
  auto* s = new QNDString(text, QNDString::Kind::String);
  d->setObject(s, key);
  s->release();
}

// Null and objects that are not strings both give "", so callers can pass dictionary values and
// notification objects unchecked.
std::string textOf(engine::Object* o) {
  auto* s = dynamic_cast<engine::String*>(o);
  return s ? s->text() : "";
}

// Whether a reported text is a JSON object: a dictionary the reporter wrote
// as JSON. Read with the JSON library alone, so any thread may ask.
bool isJSONObjectText(const std::string& text) {
  // The first character settles most plain messages without a parse: "disk full" and "[1]" return
  // false here, while "  {}" goes on to the parser.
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

// The four values are added at sending time, not when the report was queued, so a report made
// before the player's id was known still goes out with the id. They are written into params_
// itself, which the caller must therefore not share with the stored copy.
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
  // The setter takes its own reference, so the one SendDataToServer handed over is dropped on the
  // next line and the report stays the owner.
  setPostDataConnection(client);
  engine::safeRelease(client);
}

// Keys are appended as they are, so they must already be fit for a form body. For example,
// error_tag "a b" followed by owner_id "7" gives "error_tag=a%20b&owner_id=7". A value that is not
// a string leaves its key with nothing after the equals sign.
std::string ZPInhouseErrorQueueObject::GetAsURLParam(engine::Dictionary* params) {
  std::string out;
  if (!params) return out;
  for (const auto& [key, value] : *params) {
    if (!out.empty()) out.push_back('&');
    out += key;
    out.push_back('=');
    engine::appendPercentEncoded(out, textOf(value));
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
    : address_(QND_ERROR_TRACKER_URL), userAgent_(quandor::QNDFileSaverAdapter::GetUserAgent()) {
  quandor::QNDOutbox::Options options;
  options.storeKey = kQueueKey;
  options.logName = "ZPInhouseErrorTracker";
  options.firstRetrySeconds = kFirstRetrySeconds;
  options.maxRetrySeconds = kMaxRetrySeconds;
  options.maxRefusals = kMaxRefusals;
  options.maxItems = kMaxQueued;
  // Both callbacks are kept by the outbox, and the first captures this, so the tracker has to
  // outlive its use of the outbox.
  outbox_ = new quandor::QNDOutbox(
      options, [this](const std::string&, engine::Dictionary* stored, int) { send(stored); },
      [] { engine::log("[ZPInhouseErrorTracker] no more errors in queue"); });
  // Observers are added after outbox_ exists, because the handlers use it without a null check.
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
  engine::safeRelease(sending_);
  engine::safeRelease(outbox_);
}

// May run again, for instance when another player id is fetched; later posts then carry the new
// values. They are all assigned before ready_ is set and the notification is posted, since that
// notification can lead straight to send.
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

// Takes over the caller's reference to params: the report retains the dictionary for itself, so
// the release leaves the report as its owner. The caller must not use params afterwards.
void ZPInhouseErrorTracker::post(engine::Dictionary* params) {
  auto* report = new ZPInhouseErrorQueueObject(params);
  params->release();
  // The notification holds its own reference; AddToQueue drops this one.
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kAddToQueue, report);
}

void ZPInhouseErrorTracker::queue(const std::string& tag, const std::string& message,
                                  const std::string& ownerId, bool dictionaryOrder) {
  // Built with new, like the strings in putText, because this may run on any thread; post takes
  // over the reference. The insertion order chosen below carries through AddToQueue and send,
  // which copy in iteration order, to the form body.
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

void ZPInhouseErrorTracker::RestoreQueue() { outbox_->Reload(); }

// Consumes one reference of the report it receives, so whoever posts kAddToQueue must hand one
// over, as post does. Objects of another type are ignored and keep their reference.
void ZPInhouseErrorTracker::AddToQueue(engine::Object* object) {
  auto* report = dynamic_cast<ZPInhouseErrorQueueObject*>(object);
  if (!report) return;
  engine::Dictionary* stored = engine::Dictionary::create();
  if (report->getParams()) {
    for (const auto& [key, value] : *report->getParams()) {
      std::string quoted = ZPDynamoDBParser::QuoteJSONString(textOf(value));
      // The quoting helper puts a quote mark at both ends and substr cuts them off, leaving the
      // escaped text alone. For a"b the helper gives the six characters "a\"b", and substr(1, 4)
      // keeps a\"b. This depends on both quote marks being present.
      stored->setObject(QNDString::createWithString(quoted.substr(1, quoted.size() - 2)), key);
    }
  }
  // Released after the copy loop, because this may free the report together with the params being
  // read.
  report->release();  // the reference TrackErrorMessage made
  outbox_->Add(stored);
}

// A request that comes before Initialize is ignored; Initialize posts the same notification once
// ready_ is set, so waiting reports get their turn then.
void ZPInhouseErrorTracker::ProcessFirstQueuedObject(engine::Object*) {
  if (ready_) outbox_->Start();
}

// Works on a fresh dictionary, because CallToServer adds fields to the one it is given and the
// stored report must stay unchanged for a retry.
void ZPInhouseErrorTracker::send(engine::Dictionary* stored) {
  auto* params = new engine::Dictionary();
  for (const auto& [key, value] : *stored) {
    std::string text;
    // A stored text that cannot be unescaped is sent in its stored form, so the report is not lost
    // over it.
    if (!ZPDynamoDBParser::UnescapeJSONString(textOf(value), &text)) text = textOf(value);
    putText(params, key, text);
  }
  auto* report = new ZPInhouseErrorQueueObject(params);
  params->release();
  // Replaces the previous report, whose client goes with it. After the local reference is
  // released, sending_ keeps the new report and its connection alive until the reply.
  engine::assignRetained(sending_, report);
  report->release();
  sending_->CallToServer(address_, appId_, userId_, platform_, version_, userAgent_);
}

// The reply is looked at before the status: any text but "ERROR", even an empty one, is Delivered.
// With "ERROR", 404 gives Refused, while 408, 429, 503 and 0 give Failed.
quandor::QNDOutbox::Verdict ZPInhouseErrorTracker::VerdictOf(const std::string& reply, long status) {
  using Verdict = quandor::QNDOutbox::Verdict;
  if (reply != "ERROR") return Verdict::Delivered;
  // A client error refuses this report; a request time-out or a rate limit
  // says nothing about it and, like a server error or no answer, passes.
  if (status >= 400 && status <= 499 && status != 408 && status != 429) return Verdict::Refused;
  return Verdict::Failed;
}

void ZPInhouseErrorTracker::TrackCompleted(engine::Object* reply) {
  std::string text = textOf(reply);
  engine::log("ZPInhouseErrorTracker::TrackCompleted %s", text.c_str());
  // Not the reply of a post of ours when none is in flight.
  if (!outbox_->inFlight()) return;
  // The status is read from the client before the outbox is told of the outcome, since a further
  // send would replace sending_. Without a client the status counts as 0, which turns an "ERROR"
  // into a retry and not a refusal.
  quandor::QNDHTTPClient* client = sending_ ? sending_->getPostDataConnection() : nullptr;
  outbox_->FinishCurrent(VerdictOf(text, client ? client->getStatus() : 0));
}

}  // namespace zephrin
