// The advanced analytics manager: typed events and running sums of currency
// sources and sinks, kept in the settings store between launches and uploaded
// as an HTTP form at a fixed interval, with event times moved to the server's
// clock. The hub can create it (InitializeAAM); the game does not.
//
// Event lines: "time|type|detail1|detail2|detail3|count". In the details "%",
// "|", CR and LF are percent-encoded ("%25", "%7C", "%0D", "%0A"), so a free
// text never adds a field or a line; ParseFromString decodes them. Lines are
// kept in the settings store in their JSON-escaped form, so quotes and
// backslashes cannot corrupt the settings file.
//
// Upload (every interval once the session started and the server offset is
// known): the currency sums become events, then one post to the event URL
// with "sessionID", "recordCount", "appID", "userID", "appPlatform",
// "appVersion", "sessionDuration" and "events" (the lines joined by "\n"),
// each value form-URL-encoded. Only a reply that begins with "1" removes the
// events sent; anything else keeps them for the next tick. At most one upload
// is in flight; one with no reply after kRequestTimeoutSeconds is abandoned
// (its late reply is ignored) so later ticks upload again.
//
// Server time: an empty post to the time URL at session start; a reply that
// is a whole number of seconds sets the offset, anything else (including
// "ERROR" and text that does not parse) gives offset 0. Uploads wait for it.
//
// Threads: main thread only; posts run on their own threads and reply through
// notifications.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace quandor {
class QNDTimer;
class QNDHTTPClient;
}  // namespace quandor

namespace zephrin {

class ZPAnalyticsEvent : public engine::Object {
 public:
  static constexpr const char* APP_STARTUP = "APPSTARTUP";
  static constexpr const char* PREVIOUS_SESSION_DURATION = "SESSIONDURATION";
  static constexpr const char* PURCHASE = "PURCHASE";
  static constexpr const char* COINSOURCE = "CURRENCYSOURCE";
  static constexpr const char* SECONDARYSOURCE = "SECONDARYSOURCE";
  static constexpr const char* COINSINK = "CURRENCYSINK";
  static constexpr const char* SECONDARYSINK = "SECONDARYSINK";
  static constexpr const char* ACTIVITY_START = "ACTIVITYSTART";
  static constexpr const char* ACTIVITY_END = "ACTIVITYEND";
  static constexpr const char* LOAD_TIME = "LOADTIME";
  static constexpr const char* NEW_INSTALL = "NEWINSTALL";
  static constexpr const char* LEVEL_UP = "LEVELUP";

  // time 0 means now (the wall clock).
  ZPAnalyticsEvent(std::string type, std::string detail1, std::string detail2, std::string detail3,
                   int count = 1, long time = 0);

  std::string ToString() const { return ToStringWithTimeOffset(0); }
  std::string ToStringWithTimeOffset(long offset) const;
  // A new autoreleased event from a line of exactly six fields with a numeric
  // time and count; null (logged) for any other line.
  static ZPAnalyticsEvent* ParseFromString(const std::string& line);

  std::string type, detail1, detail2, detail3;
  int count = 1;
  long time = 0;
};

struct ZPAppPlatform {
  static constexpr const char* PLATFORM_NONE = "";
  static constexpr const char* PLATFORM_CANVAS = "P_CANVAS";
  static constexpr const char* PLATFORM_IOS = "P_IOS";
  static constexpr const char* PLATFORM_ANDROID = "P_ANDROID";
  static constexpr const char* PLATFORM_AMAZON = "P_AMAZON";
  static constexpr const char* PLATFORM_SAMSUNG = "P_SAMSUNG";
};

// The stored form: the event lines and the eight counters.
class LocalStorage : public engine::Object {
 public:
  static LocalStorage* GetInstance();
  LocalStorage();
  ~LocalStorage() override;

  virtual engine::Array* getEventArray() const { return eventArray_; }
  virtual void setEventArray(engine::Array* array);
  // Autoreleased: "_eventArray" then the eight counters as framework ints.
  engine::Dictionary* getAsDictionary() const;
  void initFromCCDictionary(engine::Dictionary* dictionary);

  int coinSourceCount = 0, coinSinkCount = 0, coinSourceAmount = 0, coinSinkAmount = 0;
  int secondarySourceCount = 0, secondarySourceAmount = 0, secondarySinkCount = 0, secondarySinkAmount = 0;

