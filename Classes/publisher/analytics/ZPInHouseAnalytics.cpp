/*
 * Builds one JSON text per tracked action, stores it escaped in a persistent outbox under its own
 * id, and uploads the oldest events as a single form post. TrackInhouseAnalytics only stores;
 * ProcessQueue, called at session start, session stop and each timer tick, asks the outbox to
 * start. The outbox calls back into send, which posts and listens for a reply named after the
 * attempt; Response then hands a verdict to the outbox. listening_ and attempt_ describe the
 * latest post and tie these steps together.
 */
#include "publisher/analytics/ZPInHouseAnalytics.h"

#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>

#include <unistd.h>

#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "engine/TextCodec.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDHTTPClient.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "publisher/userdata/ZPDynamoDBParser.h"

namespace zephrin {

using quandor::QNDNotificationCenter;
using quandor::QNDOutbox;
using quandor::QNDString;

namespace {

constexpr const char* kEventField = "event";

// Paired by position with the values TrackInhouseAnalytics passes to EventText. A key added,
// removed or moved here needs the same change there, or every later value lands under the wrong
// key.
const char* const kKeys[] = {"app_id",     "user_id",    "platform",   "category", "action", "opt_label",
                             "opt_value1", "opt_value2", "opt_value3", "coins",    "xp",     "other"};

// A null object or one that is not a String gives "", because dynamic_cast yields null for both.
std::string textOf(engine::Object* o) {
  auto* s = dynamic_cast<engine::String*>(o);
  return s ? s->text() : "";
}

// The stored (escaped) form of a text and back: the settings store keeps
// texts as JSON string bodies.
std::string escaped(const std::string& text) {
  std::string quoted = ZPDynamoDBParser::QuoteJSONString(text);
  // Drops the surrounding quotes, which the stored form leaves out: a"b is quoted as "a\"b", 6
  // characters, and substr(1, 4) keeps a\"b.
  return quoted.substr(1, quoted.size() - 2);
}
std::string unescaped(const std::string& body) {
  std::string text;
  // A body that does not decode is handed back as it stands, so a stored entry is never turned
  // into an empty text here.
  return ZPDynamoDBParser::UnescapeJSONString(body, &text) ? text : body;
}

std::string formEncoded(const std::string& text) { return engine::percentEncode(text); }

// Ids unique across processes: a random prefix per process (made anew in a
// forked child, which would otherwise repeat its parent's ids) and a counter.
std::string newEventId() {
  static pid_t owner = 0;
  static std::string prefix;
  static unsigned long long counter = 0;
  if (owner != getpid()) {
    owner = getpid();
    std::random_device device;
    // One device word fills the high 32 bits, a second is mixed into the low ones, and the process
    // id is folded in on top.
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                              static_cast<std::uint64_t>(owner));
    // Room for 16 hex digits and the terminating zero; %016llx pads with zeros, so the prefix
    // always has the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    prefix = text;
    counter = 0;
  }
  return prefix + "-" + std::to_string(++counter);
}

}  // namespace

ZPInHouseAnalytics::ZPInHouseAnalytics() {
  QNDOutbox::Options options;
  options.storeKey = kQueueKey;
  options.logName = "ZPInHouseAnalytics";
  options.firstRetrySeconds = kRestartSeconds;
  options.maxRetrySeconds = 600;
  options.postTimeoutSeconds = kPostTimeoutSeconds;
  options.maxItems = kMaxQueued;
  options.maxRefusals = 3;
  options.maxBatch = kMaxBatch;
  options.postOnAdd = false;
  options.journalFile = kJournalFile;
  // The callback ignores the id and payload it is given: send reads the whole batch from the
  // outbox and needs only the attempt number.
  outbox_ =
      new QNDOutbox(options, [this](const std::string&, engine::Dictionary*, int attempt) { send(attempt); });
  // Has to follow the creation of outbox_, since the imported entries are added to it.
  importLegacyFile();
  userAgent_ = quandor::QNDFileSaverAdapter::GetUserAgent();
}

ZPInHouseAnalytics::~ZPInHouseAnalytics() {
  // The observer and the timer both point at this object, so both are cut off before the members
  // they would use are released.
  stopListening();
  if (restartTimer_) restartTimer_->invalidate();
  engine::safeRelease(restartTimer_);
  engine::safeRelease(postDataConnection_);
  engine::safeRelease(outbox_);
}

