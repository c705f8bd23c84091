/*
 * Collects analytics events and coin counters, saves them on the device and uploads them in
 * batches. Initialize() comes first, then StartSession(), which restores what was saved for this
 * app and user, starts the repeating timer and asks for the server's time; uploads are held until
 * that request is answered. A timer tick turns the counters into events and posts the whole queue.
 * Events leave the queue only when the reply acknowledges them, so a failed or abandoned upload is
 * repeated with a later tick.
 */
#include "publisher/analytics/ZPAdvanceAnalyticsManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "engine/TextCodec.h"
#include "framework/QNDHTTPClient.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/userdata/ZPDynamoDBParser.h"

// QND_AAM_TIME_URL and QND_AAM_EVENT_URL are build settings.

namespace zephrin {

using quandor::QNDNotificationCenter;
using quandor::QNDString;

namespace {

long now() { return static_cast<long>(engine::clock().unixTime()); }

// Null or an object of another type gives an empty text, which the callers treat as a missing
// value.
std::string textOf(engine::Object* o) {
  auto* s = dynamic_cast<engine::String*>(o);
  return s ? s->text() : "";
}

// A bar separates the fields of an event and a line break separates events, so neither may appear
// inside a field. The percent sign is encoded too, to keep decoding unambiguous: "a|b%" becomes
// "a%7Cb%25".
std::string encodeDetail(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '|':
        out += "%7C";
        break;
      case '\n':
        out += "%0A";
        break;
      case '\r':
        out += "%0D";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Undoes encodeDetail in a single pass, so "%257C" gives "%7C" and not a bar. Codes that
// encodeDetail does not write, and a percent sign without two characters after it, are kept as
// they stand.
std::string decodeDetail(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string code = text.substr(i + 1, 2);
      char c = 0;
      if (code == "25")
        c = '%';
      else if (code == "7C")
        c = '|';
      else if (code == "0A")
        c = '\n';
      else if (code == "0D")
        c = '\r';
      if (c) {
        out += c;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A whole decimal number filling the text; false otherwise.
bool parseWhole(const std::string& text, long* value) {
  if (text.empty()) return false;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return false;
  while (*end == ' ' || *end == '\n' || *end == '\r' || *end == '\t') ++end;
  // White space after the number is accepted, as in a reply ending with a line break; "12a" is
  // refused and *value stays untouched.
  if (*end != '\0') return false;
  *value = static_cast<long>(v);
  return true;
}

std::string formEncoded(const std::string& text) { return engine::percentEncode(text); }

// The order must match the value list in getAsDictionary and the field list in
// initFromCCDictionary, which pair up with these keys by index. Note that the coin keys go count,
// count, amount, amount, while the secondary ones go count, amount, count, amount.
const char* const kCounterKeys[] = {"_coinSourceCount",    "_coinSinkCount",        "_coinSourceAmount",
                                    "_coinSinkAmount",     "_secondarySourceCount", "_secondarySourceAmount",
                                    "_secondarySinkCount", "_secondarySinkAmount"};

}  // namespace

// ---- ZPAnalyticsEvent

ZPAnalyticsEvent::ZPAnalyticsEvent(std::string t, std::string d1, std::string d2, std::string d3, int c,
                                   long tm)
    : type(std::move(t)),
      detail1(std::move(d1)),
      detail2(std::move(d2)),
      detail3(std::move(d3)),
      count(c),
      time(tm == 0 ? now() : tm) {}

// The offset is added to the text only; the event keeps its device time. Time 1000, offset 5, type
// "T", first detail "a|b", the others empty and count 1 give "1005|T|a%7Cb|||1".
std::string ZPAnalyticsEvent::ToStringWithTimeOffset(long offset) const {
  return std::to_string(time + offset) + "|" + encodeDetail(type) + "|" + encodeDetail(detail1) + "|" +
         encodeDetail(detail2) + "|" + encodeDetail(detail3) + "|" + std::to_string(count);
}

// Splits at the bars, keeping empty fields, and wants exactly six parts with whole numbers first
// and last; anything else is logged and gives null. Bars inside details were encoded, so they
// cannot add parts. The event is returned autoreleased: a caller that keeps it must hold a
// reference.
ZPAnalyticsEvent* ZPAnalyticsEvent::ParseFromString(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  long time = 0, count = 0;
  // The number checks come after the size check, which keeps parts[5] in range.
  if (parts.size() != 6 || !parseWhole(parts[0], &time) || !parseWhole(parts[5], &count)) {
    engine::log("ERROR: Invalid data format to parse for old analytics data");
    return nullptr;
  }
  auto* event = new ZPAnalyticsEvent(decodeDetail(parts[1]), decodeDetail(parts[2]), decodeDetail(parts[3]),
                                     decodeDetail(parts[4]), static_cast<int>(count), time);
  event->autorelease();
  return event;
}

// ---- LocalStorage

LocalStorage* LocalStorage::GetInstance() {
  static LocalStorage* instance = new LocalStorage();
  return instance;
}

LocalStorage::LocalStorage() : eventArray_(engine::Array::createRetained()) {}
LocalStorage::~LocalStorage() { engine::safeRelease(eventArray_); }

void LocalStorage::setEventArray(engine::Array* array) { engine::assignRetained(eventArray_, array); }

engine::Dictionary* LocalStorage::getAsDictionary() const {
  engine::Dictionary* d = engine::Dictionary::create();
  d->setObject(eventArray_, "_eventArray");
  const int values[] = {coinSourceCount,      coinSinkCount,         coinSourceAmount,   coinSinkAmount,
                        secondarySourceCount, secondarySourceAmount, secondarySinkCount, secondarySinkAmount};
  for (int i = 0; i < 8; ++i) d->setObject(QNDString::createWithInt(values[i]), kCounterKeys[i]);
  return d;
}

void LocalStorage::initFromCCDictionary(engine::Dictionary* d) {
  if (!d) return;
  if (auto* array = dynamic_cast<engine::Array*>(d->objectForKey("_eventArray"))) setEventArray(array);
  int* fields[] = {&coinSourceCount,      &coinSinkCount,         &coinSourceAmount,   &coinSinkAmount,
                   &secondarySourceCount, &secondarySourceAmount, &secondarySinkCount, &secondarySinkAmount};
  // A missing key or a value that is not a string reads as an empty text and so as 0.
  for (int i = 0; i < 8; ++i) *fields[i] = std::atoi(textOf(d->objectForKey(kCounterKeys[i])).c_str());
}

// ---- ZPAdvanceAnalyticsManager

ZPAdvanceAnalyticsManager::ZPAdvanceAnalyticsManager()
    : timeUrl_(QND_AAM_TIME_URL),
      eventUrl_(QND_AAM_EVENT_URL),
      queue_(engine::Array::createRetained()),
      sessionStart_(now()) {}

ZPAdvanceAnalyticsManager::~ZPAdvanceAnalyticsManager() {
  // The observers go first, so no reply can reach the manager while its members are being
  // released.
  stopListening();
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kTimeComplete);
  // The timer repeats, so it is stopped before its reference is dropped; otherwise it could call
  // TimerSync on a deleted manager.
  if (timer_) timer_->invalidate();
  engine::safeRelease(timer_);
  engine::safeRelease(postData_);
  engine::safeRelease(postTime_);
  engine::safeRelease(queue_);
}

void ZPAdvanceAnalyticsManager::setPostDataConnection(quandor::QNDHTTPClient* c) {
  engine::assignRetained(postData_, c);
}
void ZPAdvanceAnalyticsManager::setPostTimeConnection(quandor::QNDHTTPClient* c) {
  engine::assignRetained(postTime_, c);
}

void ZPAdvanceAnalyticsManager::Initialize(const std::string& appId, const std::string& platform,
                                           const std::string& userId, const std::string& version,
                                           int intervalSeconds) {
  // The flag is set by StartSession, not here, so the values may still be given again until the
  // session starts.
  if (initialised_) {
    engine::log("ERROR: QNDAdvancedAnalyticsManager cannot be re-initialized!");
    return;
  }
  appId_ = appId;
  platform_ = platform;
  userId_ = userId;
  version_ = version;
  interval_ = intervalSeconds;
  sessionId_ = userId + "_" + std::to_string(now());
}

// Changes the storage key as well: from here on saves go under the new user.
void ZPAdvanceAnalyticsManager::SetUserID(const std::string& userId) {
  userId_ = userId;
  sessionId_ = userId + "_" + std::to_string(now());
}

std::string ZPAdvanceAnalyticsManager::StorageKey() const { return "QNDAAM_" + appId_ + "_" + userId_; }

void ZPAdvanceAnalyticsManager::StartSession() {
  // Without a user id there is no proper storage key. The call then leaves sessionStarted_ unset,
  // so it can be repeated after SetUserID.
  if (sessionStarted_ || userId_.empty()) return;
  sessionStarted_ = true;
  engine::log("Starting up QND Advanced Analytics Manager, session id: %s", sessionId_.c_str());
  // Must come before the first new event: a save replaces the whole stored entry, so queueing
  // earlier would overwrite the events left from the last session.
  ReadFromLocalStorage();
  timer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      interval_, this, ENGINE_VOID_HANDLER(ZPAdvanceAnalyticsManager::TimerSync), true);
  engine::safeRetain(timer_);
  // Needed before the startup event below, which AddEventToQueue would otherwise refuse.
  initialised_ = true;
  offsetKnown_ = false;
  // Registered before the request goes out, so that the reply cannot be missed.
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(ZPAdvanceAnalyticsManager::OnTimeRequestComplete), kTimeComplete);
  quandor::QNDHTTPClient* client = quandor::QNDHTTPClient::SendDataToServer(timeUrl_, "", kTimeComplete);
  setPostTimeConnection(client);
  // The setter holds its own reference, so the one that came with the call is given back.
  engine::safeRelease(client);
  sessionStart_ = now();
  queue(ZPAnalyticsEvent::APP_STARTUP, "", "", "");
}

void ZPAdvanceAnalyticsManager::queue(const std::string& type, const std::string& d1, const std::string& d2,
                                      const std::string& d3, int count) {
  auto* event = new ZPAnalyticsEvent(type, d1, d2, d3, count);
  AddEventToQueue(event);
  // The queue holds its own reference to an accepted event; a refused one is freed here.
  event->release();
}

// Takes just the two events that carry no details; the other kinds have their own methods, which
// fill the details in.
void ZPAdvanceAnalyticsManager::TrackStandardEvent(const std::string& name) {
  if (name != ZPAnalyticsEvent::APP_STARTUP && name != ZPAnalyticsEvent::NEW_INSTALL) {
    engine::log("ERROR:Unsupported standard event name!");
    return;
  }
  queue(name, "", "", "");
}

void ZPAdvanceAnalyticsManager::TrackLevelUp(int a, int b, int c) {
  queue(ZPAnalyticsEvent::LEVEL_UP, std::to_string(a), std::to_string(b), std::to_string(c));
}

void ZPAdvanceAnalyticsManager::TrackLoadingStart() { loadingStart_ = now(); }

// Reports the whole seconds since TrackLoadingStart, which must have been called before: a start
// at 1000 and an end at 1007 give "7".
void ZPAdvanceAnalyticsManager::TrackLoadingComplete() {
  queue(ZPAnalyticsEvent::LOAD_TIME, std::to_string(static_cast<int>(now() - loadingStart_)), "", "");
}

void ZPAdvanceAnalyticsManager::TrackActivityStart(const std::string& a, const std::string& b,
                                                   const std::string& c) {
  queue(ZPAnalyticsEvent::ACTIVITY_START, a, b, c);
}

void ZPAdvanceAnalyticsManager::TrackActivityEnd(const std::string& a, long duration, const std::string& c) {
  queue(ZPAnalyticsEvent::ACTIVITY_END, a, std::to_string(duration), c);
}

void ZPAdvanceAnalyticsManager::TrackPurchase(const std::string& productId, const std::string& price) {
  // The price goes into the first detail and the product into the second, the reverse of the
  // parameter order.
  queue(ZPAnalyticsEvent::PURCHASE, price, productId, "");
}

// Saves the whole queue and the counters, not just the latest change. With manualFlush_ set,
// saving is left to direct calls of WriteToLocalStorage.
void ZPAdvanceAnalyticsManager::store() {
  if (!manualFlush_) WriteToLocalStorage();
}

// Coin movements are summed up here and become an event at the next upload: sources of 10, 20 and
// 30 end up as a single event with amount 60 and count 3. The three methods below work the same
// way.
void ZPAdvanceAnalyticsManager::TrackCoinSource(int amount) {
  ++counters_.coinSourceCount;
  counters_.coinSourceAmount += amount;
  store();
}
void ZPAdvanceAnalyticsManager::TrackCoinSink(int amount) {
  ++counters_.coinSinkCount;
  counters_.coinSinkAmount += amount;
  store();
}
void ZPAdvanceAnalyticsManager::TrackSecondarySource(int amount) {
  ++counters_.secondarySourceCount;
  counters_.secondarySourceAmount += amount;
  store();
}
void ZPAdvanceAnalyticsManager::TrackSecondarySink(int amount) {
  ++counters_.secondarySinkCount;
  counters_.secondarySinkAmount += amount;
  store();
}

void ZPAdvanceAnalyticsManager::AddEventToQueue(ZPAnalyticsEvent* event) {
  if (!initialised_) {
    engine::log("ERROR: QNDAdvancedAnalyticsManager is not initialized yet.");
    return;
  }
  queue_->addObject(event);
  store();
}

void ZPAdvanceAnalyticsManager::ReadFromLocalStorage() {
  LocalStorage* storage = LocalStorage::GetInstance();
  auto* stored = dynamic_cast<engine::Dictionary*>(
      quandor::QNDUserDefaults::standardUserDefaults()->getObject(StorageKey()));
  // Nothing stored under this app and user: start empty, not from what the
  // shared storage last held for another user.
  if (!stored) {
    storage->setEventArray(engine::Array::create());
    storage->coinSourceCount = storage->coinSinkCount = storage->coinSourceAmount = storage->coinSinkAmount =
        0;
    storage->secondarySourceCount = storage->secondarySourceAmount = 0;
    storage->secondarySinkCount = storage->secondarySinkAmount = 0;
  } else {
    storage->initFromCCDictionary(stored);
  }
  for (engine::Object* o : *storage->getEventArray()) {
    std::string line;
    // Lines are saved in JSON-escaped form; one that does not unescape is tried as it stands, and
    // one that still does not parse is skipped.
    if (!ZPDynamoDBParser::UnescapeJSONString(textOf(o), &line)) line = textOf(o);
    if (ZPAnalyticsEvent* event = ZPAnalyticsEvent::ParseFromString(line)) queue_->addObject(event);
  }
  // Filled by position, so the values must stay in the order in which the fields of counters_ are
  // declared.
  counters_ = {storage->coinSourceCount,    storage->coinSinkCount,        storage->coinSourceAmount,
               storage->coinSinkAmount,     storage->secondarySourceCount, storage->secondarySourceAmount,
               storage->secondarySinkCount, storage->secondarySinkAmount};
}

void ZPAdvanceAnalyticsManager::WriteToLocalStorage() {
  LocalStorage* storage = LocalStorage::GetInstance();
  engine::Array* lines = engine::Array::create();
  for (engine::Object* o : *queue_) {
    std::string quoted = ZPDynamoDBParser::QuoteJSONString(static_cast<ZPAnalyticsEvent*>(o)->ToString());
    // Cuts off the quotation mark at each end: of 12 quoted characters the 10 between are kept.
    // ReadFromLocalStorage undoes the escaping that remains.
    lines->addObject(QNDString::createWithString(quoted.substr(1, quoted.size() - 2)));
  }
  storage->setEventArray(lines);
  storage->coinSourceCount = counters_.coinSourceCount;
  storage->coinSinkCount = counters_.coinSinkCount;
  storage->coinSourceAmount = counters_.coinSourceAmount;
  storage->coinSinkAmount = counters_.coinSinkAmount;
  storage->secondarySourceCount = counters_.secondarySourceCount;
  storage->secondarySourceAmount = counters_.secondarySourceAmount;
  storage->secondarySinkCount = counters_.secondarySinkCount;
  storage->secondarySinkAmount = counters_.secondarySinkAmount;
  quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
  settings->setObject(storage->getAsDictionary(), StorageKey());
  settings->synchronize();
}

void ZPAdvanceAnalyticsManager::SummarizeSourcesAndSinks() {
  struct Sum {
    int* count;
    int* amount;
    const char* type;
  };
  const Sum sums[] = {
      {&counters_.coinSourceCount, &counters_.coinSourceAmount, ZPAnalyticsEvent::COINSOURCE},
      {&counters_.coinSinkCount, &counters_.coinSinkAmount, ZPAnalyticsEvent::COINSINK},
      {&counters_.secondarySourceCount, &counters_.secondarySourceAmount, ZPAnalyticsEvent::SECONDARYSOURCE},
      {&counters_.secondarySinkCount, &counters_.secondarySinkAmount, ZPAnalyticsEvent::SECONDARYSINK}};
  for (const Sum& s : sums) {
    // A counter pair without movements produces no event.
    if (*s.count <= 0) continue;
    // Copied so that the counters can be cleared before queue() is called. queue() saves the
    // events and counters together; with the counters still filled, a restart would restore the
    // same amounts twice, as an event and as counters.
    const int count = *s.count;
    const int amount = *s.amount;
    *s.count = 0;
    *s.amount = 0;
    queue(s.type, std::to_string(amount), "", "", count);
  }
}

void ZPAdvanceAnalyticsManager::TimerSync() {
  if (requestInFlight_) {
    // A tick that finds a recent upload unanswered leaves it alone, so no second post carries the
    // same events while the first may still succeed.
    if (engine::clock().milliseconds() - requestStartedMs_ < kRequestTimeoutSeconds * 1000LL) {
      engine::log(
          "ERROR: QNDAdvancedAnalyticsManager experiencing bottlenecks with requests. Will keep retrying.");
      return;
    }
    // No reply in time: forget that upload (its events are still queued).
    engine::log("QNDAdvancedAnalyticsManager: upload abandoned after %d s", kRequestTimeoutSeconds);
    // Drops the old post's notification name, so a late reply to it is no longer heard and cannot
    // remove events from the queue.
    stopListening();
    requestInFlight_ = false;
    sentCount_ = 0;
    setPostDataConnection(nullptr);
  }
  ReportEventsToBackEnd();
}

void ZPAdvanceAnalyticsManager::ReportEventsToBackEnd() {
  if (requestInFlight_) return;
  if (!offsetKnown_) {
    engine::log("QNDAdvancedAnalyticsManager: Time Zone offset not calculated, holding requests");
    return;
  }
  // Appends to the queue, so it must run before the events are joined and counted for the sums to
  // go out with this post.
  SummarizeSourcesAndSinks();
  if (queue_->empty()) engine::log("Empty array, Going to send only duration ping");
  std::string events;
  for (std::size_t i = 0; i < queue_->count(); ++i) {
    if (i > 0) events += "\n";
    events += static_cast<ZPAnalyticsEvent*>(queue_->objectAtIndex(i))->ToStringWithTimeOffset(timeOffset_);
  }
  // Marks how many events at the front of the queue are in this post. New ones are added behind
  // them: if 5 are sent and 2 more arrive before the reply, an acknowledgement removes the first 5
  // and leaves the 2.
  sentCount_ = static_cast<int>(queue_->count());
  const std::string duration = std::to_string(now() - sessionStart_);
  const std::pair<const char*, std::string> fields[] = {{"sessionID", sessionId_},
                                                        {"recordCount", std::to_string(sentCount_)},
                                                        {"appID", appId_},
                                                        {"userID", userId_},
                                                        {"appPlatform", platform_},
                                                        {"appVersion", version_},
                                                        {"sessionDuration", duration},
                                                        {"events", events}};
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += "&";
    // Encoding keeps an "&", "=" or line break inside a value from being read as part of the
    // form's structure.
    body += std::string(key) + "=" + formEncoded(value);
  }
  engine::log(
      "post Data {\"sessionID\":%s,\"recordCount\":\"%d\",\"appID\":%s,\"userID\":%s,\"appPlatform\":%s,"
      "\"appVersion\":%s,\"sessionDuration\":\"%s\",\"events\":%s}",
      ZPDynamoDBParser::QuoteJSONString(sessionId_).c_str(), sentCount_,
      ZPDynamoDBParser::QuoteJSONString(appId_).c_str(), ZPDynamoDBParser::QuoteJSONString(userId_).c_str(),
      ZPDynamoDBParser::QuoteJSONString(platform_).c_str(),
      ZPDynamoDBParser::QuoteJSONString(version_).c_str(), duration.c_str(),
      ZPDynamoDBParser::QuoteJSONString(events).c_str());
  stopListening();
  // The running number gives every post its own notification name, so a reply to an abandoned post
  // cannot be taken for the reply to the current one.
  listening_ = std::string(kEventComplete) + "#" + std::to_string(++posts_);
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(ZPAdvanceAnalyticsManager::OnRequestComplete), listening_);
  quandor::QNDHTTPClient* client = quandor::QNDHTTPClient::SendDataToServer(eventUrl_, body, listening_);
  setPostDataConnection(client);
  engine::safeRelease(client);
  requestInFlight_ = true;
  // TimerSync measures the timeout from this moment.
  requestStartedMs_ = engine::clock().milliseconds();
}