 private:
  engine::Array* eventArray_ = nullptr;  // retained framework strings (escaped lines)
};

class ZPAdvanceAnalyticsManager : public engine::Object {
 public:
  static constexpr const char* kTimeComplete = "NotificationServerTimeRequestComplete";
  static constexpr const char* kEventComplete = "NotificationEventComplete";
  static constexpr int kRequestTimeoutSeconds = 90;

  ZPAdvanceAnalyticsManager();
  ~ZPAdvanceAnalyticsManager() override;

  // Ignored (logged) once a session started. Stores the values and makes the
  // session id "<user id>_<now>".
  void Initialize(const std::string& appId, const std::string& platform, const std::string& userId,
                  const std::string& version, int intervalSeconds);
  void SetUserID(const std::string& userId);
  const std::string& GetUserId() const { return userId_; }
  bool GetSessionStarted() const { return sessionStarted_; }
  void SetServerURL(const std::string& url) { eventUrl_ = url; }
  void SetServerTimeURL(const std::string& url) { timeUrl_ = url; }
  void SetManualFlushEnabled(bool enabled) { manualFlush_ = enabled; }
  void flushData() { WriteToLocalStorage(); }

  // Nothing with a session running or an empty user id. Otherwise reads the
  // storage, arms the upload timer, asks the server time and queues
  // "APPSTARTUP".
  void StartSession();

  void TrackStandardEvent(const std::string& name);  // "APPSTARTUP" or "NEWINSTALL" only
  void TrackLevelUp(int a, int b, int c);
  void TrackLoadingStart();
  void TrackLoadingComplete();
  void TrackActivityStart(const std::string& a, const std::string& b, const std::string& c);
  void TrackActivityEnd(const std::string& a, long duration, const std::string& c);
  void TrackPurchase(const std::string& productId, const std::string& price);
  void TrackCoinSource(int amount);
  void TrackCoinSink(int amount);
  void TrackSecondarySource(int amount);
  void TrackSecondarySink(int amount);
  // Queues the event (retained) once initialised; otherwise drops it, logged.
  void AddEventToQueue(ZPAnalyticsEvent* event);

  // The upload tick.
  void TimerSync();
  void ReportEventsToBackEnd();
  void SummarizeSourcesAndSinks();
  void ReadFromLocalStorage();
  void WriteToLocalStorage();
  std::string StorageKey() const;

  engine::Array* getEventQueue() const { return queue_; }
  bool getRequestInFlight() const { return requestInFlight_; }
  bool getOffsetKnown() const { return offsetKnown_; }
  long getTimeOffset() const { return timeOffset_; }
  const std::string& getSessionId() const { return sessionId_; }
  int coinSinkCount() const { return counters_.coinSinkCount; }
  int coinSinkAmount() const { return counters_.coinSinkAmount; }

  virtual quandor::QNDHTTPClient* getPostDataConnection() const { return postData_; }
  virtual void setPostDataConnection(quandor::QNDHTTPClient* c);
  virtual quandor::QNDHTTPClient* getPostTimeConnection() const { return postTime_; }
  virtual void setPostTimeConnection(quandor::QNDHTTPClient* c);

  void OnRequestComplete(engine::Object* reply);
  void OnTimeRequestComplete(engine::Object* reply);

 private:
  void queue(const std::string& type, const std::string& d1, const std::string& d2, const std::string& d3,
             int count = 1);
  void store();
  void stopListening();

  struct Counters {
    int coinSourceCount = 0, coinSinkCount = 0, coinSourceAmount = 0, coinSinkAmount = 0;
    int secondarySourceCount = 0, secondarySourceAmount = 0, secondarySinkCount = 0, secondarySinkAmount = 0;
  };

  bool sessionStarted_ = false;
  std::string timeUrl_, eventUrl_;
  std::string appId_, platform_, userId_, version_;
  engine::Array* queue_ = nullptr;  // retained events, oldest first
  int interval_ = 30;
  Counters counters_;
  std::string sessionId_;
  long sessionStart_ = 0;
  int sentCount_ = 0;
  long timeOffset_ = 0;
  bool initialised_ = false;
  bool requestInFlight_ = false;
  bool offsetKnown_ = false;
  long loadingStart_ = 0;
  bool manualFlush_ = false;
  quandor::QNDHTTPClient* postData_ = nullptr;  // retained
  quandor::QNDHTTPClient* postTime_ = nullptr;  // retained
  quandor::QNDTimer* timer_ = nullptr;          // retained
  std::string listening_;                       // reply name of the upload in flight
  int64_t requestStartedMs_ = 0;
  int posts_ = 0;
};

}  // namespace zephrin
