// The in-house tracker: analytics events for the publisher's own tracker
// endpoint, kept in a persistent outbox (quandor::QNDOutbox) and uploaded in
// batches as an HTTP form post.
//
// Each event is one JSON object text, keys in this order: "app_id",
// "user_id", "platform", "category", "action", "opt_label", "opt_value1",
// "opt_value2", "opt_value3", "coins", "xp", "other", "opt_counter" (a bare
// number counting the events built since Initialize, first 1), "version" and
// "event_id". Every text is JSON-escaped. "event_id" is unique per event and
// kept with it across restarts, so the tracker can drop an event it receives
// again after its acknowledgement was lost.
//
// Storage: the outbox keeps the events in a journal file of their own,
// kJournalFile in the documents folder: each event appends one record, an
// acknowledgement one per event it removes, and the file is rewritten
// atomically when removed events pile up; a kill at any point loses nothing
// stored (a record cut short by it is skipped at the next start). Events kept
// in the settings store under kQueueKey by an earlier version move into the
// journal at the first start. A queue file left by an older version
// ("ZPInHouseAnalyticsDataQueue.json" in the documents folder, a JSON array
// of entry texts) is taken over once at construction and removed. At most kMaxQueued events are kept
// (beyond that the oldest waiting one is dropped, logged).
//
// Upload: while a session runs, and from the first session start on every 30
// seconds for the rest of the process (also after StopSession), at each
// session start and stop the oldest events (at most kMaxBatch) go as one post:
// body "ZephAnalyticsTracker=" + form-URL-encoded("[" + texts joined by "," +
// "]"), with the device's user agent. The tracker's verdict:
//  - a reply that begins with "1": the batch leaves the queue, the next goes;
//  - a 2xx reply that does not, or a client error (4xx but 408 and 429): the
//    batch was refused; it is split until the refused event is alone, which
//    is set aside after 3 refusals, so it never blocks the others;
//  - no reply, a time-out, any other status: the batch stays first and goes
//    again after a back-off (30 s, doubling, at most 10 min) or at the next
//    30-second tick.
// At most one post is in flight; a post with no reply after 90 s counts as
// failed and its late reply is ignored (each post replies under its own
// notification name, kResponse + "#" + the post's number).
//
// Threads: main thread only; the post runs on its own thread and its reply is
// delivered as a notification on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Object.h"
#include "framework/QNDOutbox.h"

namespace quandor {
class QNDTimer;
class QNDHTTPClient;
}  // namespace quandor

namespace zephrin {

class ZPInHouseAnalytics : public engine::Object {
 public:
  static constexpr const char* kResponse = "ZPInHouseAnalytics::Response";
  static constexpr const char* kQueueKey = "ZPInHouseAnalyticsQueue";
  static constexpr const char* kJournalFile = "ZPInHouseAnalyticsQueue.journal";
  static constexpr const char* kLegacyQueueFile = "ZPInHouseAnalyticsDataQueue.json";
  static constexpr const char* kFormField = "ZephAnalyticsTracker";
  static constexpr int kRestartSeconds = 30;
  static constexpr int kPostTimeoutSeconds = 90;
  static constexpr std::size_t kMaxBatch = 50;
  static constexpr std::size_t kMaxQueued = 1000;

  // Loads the stored events (and takes over a legacy queue file), takes the
  // user agent from the device. No session, counter 0.
  ZPInHouseAnalytics();
  // Invalidates the timer and stops observing; a post in flight ends unheard.
  ~ZPInHouseAnalytics() override;

  // Clears the session flag, stores the five texts and sets the counter to 0.
  // The stored events stay.
  void Initialize(const std::string& appId, const std::string& userId, const std::string& platform,
                  const std::string& url, const std::string& version);

  const std::string& GetUserId() const { return userId_; }
  bool GetSessionStarted() const { return sessionStarted_; }
  void SetUserID(const std::string& id) { userId_ = id; }

  // Builds the event with the next counter value and a new id and stores it.
  // Works with or without a session.
  void TrackInhouseAnalytics(const std::string& category, const std::string& action,
                             const std::string& optLabel, const std::string& optValue1,
                             const std::string& optValue2, const std::string& optValue3,
                             const std::string& coins, const std::string& xp, const std::string& other);

  // Nothing when a session runs or the user id is empty. Otherwise: session
  // flag on, the 30-second timer armed anew, the event ("game_action",
  // "session_start"), then an upload.
  void StartSession();
  // Nothing unless a session runs with a user id. Otherwise: flag off, the
  // event ("game_action", "session_stop"), then an upload. The timer stays.
  void StopSession();
  // The 30-second tick: re-arms itself, then uploads.
  void RestartTimer();
  // Starts an upload unless one is in flight or nothing is queued.
  void ProcessQueue();

  // The verdict on a post's outcome: the reply text and HTTP status. Pure.
  static quandor::QNDOutbox::Verdict VerdictOf(const std::string& reply, long status);
  // The JSON object text of one event (see above). Pure.
  static std::string EventText(const std::vector<std::string>& values, long long counter,
                               const std::string& version, const std::string& eventId);

  // The queued event texts, oldest first.
  std::vector<std::string> QueuedEvents() const;
  // The id of each queued event, oldest first.
  std::vector<std::string> QueuedIds() const;
  bool PostInFlight() const { return outbox_->inFlight(); }
  long long GetCounter() const { return counter_; }

  virtual const std::string& getURL() const { return url_; }
  virtual void setURL(const std::string& url) { url_ = url; }
  virtual const std::string& getUserAgent() const { return userAgent_; }
  virtual void setUserAgent(const std::string& ua) { userAgent_ = ua; }
  virtual const std::string& getAppID() const { return appId_; }
  virtual void setAppID(const std::string& id) { appId_ = id; }
  virtual const std::string& getUserID() const { return userId_; }
  virtual void setUserID(const std::string& id) { userId_ = id; }
  virtual const std::string& getPlatform() const { return platform_; }
  virtual void setPlatform(const std::string& p) { platform_ = p; }
  virtual const std::string& getVersion() const { return version_; }
  virtual void setVersion(const std::string& v) { version_ = v; }

 private:
  void Response(engine::Object* reply);
  void send(int attempt);
  void stopListening();
  void importLegacyFile();
  void armTimer();

  bool sessionStarted_ = false;
  long long counter_ = 0;
  quandor::QNDTimer* restartTimer_ = nullptr;             // retained
  quandor::QNDOutbox* outbox_ = nullptr;                  // retained
  quandor::QNDHTTPClient* postDataConnection_ = nullptr;  // retained, the last post
  std::string listening_;  // the reply name of the post in flight, "" when none
  int attempt_ = 0;        // the outbox's number of that post
  std::string url_, userAgent_, appId_, userId_, platform_, version_;
};

}  // namespace zephrin