void ZPInHouseAnalytics::importLegacyFile() {
  const std::string path = quandor::QNDFileSaverAdapter::GetFilePathInDocuments(kLegacyQueueFile);
  if (path.empty() || !quandor::QNDFileSaverAdapter::FileExistAtPath(path)) return;
  const std::string text = quandor::QNDFileSaverAdapter::GetFileFileContent(path);
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value entries;
  if (reader->parse(text.data(), text.data() + text.size(), &entries, nullptr) && entries.isArray()) {
    for (const Json::Value& entry : entries) {
      // Entries that are not texts are skipped; the remaining ones are still imported in their
      // order.
      if (!entry.isString()) continue;
      engine::Dictionary* payload = engine::Dictionary::create();
      payload->setObject(QNDString::createWithString(escaped(entry.asString())), kEventField);
      outbox_->Add(payload);
    }
  }
  // Comes after the adds, so a stop halfway leaves the file to be read again instead of losing
  // entries. It also runs when the text did not parse.
  quandor::QNDFileSaverAdapter::RemoveFileInDocuments(kLegacyQueueFile);
}

void ZPInHouseAnalytics::Initialize(const std::string& appId, const std::string& userId,
                                    const std::string& platform, const std::string& url,
                                    const std::string& version) {
  // Clearing the flag tracks no "session_stop" and leaves an armed timer running; the next
  // StartSession goes through in full.
  sessionStarted_ = false;
  setAppID(appId);
  setUserID(userId);
  setPlatform(platform);
  setURL(url);
  setVersion(version);
  counter_ = 0;
}

std::string ZPInHouseAnalytics::EventText(const std::vector<std::string>& values, long long counter,
                                          const std::string& version, const std::string& eventId) {
  std::string out = "{";
  for (std::size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
    out += '"';
    out += kKeys[i];
    out += "\":";
    // Missing values become "" and surplus ones are ignored, so each key is present in every
    // event. With two values, "app_id" and "user_id" are filled and the other ten are empty.
    out += ZPDynamoDBParser::QuoteJSONString(i < values.size() ? values[i] : "");
    // The comma is right after the last key too, because "opt_counter" follows.
    out += ',';
  }
  out += "\"opt_counter\":" + std::to_string(counter);
  out += ",\"version\":" + ZPDynamoDBParser::QuoteJSONString(version);
  out += ",\"event_id\":" + ZPDynamoDBParser::QuoteJSONString(eventId);
  out += '}';
  return out;
}

void ZPInHouseAnalytics::TrackInhouseAnalytics(const std::string& category, const std::string& action,
                                               const std::string& optLabel, const std::string& optValue1,
                                               const std::string& optValue2, const std::string& optValue3,
                                               const std::string& coins, const std::string& xp,
                                               const std::string& other) {
  // Raised once per call, outside the loop, so a retry under another id keeps the same number. An
  // event that is dropped still uses up its number.
  ++counter_;
  // An id still waiting in the queue is never reused (the outbox would refuse
  // the event): take the next one.
  for (int tries = 0; tries < 100; ++tries) {
    const std::string id = newEventId();
    // Rebuilt on each try because the text contains the id: "event_id" must equal the id given to
    // the outbox.
    const std::string text = EventText({appId_, userId_, platform_, category, action, optLabel, optValue1,
                                        optValue2, optValue3, coins, xp, other},
                                       counter_, version_, id);
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setObject(QNDString::createWithString(escaped(text)), kEventField);
    if (outbox_->Add(payload, id)) return;
  }
  engine::log("[ZPInHouseAnalytics] no free event id: event dropped");
}

void ZPInHouseAnalytics::armTimer() {
  // The old timer is stopped and released before the new one is set, so at most one tick is
  // pending. The member holds its own reference, given back here or in the destructor.
  if (restartTimer_) restartTimer_->invalidate();
  engine::safeRelease(restartTimer_);
  restartTimer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      kRestartSeconds, this, ENGINE_VOID_HANDLER(ZPInHouseAnalytics::RestartTimer), false);
  engine::safeRetain(restartTimer_);
}

void ZPInHouseAnalytics::StartSession() {
  if (sessionStarted_ || userId_.empty()) return;
  sessionStarted_ = true;
  armTimer();
  // Stored before ProcessQueue runs, so the event can go out with this upload; if a post is
  // already in flight it waits in the queue.
  TrackInhouseAnalytics("game_action", "session_start", "", "", "", "", "", "", "");
  ProcessQueue();
}