void ZPAdvanceAnalyticsManager::stopListening() {
  // An empty name means that no upload reply is awaited, so repeated calls do nothing.
  if (listening_.empty()) return;
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, listening_);
  listening_.clear();
}

void ZPAdvanceAnalyticsManager::OnRequestComplete(engine::Object* replyObject) {
  stopListening();
  const std::string reply = textOf(replyObject);
  requestInFlight_ = false;
  // Only the first character counts: "1" and "1 ok" acknowledge the post, while an empty reply,
  // "0" or an error text does not.
  if (reply.empty() || reply[0] != '1') {
    // Only the tracker's explicit acknowledgement removes events.
    engine::log("Request error: %s ", reply.c_str());
    // The events stay in the queue and go out again with a later tick, together with those added
    // since.
    sentCount_ = 0;
    return;
  }
  for (int i = 0; i < sentCount_ && !queue_->empty(); ++i) queue_->removeObjectAtIndex(0);
  sentCount_ = 0;
  // Saved straight after the removal, so that a restart does not bring back events the tracker
  // already has.
  store();
  setPostDataConnection(nullptr);
}

void ZPAdvanceAnalyticsManager::OnTimeRequestComplete(engine::Object* replyObject) {
  // The server time is asked for once per session, so the observer has done its work.
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kTimeComplete);
  const std::string reply = textOf(replyObject);
  long serverTime = 0;
  if (reply != "ERROR" && parseWhole(reply, &serverTime)) {
    // What must be added to device time to get server time: a server at 1005 and a device at 1000
    // give 5.
    timeOffset_ = serverTime - now();
    offsetKnown_ = true;
    // Uploads at once instead of waiting for the first tick. offsetKnown_ has to be set before
    // this, or ReportEventsToBackEnd would hold the post back.
    TimerSync();
  } else {
    engine::log("ERROR:Could not load server time, taking offset ZERO.");
    timeOffset_ = 0;
    // Set on failure too, so uploads go on with plain device times from the next tick instead of
    // being held for the whole session.
    offsetKnown_ = true;
  }
  setPostTimeConnection(nullptr);
}

}  // namespace zephrin