void ZPInHouseAnalytics::StopSession() {
  if (!sessionStarted_ || userId_.empty()) return;
  sessionStarted_ = false;
  TrackInhouseAnalytics("game_action", "session_stop", "", "", "", "", "", "", "");
  ProcessQueue();
}

void ZPInHouseAnalytics::RestartTimer() {
  // Re-arming first keeps the ticks coming even when ProcessQueue finds nothing to send.
  armTimer();
  ProcessQueue();
}

void ZPInHouseAnalytics::ProcessQueue() {
  if (outbox_->inFlight() || outbox_->count() == 0) return;
  outbox_->Start();
}

void ZPInHouseAnalytics::stopListening() {
  // An empty name means nothing is registered, which makes repeated calls harmless; send, Response
  // and the destructor all call this without checking.
  if (listening_.empty()) return;
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, listening_);
  listening_.clear();
}

void ZPInHouseAnalytics::send(int attempt) {
  // A post that timed out may still answer: its name is no longer heard.
  stopListening();
  attempt_ = attempt;
  // Attempt 7 listens for "ZPInHouseAnalytics::Response#7", so a late answer to attempt 6 finds no
  // listener.
  listening_ = std::string(kResponse) + "#" + std::to_string(attempt);
  // Registered before the post is made, so a quick reply cannot arrive unheard.
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(ZPInHouseAnalytics::Response), listening_);
  std::string batch;
  engine::Array* payloads = outbox_->payloads();
  const std::size_t n = outbox_->batchCount();
  for (std::size_t i = 0; i < n && i < payloads->count(); ++i) {
    auto* payload = dynamic_cast<engine::Dictionary*>(payloads->objectAtIndex(i));
    if (i > 0) batch += ',';
    batch += unescaped(textOf(payload ? payload->objectForKey(kEventField) : nullptr));
  }
  // The stored texts are unescaped, joined into one JSON array and only then percent-encoded,
  // since raw JSON may hold characters such as & that would break the form field.
  const std::string body = std::string(kFormField) + "=" + formEncoded("[" + batch + "]");
  quandor::QNDHTTPClient* client =
      quandor::QNDHTTPClient::SendDataToServer(url_, userAgent_, body, listening_);
  // The member takes its own reference, replacing the previous post's client; the local reference
  // is then released.
  engine::assignRetained(postDataConnection_, client);
  engine::safeRelease(client);
}

QNDOutbox::Verdict ZPInHouseAnalytics::VerdictOf(const std::string& reply, long status) {
  // With the reply "ERROR" the status decides: 404 is Refused, while 408, 429, 503 and 0 are
  // Failed and can be tried again. With other replies the status is not looked at: "1" or "1 ok"
  // is Delivered, "0" or an empty text is Refused.
  if (reply == "ERROR") {
    if (status >= 400 && status <= 499 && status != 408 && status != 429) return QNDOutbox::Verdict::Refused;
    return QNDOutbox::Verdict::Failed;
  }
  return !reply.empty() && reply[0] == '1' ? QNDOutbox::Verdict::Delivered : QNDOutbox::Verdict::Refused;
}

void ZPInHouseAnalytics::Response(engine::Object* reply) {
  // Must precede Finish: if that starts the next post, send registers a new name, which a later
  // stopListening would remove. The status is read before Finish for the same reason, as send
  // replaces postDataConnection_.
  stopListening();
  const long status = postDataConnection_ ? postDataConnection_->getStatus() : 0;
  outbox_->Finish(attempt_, VerdictOf(textOf(reply), status));
}

std::vector<std::string> ZPInHouseAnalytics::QueuedEvents() const {
  std::vector<std::string> out;
  for (engine::Object* o : *outbox_->payloads()) {
    auto* payload = dynamic_cast<engine::Dictionary*>(o);
    // A payload of another type keeps its place as an empty text, so later events do not move up.
    out.push_back(unescaped(textOf(payload ? payload->objectForKey(kEventField) : nullptr)));
  }
  return out;
}

std::vector<std::string> ZPInHouseAnalytics::QueuedIds() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < outbox_->count(); ++i) out.push_back(outbox_->idAt(i));
  return out;
}

}  // namespace zephrin
